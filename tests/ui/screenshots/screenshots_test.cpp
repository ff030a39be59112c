// Every window of the program as a person sees it: each is shown with typical content, checked
// for controls whose text does not fit, and, when TALVENOR_SCREENSHOT_DIR is set, saved there as
// a PNG (scripts/screenshots.sh runs this under Xvfb).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "deal_str.h"
#include "dialogs/convert_completed_dlg.h"
#include "dialogs/dialog_rules.h"
#include "dialogs/form_about_dlg.h"
#include "dialogs/image_exist_dlg.h"
#include "dialogs/load_from_url_dlg.h"
#include "dialogs/process_dlg.h"
#include "dialogs/same_name_msg_dlg.h"
#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "dialogs/select_folder_dlg.h"
#include "frame_fixtures.h"
#include "imaging.h"
#include "mainwindow/main_window.h"
#include "mini/mini_form.h"
#include "panels/install_panels.h"
#include "program_data.h"
#include "scripted_interaction.h"
#include "skins/skin.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Buttons, boxes and one-line labels whose text needs more room than they have.
QStringList cutControls(QWidget* top) {
  // Collects one entry per control that would show clipped text, formatted as name, text and the
  // two widths.
  QStringList cut;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // isVisibleTo checks the chain of parents only up to top, so controls on hidden pages or tabs
    // are skipped; a zero width means the widget has not been laid out yet.
    if (!w->isVisibleTo(top) || w->width() <= 0) continue;
    QString text;
    // Only buttons, and labels that neither wrap nor show a pixmap, give text; every other widget
    // keeps an empty string and is skipped below.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
      text = l->text();
    // One pixel of slack is allowed: width 99 with a hint of 100 passes (99 + 1 >= 100), width 98
    // is reported as "(98 < 100)".
    if (text.isEmpty() || w->width() + 1 >= w->minimumSizeHint().width()) continue;
    cut << QStringLiteral("%1 \"%2\" (%3 < %4)")
               .arg(w->objectName(), text)
               .arg(w->width())
               .arg(w->minimumSizeHint().width());
  }
  return cut;
}

// Shows the window, fails the test if any control is cut, and only then saves a picture of it.
// QVERIFY inside this helper returns from shoot alone, so the calling slot goes on to the next
// window after a recorded failure.
void shoot(QWidget* w, const QString& name) {
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  // Lets pending layout and polish events run so widths are final before they are measured.
  QTest::qWait(50);
  const QStringList cut = cutControls(w);
  // All cut controls of one window are joined into a single failure message prefixed with the
  // screenshot name.
  QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(": ") + cut.join(QStringLiteral(", "))));
  const QString dir = qEnvironmentVariable("TALVENOR_SCREENSHOT_DIR");
  // Without the variable only the fit check runs and nothing is written.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  // grab renders the widget itself into a pixmap, so the picture does not depend on what else is
  // on the screen.
  const QPixmap shot = w->grab();
  QVERIFY(!shot.isNull());
  QVERIFY(shot.save(dir + u'/' + name + QStringLiteral(".png")));
}

}  // namespace

// Each private slot is one test; initTestCase runs once before them, and the fixtures it builds
// stay alive for every slot.
class ScreenshotsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void mainWindow();
  void mainWindowDark();
  void miniMode();
  void dialogs();

 private:
  // Keeps HOME, XDG and the system configuration redirected into a temporary folder until the test
  // object is destroyed.
  std::unique_ptr<UserWorld> m_world;
  std::unique_ptr<ProgramCopy> m_program;
};

// The default skin is applied to the whole application here, so every window in the later slots is
// styled the same way unless a slot changes it.
void ScreenshotsTest::initTestCase() {
  QVERIFY(imaging::initialize("ui_screenshots_test"));
  m_world = std::make_unique<UserWorld>();
  m_program = std::make_unique<ProgramCopy>();
  // QTEST_MAIN in a widgets build creates a QApplication, which is why this cast is expected to
  // succeed.
  auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
  QVERIFY(ApplySkin(app, m_program->locations().defaultSkin()));
}

// The scripted interaction receives any message the window would show; the check after the
// screenshot requires that opening the main window raised none.
void ScreenshotsTest::mainWindow() {
  ScriptedInteraction messages;
  TMainForm::Options o;
  o.Where = m_program->locations();
  o.PicturesFolder = m_world->pictures();
  o.Messages = &messages;
  TMainForm window(o);
  InstallPanelSet(window);
  // A fixed size makes the fit check and the saved picture repeatable.
  window.resize(1180, 760);
  shoot(&window, QStringLiteral("main-window"));
  QCOMPARE(messages.records().size(), size_t(0));
  window.close();
}

