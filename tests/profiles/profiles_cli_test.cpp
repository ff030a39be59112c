// talvenor-cli profiles, run as a separate process on a scratch profile folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "profile_file.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Result of one talvenor-cli run. The code stays -1 and both texts stay empty when the process
// does not finish normally within the wait, so a timeout or a crash can never pass as exit code 0.
struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

// gtest builds a new fixture object for each test, so every test gets a fresh m_scratch, and
// profiles saved by one test are not seen by another.
class ProfilesCli : public ::testing::Test {
 protected:
  // Puts the profiles subcommand first, so cli({"list"}) runs "talvenor-cli profiles list".
  CliRun cli(const QStringList& args) {
    return run(QStringList{QStringLiteral("profiles")} + args);
  }
  // Any talvenor-cli command, with the scratch profile folder and a scratch per-user folder, so
  // that nothing outside the scratch folder is read or written.
  CliRun run(const QStringList& args) {
    QProcess process;
    // Starting from the system environment keeps the rest of it. The inserted entries replace any
    // values of the same name that the caller has set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALVENOR_PROFILE_DIR"), folder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_scratch.file(QStringLiteral("xdg-data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch.file(QStringLiteral("xdg-config")));
    process.setProcessEnvironment(env);
    // TALVENOR_CLI is a compile-time string macro naming the program to start.
    process.start(QStringLiteral(TALVENOR_CLI), args);
    CliRun run;
    // Waits up to 60000 ms, that is 60 seconds. On a timeout or a crash the run is returned as it
    // was built: code -1 and no output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.code = process.exitCode();
    // Output is read only after the process has finished. It is decoded as UTF-8 so that names
    // such as "Web ü" compare equal to the expected strings.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }
  // The profile folder lies inside the scratch folder. SaveListShowDelete saves into it without
  // creating it first.
  QString folder() const { return m_scratch.file(QStringLiteral("profile")); }
  // Every call writes to the same job.json and replaces what was there before. EXPECT_TRUE rather
  // than ASSERT lets a failed open be reported while the path is still returned.
  QString writeJob(const QByteArray& json) {
    const QString path = m_scratch.file(QStringLiteral("job.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    return path;
  }
  // Reads a saved profile straight from disk, without going through the CLI. The file name comes
  // from ProfileFileName applied to the profile name, and the result is nullopt when that file
  // cannot be opened.
  std::optional<TProfile> stored(const QString& name) {
    QFile file(folder() + QLatin1Char('/') + ProfileFileName(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return ProfileFromXml(file.readAll());
  }

  test::ScratchDir m_scratch;
};

// Job in the JSON form read by "save --from". Several of its values come out differently in the
// stored profile, which SaveListShowDelete checks field by field.
const QByteArray kJob = R"({
  "Format": "ifTga", "SrcFiles": [], "InOneDoc": false,
  "PFormatInfo": {"ColorMode": -1, "Compressed": 1},
  "PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Width": 640.5, "Height": 480, "Rule": 2}},
  "PCorrect": {"Brightness": 256, "Contrast": -5, "Blur": 3},
  "PWMInfo": {"TwmInfo": {"TextInfo": {"Text": ["(c) <Name>"]},
              "Shadow": {"Angle": 45, "Distance": 4, "Opacity": 50, "Blur": 4.0}}},
  "EdtName": "web_<Counter>", "PreNameIdx": 0
})";

TEST_F(ProfilesCli, SaveListShowDelete) {
  const QString job = writeJob(kJob);
  // "Web ü" is a non-ASCII name, and "alpha" sorts differently from it depending on whether letter
  // case counts.
  EXPECT_EQ(
      cli({QStringLiteral("save"), QString::fromUtf8("Web ü"), QStringLiteral("--from"), job}).code,
      0);
  EXPECT_EQ(
      cli({QStringLiteral("save"), QStringLiteral("alpha"), QStringLiteral("--from"), job}).code,
      0);

  // Stored the way the window stores its panels.
  const std::optional<TProfile> web = stored(QString::fromUtf8("Web ü"));
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->Name, QString::fromUtf8("Web ü"));
  EXPECT_EQ(web->Format, ifTga);
  // Compressed 1 from the job shows up as the first value of the TGA info; the other two values
  // are expected to be zero.
  EXPECT_TRUE(web->FormatPointer == TProfileFormatInfo(TTgaInfo{1, 0, 0.0}));
  ASSERT_TRUE(web->SizePointer && web->SizePointer->bySize());
  // Width 640.5 is stored as 640, so the fraction does not survive the save.
  EXPECT_EQ(web->SizePointer->bySize()->Width, 640.0f);
  ASSERT_TRUE(web->CorrectionPointer);
  // Brightness 256 in the job is stored as 50, and Shadow Blur 4.0 is checked below as 40. Saving
  // converts these values rather than copying them.
  EXPECT_EQ(web->CorrectionPointer->Brightness, 50);
  ASSERT_TRUE(web->WatermarkPointer && web->WatermarkPointer->TwmInfo &&
              web->WatermarkPointer->TwmInfo->Shadow);
  EXPECT_EQ(web->WatermarkPointer->TwmInfo->Shadow->Blur, 40.0f);
  // EdtName from the job becomes the rename pattern.
  EXPECT_EQ(web->RenamePointer->Wild, QStringLiteral("web_<Counter>"));

