// The main window's frame: start-up order and its messages, settings kept between runs, the busy
// guard, closing during a conversion, links.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/dialog_rules.h"
#include "dialogs/load_from_url_dlg.h"
#include "frame_fixtures.h"
#include "imaging.h"
#include "job_assembly.h"
#include "mainwindow/app_services.h"
#include "mainwindow/busy_guard.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/frame_interaction.h"
#include "mainwindow/frame_slot.h"
#include "mainwindow/main_window.h"
#include "profile_store_loader.h"
#include "program_data.h"
#include "scripted_interaction.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Keeps only the text of each recorded message, in order, so tests compare what the user was told
// without the message kind.
QStringList messageTexts(const ScriptedInteraction& s) {
  QStringList out;
  for (const auto& r : s.records()) out << r.Text;
  return out;
}

// A progress sink that lets the test act in the middle of a run.
class SteppingProgress : public StoppableProgress {
 public:
  // Runs right after the event loop has turned and receives the running total of steps, e.g. steps
  // of 1, 1 and 1 give 3, so a test can post or call close while the run is between steps.
  std::function<void(int)> onStep;  // called from processEvents with the steps so far
  // Counters the tests read after the run: begins and ends count begin() and end() calls, steps
  // sums every amount passed to step(), stopRequests counts askStop() calls.
  int begins = 0, ends = 0, steps = 0, stopRequests = 0;
  // The answer askStop gives; setting it false lets a test check that a refused stop lets the run
  // go to the end.
  bool agreeToStop = true;
  void begin(int, const QString&) override { ++begins; }
  void step(int n) override { steps += n; }
  bool isCancelled() const override { return m_cancelled; }
  void end() override { ++ends; }
  // Events are handled before onStep runs, so an event the callback posts is handled only on the
  // next call.
  void processEvents() override {
    QCoreApplication::processEvents();
    if (onStep) onStep(steps);
  }
  void miniStep() override {}
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return 300; }
  // Width is seven units per character whatever the font, e.g. a 10-character text measures 70
  // against the 300 that miniLabelWidth reports.
  int textWidth(const QString& t) const override { return 7 * int(t.size()); }
  // Only a yes answer sets the cancelled flag, and nothing clears it, so isCancelled stays true
  // after the first agreed stop.
  bool askStop() override {
    ++stopRequests;
    if (agreeToStop) m_cancelled = true;
    return agreeToStop;
  }

 private:
  bool m_cancelled = false;
};

// Points the window at the temporary program copy and user folders, sends every message to the
// scripted recorder instead of a dialog, and turns the skin off.
TMainForm::Options optionsFor(const ProgramCopy& program, const UserWorld& world,
                              Prompter* messages) {
  TMainForm::Options o;
  o.Where = program.locations();
  o.PicturesFolder = world.pictures();
  o.Messages = messages;
  o.ApplySkin = false;
  return o;
}

}  // namespace

// Each test makes its own UserWorld and ProgramCopy, so every window reads and writes only fresh
// temporary folders and no test sees settings another test left.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Imaging is set up once before any window is built; the whole run stops at this check if it
  // cannot start.
  void initTestCase() { QVERIFY(imaging::initialize("ui_main_window_test")); }
  void startsOnEmptyUserFolder();
  void readsPreparedConfig();
  void missingDataFilesAndStore_data();
  void missingDataFilesAndStore();
  void startUpOrder();
  void storeThatCannotInitialiseKeepsSettings();
  void logFallsBackToCacheNotCurrentFolder();
  void frameSlotsAndMenus();
  void busyGuardHoldsEveryCommand();
  void closeDuringConversionStopsCleanly();
  void closeDuringConversionGoesOnWhenUserSaysNo();
  void closeDuringConversionAsksThroughTheProgressWindow();
  void linksOpenOnlyWebAddresses();
};

