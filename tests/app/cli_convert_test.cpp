// talvenor-cli convert, run in-process: parallel runs give the outputs of a one-job run, the
// on-exists policies, folders with --recursive, a stored profile against the same settings in a
// job file, and the exit codes.
#include "cli_convert.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "image_manager.h"
#include "imaging.h"
#include "job_file.h"
#include "profile_file.h"
#include "profile_records.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_files.h"
#include "utility.h"

namespace talvenor {
namespace {

// A w x h picture, different for every seed, written through the imaging adapter in the format
// of the file's extension.
void makeImage(const QString& path, int w, int h, int seed, bool alpha = false) {
  // Creates the parent folders so sources such as one/same.png can be written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Alpha pictures share one translucent fill; opaque ones take a hue from the seed, so seed 1
  // gives 53 degrees and seed 2 gives 106.
  image.fill(alpha ? QColor(30, 60, 200, 120) : QColor::fromHsv((seed * 53) % 360, 180, 230));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The ellipse hue varies too: seed 1 gives (97 + 40) % 360 = 137.
  painter.setBrush(QColor::fromHsv((seed * 97 + 40) % 360, 255, 150));
  painter.drawEllipse(QRectF(w * 0.1, h * 0.2, w * 0.6, h * 0.5));
  // Ends the painting before the picture is handed to the adapter.
  painter.end();
  imaging::WorkImage work;
  // The adapter's calls yield false on success; an ASSERT here leaves only this helper, not the
  // calling test.
  ASSERT_FALSE(imaging::fromQImage(work, image));
  ASSERT_FALSE(imaging::saveImage(work, path)) << path.toStdString();
}

// File name -> bytes of every file under a folder.
std::map<QString, QByteArray> contents(const QString& folder) {
  // Keys are paths relative to the folder, so two output folders compare equal when they hold the
  // same names and bytes; the ordered map makes the comparison independent of iteration order.
  std::map<QString, QByteArray> out;
  // Hidden files are included, so a stray dot-file makes two folders differ.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[QDir(folder).relativeFilePath(path)] = test::fileBytes(path);
  }
  return out;
}

QSize sizeOf(const QString& path) {
  imaging::ReadParams params;
  // readHeader yields true on failure; the empty size then matches no real picture, so a missing
  // output fails any size check.
  if (imaging::readHeader(path, params)) return {};
  return {params.OriginalWidth, params.OriginalHeight};
}

// Runs the command in this process and returns its exit code.
int convert(QStringList args) { return runConvertCommand(args); }

TEST(CliConvert, ParallelRunWritesTheSameBytesAsOneJob) {
  test::ScratchDir dir;
  QStringList sources;
  const struct {
    const char* name;
    int w, h;
    bool alpha;
  } files[] = {{"p1.png", 120, 90, false},      {"p2.jpg", 64, 128, false},
               {"p3.png", 100, 100, true},      {"one/same.png", 80, 60, false},
               {"two/same.png", 60, 80, false}, {"p4.bmp", 90, 40, false},
               {"p5.tif", 50, 70, false}};
  // Each source gets its own seed, so all seven pictures differ.
  int seed = 0;
  for (const auto& f : files) {
    sources << dir.file(QString::fromUtf8(f.name));
    makeImage(sources.back(), f.w, f.h, ++seed, f.alpha);
  }
  // Both "same" sources target same.jpg: with overwrite, the later one must win in both runs.
  const QStringList common = {"--format",    "jpg",      "--resize", "50%",
                              "--quality",   "70",       "--text",   "{Original_Name} {Counter}",
                              "--on-exists", "overwrite"};
  // The same sources and settings are run with one, two and four jobs, each into its own folder.
  // The counter in the text watermark makes each output's bytes depend on the source's position in
  // the list.
  ASSERT_EQ(convert(common + QStringList{"--jobs", "1", "--out", dir.file("serial")} + sources),
            kExitAllConverted);
  ASSERT_EQ(convert(common + QStringList{"--jobs", "2", "--out", dir.file("parallel")} + sources),
            kExitAllConverted);
  ASSERT_EQ(convert(common + QStringList{"--jobs", "4", "--out", dir.file("wide")} + sources),
            kExitAllConverted);

  const auto serial = contents(dir.file("serial"));
  // There are seven sources but six files, since both same.png sources map to same.jpg.
  EXPECT_EQ(serial.size(), 6u);
  // The second source is 60 x 80, halved to 30 x 40; the first would have given 40 x 30.
  EXPECT_EQ(sizeOf(dir.file("serial/same.jpg")), QSize(30, 40));  // the second "same" won
  // Byte equality covers the names, the pixels and the numbered watermark text.
  EXPECT_TRUE(serial == contents(dir.file("parallel")));
  EXPECT_TRUE(serial == contents(dir.file("wide")));
}

TEST(CliConvert, RenamePatternNumbersOutputsInListOrder) {
  test::ScratchDir dir;
  // The sources are listed out of alphabetical order, with widths 10, 11 and 12, so each number
  // can be matched to its source.
  const QStringList sources = {dir.file("c.png"), dir.file("a.png"), dir.file("b.png")};
  for (int i = 0; i < sources.size(); ++i) makeImage(sources[i], 10 + i, 10, i);
  ASSERT_EQ(convert(QStringList{"--format", "png", "--rename", "{Original_Name}_{Counter}",
                                "--jobs", "2", "--out", dir.file("out")} +
                    sources),
            kExitAllConverted);
  // The counter follows list order and uses three digits, even with two jobs.
  EXPECT_EQ(sizeOf(dir.file("out/c_001.png")), QSize(10, 10));
  EXPECT_EQ(sizeOf(dir.file("out/a_002.png")), QSize(11, 10));
  EXPECT_EQ(sizeOf(dir.file("out/b_003.png")), QSize(12, 10));
}

TEST(CliConvert, OnExistsPolicies) {
  // Each policy runs in a fresh scratch folder that already holds out/a.png.
  for (const auto& [policy, expectedFiles] :
       {std::pair{QStringLiteral("skip"), QStringList{"a.png", "b.png"}},
        std::pair{QStringLiteral("rename"), QStringList{"a.png", "a_001.png", "b.png"}},
        std::pair{QStringLiteral("overwrite"), QStringList{"a.png", "b.png"}}}) {
    SCOPED_TRACE(policy.toStdString());
    test::ScratchDir dir;
    makeImage(dir.file("in/a.png"), 20, 20, 1);
    makeImage(dir.file("in/b.png"), 20, 20, 2);
    // The existing file holds no picture, so its bytes show whether it was replaced.
    test::writeBytes(dir.file("out/a.png"), "existing");
    // Every policy reports all converted: skipping or renaming is not a failure.
    EXPECT_EQ(convert({"--format", "png", "--on-exists", policy, "--out", dir.file("out"),
                       dir.file("in/a.png"), dir.file("in/b.png")}),
              kExitAllConverted);
    // Names come sorted; with rename, the new a.png is written as a_001.png beside the old file.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files, QDir::Name), expectedFiles);
    if (policy == "overwrite")
      EXPECT_EQ(sizeOf(dir.file("out/a.png")), QSize(20, 20));
    else
      EXPECT_EQ(test::fileBytes(dir.file("out/a.png")), "existing");  // left untouched
  }
}

TEST(CliConvert, RecursiveFolderTakesItsImagesThenSubfolders) {
  test::ScratchDir dir;
  // Each source has its own width, so the numbered outputs show the order they were taken in.
  makeImage(dir.file("in/b.png"), 12, 5, 1);
  makeImage(dir.file("in/a.png"), 11, 5, 2);
  makeImage(dir.file("in/sub/z.png"), 13, 5, 3);
  makeImage(dir.file("in/sub/deeper/y.gif"), 14, 5, 4);
  // A non-image file in the folder is passed over, which leaves four outputs.
  test::writeBytes(dir.file("in/readme.txt"), "not an image");

  ASSERT_EQ(convert({"--format", "png", "--rename", "{Counter}", "--recursive", "--out",
                     dir.file("out"), dir.file("in")}),
            kExitAllConverted);
  // Widths 11 to 14 in counter order show a.png, b.png, then sub/z.png, then sub/deeper/y.gif: the
  // folder's own images by name first, then each subfolder below it.
  EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files, QDir::Name),
            (QStringList{"001.png", "002.png", "003.png", "004.png"}));
  // arg(i + 1, 3, 10, '0') pads the number to 001 through 004.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(sizeOf(dir.file(QStringLiteral("out/%1.png").arg(i + 1, 3, 10, QChar(u'0')))).width(),
              11 + i);

  // Without --recursive only the folder's own images.
  ASSERT_EQ(convert({"--format", "png", "--out", dir.file("flat"), dir.file("in")}),
            kExitAllConverted);
  // Without --rename the outputs keep the source names, and subfolders are not entered.
  EXPECT_EQ(QDir(dir.file("flat")).entryList(QDir::Files, QDir::Name),
            (QStringList{"a.png", "b.png"}));
}

