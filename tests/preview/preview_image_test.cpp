// The preview picture: its size, zoom and blank shares for the resize rules, the border and the
// rotation, the image box, and the sources that cannot be shown.
#include "preview_image.h"

#include <gtest/gtest.h>

#include <QFile>

#include "preview_manager.h"
#include "preview_test_util.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// This builds a by-size rule with the filter fixed at 1 and Rule narrowed to a byte. The table
// uses rule 0, rule 2 (the centred canvas) and rule 3 (the crop).
TResizeInfo bySize(float w, float h, int rule, TColor background = 0) {
  TResizeInfo info;
  info.ResizeType = rtBySize;
  info.PInfo = TBySizeInfo{.Width = w,
                           .Height = h,
                           .Rule = static_cast<std::uint8_t>(rule),
                           .Filter = 1,
                           .Background = background};
  return info;
}

TResizeInfo byPercent(int percent) {
  TResizeInfo info;
  info.ResizeType = rtByPercent;
  info.PInfo = TByPercentInfo{percent, 1};
  return info;
}

// Each row gives one source and its settings. Picture is the bitmap shown, Output the unturned
// size the file would have, Zoom the percent at which the bitmap fits the view, and BlankX/BlankY
// the shares of the canvas left blank.
struct SizeCase {
  const char* Name;
  int SourceW, SourceH;
  std::optional<TResizeInfo> Resize;
  float Rotation;
  QSize View;
  QSize Picture;  // the preview bitmap
  bool Fitted;
  double Zoom;
  float BlankX, BlankY;
  QSize Output;
};

// This lets gtest name the failing row instead of printing its bytes.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.Name; }

// Fitted sizes truncate (FitInside): 4000 x 3000 into 600 x 600 is 599 x 449.
// clang-format off
const SizeCase kSizeCases[] = {
    {"SmallSourceShownAtItsSize", 400, 300, std::nullopt, 0, {1000, 800}, {400, 300}, false, 100, 0, 0, {400, 300}},
    {"LargeSourceFitted", 4000, 3000, std::nullopt, 0, {1000, 800}, {800, 600}, true, 125, 0, 0, {4000, 3000}},
    {"ReducedOutputShownAtOutputSize", 4000, 3000, bySize(600, 600, 0), 0, {1000, 800}, {599, 449}, false, 100, 0, 0, {599, 449}},
    {"PercentOfALargeSource", 4000, 2000, byPercent(10), 0, {1000, 800}, {400, 200}, false, 100, 0, 0, {400, 200}},
    {"CenterCanvas", 1000, 500, bySize(800, 800, 2), 0, {1000, 1000}, {800, 800}, false, 100, 0, 0.5f, {800, 800}},
    {"CenterCanvasLargerThanTheView", 2000, 1000, bySize(1600, 1600, 2), 0, {1000, 800}, {800, 800}, true, 100, 0, 0.5f, {1600, 1600}},
    {"CropRuleCutsToTheFrame", 1000, 500, bySize(400, 400, 3), 0, {1000, 800}, {400, 400}, false, 100, 0, 0, {400, 400}},
    {"QuarterTurnExchangesTheSides", 600, 300, std::nullopt, 90, {1000, 800}, {300, 600}, false, 100, 0, 0, {600, 300}},
    {"QuarterTurnOfATallOutputFitsAWideView", 300, 700, std::nullopt, 90, {1000, 600}, {700, 300}, false, 100, 0, 0, {300, 700}},
    {"QuarterTurnTooWideForTheView", 300, 1200, std::nullopt, 90, {1000, 800}, {799, 199}, true, 125.156, 0, 0, {300, 1200}},
};
// clang-format on

class PreviewSizes : public ::testing::TestWithParam<SizeCase> {};

