/*
 * TMainForm builds the frame: a profile bar, a splitter with the task list, option pages and image
 * area, and a destination bar. The first three splitter panes sit in FrameSlots as placeholders
 * until other parts replace them. The constructor then starts services, fills controls from
 * settings, connects frame-level commands and, last, registers the busy roots once the widgets
 * exist. runConversion wraps the parallel conversion in a BusyGuard whose cancel handler asks the
 * progress to stop, and records and logs failed sources. closeEvent refuses to close while busy
 * and retries once idle(); shutDown runs once, storing the destination and stopping services.
 */
#include "main_window.h"

#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/dialog_rules.h"
#include "dialogs/form_about_dlg.h"
#include "dialogs/load_from_url_dlg.h"
#include "dialogs/web_link.h"
#include "dialogs/window_prompter.h"
#include "frame_bars.h"
#include "frame_interaction.h"
#include "frame_slot.h"
#include "image_manager.h"
#include "job_assembly_parallel.h"
#include "listview/image_list_area.h"
#include "log.h"
#include "profile_manager.h"
#include "skins/skin.h"

namespace talvenor::ui {

namespace {

// Task rows and option pages are both built from this list, so row i always selects page i.
const char* const kTaskTitles[] = {"Formats", "Resize",      "Watermark",
                                   "Rename",  "Corrections", "Border"};

QString picturesFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Falls back to the home folder when the system gives no pictures location.
  if (folder.isEmpty()) folder = QDir::homePath();
  return folder;
}

// The tip shown in the image area until the list view is put in.
QWidget* ImageAreaTip() {
  auto* tip = new QLabel;
  tip->setObjectName(QStringLiteral("lbl_addImagesTip"));
  tip->setAlignment(Qt::AlignCenter);
  tip->setTextFormat(Qt::PlainText);
  tip->setText(QObject::tr("Click here  to add images") + u'\n' +
               QObject::tr("or drag'n'drop your images here "));
  tip->setMinimumSize(360, 300);
  QFont f = tip->font();
  // Enlarges the tip's font by a quarter, for example 8 points to 10.
  f.setPointSizeF(f.pointSizeF() * 1.25);
  tip->setFont(f);
  return tip;
}

}  // namespace

TMainForm::TMainForm(Options options, QWidget* parent)
    : QMainWindow(parent), m_options(std::move(options)) {
  setObjectName(QStringLiteral("TMainForm"));
  setWindowTitle(kCaption);
  m_busy = new BusyState(this);
  m_ownPrompter = std::make_unique<WindowPrompter>(this);
  m_ownProgress = std::make_unique<DialogProgress>(this);
  // A prompter passed in options wins; the owned prompter and progress stay alive as fallbacks for
  // setInteraction().
  m_prompter = m_options.Messages ? m_options.Messages : m_ownPrompter.get();
  m_progress = m_ownProgress.get();
  if (m_options.PicturesFolder.isEmpty()) m_options.PicturesFolder = picturesFolder();

  // Actions come first because buildFrame connects the status-bar links to the feedback and
  // home-page actions.
  m_actions.create(this);
  buildFrame();

  // Start-up: skin, program data, filter, store, log, engine, managers, config.ini, profiles.
  if (m_options.ApplySkin && QFileInfo::exists(m_options.Where.defaultSkin()))
    loadSkin(m_options.Where.defaultSkin());
  // Start-up errors go through showError, which needs m_prompter, set above.
  m_services.start(m_options.Where, m_options.PicturesFolder,
                   [this](const QString& text) { showError(text); });
  fillFromServices();
  connectFrameCommands();
  m_urlDialog = new TLoadFromURLDlg(this);
  m_urlDialog->Initialize();
  m_imageList = new ImageListArea(*this);

  // Registration waits until buildFrame has set the central widget and menu bar; registering the
  // window as action owner covers every action made by m_actions.
  m_busy->addRoot(centralWidget());
  m_busy->addRoot(menuBar());
  m_busy->addActionOwner(this);
  m_busy->addDropTarget(m_imageGroup);
  m_busy->addDropTarget(m_imageSlot);
}

// shutDown() returns at once if closeEvent already ran it.
TMainForm::~TMainForm() { shutDown(); }

