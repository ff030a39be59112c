// The image list in the main window: the list model, the thumbnail loader and the list panel,
// put into the window's image area, with the window's dialogs ("Select images", the folder
// chooser, "Load From URL", the progress window, "Can't Add These Images") and its busy guard.
// The File menu's list items run the panel's commands; the remembered folders are read from and
// written to the settings.
//
// Owned by the main window (a child QObject created after its frame). model() is the list the
// job assembly reads (fileNames(), rotateInfoList()); panel() tells the current entry.
#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

namespace talvenor {
class ImageListModel;
class ThumbnailLoader;
}  // namespace talvenor

namespace talvenor::ui {

class ImageListPanel;
class TMainForm;
class FrameListInteraction;

class ImageListArea : public QObject {
  Q_OBJECT
 public:
  explicit ImageListArea(TMainForm& window);
  ~ImageListArea() override;

  ImageListModel& model() const { return *m_model; }
  ThumbnailLoader& loader() const { return *m_loader; }
  ImageListPanel* panel() const { return m_panel; }

  // Files and folders from the command line, added as a drop is.
  void addPaths(const QStringList& paths);

 private:
  TMainForm& m_window;
  std::unique_ptr<ThumbnailLoader> m_loader;
  std::unique_ptr<ImageListModel> m_model;
  std::unique_ptr<FrameListInteraction> m_interaction;
  ImageListPanel* m_panel = nullptr;  // owned by the window's image area
};

}  // namespace talvenor::ui
