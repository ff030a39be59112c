// TimageExistDlg: "Can't Add These Images" - the files and addresses that could not be added to
// the image list, each with its reason ("Existing image" or "Invalid image").
//
// Use:
//   TimageExistDlg dlg(mainWindow);
//   dlg.FillFileList(alreadyInList, unreadable);   // rows: the first list, then the second
//   dlg.exec();                                    // mrOk
//
// With exactly one row the caption and label take their singular forms. Names are shown as given,
// as plain text; the window can be resized and the list follows.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTreeWidget;

namespace talvenor {

class TimageExistDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TimageExistDlg(QWidget* parent = nullptr);

  void FillFileList(const QStringList& ExistFiles, const QStringList& InvalidFiles);

  QString labelText() const;
  QTreeWidget* list() const { return m_lv1; }

 private:
  QLabel* m_lblFileList = nullptr;
  QTreeWidget* m_lv1 = nullptr;
};

}  // namespace talvenor