void TMainForm::buildFrame() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("frame"));
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  m_profileBar = new ProfileBar(central);
  outer->addWidget(m_profileBar);

  // Task list | option pages | image area.
  auto* splitter = new QSplitter(Qt::Horizontal, central);
  splitter->setObjectName(QStringLiteral("mainSplitter"));
  // No pane can be dragged down to nothing.
  splitter->setChildrenCollapsible(false);

  auto* tasks = new QListWidget;
  tasks->setObjectName(QStringLiteral("lst_task"));
  for (const char* title : kTaskTitles) tasks->addItem(tr(title));
  tasks->setCurrentRow(0);
  tasks->setMinimumWidth(150);
  tasks->setMaximumWidth(240);
  tasks->setToolTip(tr("Choose a task to see its options"));
  m_taskPlaceholder = tasks;
  m_taskSlot = new FrameSlot(tasks);
  m_taskSlot->setObjectName(QStringLiteral("taskListSlot"));

  auto* pages = new QStackedWidget;
  pages->setObjectName(QStringLiteral("pgcl_option"));
  for (const char* title : kTaskTitles) {
    auto* page = new QGroupBox(tr(title));
    auto* l = new QVBoxLayout(page);
    auto* note = new QLabel(tr("The %1 options appear here.").arg(tr(title)));
    note->setWordWrap(true);
    note->setEnabled(false);
    l->addWidget(note);
    l->addStretch(1);
    pages->addWidget(page);
  }
  pages->setMinimumWidth(320);
  m_pagePlaceholder = pages;
  m_panelSlot = new FrameSlot(pages);
  m_panelSlot->setObjectName(QStringLiteral("panelSetSlot"));
  // Selecting a task row shows the placeholder page with the same index.
  connect(tasks, &QListWidget::currentRowChanged, pages, &QStackedWidget::setCurrentIndex);

  m_imageGroup = new QGroupBox(tr("Image List"));
  m_imageGroup->setObjectName(QStringLiteral("grp_imageList"));
  auto* imageLayout = new QVBoxLayout(m_imageGroup);
  m_imageSlot = new FrameSlot(ImageAreaTip());
  m_imageSlot->setObjectName(QStringLiteral("imageAreaSlot"));
  imageLayout->addWidget(m_imageSlot);

  splitter->addWidget(m_taskSlot);
  splitter->addWidget(m_panelSlot);
  splitter->addWidget(m_imageGroup);
  // Only the image area grows when the window is widened.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 0);
  splitter->setStretchFactor(2, 1);
  splitter->setSizes({180, 340, 620});
  outer->addWidget(splitter, 1);

  m_destinationBar = new DestinationBar(central);
  outer->addWidget(m_destinationBar);

  setCentralWidget(central);
  statusBar()->setSizeGripEnabled(true);

  // The two links at the bottom: flat buttons, so that a skin can colour them.
  for (auto [text, name, action] :
       {std::tuple{tr("Submit Feedback"), "lnk_SubmitFeedback", m_actions.feedback},
        std::tuple{tr("Home Page"), "lnk_HomePage", m_actions.homePage}}) {
    auto* link = new QToolButton(statusBar());
    link->setObjectName(QString::fromLatin1(name));
    link->setText(text);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    QPalette pal = link->palette();
    // Link colour is applied to the button text through the palette.
    pal.setColor(QPalette::ButtonText, pal.color(QPalette::Link));
    link->setPalette(pal);
    statusBar()->addPermanentWidget(link);
    connect(link, &QToolButton::clicked, action, &QAction::trigger);
  }

  resize(1180, 760);
  setMinimumSize(900, 600);
}

QListWidget* TMainForm::taskList() const { return m_taskPlaceholder; }
QStackedWidget* TMainForm::pageStack() const { return m_pagePlaceholder; }

void TMainForm::fillFromServices() {
  const TSettings& s = m_services.settings();
  m_destinationBar->setFolders(s.Folders, s.DesFolderDir);
  m_actions.alwaysShowCompleted->setChecked(s.ShowDlg);
  QStringList names;
  if (IPBProfileManager* store = m_services.store())
    for (const TProfile& p : store->GetProfiles().List) names << p.Name;
  m_profileBar->fillProfiles(names);
  // A skin already loaded in the constructor keeps its name over the one the services report.
  m_skinName = m_skinName.isEmpty() ? m_services.skinName() : m_skinName;
  if (m_services.engine()) m_services.engine()->SetSkinName(m_skinName);
}