void MainWindowTest::startsOnEmptyUserFolder() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  {
    // The window lives in this block, so it is destroyed before the ini file is read back below.
    TMainForm window(optionsFor(program, world, &messages));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A complete program copy on an empty user folder must start without a single message.
    QCOMPARE(messageTexts(messages), QStringList());
    AppServices& s = window.services();
    QVERIFY(s.store());
    QVERIFY(s.engine() && s.previewManager() && s.resizeManager() && s.borderManager() &&
            s.layerManager() && s.pictureInfoManager() && s.log());
    QCOMPARE(s.programInfo()->AppName, QStringLiteral("Talvenor"));
    QVERIFY(!s.imageFilter().isEmpty());
    QCOMPARE(window.destinationBar()->destination(), world.pictures());
    // With no stored profiles the selector holds only the Custom entry.
    QCOMPARE(window.profileBar()->selector()->count(), 1);
    QCOMPARE(window.profileBar()->selector()->itemText(0), QStringLiteral("Custom"));
    // With a usable data home the log goes there, under a folder named after the program.
    QCOMPARE(s.logFile(), world.dataHome() + QStringLiteral("/Talvenor/log/log.txt"));
    QVERIFY(window.urlDialog() && !window.urlDialog()->isVisible());
    QVERIFY(window.close());
    // Not busy, so close succeeds at once and the settings are saved exactly once.
    QCOMPARE(s.settingsSaves(), 1);
  }
  // The settings were written once, with the start values.
  const QByteArray ini = ReadAll(world.configIni());
  // The first run writes the default destination, the pictures folder, as an initial directory.
  QVERIFY2(ini.contains("InitDir=" + world.pictures().toUtf8()), ini.constData());
}

void MainWindowTest::readsPreparedConfig() {
  UserWorld world;
  ProgramCopy program;
  const QString kept = world.root() + QStringLiteral("/kept");
  const QString gone = world.root() + QStringLiteral("/gone");
  QDir().mkpath(kept);
  const QString recentA = world.root() + QStringLiteral("/a");
  const QString recentB = world.root() + QStringLiteral("/b");
  // %3 is used for two sections, so the open-image and destination folders both get the existing
  // kept folder, while %4 names a folder that is never created.
  QVERIFY(WriteText(world.configIni(),
                    QStringLiteral("[Folder]\r\nFolder0=%1\r\nFolder1=%2\r\n"
                                   "[Always show when conversion completed]\r\nValue=0\r\n"
                                   "[FOpenImageDir]\r\nInitDir=%3\r\n"
                                   "[FSelFolderDir]\r\nInitDir=%4\r\nRecursive=1\r\n"
                                   "[FDesFolderDir]\r\nInitDir=%3\r\n")
                        .arg(recentA, recentB, kept, gone)
                        .toUtf8()));
  ScriptedInteraction messages;
  TMainForm window(optionsFor(program, world, &messages));
  // Settings are checked straight after construction without showing the window, so they are read
  // while the window is built.
  const TSettings& s = window.services().settings();
  QCOMPARE(s.Folders, (QStringList{recentA, recentB}));
  QCOMPARE(s.OpenImageDir, kept);
  QCOMPARE(s.SelFolderDir, world.pictures());  // the remembered folder no longer exists
  QVERIFY(s.Recursive);
  // Value=0 in the completion section leaves the always-show action unchecked.
  QVERIFY(!window.actions().alwaysShowCompleted->isChecked());
  QComboBox* folders = window.destinationBar()->folderBox();
  QCOMPARE(folders->count(), 2);
  QCOMPARE(folders->itemText(0), recentA);
  QCOMPARE(folders->itemText(1), recentB);
  // The destination is the FDesFolderDir InitDir, which exists, so it is kept rather than replaced
  // by the pictures folder.
  QCOMPARE(window.destinationBar()->destination(), kept);
  QCOMPARE(messageTexts(messages), QStringList());
}

// Each row removes one file from the program copy; %1 in a message stands for the program path and
// is filled in by the test, and the store row has none.
void MainWindowTest::missingDataFilesAndStore_data() {
  QTest::addColumn<QString>("removed");
  QTest::addColumn<QString>("message");
  QTest::newRow("program data")
      << "data/const.dat"
      << "Can't load program data.\n\rCheck file \"%1/data/const.dat\" exists.";
  QTest::newRow("image filter")
      << "data/filter.xml"
      << "Can't load image filter.\n\rCheck file \"%1/data/filter.xml\" exists.";
  QTest::newRow("profile store") << "libprofileManager.so"
                                 << "Can't load profileManager.dll";
}

