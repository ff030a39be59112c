// Job assembly: output names, clashes inside the job and with files on disk, source collection,
// profile jobs, per-source watermark texts, the animated-GIF frame size and the split of a job
// into units for parallel runs.
#include "job_assembly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine_texts.h"
#include "image_manager.h"
#include "image_operations.h"
#include "imaging.h"
#include "job_assembly_parallel.h"
#include "records.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

// A small w x h picture, different for every seed, written through the imaging adapter.
void makeImage(const QString& path, int w, int h, int seed = 0) {
  // Creates the parent folder first, since many tests point sources at subfolders such as "in/",
  // "one/" or "x/" that nothing else makes.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(w, h, QImage::Format_RGB32);
  // The background hue comes from the seed, so seed 1 gives hue 47 and seed 2 gives hue 94.
  // Different seeds therefore give visibly different files.
  image.fill(QColor::fromHsv((seed * 47) % 360, 200, 220));
  QPainter painter(&image);
  // The inner rectangle covers the middle half, so middleColour samples this colour. For 40 x 30
  // it starts at (10, 7) and is 20 x 15. Its hue is (seed * 91 + 120) % 360, which is 211 for seed
  // 1 and 302 for seed 2.
  painter.fillRect(w / 4, h / 4, w / 2, h / 2, QColor::fromHsv((seed * 91 + 120) % 360, 255, 128));
  painter.end();
  imaging::WorkImage work;
  // Both adapter calls are asserted false, so this test reads a false return as success.
  ASSERT_FALSE(imaging::fromQImage(work, image));
  // An ASSERT failure here only returns from makeImage. The failure is recorded, but the calling
  // test keeps running.
  ASSERT_FALSE(imaging::saveImage(work, path)) << path.toStdString();
}

// Every naming test builds a JPEG job through this helper, so every expected output name ends in
// ".jpg" whatever the source format.
TConvertInfo settingsFor(const QString& out, int preNameIdx, const QString& pattern = {}) {
  TConvertInfo job;
  job.Format = ifJpg;
  job.PFormatInfo = TJpegInfo{};
  job.DesFolder = out;
  job.PreNameIdx = preNameIdx;
  job.EdtName = pattern;
  return job;
}

// Counts only the same-name questions. Other prompts, such as CantOverwrite or SourceKept notices,
// are recorded too and must not be counted here.
int sameNameQuestions(const ScriptedInteraction& s) {
  int n = 0;
  for (const auto& r : s.records()) n += r.SameName ? 1 : 0;
  return n;
}

// ---- Names by rename preset -------------------------------------------------------------------

struct NamingCase {
  const char* name;
  int preset;
  const char* pattern;
  // The seeds are 1, 2 and 3 because each one is the list size after the append.
  QStringList expected;  // file names, in source order
};

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

// The sources are listed zeta, alpha, mid, which is not alphabetical. The counter must follow list
// order, so zeta gets 001.
TEST_P(NamingTest, NamesFollowPresetInListOrder) {
  const NamingCase& c = GetParam();
  test::ScratchDir dir;
  QStringList sources;
  for (const char* n : {"zeta.png", "alpha.png", "mid.gif"}) {
    sources << dir.file(QStringLiteral("in/") + n);
    makeImage(sources.back(), 8, 6, static_cast<int>(sources.size()));
  }
  ScriptedInteraction prompts;
  const TConvertInfo settings = settingsFor(dir.file("out"), c.preset, c.pattern);
  // There is no clash and no existing output, so the naming must settle without a single prompt.
  const QStringList names = GetOutputFileNames(sources, settings, NamingOptions{}, prompts);
  QStringList expected;
  for (const QString& e : c.expected) expected << dir.file("out/" + e);
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(prompts.records().empty());
}

