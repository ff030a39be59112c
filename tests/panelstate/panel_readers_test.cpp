// The panel readers: what the option panels give the engine, the preview and the summaries.
#include "panel_readers.h"

#include <QImage>

#include <gtest/gtest.h>

#include "printers.h"

#include "panel_rules.h"
#include "picture_info_manager.h"
#include "profile_conversion.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Builds a state with resize enabled and the given size fields. It relies on the default state
// being by-size rather than by-percent; every other resize field keeps its default.
PanelState bySize(double w, double h, int unit = suPixel, int resolution = 300) {
  PanelState s;
  s.Resize.Enabled = true;
  s.Resize.Width = w;
  s.Resize.Height = h;
  s.Resize.Unit = unit;
  s.Resize.Resolution = resolution;
  return s;
}

// Wraps images into a source list with a selected index. The GIF frame and text-watermark readers
// use both the list and the selection.
PanelSources sourcesOf(std::initializer_list<PanelSource> items, int selected = 0) {
  return PanelSources{.Items = items, .Selected = selected};
}

// ---- Resize -------------------------------------------------------------------------------

TEST(GetResizeInfo, ResizeOffGivesNoResizeAndNoPayload) {
  // A default state has resize off: type 255, an empty variant, and zero width and height.
  const TResizeInfo info = GetResizeInfo(PanelState{});
  EXPECT_EQ(info.ResizeType, 255);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(info.PInfo));
  EXPECT_EQ(info.Width, 0);
  EXPECT_EQ(info.Height, 0);
}

// Percent is rounded half to even, so 62.5 becomes 62 and 63.5 becomes 64. A filter of -1 (no
// selection) becomes 1, while 0 and 2 pass through.
TEST(GetResizeInfo, ByPercentRoundsHalfToEvenAndDefaultsTheFilter) {
  struct Case {
    double percent;
    int filter;
    int wantPercent;
    int wantFilter;
  };
  for (const Case c : {Case{50, 2, 50, 2}, Case{62.5, 0, 62, 0}, Case{63.5, -1, 64, 1}}) {
    PanelState s;
    s.Resize.Enabled = true;
    s.Resize.ByPercent = true;
    s.Resize.Percent = c.percent;
    s.Resize.PercentFilter = c.filter;
    const TResizeInfo info = GetResizeInfo(s);
    EXPECT_EQ(info.ResizeType, rtByPercent);
    ASSERT_NE(info.byPercent(), nullptr);
    EXPECT_EQ(info.byPercent()->Percent, c.wantPercent) << c.percent;
    EXPECT_EQ(info.byPercent()->Filter, c.wantFilter);
  }
}

// Width and height go into float fields with their decimals intact for inches and millimetres
// instead of being rounded to pixels. Every other field is copied. Background is 0 because rule 1
// does not carry one.
TEST(GetResizeInfo, BySizeKeepsDecimalsOfInchesAndMillimetres) {
  struct Case {
    const char* name;
    double w, h;
    int unit;
  };
  for (const Case c : {Case{"inches", 3.413, 2.56, suInches}, Case{"mm", 86.7, 65.02, suMm},
                       Case{"pixel", 1024, 768, suPixel}}) {
    PanelState s = bySize(c.w, c.h, c.unit, 300);
    s.Resize.Rule = 1;
    s.Resize.Mode = 2;
    s.Resize.Filter = 0;
    s.Resize.Switch = true;
    const TResizeInfo info = GetResizeInfo(s);
    ASSERT_NE(info.bySize(), nullptr) << c.name;
    EXPECT_EQ(*info.bySize(), (TBySizeInfo{.Width = static_cast<float>(c.w),
                                           .Height = static_cast<float>(c.h),
                                           .Unit = static_cast<std::uint8_t>(c.unit),
                                           .Resolution = 300,
                                           .Rule = 1,
                                           .Switch = true,
                                           .Mode = 2,
                                           .Filter = 0,
                                           .Background = 0}))
        << c.name;
  }
}

