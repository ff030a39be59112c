// The panel set in the main window's frame: slots filled, the frame's "Convert to" items and
// destination bar bound, recent folders kept for the next run. With TALVENOR_SCREENSHOT_DIR set,
// a picture of the window on each option page is written there (run under xvfb-run for the
// real look).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "frame_fixtures.h"
#include "imaging.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/frame_slot.h"
#include "mainwindow/main_window.h"
#include "panels/format_page.h"
#include "panels/install_panels.h"
#include "panels/panel_set.h"
#include "panels/resize_page.h"
#include "panels/task_list.h"
#include "scripted_interaction.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

TMainForm::Options optionsFor(const ProgramCopy& program, const UserWorld& world,
                              Prompter* messages) {
  TMainForm::Options o;
  o.Where = program.locations();
  o.PicturesFolder = world.pictures();
  o.Messages = messages;
  o.ApplySkin = qEnvironmentVariableIsSet("TALVENOR_SCREENSHOT_DIR");
  return o;
}

}  // namespace

class PanelInstallTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("ui_panel_install_test")); }

  void panelsInTheFrame() {
    UserWorld world;
    ProgramCopy program;
    ScriptedInteraction messages;
    TMainForm window(optionsFor(program, world, &messages));
    PanelSet* set = InstallPanelSet(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.taskListSlot()->content(), set->taskList());
    QCOMPARE(window.panelSetSlot()->content(), set->pages());
    QCOMPARE(set->destinationControls()->bar(), window.destinationBar());
    QCOMPARE(set->state().Destination.Folder, world.pictures());
    // The frame's "Convert to" items and the format buttons agree both ways.
    window.actions().convertTo[ifPng]->trigger();
    QVERIFY(set->formatPage()->formatButton(ifPng)->isChecked());
    QCOMPARE(set->taskList()->caption(piFormats), QStringLiteral("To Png"));
    QTest::mouseClick(set->formatPage()->formatButton(ifTiff), Qt::LeftButton);
    QVERIFY(window.actions().convertTo[ifTiff]->isChecked());
    QVERIFY(!window.actions().convertTo[ifPng]->isChecked());
    // A user edit puts the profile bar back on "Custom".
    QComboBox* profiles = window.profileBar()->selector();
    profiles->addItem("stored");
    profiles->setCurrentIndex(1);
    set->setState(set->state());
    QCOMPARE(profiles->currentIndex(), 1);  // a fill is not an edit
    QTest::mouseClick(set->formatPage()->formatButton(ifJpg), Qt::LeftButton);
    QCOMPARE(profiles->currentIndex(), 0);
    // Choosing a task shows its page.
    set->taskList()->setCurrentRow(piResize + 1);
    QCOMPARE(set->pages()->currentWidget(), static_cast<QWidget*>(set->resizePage()));

    if (const QString dir = qEnvironmentVariable("TALVENOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(dir);
      PanelState s = set->state();
      s.Resize.Enabled = true;
      s.Resize.Advanced = true;
      s.Resize.Rule = 2;
      s.Border.Enabled = true;
      s.Border.Advanced = true;
      s.Border.Method = bmPixel;
      s.Border.Left = s.Border.Right = 20;
      s.Border.Top = s.Border.Bottom = 10;
      s.Correction.Brightness = 10;
      s.Correction.BlurSharpen = -40;
      s.Rename = {.Preset = 0, .Pattern = "{Original_Name}_{Counter}_web", .Advanced = true};
      s.Format.Format = ifGif;
      s.Format.GifAnimated = true;
      s.Format.GifFileName = "Untitled";
      s.Format.GifFrame = "100";
      set->setState(s);
      const char* const names[] = {"formats", "resize",      "watermark",
                                   "rename",  "corrections", "border"};
      for (int page = 0; page < kPageCount; ++page) {
        set->showPage(page);
        QTest::qWait(50);
        QVERIFY(window.grab().save(dir + "/panel_" + names[page] + ".png"));
      }
      set->showPage(piFormats);
      for (TImageFormat f : {ifJpg, ifPdf, ifTiff, ifPng, ifTga, ifBmp}) {
        QTest::mouseClick(set->formatPage()->formatButton(f), Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY(set->pages()->grab().save(dir + "/format_" + QString::number(static_cast<int>(f)) +
                                          ".png"));
      }
      set->showPage(piResize);
      QTest::mouseClick(set->resizePage()->byPercentButton(), Qt::LeftButton);
      QTest::qWait(30);
      QVERIFY(set->pages()->grab().save(dir + "/resize_percent.png"));
    }

    // Recent folders are saved at close.
    set->destinationControls()->addRecentFolder(QStringLiteral("/srv/out"));
    QVERIFY(window.close());
    QCOMPARE(window.services().settings().Folders.value(0), QStringLiteral("/srv/out"));
  }
};

QTEST_MAIN(PanelInstallTest)
#include "panel_install_test.moc"
