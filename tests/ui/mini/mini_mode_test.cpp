// Mini mode end to end: profiles saved with talvenor-cli, converted through the mini window.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "deal_str.h"
#include "frame_fixtures.h"
#include "imaging.h"
#include "mini/mini_form.h"
#include "mini/mini_job.h"
#include "scripted_interaction.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Saves a profile with the command-line tool into `folder`.
bool saveProfile(const QString& folder, const QString& name, const QByteArray& json) {
  // The temporary folder is removed on return, after the command-line tool has read the job file.
  QTemporaryDir tmp;
  const QString jobFile = tmp.path() + QStringLiteral("/job.json");
  WriteText(jobFile, json);
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Points the command-line tool at `folder`, so the profile is stored there.
  env.insert(QStringLiteral("TALVENOR_PROFILE_DIR"), folder);
  // Offscreen, so the tool needs no display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  cli.setProcessEnvironment(env);
  // Runs "profiles save <name> --from <job file>".
  cli.start(BuiltProgramFolder() + QStringLiteral("/talvenor-cli"),
            {QStringLiteral("profiles"), QStringLiteral("save"), name, QStringLiteral("--from"),
             jobFile});
  // Waits up to 60000 ms; a timeout counts as failure.
  if (!cli.waitForFinished(60000)) return false;
  // The tool's error output is logged so a failed save shows its reason.
  if (cli.exitCode() != 0) qWarning() << cli.readAllStandardError();
  // A crash is not a NormalExit, so it fails even if the exit code reads 0.
  return cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
}

// JPEG at quality 80, resized to fit 40 x 40; convertsByIndexAndByName checks the output against
// these bounds.
const QByteArray kSmallJpeg =
    R"({"Format":"ifJpg","PFormatInfo":{"Quality":80},
        "PSizeInfo":{"ResizeType":"rtBySize",
                     "PInfo":{"Width":40,"Height":40,"Unit":0,"Rule":0,"Filter":1}}})";
const QByteArray kPng = R"({"Format":"ifPng","PFormatInfo":{}})";
// Has no PFormatInfo; the refusals test expects "has no output format" for a profile saved from
// it.
const QByteArray kNoFormat = R"({"Format":"ifPng"})";

// What one mini run leaves behind. Exit stays -1 unless run() returns.
struct MiniRun {
  int Exit = -1;
  QStringList Opened;
  QStringList Messages;
  int BarValue = 0;
  int BarMaximum = 0;
};

// Builds a mini form from options, lets `during` hook into its widgets before run() starts, then
// collects the exit code, the prompts shown, the folders opened and the final state of the
// progress bar.
MiniRun runMini(const ProgramCopy& program, const QStringList& args,
                const std::function<void(TForm1&)>& during = {}) {
  MiniRun r;
  ScriptedInteraction messages;
  TForm1::Options o;
  o.Where = program.locations();
  o.Arguments = args;
  o.Messages = &messages;
  o.ApplySkin = false;
  // The folder is recorded instead of opened, and the callback reports success.
  o.OpenFolder = [&](const QString& folder) {
    r.Opened << folder;
    return true;
  };
  // The form lives on the stack, so the bar is read after run() and before the form is destroyed.
  TForm1 form(o);
  if (during) during(form);
  r.Exit = form.run();
  // Collects the text of each prompt, in the order it was shown.
  for (const auto& rec : messages.records()) r.Messages << rec.Text;
  r.BarValue = form.progressBar()->value();
  r.BarMaximum = form.progressBar()->maximum();
  return r;
}

// File names only, sorted by name, so comparisons with fixed lists are stable.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class MiniModeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("ui_mini_mode_test")); }
  void convertsByIndexAndByName();
  void profileFolderFromSystemConfiguration();
  void refusals_data();
  void refusals();
  void cancelAndCloseStopThroughTheEngine_data();
  void cancelAndCloseStopThroughTheEngine();
  void partialRunIsNotSuccess();
  void missingWatermarkPictureIsSaidOnce();
  void windowSitsAtTheCornerOnTop();
  void longPathsAreFittedIntoTheLabel();
};