// The background colour is sent only for rules 2 and 3; rules 0 and 1 send 0. With every selector
// at -1, unit, rule and mode become 0, and filter becomes 1.
TEST(GetResizeInfo, BackgroundOnlyForCenterAndCropAndDefaultsForNoSelection) {
  for (int rule : {0, 1, 2, 3}) {
    PanelState s = bySize(800, 600);
    s.Resize.Rule = rule;
    s.Resize.Background = 0x123456;
    EXPECT_EQ(GetResizeInfo(s).bySize()->Background, rule >= 2 ? 0x123456u : 0u) << rule;
  }
  PanelState s = bySize(800, 600);
  s.Resize.Unit = -1;
  s.Resize.Rule = -1;
  s.Resize.Mode = -1;
  s.Resize.Filter = -1;
  const TResizeInfo info = GetResizeInfo(s);  // bySize() points into it
  const TBySizeInfo* b = info.bySize();
  EXPECT_EQ(b->Unit, 0);
  EXPECT_EQ(b->Rule, 0);
  EXPECT_EQ(b->Mode, 0);
  EXPECT_EQ(b->Filter, 1);
}

// PDF output reports no resize, but the panel's Enabled flag is left set. Switching back to JPEG
// therefore gives by-size again.
TEST(GetResizeInfo, PdfDisablesResizeWithoutLosingThePanel) {
  PanelState s = bySize(800, 600);
  s.Format.Format = ifPdf;
  EXPECT_EQ(GetResizeInfo(s).ResizeType, rtNone);
  EXPECT_TRUE(s.Resize.Enabled);
  s.Format.Format = ifJpg;
  EXPECT_EQ(GetResizeInfo(s).ResizeType, rtBySize);
}

// For an animated GIF the result has no resize, but Width and Height hold the largest frame across
// all sources, each measured after its turn. a is 400 x 300 and b turned 90° is 500 x 200, so the
// maximum is 500 x 300. GetGifMaxSize gives the same with a null third argument.
TEST(GetResizeInfo, AnimatedGifGetsTheLargestFrameIncludingTurnedSources) {
  PanelState s;
  s.Format.Format = ifGif;
  SetGifAnimated(s.Format, true);
  const PanelSources list = sourcesOf({{"/a.jpg", 400, 300, 0}, {"/b.jpg", 200, 500, 90}});
  const TResizeInfo info = GetResizeInfo(s, list);
  EXPECT_EQ(info.ResizeType, rtNone);
  EXPECT_EQ(info.Width, 500);  // b turned: 500 x 200
  EXPECT_EQ(info.Height, 300);
  int w = 0, h = 0;
  GetGifMaxSize(s, list, nullptr, w, h);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 300);
  // Not animated: no frame size.
  SetGifAnimated(s.Format, false);
  // Without animation no frame size is reported.
  EXPECT_EQ(GetResizeInfo(s, list).Width, 0);
}

// The size goes source, then resize, then border. Fitting 2000 x 1000 into 1000 x 1000 gives 1000
// x 500. Ten pixels per side adds 20 to each dimension. Ten percent per side adds 20 % of the
// base: 1200 x 600 after resize, or 2400 x 1200 from the full 2000 x 1000.
TEST(GetOutputSize, ResizeAndBorderAsTheEngineComputesThem) {
  struct Case {
    const char* name;
    bool resize;
    int method;
    double side;
    int wantW, wantH;
  };
  // 2000 x 1000 source; by size 1000 x 1000 Fit gives 1000 x 500.
  for (const Case c :
       {Case{"plain", false, bmPixel, 0, 2000, 1000}, Case{"resized", true, bmPixel, 0, 1000, 500},
        Case{"pixel border", true, bmPixel, 10, 1020, 520},
        Case{"percent of resampled", true, bmPercent, 10, 1200, 600},
        Case{"percent of full", false, bmPercent, 10, 2400, 1200}}) {
    PanelState s = bySize(1000, 1000);
    s.Resize.Enabled = c.resize;
    s.Border.Enabled = c.side > 0;
    s.Border.Method = c.method;
    s.Border.Left = s.Border.Right = s.Border.Top = s.Border.Bottom = c.side;
    const TResizeInfo resize = GetResizeInfo(s);
    int w = 0, h = 0;
    GetOutputSize(s, PanelSource{"/x.jpg", 2000, 1000, 0}, &resize, w, h);
    EXPECT_EQ(w, c.wantW) << c.name;
    EXPECT_EQ(h, c.wantH) << c.name;
  }
}

