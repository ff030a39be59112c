/*
 * Checks the two translations between a window's conversion job and a stored profile, and the
 * small value mappings they use. ProfileFromJob turns a TConvertInfo into a TProfile, translating
 * format records, rescaling panel values and dropping panels that are off; JobFromProfile builds a
 * mini-mode job back from a profile. settingsJob supplies one job with every panel set, and a
 * round trip through a profile must return its brightness, shadow and border unchanged.
 */
#include "profile_conversion.h"

#include <gtest/gtest.h>

namespace talvenor {
namespace {

// Each index maps to a page size in points and back. A failed lookup returns false and leaves w
// and h untouched, which the -7 and -9 starting values show for -1 and 13.
TEST(ProfileConversion, PdfPageSizes) {
  const struct {
    int index;
    bool found;
    std::int32_t w, h;
  } cases[] = {{0, true, 2380, 3360},  {4, true, 595, 842}, {8, true, 612, 792},
               {12, true, 1224, 1728}, {-1, false, -7, -9}, {13, false, -7, -9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    std::int32_t w = -7, h = -9;
    EXPECT_EQ(PdfPageSizeOfIndex(c.index, w, h), c.found);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    if (c.found) {
      EXPECT_EQ(PdfPageSizeIndexOf(c.w, c.h), c.index);
    }
  }
  EXPECT_EQ(PdfPageSizeIndexOf(842, 595), -1);  // landscape A4 is not offered
}

// A negative slider becomes Sharpen with Blur 0; a positive one becomes Blur at a tenth of the
// slider, rounded half to even, with Sharpen 0. So 25 gives 2.5, Blur 2, restored as 20; 35 gives
// 3.5, Blur 4, restored as 40; 4 gives 0. Both fields start at 99 to show each call sets both.
TEST(ProfileConversion, SharpenBlurSlider) {
  const struct {
    int slider, blur, sharpen, restored;
  } cases[] = {{-40, 0, 40, -40}, {-100, 0, 100, -100}, {0, 0, 0, 0}, {50, 5, 0, 50},
               {25, 2, 0, 20},    {35, 4, 0, 40},       {4, 0, 0, 0}, {100, 10, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    TCorrectionInfo correction;
    correction.Blur = 99;
    correction.Sharpen = 99;
    SetSharpenBlurFromSlider(correction, c.slider);
    EXPECT_EQ(correction.Blur, c.blur);
    EXPECT_EQ(correction.Sharpen, c.sharpen);
    EXPECT_EQ(SharpenBlurSliderOf(correction), c.restored);
  }
}

// Positive values are multiplied by 5.12 and rounded: 50 gives 256, 1 gives 5.12 and so 5.
// Negative values pass unchanged, and the loop checks that every value from -100 to 100 comes
// back.
TEST(ProfileConversion, BrightnessScalingIsInvertibleOverThePanelRange) {
  EXPECT_EQ(ScaledPanelValue(50), 256);
  EXPECT_EQ(ScaledPanelValue(100), 512);
  EXPECT_EQ(ScaledPanelValue(1), 5);
  EXPECT_EQ(ScaledPanelValue(-50), -50);
  for (int v = -100; v <= 100; ++v) EXPECT_EQ(UnscaledPanelValue(ScaledPanelValue(v)), v) << v;
}

// A job the way the window's readers build it for format `format` with record `info`.
TConvertInfo windowJob(TImageFormat format, TFormatInfo info, bool inOneDoc = false) {
  // InOneDoc defaults to false, so only rows passing true stand for a job that writes one
  // document.
  TConvertInfo job;
  job.Format = format;
  job.PFormatInfo = std::move(info);
  job.InOneDoc = inOneDoc;
  return job;
}

// Stored and job records differ by the translation: a PDF page is stored as its index, 612 x 792
// as 8 and a size without an index as 4; InOneDoc goes into the PDF and TIFF records; the GIF
// delay is stored times ten, 25 as 250; the TGA record keeps its compression selector in the first
// field; BMP's second field is stored as 0.
TEST(ProfileConversion, FormatRecordsAreStoredAsTheWindowStoresThem) {
  TJpegInfo jpeg;
  jpeg.Quality = 91;
  jpeg.Dpi = 300;
  TPdfFormatInfo letter;
  letter.PageW = 612;
  letter.pageH = 792;
  letter.Compression = 2;
  TPdfFormatInfo odd;
  odd.PageW = 100;
  odd.pageH = 100;

  const struct {
    const char* label;
    TConvertInfo job;
    TProfileFormatInfo stored;
  } cases[] = {
      // What the window converts with: mini mode and talvenor-cli then write the same bytes.
      {"jpeg", windowJob(ifJpg, jpeg), TJpegInfo{91, 300, 0, false, false, true, true}},
      {"bmp", windowJob(ifBmp, TBmpInfo{-1, 1}), TBmpInfo{-1, 0}},
      {"png", windowJob(ifPng, TPngInfo{-1, 5, 0, true}), TPngInfo{-1, 5, 0, true}},
      {"pdf letter", windowJob(ifPdf, letter, true), TPdfProfileInfo{8, 2, true}},
      {"pdf other page", windowJob(ifPdf, odd), TPdfProfileInfo{4, odd.Compression, false}},
      {"tga rle", windowJob(ifTga, TTgaInfo{-1, 1, 1.0}), TTgaInfo{1, 0, 0.0}},
      {"tga plain", windowJob(ifTga, TTgaInfo{-1, 0, 1.0}), TTgaInfo{0, 0, 0.0}},
      {"tiff lzw", windowJob(ifTiff, TTiffInfo{5, -1, 80, 1, true, true}, true),
       TTiffProfileInfo{5, true, -1, 80, 1, true, true}},
      {"tiff none", windowJob(ifTiff, TTiffInfo{0, -1, 80, 1, true, true}),
       TTiffProfileInfo{0, false, -1, 80, 1, true, true}},
      {"gif animated", windowJob(ifGif, TGifInfo{25, true, true}, true), TGifInfo{250, true, true}},
      {"gif still", windowJob(ifGif, TGifInfo{10, false, false}), TGifInfo{100, false, false}},
      {"psd", windowJob(ifPsd, TPsdInfo{-1}), TPsdInfo{-1}},
      {"pcx kept", windowJob(ifPcx, TPcxInfo{1, 2}), TPcxInfo{1, 2}},
      {"none", windowJob(ifJpg, std::monostate{}), std::monostate{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TProfile p = ProfileFromJob(c.job, QStringLiteral("x"));
    EXPECT_EQ(p.Format, c.job.Format);
    EXPECT_TRUE(p.FormatPointer == c.stored);
  }
}

// Every panel is set, with values that expose each translation: half-pixel sizes for rounding, a
// brightness of 256, a shadow blur of 4, a text record with IsPre false and a file list, and an
// auto crop.
TConvertInfo settingsJob() {
  TConvertInfo job = windowJob(ifJpg, TJpegInfo{});
  TBySizeInfo bySize;
  bySize.Width = 800.5f;
  bySize.Height = 601.5f;
  bySize.Rule = 2;
  job.PSizeInfo = TResizeInfo{rtBySize, bySize, 33, 44};
  TTextWatermarkInfo text;
  text.TextInfo.Text = {QStringLiteral("<Name>")};
  text.TextInfo.WarterMarkList = {{QStringLiteral("a.jpg")}};
  text.TextInfo.IsPre = false;
  text.TextInfo.Count = 1;
  text.Shadow = TShadowInfo{45, 5, 80, 4.0f, 0};
  job.PWMInfo = TWatermarkInfo{text, std::nullopt};
  job.PCorrect = TCorrectionInfo{256, -20, -30, 2, 0, true, false};
  job.PBorder = TBorderInfo{5, 6, 7, 8, 0x00FF0000, 0, true, true};
  job.PCrop = TCropInfo{TCropAutoInfo{1, 4, 3, coFit}, std::nullopt};
  job.PreNameIdx = 2;
  job.EdtName = QStringLiteral("holiday_<Counter>");
  return job;
}

TEST(ProfileConversion, SettingsAreStoredAsThePanelsShowThem) {
  const TProfile p = ProfileFromJob(settingsJob(), QStringLiteral("Holiday"));
  EXPECT_EQ(p.Name, QStringLiteral("Holiday"));
  EXPECT_TRUE(p.Category.isEmpty() && p.Description.isEmpty());

  ASSERT_TRUE(p.SizePointer.has_value());
  ASSERT_NE(p.SizePointer->bySize(), nullptr);
  EXPECT_EQ(p.SizePointer->bySize()->Width, 800.0f);  // half to even
  EXPECT_EQ(p.SizePointer->bySize()->Height, 602.0f);
  EXPECT_EQ(p.SizePointer->bySize()->Rule, 2);
  // The resize record's trailing 33 and 44 are not stored; the profile keeps 0.
  EXPECT_EQ(p.SizePointer->Width, 0);
  EXPECT_EQ(p.SizePointer->Height, 0);

  ASSERT_TRUE(p.WatermarkPointer && p.WatermarkPointer->TwmInfo);
  const TTextWatermarkInfo& text = *p.WatermarkPointer->TwmInfo;
  EXPECT_EQ(text.TextInfo.Text, QStringList{QStringLiteral("<Name>")});
  // The per-file list is dropped and IsPre is stored true whatever the job held; the blur is
  // stored times ten, 4.0 as 40.
  EXPECT_TRUE(text.TextInfo.WarterMarkList.empty());
  EXPECT_TRUE(text.TextInfo.IsPre);
  ASSERT_TRUE(text.Shadow.has_value());
  EXPECT_EQ(text.Shadow->Blur, 40.0f);

  // Brightness 256 is stored unscaled, as 50, while the negative values stay as they are.
  EXPECT_TRUE(p.CorrectionPointer == (TCorrectionInfo{50, -20, -30, 2, 0, true, false}));
  EXPECT_TRUE(p.RenamePointer == (TRenameInfo{2, QStringLiteral("holiday_<Counter>"), false}));
  EXPECT_TRUE(p.BorderPointer == (TBorderInfo{5, 6, 7, 8, 0x00FF0000, 0, true, true}));
  // The job's auto crop is not carried into the profile.
  EXPECT_FALSE(p.CropPointer.has_value());
}

// A panel that is off leaves its pointer empty; for the border this goes by ApplyBorder alone,
// since its other fields are still set.
TEST(ProfileConversion, SwitchedOffSettingsAreNil) {
  TConvertInfo job = settingsJob();
  job.PSizeInfo = TResizeInfo{};  // 255: resize off
  job.PBorder->ApplyBorder = false;
  job.PWMInfo.reset();
  job.PCorrect.reset();
  const TProfile p = ProfileFromJob(job, QStringLiteral("off"));
  EXPECT_FALSE(p.SizePointer.has_value());
  EXPECT_FALSE(p.BorderPointer.has_value());
  EXPECT_FALSE(p.WatermarkPointer.has_value());
  EXPECT_FALSE(p.CorrectionPointer.has_value());
}

// JobFromProfile undoes the stored translations: PDF index 4 becomes 595 x 842 with fixed Creator
// and Title strings, the TIFF flag and the GIF's second field become InOneDoc, the GIF delay is
// divided by ten, and the TGA selector becomes the job's compression fields.
TEST(ProfileConversion, JobFromProfileFormats) {
  const auto jobOf = [](TImageFormat format, TProfileFormatInfo info) {
    TProfile p = InitProfile();
    p.Format = format;
    p.FormatPointer = std::move(info);
    return JobFromProfile(p);
  };

  const TConvertInfo pdf = jobOf(ifPdf, TPdfProfileInfo{4, 1, true});
  const auto* pdfInfo = std::get_if<TPdfFormatInfo>(&pdf.PFormatInfo);
  ASSERT_NE(pdfInfo, nullptr);
  EXPECT_EQ(pdfInfo->PageW, 595);
  EXPECT_EQ(pdfInfo->pageH, 842);
  EXPECT_EQ(pdfInfo->Compression, 1);
  EXPECT_EQ(pdfInfo->Creator, QStringLiteral("Talvenor"));
  EXPECT_EQ(pdfInfo->Title, QStringLiteral("Orvanth"));
  EXPECT_TRUE(pdf.InOneDoc);

  const TConvertInfo tiff = jobOf(ifTiff, TTiffProfileInfo{0, true, 0, 80, 0, true, true});
  EXPECT_TRUE(tiff.PFormatInfo == TFormatInfo(TTiffInfo{0, 0, 80, 0, true, true}));
  EXPECT_TRUE(tiff.InOneDoc);

  const TConvertInfo gif = jobOf(ifGif, TGifInfo{250, true, false});
  EXPECT_TRUE(gif.PFormatInfo == TFormatInfo(TGifInfo{25, true, false}));
  EXPECT_TRUE(gif.InOneDoc);
  ASSERT_TRUE(gif.PSizeInfo.has_value());  // carries the common frame size
  EXPECT_EQ(gif.PSizeInfo->ResizeType, rtNone);

  const TConvertInfo stillGif = jobOf(ifGif, TGifInfo{0, false, true});
  EXPECT_FALSE(stillGif.InOneDoc);
  EXPECT_FALSE(stillGif.PSizeInfo.has_value());

  // The stored TGA record holds the compression selector; the job gets real compression.
  const TConvertInfo tga = jobOf(ifTga, TTgaInfo{1, 0, 0.0});
  EXPECT_TRUE(tga.PFormatInfo == TFormatInfo(TTgaInfo{-1, 1, 1.0}));

  const TJpegInfo jpeg{91, 0, 80, true, false, true, true};
  EXPECT_TRUE(jobOf(ifJpg, jpeg).PFormatInfo == TFormatInfo(jpeg));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(jobOf(ifPng, std::monostate{}).PFormatInfo));
}

// The job is always mini mode with no crop or rotation, even though this profile holds an empty
// crop record; the shadow blur is divided by ten, TextInfo.IsPre comes back false, and border and
// size are copied as stored.
TEST(ProfileConversion, JobFromProfileSettings) {
  TProfile p = ProfileFromJob(settingsJob(), QStringLiteral("Holiday"));
  p.CorrectionPointer->Brightness = -20;
  p.CropPointer = TCropInfo{};
  const TConvertInfo job = JobFromProfile(p);
  EXPECT_EQ(job.ConvertMode, cmMiniMode);
  EXPECT_FALSE(job.PCrop.has_value());
  EXPECT_FALSE(job.PRotate.has_value());
  ASSERT_TRUE(job.PCorrect.has_value());
  // Negative values keep their panel meaning, as they do in the window's jobs.
  EXPECT_EQ(job.PCorrect->Brightness, -20);
  EXPECT_EQ(job.PCorrect->Saturation, -30);
  EXPECT_FALSE(job.PCorrect->IsPre);
  ASSERT_TRUE(job.PWMInfo && job.PWMInfo->TwmInfo && job.PWMInfo->TwmInfo->Shadow);
  EXPECT_EQ(job.PWMInfo->TwmInfo->Shadow->Blur, 4.0f);
  EXPECT_FALSE(job.PWMInfo->TwmInfo->TextInfo.IsPre);
  EXPECT_TRUE(job.PBorder == p.BorderPointer);
  EXPECT_TRUE(job.PSizeInfo == p.SizePointer);
}

// Brightness 256 goes to 50 and back through ScaledPanelValue(50) = 256; the blur goes from 4 to
// 40 and back.
TEST(ProfileConversion, WindowJobSurvivesAProfile) {
  const TConvertInfo original = settingsJob();
  const TConvertInfo again = JobFromProfile(ProfileFromJob(original, QStringLiteral("x")));
  EXPECT_TRUE(again.PCorrect->Brightness == original.PCorrect->Brightness);
  EXPECT_TRUE(again.PWMInfo->TwmInfo->Shadow == original.PWMInfo->TwmInfo->Shadow);
  EXPECT_TRUE(again.PBorder == original.PBorder);
}

// Sizes are rounded only with the default unit; with Unit 1 the 8.5 width is kept, where 800.5 in
// the default unit became 800.
TEST(ProfileConversion, BySizeSizesAreWholeNumbersOnlyForPixels) {
  TConvertInfo job = settingsJob();
  TBySizeInfo inches;
  inches.Width = 8.5f;
  inches.Height = 11.0f;
  inches.Unit = 1;
  job.PSizeInfo = TResizeInfo{rtBySize, inches, 0, 0};
  const TProfile p = ProfileFromJob(job, QStringLiteral("Letter"));
  ASSERT_TRUE(p.SizePointer && p.SizePointer->bySize());
  EXPECT_EQ(p.SizePointer->bySize()->Width, 8.5f);  // not 8 x 11
  EXPECT_EQ(p.SizePointer->bySize()->Height, 11.0f);
}

}  // namespace
}  // namespace talvenor