TEST(CliConvert, DefaultDestinationIsTheFolderNextToTheFirstSource) {
  test::ScratchDir dir;
  makeImage(dir.file("pics/a.png"), 8, 8, 1);
  // With no --format or --out, the output is a .jpg in a folder beside the source.
  ASSERT_EQ(convert({dir.file("pics/a.png")}), kExitAllConverted);
  EXPECT_TRUE(QFileInfo(dir.file("pics/Talvenor Converted/a.jpg")).isFile());
}

TEST(CliConvert, OneDocument) {
  test::ScratchDir dir;
  makeImage(dir.file("a.png"), 30, 20, 1);
  makeImage(dir.file("b.png"), 20, 30, 2);
  // Both sources become pages of one file, album.tif.
  ASSERT_EQ(convert({"--format", "tif", "--in-one-doc", "album", "--out", dir.file("out"),
                     dir.file("a.png"), dir.file("b.png")}),
            kExitAllConverted);
  EXPECT_EQ(imaging::pageCount(dir.file("out/album.tif")), 2);

  // Skipping an existing document is the policy at work, not a failure.
  const QByteArray before = test::fileBytes(dir.file("out/album.tif"));
  // The same document name again with skip still exits as all converted, and the file's bytes stay
  // the same.
  EXPECT_EQ(convert({"--format", "tif", "--in-one-doc", "album", "--on-exists", "skip", "--out",
                     dir.file("out"), dir.file("a.png")}),
            kExitAllConverted);
  EXPECT_EQ(test::fileBytes(dir.file("out/album.tif")), before);
  // Rename gives the second document the first free number.
  EXPECT_EQ(convert({"--format", "tif", "--in-one-doc", "album", "--out", dir.file("out"),
                     dir.file("a.png")}),
            kExitAllConverted);
  // No --on-exists is given here; the new document lands in album_001.tif with the one source as
  // its only page.
  EXPECT_EQ(imaging::pageCount(dir.file("out/album_001.tif")), 1);
}

