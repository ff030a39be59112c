// TselectFolderDlg: the folder chooser - a tree of the file system's folders with an optional
// "Include sub-directory" box or "New Folder" button; folders can be renamed in place (F2, or
// right after "New Folder").
//
// Use (the usual way, one call):
//   QString folder = lastFolder;  bool recursive = lastRecursive;
//   if (ShowSelectFolder(folder, recursive, kSelectFolderToAdd, QStringLiteral("Select A Folder"),
//                        mainWindow)) { lastFolder = folder; lastRecursive = recursive; }
// Flags are the SelectFolderFlag bits of dialog_rules.h: kSelectFolderToAdd (13: box, OK,
// Cancel) to add a folder of images, kSelectFolderForOutput (14: New Folder, OK, Cancel) to
// choose a destination or download folder. The path comes back without a trailing separator.
//
// "OK" is enabled exactly while the current node is an existing folder, "New Folder" exactly
// while a file can be created in it. "New Folder" makes "New Folder", "New Folder(1)", ... inside
// the current folder and starts renaming it; pressed while a name is being edited it only ends
// the edit, keeping the typed name. Esc cancels an edit, else closes the dialog as Cancel; Enter
// while editing only ends the edit.
#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

class QCheckBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace talvenor {

class TselectFolderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TselectFolderDlg(QWidget* parent = nullptr);

  void SetFlags(int flags);  // SelectFolderFlag bits: which controls are shown
  void SetTraverse(bool traverse);
  bool Traverse() const;
  // Makes `path` the current folder (expanded to and scrolled into view); false when it is not a
  // folder of the tree.
  bool SelectPath(const QString& path);
  QString CurrentFolder() const;  // empty when no folder is current

  void btn_newFolderClick();
  bool isEditingName() const;

  QTreeView* tree() const;
  QPushButton* okButton() const { return m_btnOk; }
  QPushButton* cancelButton() const { return m_btnCancel; }
  QPushButton* newFolderButton() const { return m_btnNewFolder; }
  QCheckBox* traverseBox() const { return m_cbTraverse; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TreeViewChange();

  QFileSystemModel* m_model = nullptr;
  class FolderTree* m_tree = nullptr;
  QCheckBox* m_cbTraverse = nullptr;
  QPushButton* m_btnNewFolder = nullptr;
  QPushButton* m_btnOk = nullptr;
  QPushButton* m_btnCancel = nullptr;
  class QTimer* m_follow = nullptr;
  bool m_followCurrent = false;  // keep the current folder in view while rows arrive
  // A folder New Folder has made on disk, until the model lists it. The row is taken from a
  // listing that saw the folder: a listing begun before the folder existed would otherwise land
  // afterwards, drop the row and end its name edit.
  QString m_pendingFolder;
  class QTimer* m_pendingWait = nullptr;
  void AdoptPendingFolder(bool force);
};

// Shows the folder chooser over `parent`. On OK: Path := the chosen folder, Traverse := the box,
// true. Otherwise both stay unchanged and the result is false. A Path that is not an existing
// folder ("\" or "/" separators, trailing ones ignored) opens the user's Pictures folder.
bool ShowSelectFolder(QString& Path, bool& Traverse, int Flags, const QString& Caption,
                      QWidget* parent = nullptr);

}  // namespace talvenor