void MiniModeTest::convertsByIndexAndByName() {
  UserWorld world;
  ProgramCopy program;
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Alpha"), kSmallJpeg));
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Web"), kPng));
  const QString src = world.root() + QStringLiteral("/photos");
  QVERIFY(WritePicture(src + QStringLiteral("/x.png"), 120, 80));
  QVERIFY(WritePicture(src + QStringLiteral("/y.jpg"), 80, 120));
  // The trailing slash matches the form of the folder passed to OpenFolder.
  const QString dest = src + QStringLiteral("/Talvenor Converted/");
  // A file that is not the program's takes the name x.jpg, so the output must go elsewhere and
  // this file must stay untouched.
  QVERIFY(WriteText(dest + QStringLiteral("x.jpg"), "someone else's file"));

  // Index 0 is "Alpha" (the list is sorted by name).
  MiniRun r = runMini(program, {QStringLiteral("0"), src + QStringLiteral("/x.png"),
                                src + QStringLiteral("/y.jpg")});
  QCOMPARE(r.Messages, QStringList());
  QCOMPARE(r.Exit, int(meAllConverted));
  QCOMPARE(r.Opened, QStringList{dest});
  // x.png became x_1.jpg because x.jpg was taken; y.jpg had no clash.
  QCOMPARE(filesIn(dest), (QStringList{"x.jpg", "x_1.jpg", "y.jpg"}));
  QCOMPARE(ReadAll(dest + QStringLiteral("x.jpg")), QByteArray("someone else's file"));
  QImage out(dest + QStringLiteral("x_1.jpg"));
  QVERIFY(!out.isNull());
  // Fitting 120 x 80 into 40 x 40 keeps the landscape shape, so the width stays above the height.
  QVERIFY2(out.width() <= 40 && out.height() <= 40 && out.width() > out.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(out.width()).arg(out.height())));
  // Two files given, so the bar ends at 2 of 2.
  QCOMPARE(r.BarMaximum, 2);
  QCOMPARE(r.BarValue, 2);

  // By name.
  r = runMini(program, {QStringLiteral("Web"), src + QStringLiteral("/x.png")});
  QCOMPARE(r.Exit, int(meAllConverted));
  QVERIFY(QFileInfo::exists(dest + QStringLiteral("x.png")));
  // The PNG profile has no resize, so the size stays 120 x 80.
  QCOMPARE(QImage(dest + QStringLiteral("x.png")).size(), QSize(120, 80));
  // Converting again avoids what the first run made.
  r = runMini(program, {QStringLiteral("Web"), src + QStringLiteral("/x.png")});
  QCOMPARE(r.Exit, int(meAllConverted));
  // x.png from the previous run is taken, so this run writes x_1.png.
  QVERIFY(QFileInfo::exists(dest + QStringLiteral("x_1.png")));
}

void MiniModeTest::profileFolderFromSystemConfiguration() {
  UserWorld world;
  ProgramCopy program;
  const QString shared = world.root() + QStringLiteral("/shared-profiles/");
  QVERIFY(saveProfile(shared, QStringLiteral("Shared"), kPng));
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Mine"), kSmallJpeg));
  const QString file = world.root() + QStringLiteral("/a.jpg");
  QVERIFY(WritePicture(file));
  // Without a system value: the per-user folder.
  QCOMPARE(MiniProfileFolder(), world.profileFolder());
  // The system configuration names the shared folder under [General] Profile.
  QVERIFY(WriteText(world.systemConfig(), ("[General]\nProfile=" + shared + "\n").toUtf8()));
  QCOMPARE(MiniProfileFolder(), shared);
  // Index 0 in the shared folder is the PNG profile "Shared"; a .png result shows that the JPEG
  // profile "Mine" was not used.
  const MiniRun r = runMini(program, {QStringLiteral("0"), file});
  QCOMPARE(r.Exit, int(meAllConverted));
  QVERIFY(QFileInfo::exists(world.root() + QStringLiteral("/Talvenor Converted/a.png")));
}