  const CliRun list = cli({QStringLiteral("list")});
  EXPECT_EQ(list.code, 0);
  // The list is sorted ignoring case. In plain code-point order "Web ü" would come first, since
  // 'W' is below 'a'.
  EXPECT_EQ(list.out, QString::fromUtf8("alpha\nWeb ü\n"));

  const CliRun show = cli({QStringLiteral("show"), QString::fromUtf8("web ü")});  // case ignored
  EXPECT_EQ(show.code, 0);
  // show matches the lower-case name but prints the stored name with its original case.
  EXPECT_TRUE(show.out.contains(QString::fromUtf8("Name: \"Web ü\"\n")));
  EXPECT_TRUE(show.out.contains(QStringLiteral("  Brightness: 50\n")));
  EXPECT_TRUE(show.out.contains(QStringLiteral("  Text: \"(c) <Name>\"\n")));

  EXPECT_EQ(cli({QStringLiteral("delete"), QStringLiteral("alpha")}).code, 0);
  EXPECT_EQ(cli({QStringLiteral("list")}).out, QString::fromUtf8("Web ü\n"));
  // Exit code 4 means no profile of that name is stored. Both delete and show give it.
  EXPECT_EQ(cli({QStringLiteral("delete"), QStringLiteral("alpha")}).code, 4);
  EXPECT_EQ(cli({QStringLiteral("show"), QStringLiteral("alpha")}).code, 4);
}

// A profile saved with "profiles save" is what "convert --profile NAME" converts with, found in
// the same profile folder; a name that is not stored there is refused without converting.
TEST_F(ProfilesCli, ConvertUsesASavedProfile) {
  // Resize by 50 percent into BMP, so the 64 x 40 picture below should come out as 32 x 20.
  const QString job = writeJob(R"({
    "Format": "ifBmp", "SrcFiles": [], "InOneDoc": false, "PFormatInfo": {"ColorMode": -1},
    "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 50, "Filter": 1}}
  })");
  ASSERT_EQ(
      cli({QStringLiteral("save"), QStringLiteral("Half BMP"), QStringLiteral("--from"), job}).code,
      0);

  QImage source(64, 40, QImage::Format_RGB32);
  source.fill(QColor(200, 30, 90));
  const QString input = m_scratch.file(QStringLiteral("in/photo.png"));
  ASSERT_TRUE(QDir().mkpath(m_scratch.file(QStringLiteral("in"))));
  ASSERT_TRUE(source.save(input));
  const QString out = m_scratch.file(QStringLiteral("out"));

  // Uses run rather than cli, because convert is a top-level command and not a profiles
  // subcommand.
  const CliRun converted = run({QStringLiteral("convert"), QStringLiteral("--profile"),
                                QStringLiteral("Half BMP"), QStringLiteral("--out"), out, input});
  ASSERT_EQ(converted.code, 0) << converted.err.toStdString();
  // The output keeps the source base name and takes the extension of the profile's format.
  const QImage result(out + QStringLiteral("/photo.bmp"));
  ASSERT_FALSE(result.isNull()) << QDir(out).entryList(QDir::Files).join(u' ').toStdString();
  EXPECT_EQ(result.size(), QSize(32, 20));
  // The converted file must be the only file written to the output folder.
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("photo.bmp")});

  const CliRun unknown = run({QStringLiteral("convert"), QStringLiteral("--profile"),
                              QStringLiteral("No such profile"), QStringLiteral("--out"),
                              m_scratch.file(QStringLiteral("out2")), input});
  // An unknown profile gives code 2, and the error text names it. The output folder receives no
  // file.
  EXPECT_EQ(unknown.code, 2);
  EXPECT_TRUE(unknown.err.contains(QStringLiteral("No such profile"))) << unknown.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(m_scratch.file(QStringLiteral("out2/photo.bmp"))));
}