// Everything missing at once: the messages come in the start-up order.
void MainWindowTest::startUpOrder() {
  UserWorld world;
  ProgramCopy program;
  // All three are removed together so one start-up must report all three failures.
  for (const char* f : {"data/const.dat", "data/filter.xml", "libprofileManager.so"})
    program.removeFile(QString::fromLatin1(f));
  ScriptedInteraction messages;
  TMainForm window(optionsFor(program, world, &messages));
  const QStringList texts = messageTexts(messages);
  // Exactly one message per missing part: each failure is reported and start-up goes on to the
  // next step.
  QCOMPARE(texts.size(), 3);
  QVERIFY(texts[0].startsWith(QStringLiteral("Can't load program data.")));
  QVERIFY(texts[1].startsWith(QStringLiteral("Can't load image filter.")));
  QCOMPARE(texts[2], QStringLiteral("Can't load profileManager.dll"));
  // Even with everything missing, the engine and the log are still created.
  QVERIFY(window.services().engine() && window.services().log());
  QVERIFY(window.close());
}

void MainWindowTest::missingDataFilesAndStore() {
  QFETCH(QString, removed);
  QFETCH(QString, message);
  UserWorld world;
  ProgramCopy program;
  program.removeFile(removed);
  ScriptedInteraction messages;
  TMainForm window(optionsFor(program, world, &messages));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Only messages with a placeholder get the program path, e.g. "%1/data/const.dat" becomes the
  // copy's path followed by "/data/const.dat".
  const QString expected = message.contains(u'%') ? message.arg(program.path()) : message;
  QCOMPARE(messageTexts(messages), QStringList{expected});
  const auto& recs = messages.records();
  // The single record is shown as an error, not a warning or information.
  QCOMPARE(recs.front().Kind, MessageKind::Error);
  // The program still works: the engine and the settings are there, closing saves.
  QVERIFY(window.services().engine());
  QCOMPARE(window.destinationBar()->destination(), world.pictures());
  // Only the store row removes a file whose name starts with "lib".
  if (removed.startsWith(QStringLiteral("lib"))) {
    QVERIFY(!window.services().store());
    QCOMPARE(window.services().storeError(), QStringLiteral("Can't load profileManager.dll"));
    QCOMPARE(window.profileBar()->selector()->count(), 1);
  }
  if (removed.endsWith(QStringLiteral("const.dat"))) {
    // Without program information the folders carry the name "Talvenor", the log is per user.
    QVERIFY(!window.services().programInfo());
    QCOMPARE(window.services().logFile(),
             world.dataHome() + QStringLiteral("/Talvenor/log/log.txt"));
    // About needs the program information, so with const.dat gone it reports invalid data instead.
    window.actions().about->trigger();
    QCOMPARE(messages.records().back().Text, QStringLiteral("Invalid program data."));
  }
  QVERIFY(window.close());
  // Closing still writes the ini after a start-up that failed in part.
  QVERIFY(QFileInfo::exists(world.configIni()));
}

void MainWindowTest::storeThatCannotInitialiseKeepsSettings() {
  UserWorld world;
  ProgramCopy program;
  // The profile folder is taken by a file: the store can't work there.
  QVERIFY(WriteText(world.dataHome() + QStringLiteral("/Talvenor/profile"), "not a folder"));
  const QString recent = world.root() + QStringLiteral("/recent");
  QVERIFY(WriteText(world.configIni(),
                    QStringLiteral("[Folder]\r\nFolder0=%1\r\n[Always show when conversion "
                                   "completed]\r\nValue=0\r\n")
                        .arg(recent)
                        .toUtf8()));
  ScriptedInteraction messages;
  {
    TMainForm window(optionsFor(program, world, &messages));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Exactly one message, the initialisation failure.
    QCOMPARE(messageTexts(messages), QStringList{QStringLiteral("Can't init profileManager")});
    QVERIFY(window.isVisible());  // start-up went on
    QVERIFY(!window.services().store());
    // The prepared ini was still read although the store failed.
    QCOMPARE(window.services().settings().Folders, QStringList{recent});
    QVERIFY(window.close());
  }
  // The user's settings are still there, not defaults written over them.
  const QByteArray ini = ReadAll(world.configIni());
  // After closing, the prepared folder and value are still in the ini rather than defaults.
  QVERIFY2(ini.contains(("Folder0=" + recent).toUtf8()), ini.constData());
  QVERIFY2(ini.contains("Value=0"), ini.constData());
}

