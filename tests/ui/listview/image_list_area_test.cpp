// The image list inside the main window: the image area, the File menu, the busy guard, the
// remembered folders and the command line.
#include "listview/image_list_area.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QTimer>

#include "frame_fixtures.h"
#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_panel.h"
#include "mainwindow/frame_slot.h"
#include "mainwindow/main_window.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Points the window at the program copy's locations and the world's pictures folder, with skins
// turned off.
TMainForm::Options optionsFor(const ProgramCopy& program, const UserWorld& world) {
  TMainForm::Options o;
  o.Where = program.locations();
  o.PicturesFolder = world.pictures();
  o.ApplySkin = false;
  return o;
}

}  // namespace

// Each slot builds a full TMainForm on a fresh UserWorld and ProgramCopy, and checks how the image
// list is wired into the window's image area, actions, busy guard and settings.
class ImageListAreaTest : public QObject {
  Q_OBJECT
 private slots:
  // Imaging must be ready before any window loads pictures. A failed QVERIFY in initTestCase stops
  // the whole test run.
  void initTestCase() { QVERIFY(imaging::initialize("ui_image_list_area_test")); }

  void listInTheImageAreaWithTheFileMenu() {
    UserWorld world;
    ProgramCopy program;
    const QString a = world.root() + "/in/a.jpg";
    const QString b = world.root() + "/in/folder/b.png";
    QVERIFY(WritePicture(a) && WritePicture(b));
    TMainForm window(optionsFor(program, world));
    window.show();
    QVERIFY(window.imageList());
    ImageListPanel* panel = window.imageList()->panel();
    // The panel is exactly what the image area slot holds.
    QCOMPARE(window.imageAreaSlot()->content(), panel);
    QVERIFY(!window.actions().remove->isEnabled());
    QVERIFY(!window.actions().removeAll->isEnabled());
    // One shortcut per command: the window's.
    QCOMPARE(window.actions().add->shortcut(), QKeySequence(QKeySequence::Open));
    // The panel's own add action has no shortcut, so the Open key sequence belongs to the window
    // alone.
    QVERIFY(panel->actions().add->shortcut().isEmpty());

    // As from the command line: a file and a folder.
    window.imageList()->addPaths({world.root() + "/in/folder", a});
    // The folder was passed first and the file second, yet the list holds a before b.
    QCOMPARE(window.imageList()->model().fileNames(), (QStringList{a, b}));
    QVERIFY(window.actions().remove->isEnabled());
    QVERIFY(window.actions().removeAll->isEnabled());
    window.actions().removeAll->trigger();
    QCOMPARE(window.imageList()->model().count(), 0);
    // Once the list is empty, Remove All turns itself off.
    QVERIFY(!window.actions().removeAll->isEnabled());
  }

  // Adds sixty small pictures from one folder while a zero-interval timer samples the window. The
  // timer can only fire while addPaths processes events, so sawBusy being set proves the add ran
  // under the busy guard.
  void addRunsUnderTheBusyGuard() {
    UserWorld world;
    ProgramCopy program;
    QStringList files;
    for (int i = 0; i < 60; ++i) {
      // %1 is padded to three digits (0 gives 000, 59 gives 059), so the names sort the same by
      // text as by number.
      files << world.root() + QStringLiteral("/many/%1.png").arg(i, 3, 10, QLatin1Char('0'));
      QVERIFY(WritePicture(files.last(), 16, 16));
    }
    TMainForm window(optionsFor(program, world));
    window.show();
    ImageListPanel* panel = window.imageList()->panel();
    bool sawBusy = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      if (window.busy().isBusy()) {
        sawBusy = true;
        QVERIFY(!panel->acceptDrops());
        QVERIFY(!window.actions().add->isEnabled());
        // Any one of the three is enough to block rotation: the action itself, the panel, or the
        // whole central widget being disabled.
        QVERIFY(!panel->actions().rotateLeft->isEnabled() || !panel->isEnabled() ||
                !window.centralWidget()->isEnabled());
      }
    });
    probe.start();
    window.imageList()->addPaths({world.root() + "/many"});
    // Stopped before the checks, so the probe cannot fire during them.
    probe.stop();
    QVERIFY(sawBusy);
    QCOMPARE(window.imageList()->model().count(), 60);
    // After the add, the guard is released, and both drops and the Add command work again.
    QVERIFY(!window.busy().isBusy());
    QVERIFY(panel->acceptDrops());
    QVERIFY(window.actions().add->isEnabled());
  }

  // Sets both folders and the recursive flag in one window, then builds a second window on the
  // same world and expects it to read all three back.
  void remembersTheFoldersInTheSettings() {
    UserWorld world;
    ProgramCopy program;
    QDir().mkpath(world.root() + "/opened");  // folders that no longer exist fall back
    QDir().mkpath(world.root() + "/chosen");
    {
      TMainForm window(optionsFor(program, world));
      ImageListPanel* panel = window.imageList()->panel();
      panel->setOpenImageDir(world.root() + "/opened");
      panel->setSelFolderDir(world.root() + "/chosen");
      panel->setRecursive(true);
      // The first window is closed, then destroyed at the end of the block, before the second
      // window is built.
      window.close();
    }
    {
      TMainForm window(optionsFor(program, world));
      ImageListPanel* panel = window.imageList()->panel();
      QCOMPARE(panel->openImageDir(), world.root() + "/opened");
      QCOMPARE(panel->selFolderDir(), world.root() + "/chosen");
      QVERIFY(panel->recursive());
    }
  }
};

QTEST_MAIN(ImageListAreaTest)
#include "image_list_area_test.moc"
