/*
 * Sets up the image list area inside the main window. Creates the thumbnail loader, model and
 * interaction, places a new ImageListPanel in the window's image slot, loads the panel's folders
 * and recursion flag from the settings, and writes them back at shutdown. FrameListInteraction
 * answers the panel's requests with the window's dialogs and serves as the list's progress and add
 * report itself, forwarding to one WindowProgress and to TimageExistDlg. The File menu's add and
 * remove items trigger the panel's actions and follow their enabled states.
 */
#include "image_list_area.h"

#include <QAction>
#include <QFileDialog>

#include "dialogs/dialog_rules.h"
#include "dialogs/image_exist_dlg.h"
#include "dialogs/load_from_url_dlg.h"
#include "dialogs/select_folder_dlg.h"
#include "dialogs/window_progress.h"
#include "image_list_model.h"
#include "image_list_panel.h"
#include "list_interaction.h"
#include "mainwindow/busy_guard.h"
#include "mainwindow/frame_slot.h"
#include "mainwindow/main_window.h"
#include "thumbnail_loader.h"
#include "utility.h"

namespace talvenor::ui {

// The window's dialogs and busy guard for the list commands.
class FrameListInteraction : public ListPanelInteraction, private ListProgress, private AddReport {
 public:
  // The progress windows open over the main window, and one WindowProgress is reused for every
  // list command.
  explicit FrameListInteraction(TMainForm& window) : m_window(window), m_progress(&window) {}

  QStringList chooseFiles(const QString& folder) override {
    QStringList patterns;
    for (const QString& ext : SupportedExtensions()) patterns << QLatin1Char('*') + ext;
    const QString filter =
        QObject::tr("All images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    return QFileDialog::getOpenFileNames(&m_window, QObject::tr("Select images"), folder, filter);
  }
  bool chooseFolder(QString& folder, bool& recursive) override {
    return ShowSelectFolder(folder, recursive, kSelectFolderToAdd, QObject::tr("Select A Folder"),
                            &m_window);
  }
  bool chooseUrls(QStringList& urls, QString& folder) override {
    // The window's URL dialog, kept between uses (its rows and folder stay as the user left them).
    TLoadFromURLDlg* dialog = m_window.urlDialog();
    if (!dialog) return false;
    if (!folder.isEmpty()) dialog->SetDir(folder);
    // If the dialog is not accepted, urls and folder are left unchanged.
    if (dialog->exec() != QDialog::Accepted) return false;
    urls = dialog->Urls();
    folder = dialog->Dir();
    return true;
  }
  // The private bases make this object its own progress and report, so the panel reaches the
  // window's progress window and dialog without knowing them.
  ListProgress& progress() override { return *this; }
  AddReport& report() override { return *this; }
  void runBusy(const std::function<void()>& work) override {
    // The callback given to BusyGuard marks Cancel on the open progress window, if there is one,
    // and returns true. While no list work shows a window, it only returns true.
    BusyGuard guard(m_window.busy(), [this] {
      if (TprocessDlg* dialog = m_progress.dialog()) dialog->SetCancelClick(true);
      return true;
    });
    work();
  }

 private:
  void begin(int count, const QString& text) override { m_progress.begin(count, text); }
  // Applies only while a progress window is open; a new maximum given before begin is dropped.
  void setMaximum(int count) override {
    if (TprocessDlg* dialog = m_progress.dialog()) dialog->SetProgressMaxValue(count);
  }
  void step(int increment) override { m_progress.step(increment); }
  bool isCancelled() const override { return m_progress.isCancelled(); }
  void end() override { m_progress.end(); }
  void processEvents() override { m_progress.processEvents(); }
  void showReport(const QStringList& existing, const QStringList& invalid) override {
    TimageExistDlg dialog(&m_window);
    dialog.FillFileList(existing, invalid);
    dialog.exec();
  }

  TMainForm& m_window;
  WindowProgress m_progress;
};

// The panel receives references to the model and the interaction. These are held in unique_ptr
// members, so they must outlive the panel.
ImageListArea::ImageListArea(TMainForm& window)
    : QObject(&window),
      m_window(window),
      m_loader(std::make_unique<ThumbnailLoader>(QSize(160, 160), 96ll << 20, 2)),
      m_model(std::make_unique<ImageListModel>()),
      m_interaction(std::make_unique<FrameListInteraction>(window)) {
  // The loader is attached before the panel is built on the model.
  m_model->setThumbnailLoader(m_loader.get());
  m_panel = new ImageListPanel(*m_model, *m_interaction);
  window.imageAreaSlot()->replace(m_panel);
  window.busy().addDropTarget(m_panel);

  const TSettings& settings = window.services().settings();
  m_panel->setOpenImageDir(settings.OpenImageDir);
  m_panel->setSelFolderDir(settings.SelFolderDir);
  m_panel->setRecursive(settings.Recursive);
  // Saved at shutdown, not on each change, so the settings hold only the panel's final folders and
  // flag.
  connect(&window, &TMainForm::aboutToShutDown, this, [this] {
    TSettings& s = m_window.services().settings();
    s.OpenImageDir = m_panel->openImageDir();
    s.SelFolderDir = m_panel->selFolderDir();
    s.Recursive = m_panel->recursive();
  });

  // The File menu runs the panel's commands and mirrors their enabled states; the window's
  // shortcuts win where both have one.
  const MainActions& menu = window.actions();
  const ImageListPanel::Actions& list = m_panel->actions();
  const std::pair<QAction*, QAction*> pairs[] = {{menu.add, list.add},
                                                 {menu.addFolder, list.addFolder},
                                                 {menu.addFromUrl, list.addFromUrl},
                                                 {menu.remove, list.remove},
                                                 {menu.removeAll, list.removeAll}};
  for (const auto& [item, command] : pairs) {
    if (!item || !command) continue;
    // If the menu item has a shortcut, the command's shortcut is cleared. Otherwise a command's
    // shortcut moves to the menu item, except for list.remove, which keeps its own. For example,
    // an item with no shortcut paired with a command that has Ctrl+O ends with the item holding
    // Ctrl+O and the command holding none.
    if (!item->shortcut().isEmpty())
      command->setShortcut({});
    else if (!command->shortcut().isEmpty() && command != list.remove)
      item->setShortcut(command->shortcut()), command->setShortcut({});
    QAction* target = command;
    // The command is the connection's context, so the link drops if the command is destroyed. A
    // menu click runs the same trigger path as the panel's own action.
    connect(item, &QAction::triggered, command, [target] { target->trigger(); });
    // Copies the current state first, because QAction::changed fires only on later changes.
    item->setEnabled(command->isEnabled());
    connect(command, &QAction::changed, item,
            [item, target] { item->setEnabled(target->isEnabled()); });
  }
}

ImageListArea::~ImageListArea() = default;

// Adds the paths through the panel, the same way its own add commands do.
void ImageListArea::addPaths(const QStringList& paths) { m_panel->addPaths(paths); }

}  // namespace talvenor::ui