// These cases cover a counter padded to three digits, tokens matched whatever their case, size
// tokens read from the 8 x 6 sources, and a .gif source that still gets ".jpg".
INSTANTIATE_TEST_SUITE_P(
    Presets, NamingTest,
    ::testing::Values(NamingCase{"PatternWithCounter",
                                 rpCustom,
                                 "{Original_Name}_{Counter}",
                                 {"zeta_001.jpg", "alpha_002.jpg", "mid_003.jpg"}},
                      NamingCase{"LowerCaseTokens",
                                 rpCustom,
                                 "pic-{counter}",
                                 {"pic-001.jpg", "pic-002.jpg", "pic-003.jpg"}},
                      NamingCase{"SizeWildcards",
                                 rpCustom,
                                 "{Original_Name}_{IMAGE_Width}x{IMAGE_Height}",
                                 {"zeta_8x6.jpg", "alpha_8x6.jpg", "mid_8x6.jpg"}},
                      NamingCase{
                          "OriginalName", rpOriginalName, "", {"zeta.jpg", "alpha.jpg", "mid.jpg"}},
                      NamingCase{"OriginalNamePlusCounter",
                                 rpOriginalNameCounter,
                                 "",
                                 {"zeta_001.jpg", "alpha_002.jpg", "mid_003.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG written here has no camera model to read, so the pattern resolves to an empty name. The
// output then falls back to "image".
TEST(JobAssembly, PatternThatResolvesToNothingNamesOutputImage) {
  test::ScratchDir dir;
  const QString src = dir.file("a.png");
  makeImage(src, 4, 4);
  ScriptedInteraction prompts;
  const QStringList names = GetOutputFileNames(
      {src}, settingsFor(dir.file("out"), rpCustom, "{EXIF_Model}"), NamingOptions{}, prompts);
  EXPECT_EQ(names, QStringList{dir.file("out/image.jpg")});
}

// The file is written as tmp.png and then renamed, so it holds real picture data under a name with
// no extension. The output only appends ".jpg".
TEST(JobAssembly, SourceWithoutExtensionKeepsItsName) {
  test::ScratchDir dir;
  const QString src = dir.file("README");
  makeImage(dir.file("tmp.png"), 4, 4);
  QFile::rename(dir.file("tmp.png"), src);
  ScriptedInteraction prompts;
  const QStringList names = GetOutputFileNames({src}, settingsFor(dir.file("out"), rpOriginalName),
                                               NamingOptions{}, prompts);
  EXPECT_EQ(names, QStringList{dir.file("out/README.jpg")});
}

// With SameFolderAsSource set, the "ignored" destination is never used. Each output goes to its
// own source's folder.
TEST(JobAssembly, SameFolderAsSourcePutsEachOutputBesideItsSource) {
  test::ScratchDir dir;
  const QStringList sources = {dir.file("one/a.png"), dir.file("two/b.png")};
  for (const QString& s : sources) makeImage(s, 4, 4);
  ScriptedInteraction prompts;
  NamingOptions naming;
  naming.SameFolderAsSource = true;
  const QStringList names = GetOutputFileNames(
      sources, settingsFor(dir.file("ignored"), rpOriginalName), naming, prompts);
  EXPECT_EQ(names, (QStringList{dir.file("one/a.jpg"), dir.file("two/b.jpg")}));
}

// The 300-character pattern is cut so that folder, slash and name together are 240 characters, and
// the extension comes after that. A 60-character folder path would leave 180 'n's before ".jpg".
TEST(JobAssembly, LongNamesAreCutToTheLimit) {
  test::ScratchDir dir;
  const QString src = dir.file("a.png");
  makeImage(src, 4, 4);
  ScriptedInteraction prompts;
  const QString out = dir.file("out");
  const QStringList names = GetOutputFileNames(
      {src}, settingsFor(out, rpCustom, QString(300, u'n')), NamingOptions{}, prompts);
  ASSERT_EQ(names.size(), 1);
  const QString folder = out + u'/';
  EXPECT_EQ(names[0], folder + QString(240 - folder.size(), u'n') + ".jpg");
}

// ---- Clashes ----------------------------------------------------------------------------------

struct ClashCase {
  const char* name;
  int choice;
  QStringList expected;  // file names; "skip" as it is; empty list = cancelled
};

class InListClashTest : public ::testing::TestWithParam<ClashCase> {};

// Two sources with the same base name are settled inside the job, with Force: Overwrite never
// tests the disk, Rename takes the first free _NNN.
TEST_P(InListClashTest, SecondSourceWithSameNameIsSettled) {
  const ClashCase& c = GetParam();
  test::ScratchDir dir;
  // The first two sources sit in different folders but both map to out/photo.jpg. The third never
  // clashes.
  const QStringList sources = {dir.file("x/photo.png"), dir.file("y/photo.gif"),
                               dir.file("x/other.png")};
  for (int i = 0; i < sources.size(); ++i) makeImage(sources[i], 6, 6, i);
  ScriptedInteraction prompts;
  // Each same-name question is answered with the case's choice.
  prompts.setSameNameAnswer(c.choice);
  const QStringList names = GetOutputFileNames(
      sources, settingsFor(dir.file("out"), rpOriginalName), NamingOptions{}, prompts);
  QStringList expected;
  // Entries equal to kSkipEntry stay as they are, and every other entry becomes a path under out.
  for (const QString& e : c.expected) expected << (e == kSkipEntry ? e : dir.file("out/" + e));
  EXPECT_EQ(names, expected);
  // Exactly one question is asked, about the second photo. Its text is the contested output path.
  ASSERT_EQ(sameNameQuestions(prompts), 1);
  EXPECT_EQ(prompts.records()[0].Text, dir.file("out/photo.jpg"));
}

// Rename gives the second photo photo_001.jpg, and Overwrite lets both write photo.jpg. Skip puts
// the skip marker in its place, and Cancel empties the whole list.
INSTANTIATE_TEST_SUITE_P(
    Choices, InListClashTest,
    ::testing::Values(ClashCase{"Rename", mrRename, {"photo.jpg", "photo_001.jpg", "other.jpg"}},
                      ClashCase{"Overwrite", mrOverwrite, {"photo.jpg", "photo.jpg", "other.jpg"}},
                      ClashCase{"Skip", mrSkip, {"photo.jpg", "skip", "other.jpg"}},
                      ClashCase{"Cancel", mrCancel, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class OnDiskClashTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(OnDiskClashTest, ExistingFileIsSettledWithoutForce) {
  const ClashCase& c = GetParam();
  test::ScratchDir dir;
  const QStringList sources = {dir.file("in/a.png"), dir.file("in/b.png")};
  for (int i = 0; i < sources.size(); ++i) makeImage(sources[i], 6, 6, i);
  QDir().mkpath(dir.file("out"));
  // An out/a.jpg already on disk clashes with the first source only. b.jpg is free.
  test::writeBytes(dir.file("out/a.jpg"), "keep me");
  ScriptedInteraction prompts;
  prompts.setSameNameAnswer(c.choice);
  const QStringList names = GetOutputFileNames(
      sources, settingsFor(dir.file("out"), rpOriginalName), NamingOptions{}, prompts);
  QStringList expected;
  for (const QString& e : c.expected) expected << (e == kSkipEntry ? e : dir.file("out/" + e));
  EXPECT_EQ(names, expected);
  EXPECT_EQ(test::fileBytes(dir.file("out/a.jpg")), "keep me");  // naming never touches the file
}

// Here Rename moves the first output to a_001.jpg, while Skip drops the first source and keeps
// b.jpg.
INSTANTIATE_TEST_SUITE_P(Choices, OnDiskClashTest,
                         ::testing::Values(ClashCase{"Rename", mrRename, {"a_001.jpg", "b.jpg"}},
                                           ClashCase{"Overwrite", mrOverwrite, {"a.jpg", "b.jpg"}},
                                           ClashCase{"Skip", mrSkip, {"skip", "b.jpg"}},
                                           ClashCase{"Cancel", mrCancel, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both a.png sources clash with each other inside the job, and b.png clashes with out/b.jpg on
// disk.
TEST(JobAssembly, ApplyToAllAnswersEveryLaterClashOfBothKinds) {
  test::ScratchDir dir;
  const QStringList sources = {dir.file("in/a.png"), dir.file("in2/a.png"), dir.file("in/b.png")};
  for (int i = 0; i < sources.size(); ++i) makeImage(sources[i], 6, 6, i);
  QDir().mkpath(dir.file("out"));
  test::writeBytes(dir.file("out/b.jpg"), "old");
  ScriptedInteraction prompts;
  // The second argument turns on "apply to all". Rename is asked once and then reused for the
  // in-job clash of a and the later disk clash of b.
  prompts.setSameNameAnswer(mrRename, true);
  const QStringList names = GetOutputFileNames(
      sources, settingsFor(dir.file("out"), rpOriginalName), NamingOptions{}, prompts);
  EXPECT_EQ(names, (QStringList{dir.file("out/a.jpg"), dir.file("out/a_001.jpg"),
                                dir.file("out/b_001.jpg")}));
  EXPECT_EQ(sameNameQuestions(prompts), 1);  // the disk clash of b was not asked
}

// The colour of the middle of a picture file.
QColor middleColour(const QString& path) {
  imaging::WorkImage image;
  // A true return from loadImage means failure here, and the helper then returns a default QColor.
  if (imaging::loadImage(path, image)) return {};
  const QImage q = imaging::toQImage(image);
  // The centre pixel lies inside makeImage's inner rectangle, so it carries the seed's second hue.
  return q.pixelColor(q.width() / 2, q.height() / 2);
}

// Sums the per-channel differences, giving 0 to 765. Pure red against pure blue gives 255 + 0 +
// 255 = 510.
int colourDistance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// x.png and x.jpg converted to JPEG into their own folder with "Overwrite" + "Apply to all":
// x.png's output must not replace x.jpg before that source is read. In either source order both
// pictures are still there afterwards, x.jpg converted over itself.
TEST(JobAssembly, OutputsNeverReplaceAnotherSourceOfTheJob) {
  // Both source orders are run because the danger depends on whether x.png's output is written
  // before x.jpg is read.
  for (const bool pngFirst : {true, false}) {
    SCOPED_TRACE(pngFirst ? "x.png first" : "x.jpg first");
    test::ScratchDir dir;
    const QString png = dir.file(QStringLiteral("x.png"));
    const QString jpg = dir.file(QStringLiteral("x.jpg"));
    makeImage(png, 40, 30, 1);
    makeImage(jpg, 40, 30, 2);
    const QColor pngColour = middleColour(png), jpgColour = middleColour(jpg);
    // The two pictures must be far apart, so that the later threshold of 60 tells them apart
    // despite JPEG loss.
    ASSERT_GT(colourDistance(pngColour, jpgColour), 150);
    // The picture in a file is that of `expected` (the other one is far away).
    const auto holds = [&](const QString& file, QColor expected) {
      return colourDistance(middleColour(file), expected) < 60;
    };
    const QStringList sources = pngFirst ? QStringList{png, jpg} : QStringList{jpg, png};

    ScriptedInteraction prompts;
    prompts.setSameNameAnswer(mrOverwrite, true);
    AssembledJob assembled =
        AssembleJob(settingsFor(dir.path(), rpOriginalName), sources, NamingOptions{}, prompts);
    ASSERT_FALSE(assembled.Cancelled);
    // x.png's output is moved to x_001.jpg instead of replacing a source. x.jpg's output stays
    // x.jpg and is written over itself.
    const QString pngOutput = dir.file(QStringLiteral("x_001.jpg"));
    EXPECT_EQ(assembled.Job.DesFiles,
              pngFirst ? QStringList({pngOutput, jpg}) : QStringList({jpg, pngOutput}));
    // One SourceKept notice is expected, naming the kept source and the new output.
    const auto notices = prompts.recordsWithId(MessageId::SourceKept);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().Text, sourceKeptText(jpg, pngOutput));

    TPBImageManager manager(&prompts, nullptr);
    // Both sources convert. Afterwards x.jpg holds its own picture, x_001.jpg holds x.png's
    // picture, and x.png is untouched.
    EXPECT_EQ(manager.ConvertImages(assembled.Job).Converted, 2);
    EXPECT_TRUE(holds(jpg, jpgColour));
    EXPECT_TRUE(holds(pngOutput, pngColour));
    EXPECT_TRUE(holds(png, pngColour));
  }
}

TEST(JobAssembly, OverwriteOfReadOnlyFileAsksAndNoSkips) {
  test::ScratchDir dir;
  const QString src = dir.file("in/a.png");
  makeImage(src, 6, 6);
  QDir().mkpath(dir.file("out"));
  const QString existing = dir.file("out/a.jpg");
  test::writeBytes(existing, "read only");
  // Removing every write permission makes the Overwrite answer impossible, which triggers the
  // CantOverwrite question.
  QFile::setPermissions(existing, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  for (const auto& [answer, expected] :
       {std::pair{mrNo, kSkipEntry}, std::pair{mrYes, dir.file("out/a_001.jpg")}}) {
    ScriptedInteraction prompts;
    prompts.setSameNameAnswer(mrOverwrite);
    prompts.setAnswer(MessageId::CantOverwrite, answer);
    const QStringList names = GetOutputFileNames(
        {src}, settingsFor(dir.file("out"), rpOriginalName), NamingOptions{}, prompts);
    EXPECT_EQ(names, QStringList{expected});
    EXPECT_EQ(prompts.recordsWithId(MessageId::CantOverwrite).size(), 1u);
  }
  // Neither run wrote into the read-only file.
  EXPECT_EQ(test::fileBytes(existing), "read only");
}

// ---- Checks -----------------------------------------------------------------------------------

TEST(JobAssembly, RenamePatternChecks) {
  const QString forbidden = QStringLiteral(
      "Output file name can not contain any of the following characters: \\/:*?\"<>|");
  // An empty pattern is refused only with the custom preset. Forbidden characters are refused even
  // with the original-name preset, as "a:b" shows. An empty QString means the pattern is accepted.
  const struct {
    const char* pattern;
    int preset;
    QString refusal;
  } cases[] = {
      {"", rpCustom, QStringLiteral("Please input valid output file name")},
      {"", rpOriginalName, {}},
      {"{Original_Name}_{Counter}", rpCustom, {}},
      {"a|b", rpCustom, forbidden},
      {"a/b", rpCustom, forbidden},
      {"a\\b", rpCustom, forbidden},
      {"a:b", rpOriginalName, forbidden},
      {"what?", rpCustom, forbidden},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckRenamePattern(QString::fromUtf8(c.pattern), c.preset), c.refusal) << c.pattern;
}

TEST(JobAssembly, DestinationIsCreatedOrRefused) {
  test::ScratchDir dir;
  // An empty path reports Empty. A missing folder reports Missing unless creation is allowed, and
  // then nested folders are made.
  EXPECT_EQ(PrepareDestination("", true), DestinationState::Empty);
  EXPECT_EQ(PrepareDestination(dir.file("new/deeper"), false), DestinationState::Missing);
  EXPECT_EQ(PrepareDestination(dir.file("new/deeper"), true), DestinationState::Ready);
  EXPECT_TRUE(QFileInfo(dir.file("new/deeper")).isDir());
  test::writeBytes(dir.file("plainfile"), "x");
  // A plain file in the path makes the folder impossible to create.
  EXPECT_EQ(PrepareDestination(dir.file("plainfile/sub"), true), DestinationState::CreateFailed);
}

// ---- Sources ----------------------------------------------------------------------------------

TEST(JobAssembly, FolderSourcesComeInNameOrderThenSubfolders) {
  test::ScratchDir dir;
  for (const char* f :
       {"b.jpg", "a.png", "notes.txt", "sub/c.jpg", "sub/deep/e.tif", "sub2/d.gif"}) {
    const QString path = dir.file(QString::fromUtf8(f));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Every file holds only "x", so folder collection here can only go by extension. notes.txt is
    // left out.
    test::writeBytes(path, "x");
  }

  QStringList missing;
  // Without recursion only the top files are taken, sorted by name, so a.png comes before b.jpg.
  const QStringList flat = CollectSources({dir.path()}, false, &missing);
  EXPECT_EQ(flat, (QStringList{dir.file("a.png"), dir.file("b.jpg")}));
  // With recursion, a folder's own files come first, then each subfolder in name order, depth
  // first. So sub/deep/e.tif comes before sub2/d.gif. The missing path goes into missing, not into
  // the result.
  const QStringList deep =
      CollectSources({dir.path(), dir.file("nothing-here.jpg")}, true, &missing);
  EXPECT_EQ(deep, (QStringList{dir.file("a.png"), dir.file("b.jpg"), dir.file("sub/c.jpg"),
                               dir.file("sub/deep/e.tif"), dir.file("sub2/d.gif")}));
  // The flat call added nothing to missing, so only the one absent file is listed.
  EXPECT_EQ(missing, QStringList{dir.file("nothing-here.jpg")});
  // A file named directly is taken whatever its extension; the reader goes by content.
  EXPECT_EQ(CollectSources({dir.file("notes.txt")}, false), QStringList{dir.file("notes.txt")});
}

// ---- Profile jobs (mini-mode naming) ----------------------------------------------------------

TEST(JobAssembly, ProfileJobNamesAvoidExistingFilesAndEachOther) {
  test::ScratchDir dir;
  const QStringList sources = {dir.file("a.jpg"), dir.file("a.png"), dir.file("x.png")};
  for (int i = 0; i < sources.size(); ++i) makeImage(sources[i], 6, 6, i);
  // A profile job writes into a "Talvenor Converted" folder beside the sources, with a trailing
  // slash. x.jpg already exists there.
  const QString folder = dir.file("Talvenor Converted/");
  QDir().mkpath(folder);
  test::writeBytes(folder + "x.jpg", "existing");

  TConvertInfo settings;
  settings.Format = ifJpg;
  settings.ConvertMode = cmMiniMode;
  const TConvertInfo job = BuildProfileJob(settings, sources);
  EXPECT_EQ(job.DesFolder, folder);
  // The suffix here is "_1", not the "_001" of GetOutputFileNames. a.png avoids a.jpg from the
  // same job, and x.png avoids the file already on disk.
  EXPECT_EQ(job.DesFiles, (QStringList{folder + "a.jpg", folder + "a_1.jpg", folder + "x_1.jpg"}));
  EXPECT_EQ(job.ImageCount, 3);
  EXPECT_EQ(job.SrcFiles, sources);
}

TEST(JobAssembly, OneDocumentProfileJobGetsUntitledName) {
  test::ScratchDir dir;
  const QString src = dir.file("a.png");
  makeImage(src, 6, 6);
  QDir().mkpath(dir.file("out"));
  test::writeBytes(dir.file("out/Untitled.pdf"), "x");
  TConvertInfo settings;
  settings.Format = ifPdf;
  settings.InOneDoc = true;
  const TConvertInfo job = BuildProfileJob(settings, {src}, dir.file("out"));
  EXPECT_EQ(job.EdtName, "Untitled_1");
  EXPECT_TRUE(job.DesFiles.isEmpty());
}

// ---- Per-source settings ----------------------------------------------------------------------

TEST(JobAssembly, WatermarkTextsAreResolvedPerSource) {
  // Each text line is resolved once per source: the counter counts through the list and the width
  // is read from that source's file. Afterwards IsPre is cleared.
  test::ScratchDir dir;
  const QStringList sources = {dir.file("first.png"), dir.file("second.png")};
  makeImage(sources[0], 10, 8, 1);
  makeImage(sources[1], 20, 16, 2);
  TTextWatermarkInfo text;
  text.TextInfo.Text = QStringList{"{Original_Name} #{Counter}", "{IMAGE_Width}"};
  text.TextInfo.IsPre = true;
  FillWatermarkTexts(text, sources, nullptr, nullptr);
  ASSERT_EQ(text.TextInfo.WarterMarkList.size(), 2u);
  EXPECT_EQ(text.TextInfo.WarterMarkList[0], (QStringList{"first #001", "10"}));
  EXPECT_EQ(text.TextInfo.WarterMarkList[1], (QStringList{"second #002", "20"}));
  EXPECT_FALSE(text.TextInfo.IsPre);
}

// The unreadable bad.png adds nothing. Width and height are maximised separately, so 40 comes from
// wide.png and 50 from tall.png.
TEST(JobAssembly, GifFrameIsTheLargestOutputSize) {
  test::ScratchDir dir;
  const QStringList sources = {dir.file("wide.png"), dir.file("tall.png"), dir.file("bad.png")};
  makeImage(sources[0], 40, 30);
  makeImage(sources[1], 20, 50);
  test::writeBytes(sources[2], "not an image");
  int w = 0, h = 0;
  GetGifMaxSize(w, h, sources, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 50);

  TResizeInfo half;
  half.ResizeType = rtByPercent;
  // At 50 %, 40 x 30 becomes 20 x 15 and 20 x 50 becomes 10 x 25, so the maximum is 20 x 25. The
  // border then adds its left and right sides to the width and its top to the height, and Bottom
  // is left at its default.
  half.PInfo = TByPercentInfo{50, 1};
  TBorderInfo border;
  border.ApplyBorder = true;
  border.Left = border.Right = 2;
  border.Top = 1;
  GetGifMaxSize(w, h, sources, &half, &border, nullptr);
  EXPECT_EQ(w, 24);  // 20 + 4
  EXPECT_EQ(h, 26);  // 25 + 1

  // Assembling an animated GIF job fills the frame size into the resize record.
  TConvertInfo settings;
  settings.Format = ifGif;
  settings.PFormatInfo = TGifInfo{10, true, false};
  settings.InOneDoc = true;
  settings.EdtName = "anim";
  settings.DesFolder = dir.file("out");
  ScriptedInteraction prompts;
  const AssembledJob job = AssembleJob(settings, sources, NamingOptions{}, prompts);
  // The frame size is stored as a resize record of type rtNone. DesFiles stays empty because the
  // GIF is one document.
  ASSERT_TRUE(job.Job.PSizeInfo.has_value());
  EXPECT_EQ(job.Job.PSizeInfo->ResizeType, rtNone);
  EXPECT_EQ(job.Job.PSizeInfo->Width, 40);
  EXPECT_EQ(job.Job.PSizeInfo->Height, 50);
  EXPECT_TRUE(job.Job.DesFiles.isEmpty());

  // A source turned by a quarter turn needs the canvas with its sides exchanged: 40 x 30 turned
  // is 30 x 40, 20 x 50 turned is 50 x 20, so the canvas becomes 50 x 40.
  TRotateInfoList turned;
  AddRotation(turned, sources[0], 90);
  AddRotation(turned, sources[1], 270);
  // The rotation list is the seventh argument, and the quarter turns of both sources exchange
  // their sides.
  GetGifMaxSize(w, h, sources, nullptr, nullptr, nullptr, &turned);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 40);
  // Passing the same rotations through PRotate gives AssembleJob the same 50 x 40 frame.
  settings.PRotate = turned;
  const AssembledJob turnedJob = AssembleJob(settings, sources, NamingOptions{}, prompts);
  EXPECT_EQ(turnedJob.Job.PSizeInfo->Width, 50);
  EXPECT_EQ(turnedJob.Job.PSizeInfo->Height, 40);
  // A half turn keeps the sides.
  TRotateInfoList halfTurn;
  // Only tall.png gets a half turn, and wide.png keeps 40 x 30, so the maximum stays 40 x 50.
  AddRotation(halfTurn, sources[1], 180);
  GetGifMaxSize(w, h, sources, nullptr, nullptr, nullptr, &halfTurn);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 50);
}

// ---- Units of a parallel run ------------------------------------------------------------------

TEST(JobAssembly, OutputsThatCanTouchTheSameFileShareAUnit) {
  // /o/a.jpg and /o/a(1).jpg share a unit, as do the two /o/b.jpg entries. The skip entry at index
  // 3 is in no unit, and /p/a.jpg, in another folder, stands alone. Units are listed in order of
  // their first index.
  TConvertInfo job;
  job.SrcFiles = {"s0", "s1", "s2", "s3", "s4", "s5"};
  job.DesFiles = {"/o/a.jpg", "/o/b.jpg", "/o/a(1).jpg", kSkipEntry, "/p/a.jpg", "/o/b.jpg"};
  TTextWatermarkInfo text;
  // One watermark entry per source, numbered by index, shows which entries a unit keeps.
  for (int i = 0; i < 6; ++i) text.TextInfo.WarterMarkList.push_back({QString::number(i)});
  job.PWMInfo = TWatermarkInfo{text, std::nullopt};
  const auto units = PartitionJob(job);
  EXPECT_EQ(units, (std::vector<std::vector<int>>{{0, 2}, {1, 5}, {4}}));

  // UnitJob takes sources, outputs, image count and per-source watermark texts at the unit's
  // indices, here 1 and 5.
  const TConvertInfo unit = UnitJob(job, units[1]);
  EXPECT_EQ(unit.SrcFiles, (QStringList{"s1", "s5"}));
  EXPECT_EQ(unit.DesFiles, (QStringList{"/o/b.jpg", "/o/b.jpg"}));
  EXPECT_EQ(unit.ImageCount, 2);
  EXPECT_EQ(unit.PWMInfo->TwmInfo->TextInfo.WarterMarkList,
            (std::vector<QStringList>{{"1"}, {"5"}}));
}

// Questions and progress of the workers reach the calling thread: a source that disappeared
// after the names were settled is asked about there, the others convert, and the one progress
// window sees one step per converted source.
TEST(JobAssembly, ParallelRunAsksAndReportsOnTheCallingThread) {
  test::ScratchDir dir;
  QStringList sources;
  for (int i = 0; i < 5; ++i) {
    sources << dir.file(QStringLiteral("in/s%1.png").arg(i));
    makeImage(sources.back(), 16, 12, i);
  }
  ScriptedInteraction prompts;
  // Names are settled while all five sources exist. s2 is removed only after that, so the run
  // itself must notice it.
  AssembledJob assembled =
      AssembleJob(settingsFor(dir.file("out"), rpOriginalName), sources, NamingOptions{}, prompts);
  ASSERT_FALSE(assembled.Cancelled);
  // Assembly alone does not create the output folder, so it is made here before converting.
  QDir().mkpath(dir.file("out"));
  QFile::remove(sources[2]);

  const QThread* caller = QThread::currentThread();
  bool askedElsewhere = false;
  // Any record made on a thread other than the test's sets the flag. This includes questions and
  // progress begin, step and end, if those reach the observer.
  prompts.setObserver([&](const ScriptedInteraction::Record&) {
    askedElsewhere = askedElsewhere || QThread::currentThread() != caller;
  });
  // Two workers are used, and the same interaction object is passed for both interaction
  // parameters.
  const ParallelRunResult run = ConvertImagesParallel(assembled.Job, 2, prompts, prompts);
  // s2 is asked about once and is not reported as an error. The other four convert, with one
  // progress window and one step each.
  EXPECT_EQ(run.Result.Converted, 4);
  EXPECT_EQ(run.Result.Total, 5);
  EXPECT_TRUE(run.Errors.isEmpty());
  EXPECT_EQ(prompts.recordsWithId(MessageId::SourceMissingBeforeRun).size(), 1u);
  EXPECT_FALSE(askedElsewhere);
  EXPECT_EQ(prompts.begins(), 1);
  EXPECT_EQ(prompts.ends(), 1);
  EXPECT_EQ(prompts.steps(), 4);
  for (int i : {0, 1, 3, 4})
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("out/s%1.jpg").arg(i))).isFile()) << i;
  EXPECT_FALSE(QFileInfo(dir.file("out/s2.jpg")).exists());
}

// Progress that workers post is delivered after they have finished and their interaction is
// gone: the calling thread is slow to take each step, so most steps are still queued when the
// workers end. (The sanitizer run catches a step that reaches through a finished worker.)
TEST(JobAssembly, ParallelRunDeliversStepsPostedByFinishedWorkers) {
  // A 3 ms sleep per step means 40 steps take at least 120 ms on the calling thread. The workers
  // can therefore finish while most steps are still queued.
  class SlowSteps : public ScriptedInteraction {
   public:
    void step(int increment) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      ScriptedInteraction::step(increment);
    }
  };
  test::ScratchDir dir;
  QStringList sources;
  // Forty small sources give the two workers enough steps to run ahead of the slow calling thread.
  for (int i = 0; i < 40; ++i) {
    sources << dir.file(QStringLiteral("in/s%1.png").arg(i));
    makeImage(sources.back(), 8, 6, i);
  }
  SlowSteps prompts;
  AssembledJob assembled =
      AssembleJob(settingsFor(dir.file("out"), rpOriginalName), sources, NamingOptions{}, prompts);
  ASSERT_FALSE(assembled.Cancelled);
  QDir().mkpath(dir.file("out"));
  const ParallelRunResult run = ConvertImagesParallel(assembled.Job, 2, prompts, prompts);
  EXPECT_EQ(run.Result.Converted, 40);
  // Every queued step is still delivered after the workers end, and the progress window is closed
  // exactly once.
  EXPECT_EQ(prompts.steps(), 40);
  EXPECT_EQ(prompts.ends(), 1);
}

}  // namespace
}  // namespace talvenor