// Each row writes a solid source of its own size, initialises the manager, creates the preview and
// builds it with the row's resize and rotation. LargeSourceFitted shows 800 x 600 in a 1000 x 800
// view, and min(1000/800, 800/600) gives 125. QuarterTurnTooWide truncates 1200 x 300 to 799 x
// 199, and 1000/799 gives 125.156. Rows that are not fitted keep zoom 100 even when the view is
// larger.
TEST_P(PreviewSizes, PictureZoomAndBlankShares) {
  const SizeCase& c = GetParam();
  test::ScratchDir dir;
  const QString file = dir.file(QStringLiteral("source.png"));
  test::writePicture(file, c.SourceW, c.SourceH, QColor(90, 140, 200));
  TPBPreviewmanager previews;
  previews.Initialize(kPreviewMaxWidth, kPreviewMaxHeight, 10, 20,
                      imaging::ResampleFilter::Nearest);
  // The preview is created before BuildPreview asks the manager for it.
  previews.CreatePreview(file);
  PreviewSettings settings;
  settings.Resize = c.Resize;
  settings.Rotation = c.Rotation;
  QString why;
  // When the result is null, why carries the reason, which the assertion prints.
  const PreviewImage p = BuildPreview(previews, file, c.SourceW, c.SourceH, settings, c.View, &why);
  ASSERT_FALSE(p.isNull()) << why.toStdString();
  EXPECT_EQ(p.Picture.size(), c.Picture);
  // Output keeps the unturned size (600 x 300 in the quarter-turn row) while Picture exchanges its
  // sides.
  EXPECT_EQ(QSize(p.OutputWidth, p.OutputHeight), c.Output);
  EXPECT_EQ(p.Fitted, c.Fitted);
  EXPECT_NEAR(p.Zoom, c.Zoom, 0.01);
  EXPECT_FLOAT_EQ(p.BlankX, c.BlankX);
  // In CenterCanvas, 1000 x 500 fitted into 800 x 800 is 800 x 400, so half the height is blank
  // and BlankY is 0.5. The 2000 x 1000 source in a 1600 square gives the same share.
  EXPECT_FLOAT_EQ(p.BlankY, c.BlankY);
}

// The generator turns each Name into the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, PreviewSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class PreviewFixture : public ::testing::Test {
 protected:
  // Width and height default to 0, which makes BuildPreview read the size from the file header.
  // why keeps the reason from the last build.
  PreviewImage build(const QString& file, const PreviewSettings& settings, QSize view, int w = 0,
                     int h = 0) {
    return BuildPreview(previews, file, w, h, settings, view, &why);
  }
  void SetUp() override {
    previews.Initialize(kPreviewMaxWidth, kPreviewMaxHeight, 10, 20,
                        imaging::ResampleFilter::Nearest);
  }
  test::ScratchDir dir;
  TPBPreviewmanager previews;
  QString why;
};

TEST_F(PreviewFixture, ImageBoxLeavesTheCenterCanvasOutAndExchangesItForAQuarterTurn) {
  const QString file = dir.file(QStringLiteral("wide.png"));
  test::writePicture(file, 1000, 500, Qt::white);
  PreviewSettings s;
  s.Resize = bySize(800, 800, 2, 0x000000);
  // The 800 x 800 canvas sits centred in the 1000 x 1000 view at (100, 100). The 800 x 400 image
  // is centred on it, so its top is 100 + 200 = 300.
  PreviewImage p = build(file, s, QSize(1000, 1000));
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.imageBox(QSizeF(1000, 1000)), QRectF(100, 300, 800, 400));
  // The canvas really is the rule's colour above and below the picture.
  EXPECT_EQ(QColor(p.Picture.pixel(400, 100)), QColor(Qt::black));
  EXPECT_EQ(QColor(p.Picture.pixel(400, 400)), QColor(Qt::white));

  // After a quarter turn the box becomes 400 x 800, centred, at (300, 100).
  s.Rotation = 90;
  p = build(file, s, QSize(1000, 1000));
  ASSERT_FALSE(p.isNull());
  EXPECT_FLOAT_EQ(p.BlankY, 0.5f);  // as built, before the turn
  EXPECT_EQ(p.imageBox(QSizeF(1000, 1000)), QRectF(300, 100, 400, 800));
}

