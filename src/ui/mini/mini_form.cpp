/*
 * Mini mode's window builds its small layout and then drives one whole conversion from run().
 * run() places and shows the window, StartConvert() loads program data and the skin, reads the
 * command line, opens the profile store, finds the profile, builds the job beside the first
 * existing file, prepares the destination, runs the engine, opens the folder and returns an exit
 * status. While the engine runs, the window is its progress sink: the engine sets the label,
 * advances the bar and reads the cancel flag. Cancel, Escape and closing only set that flag, which
 * StartConvert and the engine poll.
 */
#include "mini_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "common/text_width.h"
#include "dialogs/window_prompter.h"
#include "image_manager.h"
#include "job_assembly.h"
#include "profile_conversion.h"
#include "profile_manager.h"
#include "profile_store_loader.h"
#include "program_data.h"
#include "skins/skin.h"

namespace talvenor::ui {

namespace {

// With no display name set, the title falls back to "Talvenor"; the same text captions the window
// and the messages.
QString appTitle() {
  const QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("Talvenor") : name;
}

}  // namespace

TForm1::TForm1(Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_options(std::move(options)) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(appTitle());
  // The own prompter is always made and kept in m_ownMessages, but it is used only when the
  // options give none.
  auto messages = std::make_unique<WindowPrompter>(this);
  messages->setCaption(appTitle());
  m_ownMessages = std::move(messages);
  m_messages = m_options.Messages ? m_options.Messages : m_ownMessages.get();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  m_label = new QLabel(QStringLiteral("Init Data..."), this);
  m_label->setObjectName(QStringLiteral("lbl_FileName"));
  m_label->setTextFormat(Qt::PlainText);
  // The label keeps two lines of its font in height, even while its text is short or empty.
  m_label->setMinimumHeight(2 * m_label->fontMetrics().height());
  // The engine fits the current file into the label's width (DealStr): a long path must never
  // widen the window.
  m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  column->addWidget(m_label);
  auto* row = new QHBoxLayout;
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("ProgressBar1"));
  // The maximum is set later in StartConvert, to the number of files given.
  m_bar->setMinimum(0);
  m_bar->setValue(0);
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("btn_cancel"));
  m_cancel->setToolTip(tr("Stop converting (Esc)"));
  m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  row->addWidget(m_bar, 1);
  row->addWidget(m_cancel);
  column->addLayout(row);
  setMinimumSize(383, 83);
  resize(420, 83);
  // Cancel only raises the flag, so work stops at the next point that checks it.
  connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
}

TForm1::~TForm1() = default;

// The window is polished and laid out first, so adjustSize uses the final size. Then the outer
// frame is placed flush with the work area's bottom-right corner: with area.right() 1919 and an
// outer width of 420, x = 1919 - 420 + 1 = 1500.
void TForm1::placeAtCorner() {
  ensurePolished();
  if (layout()) layout()->activate();
  adjustSize();
  // With no screen at all, the window stays where it is.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // expandedTo(size()) keeps the client size while the frame is not yet known and frameGeometry()
  // is smaller.
  const QSize outer = frameGeometry().size().expandedTo(size());
  move(area.right() - outer.width() + 1, area.bottom() - outer.height() + 1);
}

int TForm1::run() {
  placeAtCorner();
  show();
  QCoreApplication::processEvents();
  placeAtCorner();  // the window manager's frame is known once shown
  const int rc = StartConvert();
  // The flag is cleared on every path out of StartConvert, so a later close is accepted.
  m_running = false;
  hide();
  return rc;
}

// Returns meRefused so that callers can write "return refuse(...)"; the calls that ignore the
// result only show the error and go on.
int TForm1::refuse(const QString& text) {
  Message m;
  m.Kind = MessageKind::Error;
  m.Text = text;
  m_messages->showMessage(m);
  return meRefused;
}