TEST(CliConvert, ExitCodes) {
  test::ScratchDir dir;
  makeImage(dir.file("good.png"), 8, 8, 1);
  // Undecodable bytes under a .png name; the explicit length sets exactly how many bytes are
  // written.
  test::writeBytes(dir.file("broken.png"), QByteArray("\x89PNG\r\n\x1a\n truncated", 19));
  const struct {
    const char* name;
    QStringList args;
    int code;
  } cases[] = {
      {"help", {"--help"}, kExitAllConverted},
      {"no inputs", {"--format", "png"}, kExitUsage},
      {"unknown option", {"--frobnicate", dir.file("good.png")}, kExitUsage},
      {"unknown format", {"--format", "xyz", dir.file("good.png")}, kExitUsage},
      {"bad jobs", {"--jobs", "0", dir.file("good.png")}, kExitUsage},
      {"bad resize", {"--resize", "12", dir.file("good.png")}, kExitUsage},
      {"forbidden pattern", {"--rename", "a|b", dir.file("good.png")}, kExitUsage},
      {"one document as jpg", {"--in-one-doc", "x", dir.file("good.png")}, kExitUsage},
      {"missing profile", {"--profile", dir.file("none.xml"), dir.file("good.png")}, kExitUsage},
      {"all converted", {"--out", dir.file("o1"), dir.file("good.png")}, kExitAllConverted},
      {"one broken",
       {"--out", dir.file("o2"), dir.file("good.png"), dir.file("broken.png")},
       kExitSomeFailed},
      {"one missing",
       {"--out", dir.file("o3"), dir.file("good.png"), dir.file("gone.png")},
       kExitSomeFailed},
  };
  // Cases that write output use their own folders, so they do not affect one another.
  for (const auto& c : cases) EXPECT_EQ(convert(c.args), c.code) << c.name;
  // In the partly failed run the good source is still written, and nothing is written for the
  // broken one.
  EXPECT_TRUE(QFileInfo(dir.file("o2/good.jpg")).isFile());
  EXPECT_FALSE(QFileInfo(dir.file("o2/broken.jpg")).exists());
}

