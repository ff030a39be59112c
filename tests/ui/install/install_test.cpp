// cmake --install into a temporary prefix, and the installed programs working from there.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "frame_fixtures.h"

using namespace talvenor::ui::test;

// Installs the built tree once into a temporary prefix, then checks the installed file layout and
// desktop entry and runs the installed programs from there. Every slot after initTestCase reads
// from m_prefix, so they all depend on that install having succeeded.
class InstallTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void layout();
  void desktopEntry();
  void installedWindowFindsDataAndPlugin();
  void installedMiniModeConverts();

 private:
  // Builds the environment for a child process so that its home, XDG data, config and cache
  // folders and the system config all point into the given UserWorld instead of the real user's.
  QProcessEnvironment worldEnv(const UserWorld& world) const;
  // The install prefix shared by every slot for the whole run. QTemporaryDir removes it when the
  // test object is destroyed.
  QTemporaryDir m_prefix;
};

void InstallTest::initTestCase() {
  const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
  QVERIFY(!cmake.isEmpty());
  // The build tree is the parent of the folder that holds the built programs. canonicalPath
  // resolves the "..", and gives an empty string if that folder does not exist.
  const QString build = QDir(BuiltProgramFolder() + QStringLiteral("/..")).canonicalPath();
  QProcess install;
  install.start(cmake,
                {QStringLiteral("--install"), build, QStringLiteral("--prefix"), m_prefix.path()});
  // Allows up to two minutes. A timeout or a failure to start fails here, before the exit code is
  // read.
  QVERIFY(install.waitForFinished(120000));
  // cmake's stderr becomes the failure message, so a failed install shows cmake's own reason.
  QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

void InstallTest::layout() {
  const QString p = m_prefix.path();
  // Each expected file is checked on its own, with its relative path as the message, so a failure
  // names exactly which file is absent.
  for (const char* f :
       {"/bin/talvenor", "/bin/talvenor-cli", "/lib/talvenor/talvenor",
        "/lib/talvenor/libprofileManager.so", "/lib/talvenor/data/const.dat",
        "/lib/talvenor/data/filter.xml", "/lib/talvenor/data/fonts/DejaVuSans.ttf",
        "/lib/talvenor/skin/Rizadav.skn", "/lib/talvenor/skin/Dark.ini",
        "/share/applications/talvenor.desktop", "/share/icons/hicolor/scalable/apps/talvenor.svg",
        "/share/icons/hicolor/256x256/apps/talvenor.png"})
    QVERIFY2(QFileInfo::exists(p + QString::fromLatin1(f)), f);
  // The program in bin must be a symbolic link, not a second copy of the one in lib/talvenor.
  QVERIFY(QFileInfo(p + QStringLiteral("/bin/talvenor")).isSymLink());
  // A relative link: the tree can be moved as a whole.
  char target[4096] = {};
  const QByteArray link = QFile::encodeName(p + QStringLiteral("/bin/talvenor"));
  // readlink does not add a terminating zero. Reading at most sizeof target - 1 bytes into the
  // zero-filled buffer leaves the last byte zero, so QByteArray(target) stops at the end of the
  // link text.
  QVERIFY(::readlink(link.constData(), target, sizeof target - 1) > 0);
  // The link text is compared exactly, so an absolute target fails even if it points at the same
  // file.
  QCOMPARE(QByteArray(target), QByteArray("../lib/talvenor/talvenor"));
}

void InstallTest::desktopEntry() {
  // Read by hand: ";" separates list entries here, where an INI reader takes it for a comment.
  QMap<QString, QString> entry;
  const QList<QByteArray> lines =
      ReadAll(m_prefix.path() + QStringLiteral("/share/applications/talvenor.desktop")).split('\n');
  // The group header must be the very first line. Anything before it, even a blank line, fails.
  QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
  for (const QByteArray& line : lines) {
    const int eq = line.indexOf('=');
    // Splits at the first '=' only, so a value that contains '=' stays whole. Lines without '=' or
    // starting with it (eq <= 0), such as the header and blank lines, are skipped. A repeated key
    // keeps its last value.
    if (eq > 0) entry[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
  }
  QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
  QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Talvenor"));
  QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("talvenor %F"));
  QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("talvenor"));
  // A trailing ';' gives an empty last element, which does not affect the contains checks below.
  const QStringList mime = entry.value(QStringLiteral("MimeType")).split(u';');
  for (const char* type : {"image/jpeg", "image/png", "image/tiff", "image/gif", "image/bmp"})
    QVERIFY2(mime.contains(QString::fromLatin1(type)), type);
}