void TMainForm::connectFrameCommands() {
  connect(m_actions.exit, &QAction::triggered, this, &QWidget::close);
  connect(m_destinationBar->convertButton(), &QToolButton::clicked, m_actions.convert,
          &QAction::trigger);
  connect(m_actions.alwaysShowCompleted, &QAction::toggled, this,
          [this](bool on) { m_services.settings().ShowDlg = on; });
  connect(m_actions.chooseSkin, &QAction::triggered, this, [this] {
    // The dialog starts in the skin folder when it exists, otherwise in its default place.
    const QString dir =
        QFileInfo::exists(m_options.Where.skinDir()) ? m_options.Where.skinDir() : QString();
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Open file"), dir, tr("skin file (*.skn *.ini)"));
    if (!file.isEmpty()) loadSkin(file);
  });
  // The member pointer picks which address to open; all three commands share the missing-data
  // error.
  const auto openInfoUrl = [this](QString TProgramInfo::*field) {
    const std::optional<TProgramInfo>& info = m_services.programInfo();
    if (!info) {
      showError(tr("Invalid program data."));
      return;
    }
    openWebAddress((*info).*field);
  };
  connect(m_actions.help, &QAction::triggered, this,
          [openInfoUrl] { openInfoUrl(&TProgramInfo::AppHelpURL); });
  connect(m_actions.feedback, &QAction::triggered, this,
          [openInfoUrl] { openInfoUrl(&TProgramInfo::FeedbackURL); });
  connect(m_actions.homePage, &QAction::triggered, this,
          [openInfoUrl] { openInfoUrl(&TProgramInfo::AppPublisherURL); });
  connect(m_actions.about, &QAction::triggered, this, [this] {
    const std::optional<TProgramInfo>& info = m_services.programInfo();
    if (!info) {
      showError(tr("Invalid program data."));
      return;
    }
    ShowAbout(&*info, this);
  });
}

void TMainForm::setInteraction(Prompter* prompter, StoppableProgress* progress) {
  if (prompter) m_prompter = prompter;
  if (progress) m_progress = progress;
}

void TMainForm::showError(const QString& text) {
  Message m;
  m.Kind = MessageKind::Error;
  m.Text = text;
  m.Buttons = mbOK;
  m_prompter->showMessage(m);
}

bool TMainForm::openWebAddress(const QString& address) {
  bool opened = false;
  // A non-web address opens nothing and shows the error; the OpenUrl option, when set, receives
  // the trimmed address.
  if (IsWebAddress(address))
    opened =
        m_options.OpenUrl ? m_options.OpenUrl(QUrl(address.trimmed())) : OpenWebAddress(address);
  if (!opened) showError(tr("Can't open URL:") + address);
  return opened;
}

bool TMainForm::loadSkin(const QString& path) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Without a QApplication, or when ApplySkin fails, the skin name and engine stay unchanged.
  if (!app || !ApplySkin(*app, path)) return false;
  m_skinName = path;
  if (m_services.engine()) m_services.engine()->SetSkinName(path);
  return true;
}