// Each row names a setup change, the arguments, and the start of the single expected message; "@"
// in the arguments stands for the user world's root.
void MiniModeTest::refusals_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");
  const QStringList file{QStringLiteral("@/a.jpg")};
  QTest::newRow("no files") << "" << QStringList{"0"} << "No files were given.";
  QTest::newRow("nothing") << "" << QStringList{} << "No profile and no files were given.";
  QTest::newRow("index out of range")
      << "" << (QStringList{"2"} + file)
      << "There is no profile number 2 (the profiles are numbered 0 to 1).";
  QTest::newRow("negative index") << "" << (QStringList{"-1"} + file)
                                  << "There is no profile number -1";
  QTest::newRow("unknown name") << "" << (QStringList{"Nope"} + file)
                                << "There is no profile named \"Nope\".";
  QTest::newRow("no format") << "" << (QStringList{"NoFmt"} + file)
                             << "The profile \"NoFmt\" has no output format.";
  // "empty" skips saving any profile.
  QTest::newRow("no profiles") << "empty" << (QStringList{"0"} + file)
                               << "There are no stored profiles in";
  // Removes the profile library from the program copy.
  QTest::newRow("store missing") << "no store" << (QStringList{"0"} + file)
                                 << "Can't load profileManager.dll";
  // A plain file sits where the profile folder would be; no profiles are saved in this case.
  QTest::newRow("store can't init")
      << "bad folder" << (QStringList{"0"} + file) << "Can't init profileManager";
  // The profile exists, but the only file given does not.
  QTest::newRow("no file exists") << "" << QStringList{"Web", "@/nothing/here.jpg"}
                                  << "None of the files to convert exists.";
}

void MiniModeTest::refusals() {
  QFETCH(QString, setup);
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  UserWorld world;
  ProgramCopy program;
  // Every setup except "empty" and "bad folder" stores the two profiles.
  if (setup != QStringLiteral("empty") && setup != QStringLiteral("bad folder")) {
    QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("NoFmt"), kNoFormat));
    QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Web"), kPng));
  }
  if (setup == QStringLiteral("no store"))
    program.removeFile(QStringLiteral("libprofileManager.so"));
  if (setup == QStringLiteral("bad folder"))
    QVERIFY(WriteText(world.dataHome() + QStringLiteral("/Talvenor/profile"), "a file"));
  QVERIFY(WritePicture(world.root() + QStringLiteral("/a.jpg")));
  // The root is put in only now, so the data rows do not depend on the temporary path.
  for (QString& a : args) a.replace(QStringLiteral("@"), world.root());
  const MiniRun r = runMini(program, args);
  QCOMPARE(r.Exit, int(meRefused));
  QCOMPARE(r.Messages.size(), 1);
  // Compared by prefix, because some messages go on with a number range or a folder.
  QVERIFY2(r.Messages.first().startsWith(message), qPrintable(r.Messages.first()));
  QCOMPARE(r.Opened, QStringList());
  // A refusal creates no output folder, and creates no folder for a missing source either.
  QVERIFY(!QFileInfo::exists(world.root() + QStringLiteral("/Talvenor Converted")));
  QVERIFY(!QFileInfo::exists(world.root() + QStringLiteral("/nothing")));
}

void MiniModeTest::cancelAndCloseStopThroughTheEngine_data() {
  QTest::addColumn<bool>("byClose");
  QTest::newRow("Cancel") << false;
  QTest::newRow("close") << true;
}