// A source recorded as 0 x 0 has its size read from the image file. The rotated variant swaps the
// sides for -90°, giving 32 x 64.
TEST(GetOutputSize, UnknownSizeIsReadFromTheFile) {
  test::ScratchDir dir;
  const QString path = dir.file("p.png");
  QImage(64, 32, QImage::Format_RGB32).save(path);
  int w = 0, h = 0;
  GetOutputSize(PanelState{}, PanelSource{path, 0, 0, 0}, nullptr, w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  GetRotatedOutputSize(PanelState{}, PanelSource{path, 0, 0, -90}, nullptr, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 64);
}

// Rules 0 and 2 give the scaled picture, 1000 x 500. Rules 1 and 3 give the full target frame,
// 1000 x 1000.
TEST(GetBorderBaseSize, ResampledSizeOrFrameForCrop) {
  struct Case {
    int rule;
    int wantW, wantH;
  };
  // 2000 x 1000 into 1000 x 1000: Fit/Stretch/Center/Crop.
  for (const Case c :
       {Case{0, 1000, 500}, Case{1, 1000, 1000}, Case{2, 1000, 500}, Case{3, 1000, 1000}}) {
    PanelState s = bySize(1000, 1000);
    s.Resize.Rule = c.rule;
    const TResizeInfo resize = GetResizeInfo(s);
    int w = 0, h = 0;
    GetBorderBaseSize(2000, 1000, &resize, w, h);
    EXPECT_EQ(w, c.wantW) << c.rule;
    EXPECT_EQ(h, c.wantH) << c.rule;
  }
}

// ---- Correction ---------------------------------------------------------------------------

TEST(GetCorrectionInfo, SliderAndScaling) {
  // A negative blur/sharpen value becomes a sharpen of the same size, so -30 gives Sharpen 30.
  // Positive values become blur, and 25 → 2 and 35 → 4 match dividing by ten with half-to-even
  // rounding. Positive brightness and saturation are scaled by 5.12 (50 → 256, 100 → 512), while
  // negative ones pass through unchanged.
  struct Case {
    int brightness, saturation, blurSharpen;
    TCorrectionInfo want;
  };
  const Case cases[] = {
      {0, 0, -30, {.Blur = 0, .Sharpen = 30}}, {0, 0, 25, {.Blur = 2, .Sharpen = 0}},
      {0, 0, 35, {.Blur = 4, .Sharpen = 0}},   {50, 0, 0, {.Brightness = 256}},
      {-50, 0, 0, {.Brightness = -50}},        {0, 100, 0, {.Saturation = 512}},
      {0, -100, 0, {.Saturation = -100}},
  };
  for (const Case& c : cases) {
    PanelState s;
    s.Correction.Brightness = c.brightness;
    s.Correction.Saturation = c.saturation;
    s.Correction.BlurSharpen = c.blurSharpen;
    EXPECT_EQ(GetCorrectionInfo(s), c.want)
        << c.brightness << " " << c.saturation << " " << c.blurSharpen;
  }
  // Contrast and Grayscale are copied without scaling.
  PanelState s;
  s.Correction.Contrast = -70;
  s.Correction.Grayscale = true;
  EXPECT_EQ(GetCorrectionInfo(s), (TCorrectionInfo{.Contrast = -70, .Grayscale = true}));
}

// ---- Border -------------------------------------------------------------------------------

TEST(GetBorderInfo, RoundsTheFieldsAndCarriesColourMethodAndSwitch) {
  // Border sides are rounded half to even, so 2.5 becomes 2 and 3.5 becomes 4. The pixel method
  // maps to BorderMethod 0, and Enabled becomes ApplyBorder.
  PanelState s;
  s.Border = {.Enabled = true,
              .Advanced = true,
              .Color = 0x00FF00,
              .Method = bmPixel,
              .Left = 2.5,
              .Right = 3.5,
              .Top = 7,
              .Bottom = 0};
  EXPECT_EQ(GetBorderInfo(s), (TBorderInfo{.Left = 2,
                                           .Right = 4,
                                           .Top = 7,
                                           .Bottom = 0,
                                           .Color = 0x00FF00,
                                           .BorderMethod = 0,
                                           .ApplyBorder = true,
                                           .Mode = false}));
  // A disabled border still reports its method: percent maps to 1.
  s.Border.Enabled = false;
  s.Border.Method = bmPercent;
  EXPECT_FALSE(GetBorderInfo(s).ApplyBorder);
  EXPECT_EQ(GetBorderInfo(s).BorderMethod, 1);
}

// ---- Formats ------------------------------------------------------------------------------

TEST(GetFormatInfo, EveryFormatRecord) {
  // Each format yields its own record. JPEG quality and the PNG and GIF interlace flags come from
  // the panel; the other fields are the expected defaults. The creator string appears only in the
  // PDF record, whose page is the default 595 x 842. PCX and ICO give an empty variant.
  PanelState s;
  s.Format.JpegQuality = 65;
  s.Format.PngInterlaced = true;
  s.Format.GifInterlaced = true;
  struct Case {
    TImageFormat format;
    TFormatInfo want;
  };
  TPdfFormatInfo pdf;
  pdf.Compression = 2;
  pdf.PageW = 595;
  pdf.pageH = 842;
  pdf.Creator = "Talvenor";
  const Case cases[] = {
      {ifJpg, TJpegInfo{.Quality = 65,
                        .Dpi = 300,
                        .Smooth = 0,
                        .OptimalHuffman = false,
                        .Progressive = false,
                        .UpdateExifThumbnail = true,
                        .KeepIptc = true}},
      {ifBmp, TBmpInfo{.ColorMode = -1, .Compression = 0}},
      {ifPng, TPngInfo{.ColorMode = -1, .Compression = 5, .Filter = 0, .Interlaced = true}},
      {ifPdf, pdf},
      {ifTga, TTgaInfo{.ColorMode = -1, .Compressed = 1, .AspectRatio = 1.0}},
      {ifTiff, TTiffInfo{.Compression = 5,
                         .ColorMode = -1,
                         .JpegQuality = 80,
                         .ZipLevel = 1,
                         .UpdateExifThumbnail = true,
                         .KeepIptc = true}},
      {ifGif, TGifInfo{.DelayTime = 10, .Animated = false, .Interlaced = true}},
      {ifPsd, TPsdInfo{.ColorMode = -1}},
      {ifPcx, std::monostate{}},
      {ifIco, std::monostate{}},
  };
  for (const Case& c : cases) {
    s.Format.Format = c.format;
    EXPECT_EQ(GetFormatInfo(s, "Talvenor"), c.want) << static_cast<int>(c.format);
  }
}

// Selector index 0 gives TIFF Compression 0 and TGA Compressed 0, against the defaults of 5 and 1
// above. The GIF frame text is read as milliseconds and divided by ten: 250 → 25, 59 → 5. "None",
// "100", an empty field and non-numbers all give 10. An empty creator gives an empty QString.
TEST(GetFormatInfo, SelectorsOfTiffTgaAndTheGifFrameField) {
  PanelState s;
  s.Format.Format = ifTiff;
  s.Format.TiffCompressionIdx = 0;
  EXPECT_EQ(std::get<TTiffInfo>(GetFormatInfo(s, {})).Compression, 0);
  s.Format.Format = ifTga;
  s.Format.TgaCompressionIdx = 0;
  EXPECT_EQ(std::get<TTgaInfo>(GetFormatInfo(s, {})).Compressed, 0);
  s.Format.Format = ifGif;
  struct Case {
    const char* field;
    int delay;
  };
  for (const Case c : {Case{"None", 10}, Case{"100", 10}, Case{"250", 25}, Case{"59", 5},
                       Case{"", 10}, Case{"abc", 10}}) {
    s.Format.GifFrame = c.field;
    EXPECT_EQ(std::get<TGifInfo>(GetFormatInfo(s, {})).DelayTime, c.delay) << c.field;
  }
  s.Format.Format = ifPdf;
  EXPECT_EQ(std::get<TPdfFormatInfo>(GetFormatInfo(s, {})).Creator, QString());
}

// Page sizes come from a table by index: 0 → 2380 x 3360, 4 → 595 x 842, 8 → 612 x 792, 12 → 1224
// x 1728. Index -1 returns false and leaves both outputs as they were.
TEST(GetPdfPageSize, TableByIndexAndNoSelectionLeavesTheValues) {
  struct Case {
    int index, w, h;
  };
  for (const Case c :
       {Case{0, 2380, 3360}, Case{4, 595, 842}, Case{8, 612, 792}, Case{12, 1224, 1728}}) {
    PanelState s;
    s.Format.PdfPageSizeIdx = c.index;
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(GetPdfPageSize(s, w, h));
    EXPECT_EQ(w, c.w) << c.index;
    EXPECT_EQ(h, c.h) << c.index;
  }
  PanelState s;
  s.Format.PdfPageSizeIdx = -1;
  std::int32_t w = 7, h = 9;
  EXPECT_FALSE(GetPdfPageSize(s, w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
}

// ---- Watermarks ---------------------------------------------------------------------------

// A family offering regular and bold only (no italic at all).
bool regularAndBold(const QString&, TGPFontStyle style) {
  // Accepts exactly five styles. Any style that includes the italic bit is refused.
  return style == 0 || style == FontStyleBold || style == FontStyleUnderline ||
         style == FontStyleStrikeout || style == (FontStyleBold | FontStyleUnderline);
}
// A family offering only bold.
bool boldOnly(const QString&, TGPFontStyle style) { return (style & FontStyleBold) != 0; }

// An empty list, one empty line, or only empty lines give the single line "Text" in the result,
// while the panel state itself must compare unchanged.
TEST(GetTextInfo, InvalidTextReadsAsTextWithoutTouchingTheState) {
  for (const QStringList& text : {QStringList{}, QStringList{""}, QStringList{"", ""}}) {
    PanelState s;
    s.TextWatermark.Text = text;
    const PanelState before = s;
    TPBPictureInfoManager pim;
    EXPECT_EQ(GetTextInfo(s, true, {}, pim, regularAndBold).Text, QStringList{"Text"});
    EXPECT_EQ(s, before);
  }
}

// An empty font name becomes Arial. TColor values come out with full alpha and their red and blue
// bytes swapped: 0x0000FF becomes 0xFFFF0000. Italic is dropped because the checker refuses it.
// With preview on, the placeholder text is kept unresolved and IsPre is set. Count is 1 with the
// second of two sources selected. The call also sets the info manager's flag to WarterMark.
TEST(GetTextInfo, FieldsColoursAndStyles) {
  PanelState s;
  TextWatermarkPanelState& t = s.TextWatermark;
  t.Text = {"{Original_Name}", "second"};
  t.FontName = "";
  t.FontColor = 0x0000FF;  // red as TColor
  t.EdgeColor = 0xFF0000;  // blue
  t.EdgeThickness = 12;
  t.EdgeEnabled = false;
  t.TextAlign = saRight;
  t.Bold = true;
  t.Italic = true;
  TPBPictureInfoManager pim;
  const PanelSources list =
      sourcesOf({{"/pics/one.jpg", 10, 10, 0}, {"/pics/two.jpg", 10, 10, 0}}, 1);
  const TTextInfo info = GetTextInfo(s, true, list, pim, regularAndBold);
  EXPECT_EQ(info.Text, (QStringList{"{Original_Name}", "second"}));
  EXPECT_EQ(info.FontName, "Arial");
  EXPECT_EQ(info.FontColor, 0xFFFF0000u);
  EXPECT_EQ(info.EdgeColor, 0xFF0000FFu);
  EXPECT_EQ(info.EdgeThickness, 12.0f);
  EXPECT_FALSE(info.EdgeEnable);
  EXPECT_EQ(info.FontAlign, saRight);
  EXPECT_EQ(info.FontStyle, FontStyleBold);  // the family has no italic
  EXPECT_TRUE(info.IsPre);
  EXPECT_EQ(info.Count, 1);
  EXPECT_EQ(pim.Flag(), PicFlag::WarterMark);
  // A family without a regular face starts from bold.
  t.Bold = t.Italic = false;
  // With Bold off, boldOnly refuses the plain style, so the builder starts from bold.
  EXPECT_EQ(BuildFontStyle(t, boldOnly), FontStyleBold);
  t.Underline = t.Strikeout = true;
  // Underline and strikeout bits are added on top of the plain face.
  EXPECT_EQ(BuildFontStyle(t, regularAndBold), FontStyleUnderline | FontStyleStrikeout);
}

// With preview off, placeholders are resolved against the selected image, beta.png at index 1: its
// base name without extension and its pixel width.
TEST(GetTextInfo, ResolvedTextForTheSelectedImage) {
  test::ScratchDir dir;
  const QString a = dir.file("alpha.png"), b = dir.file("beta.png");
  QImage(30, 20, QImage::Format_RGB32).save(a);
  QImage(40, 10, QImage::Format_RGB32).save(b);
  PanelState s;
  s.TextWatermark.Text = {"{Original_Name}", "{IMAGE_Width}"};
  TPBPictureInfoManager pim;
  const PanelSources list = sourcesOf({{a, 30, 20, 0}, {b, 40, 10, 0}}, 1);
  EXPECT_EQ(GetTextInfo(s, false, list, pim, regularAndBold).Text, (QStringList{"beta", "40"}));
}

// No shadow while unchecked. When checked, angle, distance and opacity are rounded half to even
// (45.5 → 46, 6.5 → 6, 84.6 → 85), and the blur field of 40 becomes 4.0 in tenths.
TEST(GetShadowInfo, NoneWhileUncheckedElseRoundedWithBlurTenths) {
  PanelState s;
  EXPECT_FALSE(GetShadowInfo(s).has_value());
  s.TextWatermark.ShadowEnabled = true;
  s.TextWatermark.ShadowAngle = 45.5;
  s.TextWatermark.ShadowDistance = 6.5;
  s.TextWatermark.ShadowOpacity = 84.6;
  s.TextWatermark.ShadowBlur = 40;
  s.TextWatermark.ShadowColor = 0x112233;
  EXPECT_EQ(
      *GetShadowInfo(s),
      (TShadowInfo{.Angle = 46, .Distance = 6, .Opacity = 85, .Blur = 4.0f, .Color = 0x112233}));
}

// With both watermarks off the record is empty. Offsets are parsed as integers; "x" and a missing
// field both give 0. The image record is in manual mode, and an unchecked text shadow gives no
// shadow value.
TEST(GetWatermarkInfo, OnlyEnabledWatermarksWithOffsetsAsNumbers) {
  PanelState s;
  TPBPictureInfoManager pim;
  EXPECT_EQ(GetWatermarkInfo(s, true, {}, pim, regularAndBold), TWatermarkInfo{});
  s.ImageWatermark = {.Enabled = true,
                      .ImageFileName = "/logo.png",
                      .Align = amTopRight,
                      .OffsetX = "12",
                      .OffsetY = "x",
                      .Rotate = 30,
                      .Opacity = 70,
                      .Scale = 0.5f};
  s.TextWatermark.Enabled = true;
  s.TextWatermark.Align = amButtomLeft;
  s.TextWatermark.OffsetX = "-5";
  s.TextWatermark.Rotate = 90;
  s.TextWatermark.Opacity = 40;
  s.TextWatermark.Scale = 2;
  const TWatermarkInfo wm = GetWatermarkInfo(s, true, {}, pim, regularAndBold);
  ASSERT_TRUE(wm.IwmInfo && wm.TwmInfo);
  EXPECT_EQ(*wm.IwmInfo, (TImageWatermarkInfo{.ImageFileName = "/logo.png",
                                              .Shadow = {},
                                              .Align = {amTopRight, 12, 0},
                                              .Mode = wmManual,
                                              .Scale = 0.5f,
                                              .rotate = 30,
                                              .Gap = 0,
                                              .Opacity = 70}));
  EXPECT_EQ(wm.TwmInfo->Align, (TAlignInfo{amButtomLeft, -5, 0}));
  EXPECT_EQ(wm.TwmInfo->Rotate, 90.0f);
  EXPECT_EQ(wm.TwmInfo->Opacity, 40);
  EXPECT_EQ(wm.TwmInfo->Scale, 2.0f);
  EXPECT_FALSE(wm.TwmInfo->Shadow.has_value());
}

// A watermark the user has not sized yet covers 60 % of the picture, as the preview starts it.
TEST(GetWatermarkInfo, UnsizedWatermarksStartAtSixtyPercent) {
  // Both panels keep their default Scale, and each record is expected to carry 60 rather than that
  // value.
  PanelState s;
  s.ImageWatermark.Enabled = true;
  s.ImageWatermark.ImageFileName = "/logo.png";
  s.TextWatermark.Enabled = true;
  TPBPictureInfoManager pim;
  const TWatermarkInfo wm = GetWatermarkInfo(s, true, {}, pim, regularAndBold);
  ASSERT_TRUE(wm.IwmInfo && wm.TwmInfo);
  EXPECT_EQ(wm.IwmInfo->Scale, 60.0f);
  EXPECT_EQ(wm.TwmInfo->Scale, 60.0f);
}

// One resolved line list is filled per source, in list order, with {Counter} numbered from 001 in
// three digits, and IsPre is cleared. With the text watermark off, the record is left exactly as
// passed in.
TEST(FillWatermarkTexts, OneResolvedListPerImage) {
  test::ScratchDir dir;
  const QString a = dir.file("alpha.png"), b = dir.file("beta.png");
  QImage(30, 20, QImage::Format_RGB32).save(a);
  QImage(40, 10, QImage::Format_RGB32).save(b);
  PanelState s;
  s.TextWatermark.Enabled = true;
  s.TextWatermark.Text = {"{Original_Name} {Counter}"};
  TTextWatermarkInfo text;
  text.TextInfo.IsPre = true;
  FillWatermarkTexts(s, sourcesOf({{a, 30, 20, 0}, {b, 40, 10, 0}}), text);
  ASSERT_EQ(text.TextInfo.WarterMarkList.size(), 2u);
  EXPECT_EQ(text.TextInfo.WarterMarkList[0], QStringList{"alpha 001"});
  EXPECT_EQ(text.TextInfo.WarterMarkList[1], QStringList{"beta 002"});
  EXPECT_FALSE(text.TextInfo.IsPre);
  // Off: nothing happens.
  s.TextWatermark.Enabled = false;
  TTextWatermarkInfo untouched;
  untouched.TextInfo.IsPre = true;
  FillWatermarkTexts(s, sourcesOf({{a, 30, 20, 0}}), untouched);
  EXPECT_TRUE(untouched.TextInfo.WarterMarkList.empty());
  EXPECT_TRUE(untouched.TextInfo.IsPre);
}

}  // namespace
}  // namespace talvenor