void MainWindowTest::logFallsBackToCacheNotCurrentFolder() {
  UserWorld world;
  ProgramCopy program;
  // A file where the log folder would be forces the first fallback.
  QVERIFY(WriteText(world.dataHome() + QStringLiteral("/Talvenor/log"), "not a folder"));
  QTemporaryDir cwd;
  const QString before = QDir::currentPath();
  // An empty temporary folder as the current folder shows at the end whether any log was written
  // relative to it.
  QDir::setCurrent(cwd.path());
  ScriptedInteraction messages;
  {
    TMainForm window(optionsFor(program, world, &messages));
    // The fallback is the cache home, under the same program folder name.
    QCOMPARE(window.services().logFile(),
             world.cacheHome() + QStringLiteral("/Talvenor/log/log.txt"));
    window.close();
  }
  // And with the cache unusable too: no log at all, nothing in the current folder.
  QDir(world.cacheHome() + QStringLiteral("/Talvenor")).removeRecursively();
  QVERIFY(WriteText(world.cacheHome() + QStringLiteral("/Talvenor"), "not a folder"));
  {
    TMainForm window(optionsFor(program, world, &messages));
    // An empty log path means no log at all, not a path relative to the current folder.
    QCOMPARE(window.services().logFile(), QString());
    window.close();
  }
  // The current folder is restored before the temporary folder is deleted at the end of the test.
  QDir::setCurrent(before);
  QVERIFY(!QFileInfo::exists(cwd.path() + QStringLiteral("/log.txt")));
  // Neither unusable log location produced a message.
  QCOMPARE(messageTexts(messages), QStringList());
}

void MainWindowTest::frameSlotsAndMenus() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  TMainForm window(optionsFor(program, world, &messages));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Menus as a user sees them.
  QStringList menus;
  // Menu texts include their mnemonic ampersands as stored in the actions.
  for (QAction* a : window.menuBar()->actions()) menus << a->text();
  QCOMPARE(menus, (QStringList{"&File", "&Options", "&Help"}));
  QStringList formats;
  // Formats are listed in menu order, and the first, Jpeg, starts checked.
  for (QAction* a : window.actions().convertTo) formats << a->text();
  QCOMPARE(formats, (QStringList{"Jpeg", "Bmp", "Png", "Pdf", "Tga", "Tiff", "Gif", "Psd"}));
  QVERIFY(window.actions().convertTo[0]->isChecked());
  // Add uses the platform's standard Open key sequence.
  QCOMPARE(window.actions().add->shortcut(), QKeySequence(QKeySequence::Open));
  // The task list switches the placeholder pages.
  QListWidget* tasks = window.taskList();
  QVERIFY(tasks && window.pageStack());
  QCOMPARE(tasks->count(), 6);
  // Clicking the centre of the third row selects it, and the page stack follows index for index.
  QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {},
                    tasks->visualItemRect(tasks->item(2)).center());
  QCOMPARE(window.pageStack()->currentIndex(), 2);
  // Slots take the real widgets; the placeholders go.
  auto* pages = new QStackedWidget;
  window.panelSetSlot()->replace(pages);
  // QTRY_VERIFY turns the event loop until pageStack reports null, so the placeholder stack may go
  // away only after the replacement.
  QTRY_VERIFY(!window.pageStack());
  QCOMPARE(window.panelSetSlot()->content(), pages);
  auto* area = new QWidget;
  window.imageAreaSlot()->replace(area);
  // The slot makes itself the parent of the widget it is given.
  QCOMPARE(area->parentWidget(), window.imageAreaSlot());
  // The convert picture triggers the convert action.
  int converts = 0;
  connect(window.actions().convert, &QAction::triggered, this, [&] { ++converts; });
  QTest::mouseClick(window.destinationBar()->convertButton(), Qt::LeftButton);
  QCOMPARE(converts, 1);
  // "Save in the same folder as source" switches the destination controls.
  window.destinationBar()->sameFolderBox()->click();
  QVERIFY(!window.destinationBar()->folderBox()->isEnabled());
  QVERIFY(!window.destinationBar()->browseButton()->isEnabled());
  window.destinationBar()->sameFolderBox()->click();
  QVERIFY(window.destinationBar()->folderBox()->isEnabled());
  // Exit closes the window.
  window.actions().exit->trigger();
  // Exit goes through a normal close, which succeeds because nothing is running.
  QVERIFY(!window.isVisible());
}