void MiniModeTest::cancelAndCloseStopThroughTheEngine() {
  QFETCH(bool, byClose);
  UserWorld world;
  ProgramCopy program;
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Web"), kPng));
  QStringList args{QStringLiteral("Web")};
  // Thirty pictures of 600 x 400, so the run lasts long enough to be stopped partway; the names
  // are zero-padded from p00 to p29.
  for (int i = 0; i < 30; ++i) {
    const QString f = world.root() + QStringLiteral("/in/p%1.jpg").arg(i, 2, 10, QChar(u'0'));
    QVERIFY(WritePicture(f, 600, 400));
    args << f;
  }
  const MiniRun r = runMini(program, args, [&](TForm1& form) {
    // Connected before run(), so the stop happens from inside the running conversion when the bar
    // reaches 2.
    connect(form.progressBar(), &QProgressBar::valueChanged, &form, [&form, byClose](int v) {
      if (v != 2) return;
      // Closing during a run returns false, yet it must still stop the run, as the meCancelled
      // exit shows.
      if (byClose)
        QVERIFY(!form.close());
      else
        QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    });
  });
  QCOMPARE(r.Exit, int(meCancelled));
  QCOMPARE(r.Opened, QStringList());  // stopped by the user: no folder pops up
  const QStringList made = filesIn(world.root() + QStringLiteral("/in/Talvenor Converted"));
  // At least the two counted files exist, and fewer than all 30.
  QVERIFY2(made.size() >= 2 && made.size() < 30, qPrintable(made.join(u',')));
  // Every file left in the output folder is a .png.
  for (const QString& f : made) QVERIFY2(f.endsWith(QStringLiteral(".png")), qPrintable(f));
}

void MiniModeTest::partialRunIsNotSuccess() {
  UserWorld world;
  ProgramCopy program;
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Web"), kPng));
  const QString good = world.root() + QStringLiteral("/good.jpg");
  const QString bad = world.root() + QStringLiteral("/bad.jpg");
  QVERIFY(WritePicture(good));
  // A text file with a .jpg name, which cannot be decoded as a picture.
  QVERIFY(WriteText(bad, "not a picture at all"));
  const MiniRun r = runMini(program, {QStringLiteral("Web"), good, bad});
  // One file converted and one not gives meSomeNotConverted, and the output folder is still opened
  // once.
  QCOMPARE(r.Exit, int(meSomeNotConverted));
  QVERIFY(QFileInfo::exists(world.root() + QStringLiteral("/Talvenor Converted/good.png")));
  QCOMPARE(r.Opened.size(), 1);
}

// A profile whose watermark picture is gone: said once, the rest applied, every file converted
// without that watermark. talvenor-cli convert --profile says so too.
void MiniModeTest::missingWatermarkPictureIsSaidOnce() {
  UserWorld world;
  ProgramCopy program;
  const QString gone = world.root() + QStringLiteral("/logo.png");
  // Grayscale correction plus a manual image watermark at the `gone` path, which arg() fills in.
  const QByteArray profile = QStringLiteral(R"({"Format":"ifPng","PFormatInfo":{},
        "PCorrect":{"Grayscale":true},
        "PWMInfo":{"IwmInfo":{"ImageFileName":"%1","Mode":"wmManual","Scale":40,
                              "Opacity":100}}})")
                                 .arg(gone)
                                 .toUtf8();
  // The watermark file has to exist when the profile is saved.
  QVERIFY(WritePicture(gone));  // there when the profile is saved, gone afterwards
  QVERIFY(saveProfile(world.profileFolder(), QStringLiteral("Logo"), profile));
  QVERIFY(QFile::remove(gone));
  QStringList files;
  for (const char* n : {"a.jpg", "b.jpg"}) {
    files << world.root() + u'/' + QLatin1String(n);
    QVERIFY(WritePicture(files.last(), 60, 40));
  }
  const MiniRun r = runMini(program, QStringList{QStringLiteral("Logo")} + files);
  QCOMPARE(r.Exit, int(meAllConverted));
  // Two files are converted, but the missing watermark is reported only once.
  QCOMPARE(r.Messages.size(), 1);
  QVERIFY2(r.Messages[0].contains(QStringLiteral("does not exist")) && r.Messages[0].contains(gone),
           qPrintable(r.Messages[0]));
  for (const char* n : {"a.png", "b.png"}) {
    const QImage out(world.root() + QStringLiteral("/Talvenor Converted/") + QLatin1String(n));
    QCOMPARE(out.size(), QSize(60, 40));
    // Equal red, green and blue in a late pixel of the 60 x 40 output show that the grayscale
    // correction ran.
    const QRgb corner = out.pixel(50, 30);  // the correction applied: grey
    QVERIFY(qRed(corner) == qGreen(corner) && qGreen(corner) == qBlue(corner));
  }

  // The command-line tool, run on the same profile folder, must also report the missing file
  // exactly once and still succeed.
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALVENOR_PROFILE_DIR"), world.profileFolder());
  cli.setProcessEnvironment(env);
  cli.start(
      BuiltProgramFolder() + QStringLiteral("/talvenor-cli"),
      QStringList{QStringLiteral("convert"), QStringLiteral("--profile"), QStringLiteral("Logo"),
                  QStringLiteral("--out"), world.root() + QStringLiteral("/cli")} +
          files);
  QVERIFY(cli.waitForFinished(60000));
  const QString said = QString::fromUtf8(cli.readAllStandardError());
  QCOMPARE(cli.exitCode(), 0);
  QCOMPARE(said.count(QStringLiteral("does not exist")), 1);
  QVERIFY2(said.contains(gone), qPrintable(said));
  QVERIFY(QFileInfo::exists(world.root() + QStringLiteral("/cli/a.png")));
}