int TForm1::StartConvert() {
  const AppLocations& where = m_options.Where;
  QString message;
  // A failed data load is shown only when it gives a message, and start-up continues either way.
  if (!LoadProgramData(where.AppDir, &message) && !message.isEmpty()) refuse(message);
  if (m_options.ApplySkin) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QFileInfo::exists(where.defaultSkin())) ApplySkin(*app, where.defaultSkin());
  }

  const std::optional<MiniRequest> request = ParseMiniArguments(m_options.Arguments, &message);
  if (!request) return refuse(message);

  const QString folder = MiniProfileFolder();
  // The store must be opened from the plug-in folder and initialised with the profile folder
  // before its profiles are loaded.
  ProfileStoreHandle handle = ProfileStoreLoader::open(where.PluginDir);
  if (!handle) return refuse(handle.Error);
  if (!handle.Store->Initialize(folder))
    return refuse(QStringLiteral("Can't init profileManager") + QStringLiteral("\n") + folder);
  handle.Store->LoadProfiles();
  const std::optional<TProfile> profile =
      FindMiniProfile(handle.Store->GetProfiles(), request->Profile, folder, &message);
  if (!profile) return refuse(message);
  if (!MiniProfileHasFormat(*profile))
    return refuse(QStringLiteral("The profile \"%1\" has no output format.").arg(profile->Name));

  m_label->setText(QStringLiteral("Init Data..."));
  // Lets a Cancel or Escape pressed during loading be seen before any folder is made.
  processEvents();
  if (m_cancelled) return meCancelled;

  // The destination goes beside the first file that exists: a missing first file must not make
  // folders where nothing is.
  QString anchor;
  for (const QString& f : request->Files)
    if (QFileInfo(f).isFile()) {
      anchor = f;
      break;
    }
  // When every given file is missing, the run is refused before a job or destination exists.
  if (anchor.isEmpty()) return refuse(QStringLiteral("None of the files to convert exists."));
  TConvertInfo job =
      BuildProfileJob(JobFromProfile(*profile), request->Files, MiniModeFolder(anchor));
  // Any destination state other than Ready is refused with that state's own message.
  const DestinationState dest = PrepareDestination(job.DesFolder, true);
  if (dest != DestinationState::Ready) return refuse(DestinationMessage(dest));

  // A watermark picture that is gone is said once; the run goes on without that watermark.
  const QString gone = DropMissingWatermarkImage(job);
  if (!gone.isEmpty()) {
    Message m;
    m.Kind = MessageKind::Warning;
    m.Text = MissingWatermarkImageText(gone);
    m_messages->showMessage(m);
    processEvents();
    if (m_cancelled) return meCancelled;
  }

  // Missing files are counted so that a run which skipped some can never end with meAllConverted.
  int missing = 0;
  for (const QString& f : request->Files)
    if (!QFileInfo(f).isFile()) ++missing;

  m_bar->setMaximum(static_cast<int>(request->Files.size()));
  if (m_cancelled) return meCancelled;  // Cancel or closed while the job was being made
  TPBImageManager engine(m_messages, this);
  // The engine gets the prompter and this window as its sink; m_running makes closeEvent keep the
  // window open until ConvertImages returns.
  engine.Initialize(where.defaultSkin());
  m_running = true;
  emit started();
  const TConvertReturnInfo result = engine.ConvertImages(job);
  m_running = false;
  if (m_cancelled) return meCancelled;  // stopped by the user: nothing more to show
  // An engine error is shown, but the folder is still opened and the status still computed.
  if (!engine.lastError().isEmpty()) refuse(engine.lastError());

  // The folder is opened also after a partial run, so that what was made can be seen.
  const QString destination = job.DesFolder;
  // A missing folder and a failed open give the same message, and neither changes the exit status.
  if (QFileInfo(destination).isDir()) {
    const bool opened = m_options.OpenFolder
                            ? m_options.OpenFolder(destination)
                            : QDesktopServices::openUrl(QUrl::fromLocalFile(destination));
    if (!opened) refuse(QStringLiteral("Open Folder Failed"));
  } else {
    refuse(QStringLiteral("Open Folder Failed"));
  }

  // For example, Total 4 with Converted 3, or Total 0, gives meSomeNotConverted.
  const bool all = missing == 0 && engine.lastError().isEmpty() && result.Total > 0 &&
                   result.Converted == result.Total;
  return all ? meAllConverted : meSomeNotConverted;
}

void TForm1::processEvents() { QCoreApplication::processEvents(); }

void TForm1::miniStep() { m_bar->setValue(m_bar->value() + 1); }

void TForm1::setMiniLabel(const QString& text) { m_label->setText(text); }

// The engine fits the file name to this width, measured with textWidth in the label's own font.
int TForm1::miniLabelWidth() const { return m_label->width(); }

int TForm1::textWidth(const QString& text) const {
  return LabelTextWidth(m_label->fontMetrics(), text);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing is Cancel: nothing starts afterwards, and a run stops through the engine (run()
  // returns once the engine has cleaned up).
  m_cancelled = true;
  // The close is refused while the engine runs; the engine then sees the flag, returns, and run()
  // hides the window.
  if (m_running) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

int RunMiniMode(TForm1::Options options) {
  TForm1 form(std::move(options));
  return form.run();
}

}  // namespace talvenor::ui