TEST_F(PreviewFixture, BorderIsScaledToThePreviewAndCountsAsPicture) {
  const QString file = dir.file(QStringLiteral("big.png"));
  test::writePicture(file, 1600, 1200, Qt::white);
  PreviewSettings s;
  TBorderInfo border;
  border.ApplyBorder = true;
  border.Left = border.Right = border.Top = border.Bottom = 100;  // 100 output pixels
  border.Color = 0x0000FF;                                        // red
  s.Border = border;
  // x = 25 lies inside the 50-pixel preview border and x = 60 lies beyond it.
  const PreviewImage p = build(file, s, QSize(1000, 800));
  ASSERT_FALSE(p.isNull());
  // 800 x 600 preview of a 1600 x 1200 source: the border is 50 preview pixels.
  EXPECT_EQ(p.Picture.size(), QSize(900, 700));
  EXPECT_EQ(QSize(p.OutputWidth, p.OutputHeight), QSize(1800, 1400));
  EXPECT_EQ(QColor(p.Picture.pixel(25, 350)), QColor(Qt::red));
  EXPECT_EQ(QColor(p.Picture.pixel(60, 350)), QColor(Qt::white));
  // The image box equals the picture rectangle, so the border is counted as part of the image,
  // unlike the blank canvas.
  EXPECT_EQ(p.imageBox(QSizeF(1000, 800)), p.pictureRect(QSizeF(1000, 800)));

  // Percent of the picture after the resample step.
  border.BorderMethod = 1;
  border.Left = border.Right = border.Top = border.Bottom = 10;
  s.Border = border;
  const PreviewImage q = build(file, s, QSize(1000, 800));
  // Ten percent on each side of 1600 x 1200 gives 1600 + 160 + 160 = 1920 by 1440. On the 800 x
  // 600 preview the same share gives 960 x 720.
  EXPECT_EQ(QSize(q.OutputWidth, q.OutputHeight), QSize(1920, 1440));
  EXPECT_EQ(q.Picture.size(), QSize(960, 720));
}

// With 0 x 0 passed in, the sizes come from the header. The 1200-pixel width exceeds the
// 1000-pixel view, so the preview is fitted.
TEST_F(PreviewFixture, UnknownSizeIsReadFromTheHeader) {
  const QString file = dir.file(QStringLiteral("unknown.png"));
  test::writePicture(file, 1200, 600, Qt::white);
  const PreviewImage p = build(file, {}, QSize(1000, 800), 0, 0);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.SourceWidth, 1200);
  EXPECT_EQ(p.SourceHeight, 600);
  EXPECT_TRUE(p.Fitted);
  EXPECT_GT(p.Zoom, 0);
}

// A missing file and a .jpg whose content does not decode both give a null preview with a
// non-empty reason. The broken one fails even after CreatePreview has been called on it.
TEST_F(PreviewFixture, MissingOrUndecodableFilesGiveNoPreviewAndSayWhy) {
  EXPECT_TRUE(build(dir.file(QStringLiteral("missing.jpg")), {}, QSize(800, 600)).isNull());
  EXPECT_FALSE(why.isEmpty());
  const QString broken = dir.file(QStringLiteral("broken.jpg"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xD8\xFF\xE0 this is not a picture");
  f.close();
  previews.CreatePreview(broken);
  // why is cleared first, so the second check sees a new reason and not the one left from the
  // missing file.
  why.clear();
  EXPECT_TRUE(build(broken, {}, QSize(800, 600)).isNull());
  EXPECT_FALSE(why.isEmpty());
}

// Grayscale correction must make the three channels equal at the centre pixel of a reddish source.
TEST_F(PreviewFixture, ColourCorrectionIsApplied) {
  const QString file = dir.file(QStringLiteral("colour.png"));
  test::writePicture(file, 300, 200, QColor(200, 40, 40));
  PreviewSettings s;
  s.Correction = TCorrectionInfo{.Grayscale = true};
  const PreviewImage p = build(file, s, QSize(800, 600));
  ASSERT_FALSE(p.isNull());
  const QColor c(p.Picture.pixel(150, 100));
  EXPECT_EQ(c.red(), c.green());
  EXPECT_EQ(c.green(), c.blue());
}

// Quarter turns exchange the sides, and -270 acts like 90. At 45 degrees the bounding box of 100 x
// 100 is 100 * (cos 45 + sin 45) = 141.42 wide. RotationExchangesSides is true for 90 and also 30,
// and false for 0 and 180.
TEST(RotatedSize, QuarterTurnsExchangeAndOtherAnglesGiveTheBoundingBox) {
  EXPECT_EQ(RotatedSize(300, 100, 90), QSizeF(100, 300));
  EXPECT_EQ(RotatedSize(300, 100, 180), QSizeF(300, 100));
  EXPECT_EQ(RotatedSize(300, 100, -270), QSizeF(100, 300));
  const QSizeF turned = RotatedSize(100, 100, 45);
  EXPECT_NEAR(turned.width(), 141.42, 0.01);
  EXPECT_TRUE(RotationExchangesSides(90));
  EXPECT_TRUE(RotationExchangesSides(30));
  EXPECT_FALSE(RotationExchangesSides(180));
  EXPECT_FALSE(RotationExchangesSides(0));
}

}  // namespace
}  // namespace talvenor