void MainWindowTest::busyGuardHoldsEveryCommand() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  TMainForm window(optionsFor(program, world, &messages));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Drops on the slot are turned on here so the test can see the guard switch them off and restore
  // them.
  window.imageAreaSlot()->setAcceptDrops(true);
  // A list view of its own that takes drops, a shortcut of another part.
  struct DropTarget : QWidget {
    int drops = 0;
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
      ++drops;
      e->acceptProposedAction();
    }
  };
  auto* list = new DropTarget;
  list->setAcceptDrops(true);
  window.imageAreaSlot()->replace(list);
  // A shortcut that the frame did not create, to check that the guard reaches it too.
  auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &window);
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(world.pictures())});
  // Sends a drag enter and a drop directly to the widget and returns whether the enter was
  // accepted.
  const auto dropOn = [&](QWidget* w) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
    return enter.isAccepted();
  };
  QVERIFY(dropOn(list));
  QCOMPARE(list->drops, 1);
  // An action another part adds later, and one that is off before the work.
  auto* later = new QAction(QStringLiteral("Later"), &window);
  window.actions().fileMenu->addAction(later);
  // Remove starts disabled, so the guard must not switch it on when it ends unless other code asks
  // for that.
  QVERIFY(!window.actions().remove->isEnabled());
  // The test expects exactly two changes in total, one on entering busy and one on leaving, with
  // the nested guard adding none.
  int busyChanges = 0;
  connect(&window.busy(), &BusyState::busyChanged, this, [&] { ++busyChanges; });
  {
    BusyGuard guard(window.busy());
    QVERIFY(window.busy().isBusy());
    QVERIFY(!window.centralWidget()->isEnabled());
    QVERIFY(!window.menuBar()->isEnabled());
    QVERIFY(!window.imageAreaSlot()->acceptDrops());
    QVERIFY(!dropOn(list));
    QCOMPARE(list->drops, 1);
    QVERIFY(!shortcut->isEnabled());
    // Every action under the window is off, including the one added later and all menu actions.
    for (QAction* a : window.findChildren<QAction*>())
      QVERIFY2(!a->isEnabled(), qPrintable(a->objectName() + a->text()));
    // The shortcut does nothing while busy.
    int exits = 0;
    connect(window.actions().exit, &QAction::triggered, this, [&] { ++exits; });
    // The Quit key sequence must not reach the exit action while busy.
    QTest::keySequence(&window, QKeySequence::Quit);
    QCOMPARE(exits, 0);
    QVERIFY(window.isVisible());
    // Code that turns a command on during the work gets it after the work, not before.
    window.actions().remove->setEnabled(true);
    QVERIFY(!window.actions().remove->isEnabled());
    { BusyGuard nested(window.busy()); }
    QVERIFY(window.busy().isBusy());
    QVERIFY(!later->isEnabled());
  }
  QVERIFY(!window.busy().isBusy());
  QCOMPARE(busyChanges, 2);
  QVERIFY(window.isVisible());
  QVERIFY(window.centralWidget()->isEnabled());
  QVERIFY(window.menuBar()->isEnabled());
  QVERIFY(window.imageAreaSlot()->acceptDrops());
  QVERIFY(shortcut->isEnabled());
  QVERIFY(dropOn(list));
  QCOMPARE(list->drops, 2);
  QVERIFY(window.actions().remove->isEnabled());
  // Remove all was off before the work and stays off, so the guard restores each action's own
  // state.
  QVERIFY(!window.actions().removeAll->isEnabled());
  QVERIFY(later->isEnabled());
  QVERIFY(window.actions().add->isEnabled());
  // Closing during work that can't be stopped waits for it, then closes.
  {
    BusyGuard guard(window.busy());
    // Close is refused during work that cannot be stopped; it is carried out after the guard ends,
    // which QTRY_VERIFY waits for.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
  }
  QTRY_VERIFY(!window.isVisible());
  // The only save happens at that deferred close.
  QCOMPARE(window.services().settingsSaves(), 1);
}

