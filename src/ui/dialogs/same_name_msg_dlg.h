// TSameNameMsgDlg: "Such A File Already Exists" - what to do with an output file whose name is
// taken: Rename, Overwrite, Skip or Cancel, optionally for all later clashes too.
//
// Use:
//   TSameNameMsgDlg dlg(mainWindow);
//   dlg.Initialize(QStringLiteral("The file already exists"), /*applyToAll=*/true);
//   dlg.SetFileName(path);                 // fitted on at most two lines, "..." when cut
//   const int choice = dlg.exec();         // mrRename (Enter), mrOverwrite, mrSkip, mrCancel
//   const bool forAll = dlg.GetApplyToALL();
//
// Closing the window or Esc is Cancel. The tip and the file name are shown as plain text.
// WindowPrompter::askSameName (window_prompter.h) wraps it for the engine.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace talvenor {

class TSameNameMsgDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSameNameMsgDlg(QWidget* parent = nullptr);

  // `tip` above the file name ("The file already exists" or "The file already exists in
  // conversion list"); the "Apply to all" box is shown, unchecked, exactly when applyToAll.
  void Initialize(const QString& tip, bool applyToAll);
  void SetFileName(const QString& fileName);
  bool GetApplyToALL() const;  // false whenever the box is hidden

  QString tipText() const;
  QString fileNameText() const;  // as shown, lines separated by "\n"
  QLabel* fileNameLabel() const { return m_lblFileName; }
  QCheckBox* applyToAllBox() const { return m_cbApplyToAll; }

 protected:
  void reject() override;

 private:
  QLabel* m_lblTip = nullptr;
  QLabel* m_lblFileName = nullptr;
  QCheckBox* m_cbApplyToAll = nullptr;
};

}  // namespace talvenor
