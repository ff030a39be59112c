// TsameProfileNameDlg: "Profile Already Exists" - a profile of that name is stored already.
//
// Use:
//   TsameProfileNameDlg dlg(mainWindow);
//   dlg.Initialize(ShortenText(name, 56));
//   switch (dlg.exec()) { case mrRename: ...; case mrOverwrite: ...; default: /* mrCancel */ }
//
// Enter is Rename (the choice that loses nothing); Esc and closing are Cancel. The name is shown
// as plain text.
#pragma once

#include <QDialog>

class QLabel;

namespace talvenor {

class TsameProfileNameDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TsameProfileNameDlg(QWidget* parent = nullptr);

  void Initialize(const QString& profileName);
  QString nameText() const;

 protected:
  void reject() override;

 private:
  QLabel* m_lblName = nullptr;
};

}  // namespace talvenor