QProcessEnvironment InstallTest::worldEnv(const UserWorld& world) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the GUI program start where there is no display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), world.root());
  env.insert(QStringLiteral("XDG_DATA_HOME"), world.dataHome());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), world.configHome());
  env.insert(QStringLiteral("XDG_CACHE_HOME"), world.cacheHome());
  env.insert(QStringLiteral("TALVENOR_SYSTEM_CONFIG"), world.systemConfig());
  // Dropped so that a value set in the test runner's own environment does not reach the child.
  env.remove(QStringLiteral("TALVENOR_PROFILE_DIR"));
  return env;
}

// Starts the installed window from an unrelated working folder and waits for its per-user folders.
// This shows it finds its data and plug-in through where it is installed, not through the current
// folder.
void InstallTest::installedWindowFindsDataAndPlugin() {
  UserWorld world;
  QTemporaryDir elsewhere;  // started from an unrelated folder
  QProcess window;
  window.setProcessEnvironment(worldEnv(world));
  window.setWorkingDirectory(elsewhere.path());
  window.start(m_prefix.path() + QStringLiteral("/bin/talvenor"), {});
  QVERIFY(window.waitForStarted());
  // Start-up made the per-user folders: the data files gave no message (a message would stop
  // start-up before the store), and the plug-in's store made the profile folder.
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(world.profileFolder()).isDir(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(
      QFileInfo::exists(world.dataHome() + QStringLiteral("/Talvenor/log/log.txt")), 20000);
  // Still running after both folders appeared means start-up did not stop early on an error.
  QCOMPARE(window.state(), QProcess::Running);
  window.terminate();
  QVERIFY(window.waitForFinished(10000));
  // No log.txt in the working folder shows the log goes only under the world's data folder, not
  // relative to the current folder.
  QVERIFY(!QFileInfo::exists(elsewhere.path() + QStringLiteral("/log.txt")));
}

// Saves a profile named Web with the installed CLI, then starts the window in mini mode with that
// profile and one JPEG, and waits for the converted PNG.
void InstallTest::installedMiniModeConverts() {
  UserWorld world;
  const QString job = world.root() + QStringLiteral("/job.json");
  // The job asks for PNG output with an empty set of format options.
  QVERIFY(WriteText(job, R"({"Format":"ifPng","PFormatInfo":{}})"));
  QProcess cli;
  cli.setProcessEnvironment(worldEnv(world));
  cli.start(m_prefix.path() + QStringLiteral("/bin/talvenor-cli"),
            {QStringLiteral("profiles"), QStringLiteral("save"), QStringLiteral("Web"),
             QStringLiteral("--from"), job});
  QVERIFY(cli.waitForFinished(60000));
  // A nonzero exit means the profile was not saved, and the mini run below would have no Web
  // profile to use.
  QCOMPARE(cli.exitCode(), 0);
  const QString picture = world.root() + QStringLiteral("/in/a.jpg");
  QVERIFY(WritePicture(picture));
  QProcess mini;
  mini.setProcessEnvironment(worldEnv(world));
  mini.start(m_prefix.path() + QStringLiteral("/bin/talvenor"),
             {QStringLiteral("mini"), QStringLiteral("Web"), picture});
  QVERIFY(mini.waitForStarted());
  // The output goes to a "Talvenor Converted" subfolder beside the input, with the extension
  // changed from jpg to png.
  QTRY_VERIFY_WITH_TIMEOUT(
      QFileInfo::exists(world.root() + QStringLiteral("/in/Talvenor Converted/a.png")), 30000);
  // Opening the folder may need a file manager this machine lacks; the conversion is what counts.
  if (!mini.waitForFinished(5000)) {
    // A process still running after five seconds is killed, and waitForFinished then reaps it so
    // it does not outlive the test.
    mini.kill();
    mini.waitForFinished();
  }
}

QTEST_MAIN(InstallTest)
#include "install_test.moc"
