/*
 * Checks TPBPictureInfoManager, which expands {token} wildcards in rename patterns and watermark
 * texts. The values come from a picture's ReadParams, an optional resize, the file name and a
 * counter. SetFlag chooses rename or watermark output, which changes date separators, exposure
 * notation and how EXIF text is cleaned. SetClock fixes the current time so that date tokens
 * repeat exactly. The table-driven cases start from cameraPicture and adjust it through a
 * function, and each ReplaceWildCard call checks one counter step.
 */
#include "picture_info_manager.h"

#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <limits>

#include <gtest/gtest.h>

#include "imaging.h"
#include "temp_dir.h"

using namespace talvenor;

namespace {

// Returned by the clock function given to SetClock. Date tokens that fall back to the current time
// give this moment.
const QDateTime kNow(QDate(2024, 2, 9), QTime(8, 5, 3));

// The picture the cases start from: a 4000 x 3000 camera JPEG with EXIF.
imaging::ReadParams cameraPicture() {
  // 8 bits per sample with 3 samples gives the 24 that {IMAGE_BitDepth} reports. The 0.004 s
  // exposure becomes 1/250.
  imaging::ReadParams p;
  p.OriginalWidth = 4000;
  p.OriginalHeight = 3000;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  p.DpiX = p.DpiY = 300;
  p.ExifModel = QStringLiteral("Canon EOS 40D");
  p.ExifSoftware = QStringLiteral("GIMP 2.4.5");
  p.ExifDateTimeOriginal = QStringLiteral("2011:07:04 13:45:10");
  p.ExifExposureTime = 0.004;
  p.ExifFNumber = 2.8;
  p.ExifFocalLength = 50;
  return p;
}

// What the reader reports for a picture without EXIF data.
void noExif(imaging::ReadParams& p) {
  p.ExifModel.clear();
  p.ExifSoftware.clear();
  p.ExifDateTimeOriginal.clear();
  // -1 marks EXIF numbers as absent, and the wildcards print it as "-1".
  p.ExifExposureTime = p.ExifFNumber = p.ExifFocalLength = -1;
}

TResizeInfo fitInto800() {
  TResizeInfo info;
  info.ResizeType = rtBySize;
  TBySizeInfo size;
  size.Width = size.Height = 800;
  // Fitting 4000 x 3000 into 800 x 800 keeps the aspect ratio and gives 800 x 600.
  size.Rule = 0;  // Fit
  info.PInfo = size;
  return info;
}

// Short names keep the case table below readable.
constexpr PicFlag R = PicFlag::Rename;
constexpr PicFlag W = PicFlag::WarterMark;

// expected holds one result per call. counter, picture, fileName, resize and reduced have
// defaults, so most cases give only the first four fields.
struct WildcardCase {
  const char* name;
  PicFlag flag;
  const char* text;
  std::vector<const char*> expected;  // one entry per successive call of ReplaceWildCard
  int counter = 0;                    // SetCounter before the first call
  std::function<void(imaging::ReadParams&)> picture = {};
  const char* fileName = "C:\\pics\\holiday.2011.jpg";
  bool resize = false;   // fit into 800 x 800, no border
  bool reduced = false;  // the member without name, file and resize
};

class WildcardTable : public ::testing::TestWithParam<WildcardCase> {};

// Worked values from the table. A counter set to 98 gives 099, 100, 101, padded to three digits,
// while -1 gives an unpadded 0 first. Exposure 0.004 gives 1/250, or 1-250 in names. For 2 s, 1/t
// is 0.5 and prints as 1/0. For 0.4, 1/t is 2.5 and prints as 1/2. A DPI of about 72.0000 rounds
// to 72. In "{{Counter}}" only the inner token is replaced, giving "{001}".
TEST_P(WildcardTable, Replaces) {
  const WildcardCase& c = GetParam();
  TPBPictureInfoManager manager;
  manager.SetClock([] { return kNow; });
  // Flag and counter are set before the first call. One manager serves every call of a case, so
  // the counter advances from call to call.
  manager.SetFlag(c.flag);
  manager.SetCounter(c.counter);
  imaging::ReadParams params = cameraPicture();
  if (c.picture) c.picture(params);
  const TResizeInfo resize = fitInto800();
  for (std::size_t call = 0; call < c.expected.size(); ++call) {
    // reduced uses the two-argument overload, without a resize, a destination or a file name,
    // which is why those tokens come out empty.
    const QString got = c.reduced ? manager.ReplaceWildCard(QString::fromUtf8(c.text), &params)
                                  : manager.ReplaceWildCard(QString::fromUtf8(c.text), &params,
                                                            c.resize ? &resize : nullptr, nullptr,
                                                            QString::fromUtf8(c.fileName));
    // "call" names the step, so a failure shows which counter value went wrong.
    EXPECT_EQ(got.toStdString(), c.expected[call]) << "call " << call;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable, ::testing::Values(
    // Counter: padding, the same value for every token of one text, one value per call.
    WildcardCase{"counterTokensShareOneValue", R, "IMG_{counter}_{Counter}", {"IMG_001_001", "IMG_002_002"}},
    WildcardCase{"counterPaddingToThreeDigits", R, "{Counter}", {"099", "100", "101"}, 98},
    WildcardCase{"counterBeyondThreeDigits", R, "{Counter}", {"1000"}, 999},
    WildcardCase{"counterFromMinusOneGivesZero", R, "{Counter}", {"0", "001"}, -1},
    WildcardCase{"textWithoutTokenKeepsCounter", R, "plain-name", {"plain-name", "plain-name"}},
    // Names.
    WildcardCase{"originalNameKeepsInnerDots", R, "{Original_Name}", {"holiday.2011"}},
    WildcardCase{"originalNameWithoutDotIsEmpty", R, "x{Original_Name}x", {"xx"}, 0, {}, "C:\\pics\\README"},
    WildcardCase{"originalNameUnixPath", R, "{Original_Name}_{Counter}", {"photo_001"}, 0, {}, "/srv/in/photo.png"},
    WildcardCase{"nameHoldingATokenIsNotExpandedAgain", R, "{Original_Name}-{Counter}", {"{Counter}-001"}, 0, {}, "/in/{Counter}.jpg"},
    // Letter case of tokens does not matter.
    WildcardCase{"tokensInAnyCase", W, "{ORIGINAL_NAME} {exif_model} {image_width}", {"holiday.2011 Canon EOS 40D 4000"}},
    // Current date.
    WildcardCase{"currentDate", R, "{TIME_Date}", {"02-09-2024"}},
    WildcardCase{"currentDateParts", W, "{TIME_Year}/{TIME_Month}/{TIME_Day}", {"2024/02/09"}},
    // EXIF date and time in both uses.
    WildcardCase{"exifDateForNames", R, "{EXIF_DateOriginal}", {"07-04-2011"}},
    WildcardCase{"exifDateForWatermarks", W, "{EXIF_DateOriginal}", {"07/04/2011"}},
    WildcardCase{"exifTimeForNames", R, "{EXIF_TimeOriginal}", {"13-45-10"}},
    WildcardCase{"exifTimeForWatermarks", W, "{EXIF_TimeOriginal}", {"13:45:10"}},
    WildcardCase{"exifDateWithDashes", R, "{EXIF_DateOriginal}", {"12-31-1999"}, 0,
                 [](auto& p) { p.ExifDateTimeOriginal = "1999-12-31 23:59:59"; }},
    WildcardCase{"malformedExifDateIsNow", R, "{EXIF_DateOriginal}_{EXIF_TimeOriginal}", {"02-09-2024_08-05-03"}, 0,
                 [](auto& p) { p.ExifDateTimeOriginal = "2011:13:45 99:00:00"; }},
    WildcardCase{"blankExifDateIsNow", W, "{EXIF_DateOriginal}", {"02/09/2024"}, 0,
                 [](auto& p) { p.ExifDateTimeOriginal = "    :  :     :  :  "; }},
    WildcardCase{"truncatedExifDateIsNow", W, "{EXIF_TimeOriginal}", {"08:05:03"}, 0,
                 [](auto& p) { p.ExifDateTimeOriginal = "2011:07"; }},
    // Exposure and the other EXIF numbers.
    WildcardCase{"exposureForNames", R, "{EXIF_ExposureTime}", {"1-250"}},
    WildcardCase{"exposureForWatermarks", W, "{EXIF_ExposureTime}", {"1/250"}},
    WildcardCase{"exposureOfTwoSeconds", W, "{EXIF_ExposureTime}", {"1/0"}, 0, [](auto& p) { p.ExifExposureTime = 2; }},
    WildcardCase{"exposureNearAHalf", W, "{EXIF_ExposureTime}", {"1/2"}, 0, [](auto& p) { p.ExifExposureTime = 0.4; }},
    WildcardCase{"exposureZeroDoesNotStopTheRun", R, "{EXIF_ExposureTime}", {"-1"}, 0, [](auto& p) { p.ExifExposureTime = 0; }},
    WildcardCase{"fNumberAndFocalLength", W, "f/{EXIF_FNumber} {EXIF_FocalLength}mm", {"f/2.8 50mm"}},
    WildcardCase{"noExifValues", W, "[{EXIF_Model}][{EXIF_Software}] {EXIF_ExposureTime} {EXIF_FNumber} {EXIF_FocalLength} {EXIF_DateOriginal}",
                 {"[][] -1 -1 -1 02/09/2024"}, 0, noExif},
    // EXIF texts in names lose path separators; in watermarks they stay as stored.
    WildcardCase{"exifTextCleanedForNames", R, "{EXIF_Model}", {"Canon_EOS_.._5D_"}, 0,
                 [](auto& p) { p.ExifModel = QString::fromUtf8("Canon/EOS\\..:5D\x01 "); }},
    WildcardCase{"exifTextAsStoredForWatermarks", W, "{EXIF_Software}", {"Adobe / Win"}, 0,
                 [](auto& p) { p.ExifSoftware = "Adobe / Win"; }},
    // Source picture numbers.
    WildcardCase{"sourceNumbers", R, "{IMAGE_Width}x{IMAGE_Height}_{IMAGE_BitDepth}_{IMAGE_DPI}", {"4000x3000_24_300"}},
    WildcardCase{"dpiRoundedFromPixelsPerMillimetre", R, "{IMAGE_DPI}", {"72"}, 0, [](auto& p) { p.DpiX = 2.834645669 * 25.4; }},
    // Destination size through the resize manager.
    WildcardCase{"destinationSize", R, "{IMAGE_DstSize}", {"800x600"}, 0, {}, "C:\\pics\\a.jpg", true},
    WildcardCase{"destinationSides", R, "{IMAGE_DstWidth}-{IMage_DstHeight}-{image_dstheight}", {"800-600-600"}, 0, {}, "C:\\pics\\a.jpg", true},
    WildcardCase{"destinationWithoutResize", R, "{IMAGE_DstSize}", {"4000x3000"}},
    // File dates of a file that is not there: the zero date.
    WildcardCase{"missingFileDatesForNames", R, "{IMAGE_ModifiedDate}", {"12-30-1899- 00-00-00"}, 0, {}, "/no/such/file.jpg"},
    WildcardCase{"missingFileDatesForWatermarks", W, "{IMAGE_CreateDate}", {"12/30/1899 00:00:00"}, 0, {}, "/no/such/file.jpg"},
    // The reduced member leaves name, file dates and destination size empty.
    WildcardCase{"reducedMember", R, "{Original_Name}|{IMAGE_CreateDate}|{IMAGE_DstSize}|{Counter}|{IMAGE_Width}", {"|||001|4000"},
                 0, {}, "C:\\pics\\a.jpg", false, true},
    // Malformed and unknown tokens stay as typed.
    WildcardCase{"malformedPatterns", R, "{Counter {Unknown} Counter} {} {{Counter}} {IMAGE_Width", {"{Counter {Unknown} Counter} {} {001} {IMAGE_Width"}},
    WildcardCase{"emptyText", R, "", {""}},
    WildcardCase{"nonAsciiTextAroundTokens", W, "Grüße İstanbul {Counter} ✓", {"Grüße İstanbul 001 ✓"}}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PictureInfoManager, NilPictureLeavesTextUnchanged) {
  TPBPictureInfoManager manager;
  // A null picture leaves the text untouched and does not advance the counter, as GetCounter still
  // reads 0.
  EXPECT_EQ(manager.ReplaceWildCard("IMG_{Counter}", nullptr, nullptr, nullptr, "a.jpg"),
            "IMG_{Counter}");
  EXPECT_EQ(manager.ReplaceWildCard("IMG_{Counter}", nullptr), "IMG_{Counter}");
  EXPECT_EQ(manager.FindStringByWildcard(1, nullptr), "");
  EXPECT_EQ(manager.GetCounter(), 0);
}

TEST(PictureInfoManager, TableMenusAndLookups) {
  TPBPictureInfoManager manager;
  // Watermark output is the flag a new manager starts with.
  EXPECT_EQ(manager.Flag(), PicFlag::WarterMark);
  const auto& table = manager.info();
  // Expected InfoType of each of the WildcatCount entries, in table order.
  const int groups[] = {22, 22, 22, 22, 22, 21, 21, 21, 21, 21, 21,
                        21, 20, 20, 20, 20, 20, 23, 23, 23, 23, 23};
  for (int i = 0; i < TPBPictureInfoManager::WildcatCount; ++i) {
    EXPECT_EQ(table[i].WildcatId, i);
    EXPECT_EQ(table[i].InfoType, groups[i]) << i;
    // Every description maps back to its own index and wildcard, which also proves that no two
    // entries share a description.
    EXPECT_EQ(manager.IndexOf(table[i].strWildcatDesc), i);
    EXPECT_EQ(manager.FindWildCardByDes(table[i].strWildcatDesc), table[i].strWildcat);
  }
  // The table's spellings are checked exactly, including "{IMage_DstHeight}" and "Destionation".
  EXPECT_EQ(table[21].strWildcat, "{IMage_DstHeight}");
  EXPECT_EQ(table[19].strWildcatDesc, "Destionation Image Size");
  EXPECT_EQ(manager.FindWildCardByDes("Counter"), "{Counter}");
  // Looking up by description is case-sensitive, unlike token matching inside text.
  EXPECT_EQ(manager.FindWildCardByDes("counter"), "");
  EXPECT_EQ(manager.IndexOf("Counter"), 1);
  EXPECT_EQ(manager.IndexOf("No such"), -1);

  // The main window's "base name _ counter" names use the counter value directly.
  imaging::ReadParams params;
  manager.ResetCounter();
  // After ResetCounter the first counter value is 1, padded to "001".
  EXPECT_EQ(manager.FindStringByWildcard(manager.IndexOf("Counter"), &params), "001");
  // Indexes outside the table give an empty string.
  EXPECT_EQ(manager.FindStringByWildcard(99, &params), "");
  EXPECT_EQ(manager.FindStringByWildcard(-1, &params), "");
}

TEST(PictureInfoManager, ListsNumberLineByLine) {
  TPBPictureInfoManager manager;
  imaging::ReadParams params = cameraPicture();
  manager.SetCounter(4);
  // Each line holding a counter token takes the next value: starting from 4, that is "#005" and
  // then "#006". The model line between them does not advance the counter.
  EXPECT_EQ(manager.ReplaceWildcardByList({"#{Counter}", "{EXIF_Model}", "#{COUNTER}"}, &params,
                                          nullptr, nullptr, "a.jpg"),
            (QStringList{"#005", "Canon EOS 40D", "#006"}));
  // An empty list still gives one empty line and does not advance the counter, since the next call
  // gives "007".
  EXPECT_EQ(manager.ReplaceWildcardByList({}, &params), QStringList{QString()});
  EXPECT_EQ(manager.ReplaceWildcardByList({"{Counter}"}, &params), QStringList{"007"});
}

TEST(PictureInfoManager, DateHelpersAndExposureEdges) {
  TPBPictureInfoManager manager;
  manager.SetClock([] { return kNow; });
  EXPECT_EQ(manager.TimeDeal("2011:07:04 13:45:10", "MM-DD-YYYY- hh-mm-ss"),
            "07-04-2011- 13-45-10");
  EXPECT_EQ(manager.TimeDeal("2011:07:04 13:45:10", "MM'/'DD'/'YYYY hh:mm:ss"),
            "07/04/2011 13:45:10");
  // An empty date, or an impossible one such as 30 February, gives the clock's current time, here
  // 2024-02-09.
  EXPECT_EQ(manager.TimeDeal("", "YYYY"), "2024");
  EXPECT_EQ(manager.TimeDeal("2011:02:30 10:00:00", "YYYY-MM-DD"), "2024-02-09");  // no 30 February
  // Watermark dates use slashes and colons and rename dates use dashes, following the two fixed
  // patterns.
  EXPECT_EQ(manager.ProcessDateAccordingtoJudge("2011:07:04 13:45:10"), "07/04/2011 13:45:10");
  manager.SetFlag(PicFlag::Rename);
  EXPECT_EQ(manager.ProcessDateAccordingtoJudge("2011:07:04 13:45:10"), "07-04-2011- 13-45-10");

  // Names show 1/t as "1-N": 1/160 gives 1-160, and 0.4 gives 1/2.5, shown as 1-2. Zero, negative
  // and tiny exposures give "-1", and so does NaN below.
  const struct {
    long double exposure;
    const char* rename;
  } exposures[] = {{-1, "-1"},           {0, "-1"},  {-0.5, "-1"}, {1e-30L, "-1"},
                   {1.0 / 160, "1-160"}, {1, "1-1"}, {0.4, "1-2"}, {1.0 / 3, "1-3"}};
  for (const auto& e : exposures)
    EXPECT_EQ(manager.DealExposureTime(e.exposure), e.rename) << static_cast<double>(e.exposure);
  EXPECT_EQ(manager.DealExposureTime(std::numeric_limits<long double>::quiet_NaN()), "-1");
}

TEST(PictureInfoManager, FileDatesOfAnExistingFile) {
  test::ScratchDir dir;
  const QString path = dir.file("shot.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.flush();  // the write would otherwise stamp the file again on close
  // Sets the modification time to a known moment, so that both formats can be checked exactly.
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2019, 3, 7), QTime(21, 4, 5)),
                               QFileDevice::FileModificationTime));
  file.close();

