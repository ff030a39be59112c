// The "Image List" area of the main window: the list view in thumbnail mode, or a preview of the
// current entry above a one-row strip in preview mode, with the list commands (add files, add a
// folder, add from addresses, remove, sort, move, rotate, switch mode), their enabled states, the
// image counter, the tip shown while the list is empty, context menus, the Delete key and drops
// of files and folders.
//
// The list itself is the ImageListModel given to the constructor (not owned): the job assembly
// reads its sources with model->fileNames() and the rotations with model->rotateInfoList().
// The preview and the option panels follow the current entry through currentFileName(),
// currentRotation() and the currentEntryChanged signal.
//
// Dialogs, progress, report and the busy state come from the ListPanelInteraction (not owned).
// GUI thread only.
#pragma once

#include <memory>

#include <QTimer>
#include <QWidget>

#include "records.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace talvenor {
class ImageListModel;
class TPBPreviewmanager;
class UrlDownloader;
}  // namespace talvenor

namespace talvenor::ui {

class ImageListView;
class ListPanelInteraction;
class PreviewPane;

class ImageListPanel : public QWidget {
  Q_OBJECT
 public:
  // The commands; the File menu and the context menus use the same actions.
  struct Actions {
    QAction* add = nullptr;             // "Add"
    QAction* addFolder = nullptr;       // "Add Folder"
    QAction* addFromUrl = nullptr;      // "Add form URL"
    QAction* remove = nullptr;          // "Remove"
    QAction* removeAll = nullptr;       // "Remove All"
    QAction* sortByName = nullptr;      // "Name"
    QAction* sortByDate = nullptr;      // "Date Modified"
    QAction* sortByType = nullptr;      // "Type"
    QAction* sortBySize = nullptr;      // "Size"
    QAction* ascending = nullptr;       // "Ascending"
    QAction* descending = nullptr;      // "Descending"
    QAction* moveForward = nullptr;     // "Move Forward"
    QAction* moveBackward = nullptr;    // "Move Backward"
    QAction* rotateLeft = nullptr;      // "Rotate Left" (the selection)
    QAction* rotateRight = nullptr;     // "Rotate Right"
    QAction* rotateAllLeft = nullptr;   // "Rotate Left" (every entry)
    QAction* rotateAllRight = nullptr;  // "Rotate Right"
    QAction* rotateAll180 = nullptr;    // "Rotate 180 degree"
    QAction* switchMode = nullptr;      // "Preview" / "Thumbnail"
  };

  ImageListPanel(ImageListModel& model, ListPanelInteraction& interaction,
                 QWidget* parent = nullptr);
  ~ImageListPanel() override;

  const Actions& actions() const { return m_actions; }
  ImageListView* view() const { return m_view; }
  ImageListModel& model() const { return m_model; }
  TPBPreviewmanager& previews() const { return *m_previews; }
  QLabel* counterLabel() const { return m_counter; }
  QWidget* tipPanel() const { return m_tip; }
  QMenu* sortMenu() const { return m_sortMenu; }
  QMenu* contextMenu() const { return m_contextMenu; }
  QLabel* noticeLabel() const { return m_notice; }

  bool isPreviewMode() const { return m_previewMode; }
  int currentRow() const;
  QString currentFileName() const;
  float currentRotation() const;
  // The picture area of preview mode; the preview canvas replaces the built-in pane here (the
  // panel owns it).
  void setPreviewWidget(QWidget* widget);
  QWidget* previewWidget() const { return m_previewWidget; }

  // Files and folders given on the command line or dropped: each path is a folder or a file as
  // the file system says (a missing path is reported as an invalid image). Files are added in
  // order, then each folder's images (without subfolders).
  void addPaths(const QStringList& paths);

  // Where the dialogs open; remembered between commands (the settings file keeps them).
  QString openImageDir() const { return FOpenImageDir; }
  void setOpenImageDir(const QString& dir) { FOpenImageDir = dir; }
  QString selFolderDir() const { return FSelFolderDir; }
  void setSelFolderDir(const QString& dir) { FSelFolderDir = dir; }
  bool recursive() const { return FRecursive; }
  void setRecursive(bool recursive) { FRecursive = recursive; }
  QString downloadDir() const { return m_downloadDir; }
  void setDownloadDir(const QString& dir) { m_downloadDir = dir; }
  // The downloader's limits (tests shorten them).
  UrlDownloader& downloader() const { return *m_downloader; }

 public slots:
  void AddImageSelectedClick();
  void AddImageFolderClick();
  void AddImageformURLClick();
  void RemoveImageSelectedClick();
  void RemoveImageAllClick();
  void MoveImageClick(bool forward);
  void SortImagesClick();
  void RotateSelectedImageClick(float angle);
  void RotateAllImageClick(float angle);
  void PreViewButtonClick();

 signals:
  // The current entry, or its rotation, changed (empty name: none).
  void currentEntryChanged(const QString& fileName, float rotation);
  void previewModeChanged(bool preview);
  // Entries were added, removed or reordered.
  void listChanged();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildActions();
  void buildLayout();
  void addImages(const QList<TAddImageInfo>& adds);
  void afterAdd();
  QList<int> selectedRows() const;
  void setCurrent(int row);
  void SelectImageChange();
  void iemViewChange();
  void UpdateListCommands();
  void UpdateSelectionCommands();
  void ShowAddTip(bool show);
  void showNotice(const QString& text);
  void dropMissing(const QStringList& paths);
  void spl_viewMoved();

  ImageListModel& m_model;
  ListPanelInteraction& m_interaction;
  std::unique_ptr<TPBPreviewmanager> m_previews;
  std::unique_ptr<UrlDownloader> m_downloader;
  Actions m_actions;
  QActionGroup* m_fieldGroup = nullptr;
  QActionGroup* m_directionGroup = nullptr;

  QToolButton* btn_Add = nullptr;
  QToolButton* btn_Remove = nullptr;
  QToolButton* btn_preview = nullptr;
  QToolButton* btn_sort = nullptr;
  QToolButton* btn_ImageFront = nullptr;
  QToolButton* btn_ImageBack = nullptr;
  QToolButton* btn_rotateAll = nullptr;
  QToolButton* btn_rotateLeft = nullptr;
  QToolButton* btn_rotateRight = nullptr;
  QLabel* m_counter = nullptr;  // lbl_imagecount
  QWidget* m_tip = nullptr;
  QLabel* m_notice = nullptr;
  QMenu* m_sortMenu = nullptr;
  QMenu* m_contextMenu = nullptr;
  QSplitter* FSpl_view = nullptr;
  QWidget* m_previewWidget = nullptr;
  PreviewPane* m_pane = nullptr;
  ImageListView* m_view = nullptr;
  QTimer m_noticeTimer;

  bool m_previewMode = false;
  QString FOpenImageDir;
  QString FSelFolderDir;
  bool FRecursive = false;
  QString m_downloadDir;
  QString m_shownFile;
  float m_shownRotation = 0;
};

}  // namespace talvenor::ui