// Switches the whole application to the Dark skin taken from the program copy, opens the main
// window with its own skin step turned off, and afterwards puts the default skin back for the
// later slots.
void ScreenshotsTest::mainWindowDark() {
  auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
  QVERIFY(ApplySkin(app, m_program->path() + QStringLiteral("/skin/Dark.ini")));
  ScriptedInteraction messages;
  TMainForm::Options o;
  o.Where = m_program->locations();
  o.PicturesFolder = m_world->pictures();
  o.Messages = &messages;
  o.ApplySkin = false;
  TMainForm window(o);
  InstallPanelSet(window);
  window.resize(1180, 760);
  shoot(&window, QStringLiteral("main-window-dark"));
  window.close();
  // Without this, miniMode and dialogs would be shown under the Dark sheet.
  QVERIFY(ApplySkin(app, m_program->locations().defaultSkin()));
}

// The label text is passed through DealStr with a width-measuring callback and the label's width,
// so a long path is shortened the same way as when converting.
void ScreenshotsTest::miniMode() {
  TForm1::Options o;
  o.ApplySkin = false;
  TForm1 form(o);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // As the engine shows the current file: fitted into the label.
  form.setMiniLabel(DealStr(
      QStringLiteral("Converting: ") + m_world->root() +
          QStringLiteral("/holiday 2026/Lake Talven at dawn/IMG_2041.jpg"),
      [&](const QString& t) { return form.textWidth(t); }, form.miniLabelWidth()));
  // Five of twelve gives a part-filled bar in the picture.
  form.progressBar()->setMaximum(12);
  form.progressBar()->setValue(5);
  shoot(&form, QStringLiteral("mini-mode"));
}

// Each dialog lives in its own block, so it is destroyed before the next one is shown and
// captured.
void ScreenshotsTest::dialogs() {
  {
    TprocessDlg dlg;
    dlg.InitDialog(40, QStringLiteral("Converting..."));
    dlg.SetProgressValue(17);
    shoot(&dlg, QStringLiteral("progress"));
  }
  {
    TSameNameMsgDlg dlg;
    dlg.Initialize(QStringLiteral("The file already exists"), true);
    dlg.SetFileName(m_world->root() + QStringLiteral("/Pictures/Talvenor Converted/IMG_2041.jpg"));
    shoot(&dlg, QStringLiteral("same-name"));
  }
  {
    TimageExistDlg dlg;
    dlg.FillFileList({m_world->root() + QStringLiteral("/a.jpg")},
                     {m_world->root() + QStringLiteral("/notes.txt"),
                      m_world->root() + QStringLiteral("/broken.png")});
    shoot(&dlg, QStringLiteral("cant-add"));
  }
  {
    TconvertCompletedDlg dlg;
    dlg.Initialize(CompletionInfoText(38, 40));
    shoot(&dlg, QStringLiteral("completed"));
  }
  {
    TselectFolderDlg dlg;
    dlg.setWindowTitle(QStringLiteral("Select A Folder"));
    dlg.SetFlags(kSelectFolderToAdd);
    dlg.SelectPath(m_world->pictures());
    shoot(&dlg, QStringLiteral("select-folder"));
  }
  {
    TLoadFromURLDlg dlg;
    dlg.Initialize();
    shoot(&dlg, QStringLiteral("load-from-url"));
  }
  {
    TsaveProfileDlg dlg;
    shoot(&dlg, QStringLiteral("save-profile"));
  }
  {
    TsameProfileNameDlg dlg;
    dlg.Initialize(QStringLiteral("Web 1024"));
    shoot(&dlg, QStringLiteral("same-profile-name"));
  }
  {
    // QVERIFY ends the slot when the program data cannot be loaded, before the optional is
    // dereferenced below.
    const std::optional<TProgramInfo> info = LoadProgramData(m_program->locations().AppDir);
    QVERIFY(info);
    TFormAboutDlg dlg;
    QVERIFY(dlg.Initialize(&*info));
    shoot(&dlg, QStringLiteral("about"));
  }
}

// Creates the application and runs the slots in the order they are declared.
QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