namespace {

// Passes everything on to the window's progress and keeps the sources that failed: those the
// run showed no message for (listed after the completion window), and those a message already
// told of (missing, unreadable, uncreatable output, a failed pipeline), which the log gets too.
class FailureRecorder : public ProgressSink {
 public:
  FailureRecorder(StoppableProgress& target, QStringList& failures)
      : m_target(target), m_failures(failures) {}
  void begin(int count, const QString& text) override { m_target.begin(count, text); }
  void step(int increment) override { m_target.step(increment); }
  // The flag latches, so cancelled() stays true once any query has seen a cancel.
  bool isCancelled() const override {
    const bool cancelled = m_target.isCancelled();
    m_cancelled = m_cancelled || cancelled;
    return cancelled;
  }
  void end() override { m_target.end(); }
  void processEvents() override { m_target.processEvents(); }
  void miniStep() override { m_target.miniStep(); }
  void setMiniLabel(const QString& text) override { m_target.setMiniLabel(text); }
  int miniLabelWidth() const override { return m_target.miniLabelWidth(); }
  int textWidth(const QString& text) const override { return m_target.textWidth(text); }
  void sourceFailed(int index, const QString& path, const QString& reason) override {
    // These entries go to the caller's list, which is the window's last-failures list in a run.
    m_failures << QStringLiteral("%1: %2").arg(path, reason);
    m_target.sourceFailed(index, path, reason);
  }
  void sourceDone(const SourceReport& report) override {
    switch (report.Outcome) {
      case SourceOutcome::Missing:
      case SourceOutcome::CannotOpen:
      case SourceOutcome::CannotCreate:
      case SourceOutcome::Failed:
        m_told << QStringLiteral("%1: %2").arg(report.Source, report.Reason);
        break;
      default:
        break;
    }
    m_target.sourceDone(report);
  }
  // Every source that failed, each "path: reason".
  QStringList allFailures() const { return m_failures + m_told; }
  // True once the run has seen the progress window cancelled.
  bool cancelled() const { return m_cancelled; }

 private:
  StoppableProgress& m_target;
  QStringList& m_failures;
  QStringList m_told;
  // Mutable because isCancelled() is const.
  mutable bool m_cancelled = false;
};

}  // namespace

TConvertReturnInfo TMainForm::runConversion(TConvertInfo& job) {
  TConvertReturnInfo result;
  TPBImageManager* engine = m_services.engine();
  // Returns a default result without an engine or while busy, so runs never nest.
  if (!engine || m_busy->isBusy()) return result;
  QString error;
  {
    // The inner scope ends the guard before showError, so the message appears with the window
    // re-enabled and idle() already emitted.
    BusyGuard guard(*m_busy, [this] { return m_progress->askStop(); });
    // The run's failed sources are noted on the way to the progress window.
    FailureRecorder recorder(*m_progress, m_lastFailures);
    // Cleared after the recorder is made; the recorder holds a reference, so it fills the emptied
    // list.
    m_lastFailures.clear();
    // hardware_concurrency() may report 0, so at least one core is used.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    ParallelRunResult run =
        ConvertImagesParallel(job, cores, *m_prompter, recorder, CallingThread::KeepFree);
    result = run.Result;
    // Only the first error is shown and emitted.
    if (!run.Errors.isEmpty()) error = run.Errors.first();
    logFailures(recorder.allFailures());
    // A run counts as clean only without errors and without any cancel seen.
    m_lastRunClean = error.isEmpty() && !recorder.cancelled();
  }
  if (!error.isEmpty()) showError(error);
  emit conversionFinished(result, error);
  return result;
}

void TMainForm::logFailures(const QStringList& failures) {
  TLog* log = m_services.log();
  if (!log || failures.isEmpty()) return;
  TLogInfo record;
  record.time = QDateTime::currentDateTime();
  record.infoType = itWarning;
  record.info = QStringList{QStringLiteral("These images were not converted:")} + failures;
  log->WriteLog(record, false);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (m_busy->isBusy()) {
    // Never free the engine under a running operation: ask it to stop, close once it has.
    event->ignore();
    // A second close while already waiting adds nothing.
    if (m_closePending) return;
    // Work that can't be stopped is waited for; work that can is asked first (the user may
    // choose to let it go on, and the window stays).
    if (m_busy->canCancel() && !m_busy->requestCancel()) return;
    m_closePending = true;
    // Queued so the close runs after leave() has finished; single-shot so later idle() signals
    // don't close the window again.
    connect(m_busy, &BusyState::idle, this, &QWidget::close,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return;
  }
  // Services stop before the event is accepted, so nothing runs after the window goes.
  shutDown();
  event->accept();
}

void TMainForm::shutDown() {
  // Runs once, whether reached from closeEvent or the destructor.
  if (m_shutDown) return;
  m_shutDown = true;
  emit aboutToShutDown();
  TSettings& s = m_services.settings();
  // An empty destination keeps the stored folder.
  if (!m_destinationBar->destination().isEmpty()) s.DesFolderDir = m_destinationBar->destination();
  m_services.shutDown();
}

}  // namespace talvenor::ui