// Runs the command with its standard error going to `file`; returns the exit code and the
// lines written there.
int convertCapturingErrors(const QStringList& args, const QString& file, QStringList& lines) {
  // Flushing first keeps text buffered before the swap out of the capture file.
  std::fflush(stderr);
  // Keeps a copy of the real standard error so it can be restored afterwards.
  const int saved = ::dup(STDERR_FILENO);
  // O_TRUNC empties the file on each call, since the tests reuse one file across runs.
  const int capture =
      ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(capture, 0);
  ::dup2(capture, STDERR_FILENO);
  ::close(capture);
  // File descriptor 2 now refers to the file, so everything the command writes to stderr lands
  // there.
  const int code = convert(args);
  // Flushed before restoring so everything the command wrote reaches the file.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  // Empty lines are dropped, so lines.last() is the last line of text written.
  lines = QString::fromLocal8Bit(test::fileBytes(file)).split(u'\n', Qt::SkipEmptyParts);
  return code;
}

// Sources that cannot be decoded (a JPEG cut to a third, one cut after its first bytes) are each
// named with the reason on one line, serial and parallel, and the others convert.
TEST(CliConvert, FailedSourceLineNamesTheReason) {
  test::ScratchDir dir;
  makeImage(dir.file("good.png"), 40, 30, 1);
  makeImage(dir.file("whole.jpg"), 400, 300, 2);
  const QByteArray jpeg = test::fileBytes(dir.file("whole.jpg"));
  // The first third of a valid JPEG, and below it only the first 40 bytes: two different kinds of
  // damage.
  test::writeBytes(dir.file("cut.jpg"), jpeg.left(jpeg.size() / 3));
  test::writeBytes(dir.file("stub.jpg"), jpeg.left(40));
  // Runs once serially and once with two jobs, each into its own folder.
  for (const char* jobs : {"1", "2"}) {
    const QString out = dir.file(QStringLiteral("out%1").arg(jobs));
    QStringList lines;
    const int code =
        convertCapturingErrors({"--jobs", jobs, "--format", "png", "--out", out,
                                dir.file("cut.jpg"), dir.file("good.png"), dir.file("stub.jpg")},
                               dir.file(".stderr"), lines);
    EXPECT_EQ(code, kExitSomeFailed);
    QStringList failedLines;
    for (const QString& line : lines)
      if (line.startsWith(QStringLiteral("failed: "))) failedLines << line;
    // Only the two damaged sources fail; the good one between them does not.
    ASSERT_EQ(failedLines.size(), 2) << lines.join(u'\n').toStdString();
    const QStringList damaged = {dir.file("cut.jpg"), dir.file("stub.jpg")};
    // The failed lines come in list order for both job counts, cut.jpg before stub.jpg.
    for (int i = 0; i < 2; ++i) {
      const QString prefix =
          QStringLiteral("failed: %1: corrupt or truncated image: ").arg(damaged[i]);
      EXPECT_TRUE(failedLines[i].startsWith(prefix)) << failedLines[i].toStdString();
      EXPECT_GT(failedLines[i].size(), prefix.size()) << "the library's words follow";
      // Each of the library's lines is said once, however many layers repeated it.
      const QStringList words = failedLines[i].mid(prefix.size()).split(QStringLiteral("; "));
      // count(w) == 1 checks that each part between "; " separators appears only once in the whole
      // line.
      for (const QString& w : words)
        EXPECT_EQ(failedLines[i].count(w), 1) << failedLines[i].toStdString();
    }
    // The good source still converts between the two failures.
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/good.png")).isFile());
  }
}

