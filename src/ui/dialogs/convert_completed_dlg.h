// TconvertCompletedDlg: "Convertion Is Completed" - how many images were converted, and whether to
// open the destination folder.
//
// Use:
//   TconvertCompletedDlg dlg(mainWindow);
//   dlg.Initialize(CompletionInfoText(converted, total));   // "3/4 image(s) are converted."
//   if (savedBesideSources) dlg.HideFolderQuestion();        // only an "OK" button is left
//   const int answer = dlg.exec();                           // mrYes or mrNo (OK, Esc, close)
//   showNextTime = dlg.AlwaysShow();
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace talvenor {

class TconvertCompletedDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TconvertCompletedDlg(QWidget* parent = nullptr);

  void Initialize(const QString& info);
  // The variant without the folder question: "Yes" and the question hidden, "No" reads "OK".
  void HideFolderQuestion();
  // True when "Don't show when conversion completed" is not checked.
  bool AlwaysShow() const;

  QString infoText() const;
  QLabel* questionLabel() const { return m_lblTip; }
  QPushButton* yesButton() const { return m_btnYes; }
  QPushButton* noButton() const { return m_btnNo; }
  QCheckBox* dontShowBox() const { return m_cbAlwaysShow; }

 protected:
  void reject() override;

 private:
  QLabel* m_lblInfo = nullptr;
  QLabel* m_lblTip = nullptr;
  QCheckBox* m_cbAlwaysShow = nullptr;
  QPushButton* m_btnYes = nullptr;
  QPushButton* m_btnNo = nullptr;
};

}  // namespace talvenor