void MiniModeTest::windowSitsAtTheCornerOnTop() {
  // Only an exact, lowercase "mini" as the first argument counts; other case, spaces, a dash or a
  // file name do not, and an empty list does not.
  QVERIFY(
      IsMiniCommandLine({QStringLiteral("mini"), QStringLiteral("0"), QStringLiteral("a.jpg")}));
  for (const char* other : {"Mini", "MINI", " mini", "mini ", "-mini", "a.jpg"})
    QVERIFY2(!IsMiniCommandLine({QString::fromLatin1(other), QStringLiteral("0")}), other);
  QVERIFY(!IsMiniCommandLine({}));

  UserWorld world;
  ScriptedInteraction messages;
  TForm1::Options o;
  o.Messages = &messages;
  o.ApplySkin = false;
  // Locations in the bare world root, with no program copy.
  o.Where = AppLocations::inFolder(world.root());
  TForm1 form(o);
  // Refused for lack of arguments, yet the window must already be placed and set up.
  QCOMPARE(form.run(), int(meRefused));  // no arguments
  const QRect area = form.screen()->availableGeometry();
  const QRect frame = form.frameGeometry();
  // The frame's right and bottom edges must lie within 1 pixel of the screen's available area.
  QVERIFY2(qAbs(frame.right() - area.right()) <= 1 && qAbs(frame.bottom() - area.bottom()) <= 1,
           qPrintable(QStringLiteral("%1,%2 %3x%4")
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(frame.width())
                          .arg(frame.height())));
  QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(form.minimumWidth() >= 383);
  QCOMPARE(form.cancelButton()->text(), QStringLiteral("Cancel"));
  QCOMPARE(form.fileLabel()->text(), QStringLiteral("Init Data..."));
}

// The current file is fitted into the label as the engine does it: whatever the letters (their
// overhang differs), no line is wider than the label.
void MiniModeTest::longPathsAreFittedIntoTheLabel() {
  // Only the skin is set; the form is used just to measure and fit text.
  TForm1::Options o;
  o.ApplySkin = false;
  TForm1 form(o);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The letters include wide and overhanging ones such as f, j, V, W and Y.
  const QString letters =
      QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789fjrtyVWY");
  for (int i = 0; i < 200; ++i) {
    QString name;
    // Six letters per name, picked by (i*7 + k*13 + i*k) mod 68; for i = 1 and k = 1 the index is
    // 21, the letter "v".
    for (int k = 0; k < 6; ++k) name += letters[(i * 7 + k * 13 + i * k) % letters.size()];
    const QString path = QStringLiteral("Converting: /tmp/ui_test-") + name +
                         QStringLiteral("/holiday 2026/Lake Talven at dawn/IMG_2041.jpg");
    // DealStr shortens the path using the form's own width measure, so that it fits
    // miniLabelWidth().
    form.setMiniLabel(DealStr(
        path, [&](const QString& t) { return form.textWidth(t); }, form.miniLabelWidth()));
    // One pixel of slack for rounding in the label's size hint.
    QVERIFY2(form.fileLabel()->minimumSizeHint().width() <= form.fileLabel()->width() + 1,
             qPrintable(form.fileLabel()->text()));
  }
}

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(MiniModeTest)
#include "mini_mode_test.moc"