// A stored profile applied headless converts exactly like the same settings in a job file.
TEST(CliConvert, ProfileMatchesTheSameSettingsInAJobFile) {
  test::ScratchDir dir;
  const QStringList sources = {dir.file("in/one.png"), dir.file("in/two.jpg")};
  makeImage(sources[0], 90, 60, 1, true);
  makeImage(sources[1], 60, 90, 2);

  // The profile is written to XML; the job file below states the same settings by hand.
  TProfile profile;
  profile.Name = "web";
  profile.Format = ifJpg;
  TJpegInfo jpeg;
  jpeg.Quality = 60;
  jpeg.Smooth = 80;
  jpeg.OptimalHuffman = true;
  jpeg.UpdateExifThumbnail = true;
  jpeg.KeepIptc = true;
  profile.FormatPointer = jpeg;
  TResizeInfo resize;
  resize.ResizeType = rtBySize;
  TBySizeInfo box;
  box.Width = 40;
  box.Height = 40;
  box.Filter = 2;
  resize.PInfo = box;
  profile.SizePointer = resize;
  TCorrectionInfo correction;
  correction.Brightness = 10;  // the panel value; the engine gets round(10 x 5.12) = 51
  correction.Contrast = -20;
  profile.CorrectionPointer = correction;
  TBorderInfo border;
  border.ApplyBorder = true;
  border.Left = border.Right = border.Top = border.Bottom = 3;
  // 0x0000FF appears as 255 in the job file.
  border.Color = 0x0000FF;
  profile.BorderPointer = border;
  test::writeBytes(dir.file("web.xml"), ProfileToXml(profile));

  // The command applies the profile headless to both sources.
  ASSERT_EQ(convert(QStringList{"--profile", dir.file("web.xml"), "--out", dir.file("profile")} +
                    sources),
            kExitAllConverted);

  // The job file carries every setting of the profile and names each output in DesFiles.
  const QByteArray json = QStringLiteral(R"({
    "Format": "ifJpg",
    "DesFolder": "%1",
    "SrcFiles": ["%2", "%3"],
    "DesFiles": ["%1/one.jpg", "%1/two.jpg"],
    "PFormatInfo": {"Quality": 60, "Dpi": 300, "Smooth": 80, "OptimalHuffman": true,
                    "Progressive": false, "UpdateExifThumbnail": true, "KeepIptc": true},
    "PSizeInfo": {"ResizeType": "rtBySize",
                  "PInfo": {"Width": 40, "Height": 40, "Unit": 0, "Rule": 0, "Filter": 2}},
    "PCorrect": {"Brightness": 51, "Contrast": -20},
    "PBorder": {"ApplyBorder": true, "Left": 3, "Right": 3, "Top": 3, "Bottom": 3,
                "Color": 255},
    "ConvertMode": "cmNormalMode"
  })")
                              .arg(dir.file("jobfile"), sources[0], sources[1])
                              .toUtf8();
  JobFile jobFile;
  QString error;
  ASSERT_TRUE(ParseJob(json, dir.path(), jobFile, error)) << error.toStdString();
  // The job's destination folder is made before the engine runs.
  QDir().mkpath(dir.file("jobfile"));
  ScriptedInteraction interaction;
  // The job file is applied to the scripted interaction, which is then passed to the engine twice.
  jobFile.applyTo(interaction);
  TPBImageManager engine(&interaction, &interaction);
  EXPECT_EQ(engine.ConvertImages(jobFile.Job).Converted, 2);

  const auto fromProfile = contents(dir.file("profile"));
  ASSERT_EQ(fromProfile.size(), 2u);
  // The two folders must hold the same names and bytes.
  EXPECT_TRUE(fromProfile == contents(dir.file("jobfile")));
  int fw = 0, fh = 0;
  // FitInside gives the size of 90 x 60 fitted into 40 x 40; the 3-pixel border on each side adds
  // 6 to each axis.
  FitInside(90, 60, 40, 40, fw, fh);
  EXPECT_EQ(sizeOf(dir.file("profile/one.jpg")), QSize(fw + 6, fh + 6));  // plus the border
}

