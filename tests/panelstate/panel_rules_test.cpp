// Rules between and inside the panels, the panel texts, and the profile conversions.
#include "panel_rules.h"

#include <cmath>

#include <gtest/gtest.h>

#include "printers.h"

#include "panel_profile.h"
#include "panel_readers.h"
#include "panel_texts.h"
#include "picture_info_manager.h"

namespace talvenor {
namespace {

// At 300 DPI, 1024 px is 1024 / 300 × 25.4 ≈ 86.70 mm. Converting the two-decimal field value back
// gives 86.70 / 25.4 × 300 ≈ 1024.02, which rounds to 1024.
TEST(SizeUnits, PixelToMillimetresAndBackAt300Dpi) {
  ResizePanelState r;
  r.Width = 1024;
  r.Height = 768;
  ChangeSizeUnit(r, suMm);
  EXPECT_NEAR(r.Width, 86.7, 0.01);
  EXPECT_EQ(SizeFieldText(r.Width, suMm), "86.70");
  // The field keeps two decimals; converting what it shows back gives 1024.
  r.Width = SizeFieldText(r.Width, suMm).toDouble();
  ChangeSizeUnit(r, suPixel);
  EXPECT_EQ(std::lround(r.Width), 1024);
}

// Unit 0 is pixels, 1 is inches and 2 is millimetres in these cases. At 300 DPI, 600 px = 2 in,
// 300 px = 25.4 mm and 2 in = 50.8 mm; the same unit returns the value unchanged.
TEST(SizeUnits, ConversionTable) {
  struct Case {
    int from, to;
    double value, want;
  };
  for (const Case c :
       {Case{0, 1, 600, 2}, Case{0, 2, 300, 25.4}, Case{1, 0, 2, 600}, Case{1, 2, 2, 50.8},
        Case{2, 0, 25.4, 300}, Case{2, 1, 50.8, 2}, Case{1, 1, 3, 3}}) {
    EXPECT_NEAR(ConvertSizeUnit(c.value, c.from, c.to, 300), c.want, 1e-9)
        << c.from << "->" << c.to;
  }
}

// 4000 / 300 × 25.4 ≈ 338.67 mm. The mm limits follow the 9999 px maximum and the 1 px minimum:
// 9999 / 300 × 25.4 ≈ 846.58 and 25.4 / 300 ≈ 0.0847. Changing the resolution keeps the inch
// value, so 100 in at 600 DPI would be 60000 px and is clamped to 9999 / 600 in.
TEST(SizeUnits, LimitsFollowUnitAndResolution) {
  // 4000 px at 300 DPI is 338.67 mm: the mm field holds it.
  ResizePanelState r;
  r.Width = 4000;
  ChangeSizeUnit(r, suMm);
  EXPECT_NEAR(r.Width, 338.67, 0.01);
  const SizeFieldLimits mm = SizeLimitsOf(suMm, 300);
  EXPECT_NEAR(mm.Maximum, 846.58, 0.01);
  EXPECT_NEAR(mm.Minimum, 0.0847, 0.001);
  // A lower resolution in inches: 9999 px at 75 DPI is 133.32 inches; at 600 DPI only 16.67.
  EXPECT_NEAR(SizeLimitsOf(suInches, 75).Maximum, 133.32, 0.01);
  ResizePanelState i;
  i.Unit = suInches;
  i.Resolution = 75;
  i.Width = 100;  // 7500 px
  ChangeResolution(i, 600);
  EXPECT_NEAR(i.Width, 9999.0 / 600, 1e-9);  // clamped: no more than 9999 px
  EXPECT_EQ(SizeLimitsOf(suPixel, 600).Maximum, 9999);
}

// With no unit recorded the value is not converted. 500 is only clamped to the inch maximum at the
// default 300 DPI, 9999 / 300, and the new unit is recorded.
TEST(SizeUnits, NoUnitRecordedConvertsNothing) {
  ResizePanelState r;
  r.Unit = -1;
  r.Width = 500;
  ChangeSizeUnit(r, suInches);
  EXPECT_NEAR(r.Width, 9999.0 / 300, 1e-9);  // clamped into the inch limits, not converted
  EXPECT_EQ(r.Unit, suInches);
}

// Pixel sides are turned into percent of the base size. Left 20 and right 30 of width 1000 give 2
// and 3; top 10 and bottom 5 of height 500 give 2 and 1. Converting back gives 2 % of 1000 = 20
// and 2 % of 500 = 10. With a zero base the values are kept, then clamped: 1500 becomes 50 and 30
// stays. The simple page converts left (50 of 1000 → 5) and copies it to top and bottom.
TEST(BorderMethod, PixelToPercentWithTheBaseSizeAndBack) {
  BorderPanelState b{.Enabled = true,
                     .Advanced = true,
                     .Method = bmPixel,
                     .Left = 20,
                     .Right = 30,
                     .Top = 10,
                     .Bottom = 5};
  ChangeBorderMethod(b, bmPercent, 1000, 500);
  EXPECT_EQ(b.Left, 2);
  EXPECT_EQ(b.Right, 3);
  EXPECT_EQ(b.Top, 2);
  EXPECT_EQ(b.Bottom, 1);
  ChangeBorderMethod(b, bmPixel, 1000, 500);
  EXPECT_EQ(b.Left, 20);
  EXPECT_EQ(b.Top, 10);
  // No current image: values kept and clamped to the new maximum.
  b.Left = 1500;
  ChangeBorderMethod(b, bmPercent, 0, 0);
  EXPECT_EQ(b.Left, 50);
  EXPECT_EQ(b.Right, 30);
  // The simple page: one width converted with the base width.
  BorderPanelState s{.Enabled = true, .Method = bmPixel, .Left = 50};
  ChangeSimpleBorderMethod(s, bmPercent, 1000);
  EXPECT_EQ(s.Left, 5);
  EXPECT_EQ(s.Top, 5);
  EXPECT_EQ(s.Bottom, 5);
}

// PDF disables resize. Putting all pages in one document names the file "Untitled" and disables
// same-folder and rename, and ApplyFormatEffects then clears SameFolder. Turning it off resets the
// name to "None". Animating GIF while PDF is selected sets the frame field to "100" but leaves
// rename enabled until GIF is the format. Turning animation off resets both GIF fields to "None".
TEST(FormatRules, OneDocumentSwitchesAndEffects) {
  PanelState s;
  s.Destination.SameFolder = true;
  s.Format.Format = ifPdf;
  EXPECT_FALSE(EffectsOf(s.Format).ResizeEnabled);
  EXPECT_TRUE(EffectsOf(s.Format).SameFolderEnabled);
  SetPdfInOneDoc(s.Format, true);
  EXPECT_EQ(s.Format.PdfFileName, "Untitled");
  EXPECT_FALSE(EffectsOf(s.Format).SameFolderEnabled);
  EXPECT_FALSE(EffectsOf(s.Format).RenameEnabled);
  ApplyFormatEffects(s);
  EXPECT_FALSE(s.Destination.SameFolder);
  SetPdfInOneDoc(s.Format, false);
  EXPECT_EQ(s.Format.PdfFileName, "None");
  EXPECT_TRUE(EffectsOf(s.Format).RenameEnabled);
  // Another format than the one whose box is checked is not affected.
  SetGifAnimated(s.Format, true);
  EXPECT_EQ(s.Format.GifFrame, "100");
  EXPECT_TRUE(EffectsOf(s.Format).RenameEnabled);
  s.Format.Format = ifGif;
  EXPECT_FALSE(EffectsOf(s.Format).RenameEnabled);
  EXPECT_TRUE(EffectsOf(s.Format).ResizeEnabled);
  SetGifAnimated(s.Format, false);
  EXPECT_EQ(s.Format.GifFrame, "None");
  EXPECT_EQ(s.Format.GifFileName, "None");
}

// Thirteen page names, with A3 and A4 at positions 3 and 4; no name may contain "279".
TEST(PanelTexts, PageSizesNameTheirPaperRightly) {
  const QStringList names = PdfPageSizeNames();
  ASSERT_EQ(names.size(), 13);
  EXPECT_EQ(names[3], "A3 297 x 420 mm");
  EXPECT_EQ(names[4], "A4 210 x 297 mm");
  for (const QString& n : names) EXPECT_FALSE(n.contains("279")) << n.toStdString();
  EXPECT_EQ(FormatCaption(ifPsd), "To Psd");
  EXPECT_EQ(FormatName(ifPcx), "Other");
}

// ---- Profiles -----------------------------------------------------------------------------

PanelState everythingSet() {
  // Sets a non-default value in every panel for the profile round-trip tests. GIF is animated with
  // a 250 frame field.
  PanelState s;
  // A profile keeps the options of its own format only (see EachFormatsOptionsSurvive).
  s.Format.Format = ifGif;
  SetGifAnimated(s.Format, true);
  s.Format.GifInterlaced = true;
  s.Format.GifFrame = "250";
  s.Resize = {.Enabled = true,
              .ByPercent = false,
              .SizePresetIdx = 0,
              .Width = 640,
              .Height = 480,
              .Unit = suPixel,
              .Resolution = 150,
              .Rule = 2,
              .Background = 0x102030,
              .Mode = 2,
              .Filter = 0,
              .Switch = true,
              .Advanced = false,
              .PercentPresetIdx = 0,
              .Percent = 100,
              .PercentFilter = 1};
  s.ImageWatermark = {.Enabled = true,
                      .ImageFileName = "/logo.png",
                      .Align = amTopRight,
                      .OffsetX = "7",
                      .OffsetY = "-3",
                      .Rotate = 15,
                      .Opacity = 60,
                      .Scale = 0.75f};
  s.TextWatermark.Enabled = true;
  s.TextWatermark.Text = {"line {Counter}", "two"};
  s.TextWatermark.FontName = "DejaVu Sans";
  s.TextWatermark.FontColor = 0x0000FF;
  s.TextWatermark.Bold = true;
  s.TextWatermark.TextAlign = saCenter;
  s.TextWatermark.EdgeColor = 0x00FF00;
  s.TextWatermark.EdgeThickness = 33;
  s.TextWatermark.ShadowEnabled = true;
  s.TextWatermark.ShadowColor = 0x333333;
  s.TextWatermark.ShadowDistance = 9;
  s.TextWatermark.ShadowBlur = 40;
  s.TextWatermark.ShadowAngle = 135;
  s.TextWatermark.ShadowOpacity = 70;
  s.TextWatermark.Align = amButtomCenter;
  s.TextWatermark.OffsetX = "4";
  s.TextWatermark.OffsetY = "5";
  s.TextWatermark.Rotate = 45;
  s.TextWatermark.Opacity = 50;
  s.TextWatermark.Scale = 1.5f;
  s.Correction = {
      .Brightness = 40, .Contrast = -20, .Saturation = 10, .BlurSharpen = -40, .Grayscale = true};
  s.Border = {.Enabled = true,
              .Advanced = true,
              .Color = 0xABCDEF,
              .Method = bmPixel,
              .Left = 1,
              .Right = 2,
              .Top = 3,
              .Bottom = 4};
  s.Rename = {.Preset = 0, .Pattern = "{Original_Name}-x", .Advanced = true};
  return s;
}

// Applying the created profile to a default state must restore each panel. The profile keeps the
// blur as the field shows it (40, not 4.0), the brightness unscaled (not 205), and the GIF delay
// in milliseconds (250, not 25).
TEST(PanelProfile, ApplyingACreatedProfileRestoresThePanels) {
  const PanelState saved = everythingSet();
  const TProfile profile = CreateProfile(saved, "mine");
  EXPECT_EQ(profile.Name, "mine");
  ASSERT_TRUE(profile.WatermarkPointer && profile.WatermarkPointer->TwmInfo);
  EXPECT_EQ(profile.WatermarkPointer->TwmInfo->Shadow->Blur, 40.0f);    // as the field shows it
  EXPECT_EQ(profile.CorrectionPointer->Brightness, 40);                 // unscaled
  EXPECT_EQ(std::get<TGifInfo>(profile.FormatPointer).DelayTime, 250);  // milliseconds
  PanelState restored;                                                  // a freshly started window
  ApplyProfile(profile, restored);
  EXPECT_EQ(restored.Format, saved.Format);
  EXPECT_EQ(restored.Resize, saved.Resize);
  EXPECT_EQ(restored.ImageWatermark, saved.ImageWatermark);
  EXPECT_EQ(restored.TextWatermark, saved.TextWatermark);
  EXPECT_EQ(restored.Correction, saved.Correction);
  EXPECT_EQ(restored.Border, saved.Border);
  EXPECT_EQ(restored.Rename, saved.Rename);
}

// Blur/sharpen values of both signs and zero come back exactly, despite the scaling in
// GetCorrectionInfo. The TIFF compression index is restored even when the target held the other
// value.
TEST(PanelProfile, SliderValuesAndTiffCompressionSurvive) {
  for (int slider : {-40, 50, 0}) {
    PanelState s;
    s.Correction.BlurSharpen = slider;
    PanelState back;
    ApplyProfile(CreateProfile(s, "p"), back);
    EXPECT_EQ(back.Correction.BlurSharpen, slider);
  }
  for (int tiff : {0, 1}) {
    PanelState s;
    s.Format.Format = ifTiff;
    s.Format.TiffCompressionIdx = tiff;
    PanelState back;
    back.Format.TiffCompressionIdx = 1 - tiff;
    ApplyProfile(CreateProfile(s, "p"), back);
    EXPECT_EQ(back.Format.TiffCompressionIdx, tiff);
    EXPECT_EQ(back.Format.Format, ifTiff);
  }
}

// Each format keeps its own options through a round trip; BMP and PSD use their defaults.
TEST(PanelProfile, EachFormatsOptionsSurvive) {
  std::vector<PanelState> cases;
  PanelState jpeg;
  jpeg.Format.JpegQuality = 42;
  cases.push_back(jpeg);
  PanelState png;
  png.Format.Format = ifPng;
  png.Format.PngInterlaced = true;
  cases.push_back(png);
  PanelState pdf;
  pdf.Format.Format = ifPdf;
  pdf.Format.PdfPageSizeIdx = 9;
  SetPdfInOneDoc(pdf.Format, true);
  cases.push_back(pdf);
  PanelState tiff;
  tiff.Format.Format = ifTiff;
  tiff.Format.TiffCompressionIdx = 0;
  SetTiffInOneDoc(tiff.Format, true);
  cases.push_back(tiff);
  PanelState tga;
  tga.Format.Format = ifTga;
  tga.Format.TgaCompressionIdx = 0;
  cases.push_back(tga);
  for (TImageFormat f : {ifBmp, ifPsd}) {
    PanelState other;
    other.Format.Format = f;
    cases.push_back(other);
  }
  for (const PanelState& saved : cases) {
    PanelState back;
    ApplyProfile(CreateProfile(saved, "p"), back);
    EXPECT_EQ(back.Format, saved.Format) << static_cast<int>(saved.Format.Format);
  }
}

// A profile without any records switches each of these panels off. The format stays GIF although
// the profile's Format says PNG, since no format record exists.
TEST(PanelProfile, NilSettingsSwitchPanelsOff) {
  PanelState s = everythingSet();
  TProfile empty = InitProfile();
  empty.Format = ifPng;
  ApplyProfile(empty, s);
  EXPECT_FALSE(s.Resize.Enabled);
  EXPECT_FALSE(s.Border.Enabled);
  EXPECT_FALSE(s.ImageWatermark.Enabled);
  EXPECT_FALSE(s.TextWatermark.Enabled);
  EXPECT_EQ(s.Format.Format, ifGif);  // no format record: the format stays
}

// The animated GIF counts as one document named "Untitled". The delay is 250 / 10 = 25, and
// brightness 40 × 5.12 = 204.8 rounds to 205 with IsPre false. The text lines stay unresolved.
// Switching to JPEG makes EdtName the rename pattern and turns InOneDoc off.
TEST(JobSettings, FromThePanels) {
  PanelState s = everythingSet();
  s.Destination.Folder = "/out";
  TPBPictureInfoManager pim;
  const PanelSources list{.Items = {{"/a/one.jpg", 100, 50, 0}}, .Selected = 0};
  const TConvertInfo job = JobSettingsFromPanels(s, list, "Talvenor", pim);
  EXPECT_EQ(job.Format, ifGif);
  EXPECT_TRUE(job.InOneDoc);
  EXPECT_EQ(job.EdtName, "Untitled");
  EXPECT_EQ(job.DesFolder, "/out");
  EXPECT_EQ(job.SrcFiles, QStringList{"/a/one.jpg"});
  EXPECT_EQ(job.PreNameIdx, 0);
  EXPECT_EQ(std::get<TGifInfo>(job.PFormatInfo).DelayTime, 25);
  ASSERT_TRUE(job.PSizeInfo && job.PSizeInfo->bySize());
  EXPECT_EQ(job.PCorrect->Brightness, 205);
  EXPECT_FALSE(job.PCorrect->IsPre);
  EXPECT_EQ(job.PWMInfo->TwmInfo->TextInfo.Text, (QStringList{"line {Counter}", "two"}));
  s.Format.Format = ifJpg;
  EXPECT_EQ(JobSettingsFromPanels(s, list, "", pim).EdtName, "{Original_Name}-x");
  EXPECT_FALSE(JobSettingsFromPanels(s, list, "", pim).InOneDoc);
}

}  // namespace
}  // namespace talvenor