namespace {
// A job of `count` generated pictures into `out`.
TConvertInfo manyPictures(const QString& folder, const QString& out, int count) {
  QStringList sources;
  for (int i = 0; i < count; ++i) {
    // Numbers are padded to three digits, e.g. i = 7 gives pic007.png.
    const QString path = folder + QStringLiteral("/pic%1.png").arg(i, 3, 10, QChar(u'0'));
    WritePicture(path, 400, 300);
    sources << path;
  }
  TConvertInfo settings;
  settings.Format = ifJpg;
  settings.PFormatInfo = TJpegInfo{};
  settings.PreNameIdx = rpOriginalName;
  settings.DesFolder = out + u'/';
  settings.ConvertMode = cmNormalMode;
  QDir().mkpath(out);
  ScriptedInteraction none;
  // A separate recorder keeps any messages from assembling the job out of the window's records.
  return AssembleJob(settings, sources, NamingOptions{}, none).Job;
}
}  // namespace

void MainWindowTest::closeDuringConversionStopsCleanly() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  const QString out = world.root() + QStringLiteral("/out");
  // Forty pictures make the run long enough to be stopped well before its end.
  TConvertInfo job = manyPictures(world.root() + QStringLiteral("/src"), out, 40);
  QCOMPARE(job.DesFiles.size(), 40);
  auto window = std::make_unique<TMainForm>(optionsFor(program, world, &messages));
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  SteppingProgress progress;
  // The test's progress sink replaces the window's own, so the window asks it about stopping.
  window->setInteraction(nullptr, &progress);
  bool closeSent = false;
  // After three steps the test posts a close event, as the window manager's button would, and then
  // calls close directly, both while the run is going.
  progress.onStep = [&](int steps) {
    if (steps >= 3 && !closeSent) {
      closeSent = true;
      // What the window manager's close button does.
      QCloseEvent* e = new QCloseEvent;
      QCoreApplication::postEvent(window->windowHandle(), e);
      QVERIFY(!window->close());  // refused while the run goes on
    }
  };
  int finished = 0;
  connect(window.get(), &TMainForm::conversionFinished, this, [&] { ++finished; });
  const TConvertReturnInfo result = window->runConversion(job);
  QVERIFY(closeSent);
  // Two close requests during one run lead to a single stop question.
  QCOMPARE(progress.stopRequests, 1);
  QCOMPARE(progress.begins, 1);
  QCOMPARE(progress.ends, 1);
  // The close came after three steps, so at least three were converted, and the agreed stop ended
  // the run before all forty.
  QVERIFY(result.Converted >= 3);
  QVERIFY(result.Converted < 40);
  // conversionFinished is emitted once even for a stopped run.
  QCOMPARE(finished, 1);
  // The window closes once the run has ended, saving the settings once.
  QTRY_VERIFY(!window->isVisible());
  QCOMPARE(window->services().settingsSaves(), 1);
  QVERIFY(!window->services().engine());  // released after the run, not under it
  // No temporary files left behind; every output there is whole.
  const QStringList left = QDir(out).entryList(QDir::Files);
  // The file count equals the converted count, so no partial or temporary files are left.
  QCOMPARE(left.size(), result.Converted);
  for (const QString& f : left) QVERIFY2(f.endsWith(QStringLiteral(".jpg")), qPrintable(f));
  // progress is declared after window and so would be destroyed first; resetting here destroys the
  // window while the sink it was given still exists.
  window.reset();
}