// The summary and the exit status follow the engine's report of every source: a damaged, an
// unknown and a too-large source each get their failed line, the good one converts.
TEST(CliConvert, SummaryAndFailedLinesComeFromTheReports) {
  test::ScratchDir dir;
  makeImage(dir.file("good.png"), 40, 30, 1);
  makeImage(dir.file("whole.jpg"), 400, 300, 2);
  const QByteArray jpeg = test::fileBytes(dir.file("whole.jpg"));
  test::writeBytes(dir.file("cut.jpg"), jpeg.left(jpeg.size() / 3));
  // Text under a .png name, which gives the unsupported-format failure.
  test::writeBytes(dir.file("notes.png"), "no picture in here");
  // The length is given because the literal holds zero bytes, where a plain char pointer would
  // stop.
  QByteArray bomb(
      "GIF89a\x60\xEA\x60\xEA\x00\x00\x00,\x00\x00\x00\x00\x60\xEA\x60\xEA\x00"
      "\x02\x02\x4C\x01\x00;",
      29);
  test::writeBytes(dir.file("bomb.gif"), bomb);  // claims 60000 x 60000 pixels
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const QString out = dir.file(QStringLiteral("out%1").arg(jobs));
    QStringList lines;
    // The three bad sources come first, in a fixed order, then the good one.
    const int code = convertCapturingErrors(
        {"--jobs", jobs, "--format", "png", "--out", out, dir.file("cut.jpg"),
         dir.file("notes.png"), dir.file("bomb.gif"), dir.file("good.png")},
        dir.file(".stderr"), lines);
    EXPECT_EQ(code, kExitSomeFailed);
    // The failed lines appear in source order (cut.jpg, notes.png, bomb.gif), each with its own
    // reason.
    const QStringList failed = lines.filter(QRegularExpression("^failed: "));
    ASSERT_EQ(failed.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(
        failed[0].startsWith("failed: " + dir.file("cut.jpg") + ": corrupt or truncated image: "));
    EXPECT_TRUE(
        failed[1].startsWith("failed: " + dir.file("notes.png") + ": unsupported image format"));
    EXPECT_TRUE(
        failed[2].startsWith("failed: " + dir.file("bomb.gif") + ": image too large to decode: "));
    // The summary is the last line and counts all four sources.
    EXPECT_TRUE(lines.last().startsWith("1 of 4 image(s) converted, 0 skipped, 3 failed"))
        << lines.last().toStdString();
  }
}

// Counts follow what was written: two sources that get one output name under "overwrite" leave
// one file (the first is counted as skipped), and a document holds only the sources it could
// decode.
TEST(CliConvert, CountsFollowWhatWasWritten) {
  test::ScratchDir dir;
  // The same file name in two folders, so both sources target same.png; widths 20 and 30 tell them
  // apart.
  makeImage(dir.file("one/same.png"), 20, 20, 1);
  makeImage(dir.file("two/same.png"), 30, 20, 2);
  makeImage(dir.file("good.png"), 20, 10, 3);
  test::writeBytes(dir.file("notes.png"), "no picture in here");
  // Bytes that cannot be decoded, under a .jpg name.
  test::writeBytes(dir.file("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
  const struct {
    const char* name;
    QStringList args;
    int code;
    const char* summary;
  } cases[] = {
      {"overwrite collision",
       {"--format", "png", "--on-exists", "overwrite", "--out", dir.file("o1"),
        dir.file("one/same.png"), dir.file("two/same.png")},
       kExitAllConverted,
       "1 of 2 image(s) converted, 1 skipped, 0 failed"},
      {"document of undecodable sources",
       {"--format", "pdf", "--in-one-doc", "doc", "--out", dir.file("o2"), dir.file("notes.png"),
        dir.file("broken.jpg")},
       kExitSomeFailed,
       "0 of 2 image(s) converted, 0 skipped, 2 failed"},
      {"document with one undecodable source",
       {"--format", "tif", "--in-one-doc", "doc", "--out", dir.file("o3"), dir.file("good.png"),
        dir.file("notes.png")},
       kExitSomeFailed,
       "1 of 2 image(s) converted, 0 skipped, 1 failed"},
  };
  // Each case writes to its own folder and checks the summary on the last captured line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines;
    EXPECT_EQ(convertCapturingErrors(c.args, dir.file(".stderr"), lines), c.code);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QString::fromUtf8(c.summary)))
        << lines.join(u'\n').toStdString();
  }
  // Width 30 shows that the second source replaced the first under overwrite; the summary counts
  // the first as skipped.
  EXPECT_EQ(sizeOf(dir.file("o1/same.png")), QSize(30, 20));
  // No source decoded, so no PDF is written at all.
  EXPECT_FALSE(QFileInfo::exists(dir.file("o2/doc.pdf")));
  // Only the decodable source became a page.
  EXPECT_EQ(imaging::pageCount(dir.file("o3/doc.tif")), 1);
}

}  // namespace
}  // namespace talvenor