TEST_F(ProfilesCli, ExistingNamesNeedOverwrite) {
  const QString job = writeJob(kJob);
  const QStringList save = {QStringLiteral("save"), QStringLiteral("p"), QStringLiteral("--from"),
                            job};
  EXPECT_EQ(cli(save).code, 0);
  const CliRun again = cli(save);
  // Saving under an existing name gives exit code 5, and the error text names the --overwrite
  // option.
  EXPECT_EQ(again.code, 5);
  EXPECT_TRUE(again.err.contains(QStringLiteral("--overwrite")));
  EXPECT_EQ(cli(save + QStringList{QStringLiteral("--overwrite")}).code, 0);
}

TEST_F(ProfilesCli, BadInput) {
  const QString job = writeJob(kJob);
  // Each case holds a label, the arguments after "profiles" and the expected exit code. Code 1 is
  // for bad arguments and for names that point outside the folder. Code 2 is for a job file that
  // is missing or does not parse.
  const struct {
    const char* label;
    QStringList args;
    int code;
  } cases[] = {
      {"no command", {}, 1},
      {"unknown command", {QStringLiteral("rename")}, 1},
      {"show without name", {QStringLiteral("show")}, 1},
      {"save without job", {QStringLiteral("save"), QStringLiteral("x")}, 1},
      {"escaping name",
       {QStringLiteral("save"), QStringLiteral("../x"), QStringLiteral("--from"), job},
       1},
      {"absolute name",
       {QStringLiteral("save"), m_scratch.file(QStringLiteral("x")), QStringLiteral("--from"), job},
       1},
      {"missing job",
       {QStringLiteral("save"), QStringLiteral("x"), QStringLiteral("--from"),
        m_scratch.file(QStringLiteral("none.json"))},
       2},
      {"malformed job",
       {QStringLiteral("save"), QStringLiteral("x"), QStringLiteral("--from"),
        m_scratch.file(QStringLiteral("bad.json"))},
       2},
  };
  // Written after the table is built. The table holds only the path, so this order does not
  // matter.
  QFile bad(m_scratch.file(QStringLiteral("bad.json")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // Cut-short JSON, so the file exists and can be read but does not parse.
  bad.write("{\"Format\": ");
  bad.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.code, c.code) << run.err.toStdString();
    // Every refused command must explain itself on standard error.
    EXPECT_FALSE(run.err.isEmpty());
  }
  // Nothing was written anywhere: the scratch folder holds only what the test put there.
  QStringList entries = QDir(m_scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // The CLI may leave an empty profile folder behind; the last line checks that it holds no files.
  // No other entry, including the per-user xdg folders, may appear.
  entries.removeAll(QStringLiteral("profile"));
  EXPECT_EQ(entries, (QStringList{QStringLiteral("bad.json"), QStringLiteral("job.json")}));
  EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ProfilesCli, InvalidFilesAreNotListed) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  QFile junk(folder() + QStringLiteral("/junk.xml"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The length 10 is given explicitly because the data starts with a NUL byte, which would
  // otherwise end the string at once.
  junk.write("\x00\x01\x02 binary", 10);
  junk.close();
  EXPECT_EQ(
      cli({QStringLiteral("save"), QStringLiteral("ok"), QStringLiteral("--from"), writeJob(kJob)})
          .code,
      0);
  const CliRun list = cli({QStringLiteral("list")});
  EXPECT_EQ(list.code, 0);
  // The unreadable junk.xml is skipped and does not make list fail.
  EXPECT_EQ(list.out, QStringLiteral("ok\n"));
}

}  // namespace
}  // namespace talvenor