void MainWindowTest::closeDuringConversionGoesOnWhenUserSaysNo() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  const QString out = world.root() + QStringLiteral("/out");
  TConvertInfo job = manyPictures(world.root() + QStringLiteral("/src"), out, 6);
  TMainForm window(optionsFor(program, world, &messages));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  SteppingProgress progress;
  // The sink refuses every stop, so a close during the run must not end it.
  progress.agreeToStop = false;
  window.setInteraction(nullptr, &progress);
  // Closed once while the run goes on: two workers may finish several pictures between two
  // turns of the event loop, so no single step count is sure to be seen.
  bool closeSent = false;
  progress.onStep = [&](int steps) {
    // The upper bound keeps the close inside the run, before all six pictures are done.
    if (steps >= 1 && steps < 6 && !closeSent) {
      closeSent = true;
      window.close();
    }
  };
  const TConvertReturnInfo result = window.runConversion(job);
  // One stop question is asked and refused, so all six pictures are converted.
  QCOMPARE(progress.stopRequests, 1);
  QCOMPARE(result.Converted, 6);
  // A short wait gives any deferred close a chance to run; none should, since the user chose to go
  // on.
  QTest::qWait(50);
  QVERIFY(window.isVisible());  // the user chose to go on: the window stays
  QCOMPARE(window.services().settingsSaves(), 0);
  QVERIFY(window.close());
  // A normal close afterwards saves the settings once.
  QCOMPARE(window.services().settingsSaves(), 1);
}

// With the real progress window: closing asks its stop question; Yes stops, the window closes.
void MainWindowTest::closeDuringConversionAsksThroughTheProgressWindow() {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  const QString out = world.root() + QStringLiteral("/out");
  TConvertInfo job = manyPictures(world.root() + QStringLiteral("/src"), out, 40);
  auto window = std::make_unique<TMainForm>(optionsFor(program, world, &messages));
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QString question;
  bool closeSent = false;
  // The timer fires while runConversion turns the event loop; the first tick that sees the window
  // busy schedules a close, and later ticks answer Yes to any visible message box.
  QTimer poll;
  poll.setInterval(20);
  connect(&poll, &QTimer::timeout, this, [&] {
    if (!closeSent && window->busy().isBusy()) {
      closeSent = true;
      // The close is queued with a zero delay, so it runs from the event loop rather than inside
      // this timer slot.
      QTimer::singleShot(0, window.get(), [&] { window->close(); });
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box && box->isVisible()) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
      }
    }
  });
  poll.start();
  const TConvertReturnInfo result = window->runConversion(job);
  poll.stop();
  QVERIFY(closeSent);
  // The question comes from the real progress window, since no test sink was set.
  QCOMPARE(question, QStringLiteral("Are you sure you want to stop converting?"));
  QVERIFY(result.Converted < 40);
  QTRY_VERIFY(!window->isVisible());
  QCOMPARE(window->services().settingsSaves(), 1);
  for (const QString& f : QDir(out).entryList(QDir::Files))
    QVERIFY2(f.endsWith(QStringLiteral(".jpg")), qPrintable(f));
}

void MainWindowTest::linksOpenOnlyWebAddresses() {
  UserWorld world;
  ProgramCopy program;
  // const.dat is rewritten as key=value lines: the help link is a file URL, the home page an https
  // address.
  QVERIFY(WriteText(program.path() + QStringLiteral("/data/const.dat"),
                    "AppName=Talvenor\nAppHelpURL=file:///etc/passwd\n"
                    "AppPublisherURL=https://example.org/\n"));
  ScriptedInteraction messages;
  TMainForm::Options o = optionsFor(program, world, &messages);
  QList<QUrl> opened;
  // Replaces the real opener, records each URL it is given and reports success.
  o.OpenUrl = [&](const QUrl& url) {
    opened << url;
    return true;
  };
  TMainForm window(o);
  window.actions().help->trigger();
  window.actions().homePage->trigger();
  // Only the https address reaches the opener.
  QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
  // The file URL is refused, and the message puts the URL right after the colon with no space.
  QCOMPARE(messageTexts(messages),
           QStringList{QStringLiteral("Can't open URL:file:///etc/passwd")});
  window.close();
}

// QTEST_MAIN creates the application object that the widget tests need and runs every private slot
// in order.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
