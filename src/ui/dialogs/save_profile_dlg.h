// TsaveProfileDlg: "Save Profile" - asks for the name of a new profile.
//
// Use:
//   TsaveProfileDlg dlg(mainWindow);
//   if (dlg.exec() != mrOk) return;         // Enter in the field is OK; Esc and close Cancel
//   const QString name = dlg.ProfileName(); // the caller checks empty and over-long names
//
// The field starts with "Untitled" (selected). "/" and "\" never get into the name, whether
// typed or pasted; every other character is kept.
#pragma once

#include <QDialog>

class QLineEdit;

namespace talvenor {

class TsaveProfileDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TsaveProfileDlg(QWidget* parent = nullptr);

  QString ProfileName() const;
  void SetProfileName(const QString& name);
  QLineEdit* nameField() const { return m_edtProfileName; }

 protected:
  void reject() override;

 private:
  QLineEdit* m_edtProfileName = nullptr;
};

}  // namespace talvenor
