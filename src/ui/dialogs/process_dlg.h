// TprocessDlg: the progress window of a long operation (converting, adding, downloading,
// rotating). Non-modal: the operation runs on the window's thread and lets events run between
// items, which is when Cancel can be pressed.
//
// Use:
//   TprocessDlg dlg(mainWindow);
//   dlg.InitDialog(count, QStringLiteral("Loading..."));   // or "Converting...", "Analysing...",
//   ... dlg.show(); for (each item) { work(); dlg.ProgressBarStep(1);
//   QCoreApplication::processEvents();
//                     if (dlg.IsCancel()) break; }
//   // the owner deletes the window when the operation has stopped
//
// Cancel, Esc and the window's close button all mean Cancel. For "Converting..." they first ask
// "Are you sure you want to stop converting?": Yes sets the flag and hides the window, No changes
// nothing. For any other text the flag is set at once and the window stays until it is deleted.
// The window never closes or hides itself while the operation can still be cancelled.
// WindowProgress (window_progress.h) drives this window for the engine.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace talvenor {

class TprocessDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TprocessDlg(QWidget* parent = nullptr);

  // Shows `str` as the caption and the tip, resets the gauge to 0 of `count` and the Cancel
  // flag; a conversion ("Converting...") asks before it stops.
  void InitDialog(int count, const QString& str);
  void ProgressBarStep(int inc);  // gauge value += inc
  void SetProgressMaxValue(int max);
  void SetProgressValue(int value);
  void SetCancelClick(bool bClick);  // sets the Cancel flag without asking
  bool IsCancel() const { return m_bCancel; }

  int progressValue() const;
  int progressMaximum() const;
  QString tipText() const;
  QPushButton* cancelButton() const { return m_btnCancel; }

 signals:
  void cancelRequested();  // the flag has just been set by the user

 public slots:
  void btn_cancelClick();  // the Cancel button, Esc and the close button

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QLabel* m_lblTip = nullptr;
  QProgressBar* m_gauge = nullptr;
  QPushButton* m_btnCancel = nullptr;
  bool m_bCancel = false;
  bool m_bConvert = false;
  bool m_asking = false;
};

}  // namespace talvenor