  TPBPictureInfoManager manager;
  imaging::ReadParams params;
  manager.SetFlag(PicFlag::Rename);
  // The rename and watermark flags format the same file time differently.
  EXPECT_EQ(manager.ReplaceWildCard("{IMAGE_ModifiedDate}", &params, nullptr, nullptr, path)
                .toStdString(),
            "03-07-2019- 21-04-05");
  manager.SetFlag(PicFlag::WarterMark);
  EXPECT_EQ(manager.ReplaceWildCard("{IMAGE_ModifiedDate}", &params, nullptr, nullptr, path)
                .toStdString(),
            "03/07/2019 21:04:05");
  // Creation time: whatever the file system keeps, a real date in the pattern.
  EXPECT_TRUE(
      QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")
          .match(manager.ReplaceWildCard("{IMAGE_CreateDate}", &params, nullptr, nullptr, path))
          .hasMatch());
}

// Real camera photographs: the EXIF wildcards give what the camera wrote.
TEST(PictureInfoManager, CameraPhotographs) {
  const struct {
    const char* file;
    const char* watermark;
    const char* rename;
  } photos[] = {
      {"Canon_40D.jpg", "Canon EOS 40D|05/30/2008 15:56:01|1/160|7.1|135|100x68",
       "Canon EOS 40D_05-30-2008_15-56-01_1-160"},
      {"Nikon_D70.jpg", "NIKON D70|03/15/2008 09:52:01|1/200|9|100|100x66",
       "NIKON D70_03-15-2008_09-52-01_1-200"},
      {"Fujifilm_FinePix_E500.jpg", "FinePix E500|08/17/2006 09:24:48|1/80|2.9|4.7|59x100",
       "FinePix E500_08-17-2006_09-24-48_1-80"},
  };
  // One manager serves all photographs. The flag is set before each use, and the patterns hold no
  // counter token.
  TPBPictureInfoManager manager;
  for (const auto& photo : photos) {
    // TALVENOR_RENAME_TEST_DATA is a compile-time string naming the folder that holds the
    // photographs.
    const QString path = QStringLiteral(TALVENOR_RENAME_TEST_DATA "/") + photo.file;
    imaging::ReadParams params;
    // readHeader fills the ReadParams from the file. A failure stops the test and shows its
    // message.
    const imaging::ImageError error = imaging::readHeader(path, params);
    ASSERT_TRUE(error.ok()) << photo.file << ": " << error.Message.toStdString();
    manager.SetFlag(PicFlag::WarterMark);
    // Watermark output keeps '/' in dates and exposure; the rename pattern below gets dashes
    // instead.
    EXPECT_EQ(manager
                  .ReplaceWildCard("{EXIF_Model}|{EXIF_DateOriginal} {EXIF_TimeOriginal}|"
                                   "{EXIF_ExposureTime}|{EXIF_FNumber}|{EXIF_FocalLength}|"
                                   "{IMAGE_Width}x{IMAGE_Height}",
                                   &params, nullptr, nullptr, path)
                  .toStdString(),
              photo.watermark);
    manager.SetFlag(PicFlag::Rename);
    EXPECT_EQ(manager
                  .ReplaceWildCard("{EXIF_Model}_{EXIF_DateOriginal}_{EXIF_TimeOriginal}_"
                                   "{EXIF_ExposureTime}",
                                   &params, nullptr, nullptr, path)
                  .toStdString(),
              photo.rename);
  }
}

}  // namespace
