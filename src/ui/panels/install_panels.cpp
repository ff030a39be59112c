/*
 * Wires a new PanelSet into an existing TMainForm. It moves the set's task list and page stack
 * into the window's slots and binds the destination rules to the window's own bar. It also shares
 * the window's "Convert to" actions with the format page, and loads resize presets when the window
 * has a resize manager. Finally it connects window events to the set: a successful conversion
 * records the destination folder, any user edit resets the profile selector, and shutdown copies
 * the recent folders into the settings.
 */
#include "install_panels.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

#include "dialogs/dialog_rules.h"
#include "dialogs/select_folder_dlg.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/frame_slot.h"
#include "mainwindow/main_window.h"
#include "panel_set.h"
#include "resize_manager.h"

namespace talvenor::ui {

PanelSet* InstallPanelSet(TMainForm& window) {
  auto* set = new PanelSet(&window);
  window.taskListSlot()->replace(set->taskList());
  set->taskList()->setMinimumWidth(170);
  set->taskList()->setMaximumWidth(240);
  window.panelSetSlot()->replace(set->pages());
  set->pages()->setMinimumWidth(340);

  set->attachDestinationBar(window.destinationBar());
  set->destinationControls()->setFolderChooser([&window](const QString& start) {
    QString folder = start;
    bool recursive = false;
    // The recursive flag reported by the dialog is not used. A cancelled dialog yields an empty
    // string, which the destination controls treat as no choice.
    if (!ShowSelectFolder(folder, recursive, kSelectFolderForOutput,
                          QStringLiteral("Select Folder"), &window))
      return QString();
    return folder;
  });

  QList<QAction*> convertTo;
  for (QAction* a : window.actions().convertTo) convertTo << a;
  set->attachConvertToActions(convertTo);

  if (const TPBResizeManager* presets = window.services().resizeManager())
    set->setResizePresets(*presets);

  // The output line is moved under the image group only if that group has a layout; otherwise it
  // stays unparented and the set deletes it itself.
  if (QLayout* imageLayout = window.imageGroup()->layout()) {
    set->outputInfoLabel()->setParent(window.imageGroup());
    imageLayout->addWidget(set->outputInfoLabel());
  }
  // After a conversion the destination becomes the first recent folder.
  QObject::connect(&window, &TMainForm::conversionFinished, set,
                   [set](const TConvertReturnInfo&, const QString& error) {
                     // A non-empty error means the conversion failed, so the folder is not added.
                     if (error.isEmpty())
                       set->destinationControls()->addRecentFolder(set->state().Destination.Folder);
                   });
  // Any change the user makes falls back to "Custom" in the profile bar; fills from a profile
  // never raise changedByUser.
  QComboBox* profiles = window.profileBar()->selector();
  QObject::connect(set, &PanelSet::changedByUser, profiles, [profiles] {
    // The index is set only when it differs, which avoids a redundant index change on the
    // selector.
    if (profiles->currentIndex() != 0) profiles->setCurrentIndex(0);
  });
  // The recent folders are kept for the next run.
  QObject::connect(&window, &TMainForm::aboutToShutDown, set, [set, &window] {
    window.services().settings().Folders = set->state().Destination.RecentFolders;
  });
  return set;
}

}  // namespace talvenor::ui
