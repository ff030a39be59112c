/*
 * Runs one conversion from the main window. It refuses while busy or without an engine, and asks
 * to add images when the list is empty. It then checks the rename pattern, the watermark picture
 * and the destination; each refusal shows an error and moves focus to the page or field to fix.
 * After that it builds the job from the panel state and the list's file names, runs it through the
 * window, shows the completion dialog and the failed files, and stores the destination among the
 * recent folders. InstallConvertCommand ties this to the window's convert action.
 */
#include "convert_command.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "dialogs/convert_completed_dlg.h"
#include "dialogs/dialog_rules.h"
#include "image_list_model.h"
#include "image_manager.h"
#include "job_assembly.h"
#include "listview/image_list_area.h"
#include "mainwindow/main_window.h"
#include "panel_profile.h"
#include "panels/destination_controls.h"
#include "panels/panel_set.h"
#include "panels/rename_page.h"
#include "picture_info_manager.h"
#include "settings.h"

namespace talvenor::ui {

namespace {

// Wraps a one-off Message and returns the prompter's answer, such as mrYes.
int ask(Prompter& prompter, MessageKind kind, const QString& text, MessageButtons buttons) {
  Message m;
  m.Kind = kind;
  m.Text = text;
  m.Buttons = buttons;
  return prompter.showMessage(m);
}

}  // namespace

ConvertCommand::ConvertCommand(TMainForm& window, PanelSet& panels)
    : QObject(&window), m_window(window), m_panels(panels) {}

bool ConvertCommand::run() {
  if (m_window.busy().isBusy()) return false;
  Prompter& prompter = m_window.prompter();
  if (!m_window.services().engine()) {
    ask(prompter, MessageKind::Error, QStringLiteral("ImageManager.dll is invalid."), mbOK);
    return false;
  }
  ImageListArea* list = m_window.imageList();
  if (!list) return false;
  // An empty list triggers the add action, and the run continues only if that added files.
  if (list->model().count() == 0) {
    m_window.actions().add->trigger();
    if (list->model().count() == 0) return false;
  }

  PanelState state = m_panels.state();
  // The rename pattern matters only where it names the outputs.
  if (!InOneDocument(state.Format)) {
    const QString refusal = CheckRenamePattern(state.Rename.Pattern, state.Rename.Preset);
    if (!refusal.isEmpty()) {
      ask(prompter, MessageKind::Error, refusal, mbOK);
      m_panels.showPage(piRename);
      if (QLineEdit* field = m_panels.renamePage()->patternField()) field->setFocus();
      return false;
    }
  }

  // A watermark picture that is gone is said, not left out of the outputs silently.
  if (state.ImageWatermark.Enabled && !QFileInfo(state.ImageWatermark.ImageFileName).isFile()) {
    ask(prompter, MessageKind::Error,
        QStringLiteral("The watermark image does not exist:\r\n") +
            state.ImageWatermark.ImageFileName,
        mbOK);
    m_panels.showPage(piWatermark);
    return false;
  }

  const QString destination = state.Destination.Folder.trimmed();
  // One-document outputs ignore the same-folder choice and always need a destination.
  const bool sameFolder = state.Destination.SameFolder && !InOneDocument(state.Format);
  if (!sameFolder) {
    // The first check creates nothing; only after the user agrees is it repeated with creation
    // allowed.
    DestinationState ready = PrepareDestination(destination, false);
    if (ready == DestinationState::Missing) {
      if (ask(prompter, MessageKind::Confirmation, kAskCreateFolder, mbYes | mbNo) != mrYes)
        return false;
      ready = PrepareDestination(destination, true);
    }
    if (ready != DestinationState::Ready) {
      ask(prompter, MessageKind::Error, DestinationMessage(ready),
          ready == DestinationState::Empty ? mbYes : mbOK);
      if (QComboBox* box = m_window.destinationBar()->folderBox()) box->setFocus();
      return false;
    }
  }
  state.Destination.Folder = destination;

  const PanelSources& sources = m_panels.sources();
  const QStringList files = list->model().fileNames();
  TConvertInfo settings =
      JobSettingsFromPanels(state, sources, QString(), *m_window.services().pictureInfoManager());
  NamingOptions naming;
  naming.SameFolderAsSource = sameFolder;
  AssembledJob assembled = AssembleJob(settings, files, naming, prompter);
  // A job assembly cancelled through the prompter ends the run before anything is converted.
  if (assembled.Cancelled) return false;

  const TConvertReturnInfo result = m_window.runConversion(assembled.Job);
  const QStringList failures = m_window.lastFailures();

  TSettings& stored = m_window.services().settings();
  QAction* alwaysShow = m_window.actions().alwaysShowCompleted;
  // The completion dialog appears only when there was something to convert and the setting asks
  // for it. Its always-show answer is written back to the settings and to the menu action.
  if (result.Total > 0 && stored.ShowDlg) {
    TconvertCompletedDlg dlg(&m_window);
    dlg.Initialize(CompletionInfoText(result.Converted, result.Total));
    if (sameFolder) dlg.HideFolderQuestion();
    const int answer = dlg.exec();
    // The folder is opened only for a Yes answer with at least one output in a separate
    // destination.
    if (answer == mrYes && result.Converted > 0 && !sameFolder)
      m_panels.destinationControls()->openFolder();
    stored.ShowDlg = dlg.AlwaysShow();
    if (alwaysShow) alwaysShow->setChecked(stored.ShowDlg);
  }
  if (!failures.isEmpty()) {
    ask(prompter, MessageKind::Warning,
        QStringLiteral("These images were not converted:\r\n") +
            failures.join(QStringLiteral("\r\n")),
        mbOK);
  }
  // Only a destination that a run went through and wrote into becomes a recent folder.
  if (!sameFolder && !destination.isEmpty() && result.Converted > 0 && m_window.lastRunClean()) {
    stored.DesFolderDir = destination;
    AddRecentFolder(stored.Folders, destination);
    while (stored.Folders.size() > 8) stored.Folders.removeLast();
    m_panels.destinationControls()->addRecentFolder(destination);
  }
  return result.Converted > 0;
}

ConvertCommand* InstallConvertCommand(TMainForm& window, PanelSet& panels) {
  auto* command = new ConvertCommand(window, panels);
  // The command's QObject parent is the window, so the window owns it and the connection ends with
  // it.
  QObject::connect(window.actions().convert, &QAction::triggered, command,
                   [command] { command->run(); });
  return command;
}

}  // namespace talvenor::ui
