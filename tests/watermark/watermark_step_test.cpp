// Rendered outputs of the watermark step on a real photograph, compared with golden images.
//
// The goldens live in tests/data/watermark. After a deliberate change of the drawing, regenerate
// them with   TALVENOR_UPDATE_GOLDEN=1 ./test_watermark --gtest_filter='WatermarkStepTest.*'
// (run from any folder), look at them, and commit them.
#include "watermark_step.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QPainter>

#include <gtest/gtest.h>

#include "imaging.h"
#include "layer_manager.h"
#include "sample_images.h"
#include "temp_dir.h"
#include "watermark_test_util.h"

namespace talvenor {
namespace {

// The photograph reduced to 360 x 270, the size of every golden image.
imaging::WorkImage photo() {
  imaging::WorkImage image;
  const QString path = test::watermarkDataDir() + "/landscape.jpg";
  EXPECT_FALSE(imaging::loadImage(path, image)) << path.toStdString();
  EXPECT_FALSE(imaging::resample(image, 360, 270, imaging::ResampleFilter::Bilinear));
  return image;
}

// The sample logo written into `dir`.
QString writeLogo(const test::ScratchDir& dir) {
  const QString path = dir.file("logo.png");
  EXPECT_TRUE(test::sampleLogo().save(path));
  return path;
}

TTextWatermarkInfo textWatermark() {
  TTextWatermarkInfo t;
  t.TextInfo.Text = {"%name%", "typed"};
  t.TextInfo.WarterMarkList = {{"unused"}, {"Harbour view", "2024"}};
  t.TextInfo.FontName = test::bundledFamily();
  t.TextInfo.FontColor = 0xFFFFFFFF;
  t.TextInfo.EdgeEnable = true;
  t.TextInfo.EdgeThickness = 40;
  t.TextInfo.EdgeColor = 0xFF000000;
  t.TextInfo.FontAlign = saRight;
  t.Shadow = TShadowInfo{45, 12, 80, 3, 0x00000000};
  t.Align = {amButtomRight, -2, -2};
  t.Scale = 35;
  t.Opacity = 100;
  return t;
}

QImage run(TWatermarkInfo& info, imaging::WorkImage& image, float blankX = 0, float blankY = 0,
           int sourceIndex = 1) {
  WatermarkStep step;
  step.PrepareWatermarkLayers(&info);
  EXPECT_FALSE(step.ProcWatermark(&info, sourceIndex, image, blankX, blankY));
  step.RemoveWatermarkLayers();
  EXPECT_EQ(step.layerManager().Count(), 0);
  return imaging::toQImage(image);
}

TEST(WatermarkStepTest, OutlinedTextWithBlurredShadowAtTheBottomRight) {
  ASSERT_FALSE(test::bundledFamily().isEmpty());
  imaging::WorkImage image = photo();
  TWatermarkInfo info;
  info.TwmInfo = textWatermark();
  const QImage out = run(info, image);
  EXPECT_EQ(info.TwmInfo->TextInfo.Count, 1);
  EXPECT_TRUE(test::matchesGolden(out, "text_shadow_bottom_right"));
}

TEST(WatermarkStepTest, TiledImageAtHalfOpacity) {
  test::ScratchDir dir;
  imaging::WorkImage image = photo();
  TWatermarkInfo info;
  TImageWatermarkInfo iwm;
  iwm.ImageFileName = writeLogo(dir);
  iwm.Mode = wmTile;
  iwm.Scale = 20;
  iwm.Gap = 30;
  iwm.Opacity = 50;
  info.IwmInfo = iwm;
  EXPECT_TRUE(test::matchesGolden(run(info, image), "tiled_image_half_opacity"));
}

// A gap so wide that one tile would be a bitmap of gigabytes: the tiles are drawn one by one
// instead, with the same result as a tile bitmap (only the first unit lies on the picture).
TEST(WatermarkStepTest, TilesFarApartAreDrawnWithoutAHugeBitmap) {
  test::ScratchDir dir;
  const QString logo = writeLogo(dir);
  for (const float rotate : {0.0f, 30.0f}) {
    SCOPED_TRACE(rotate);
    const auto tiled = [&](int gap) {
      imaging::WorkImage image = photo();
      TWatermarkInfo info;
      info.IwmInfo = TImageWatermarkInfo{};
      info.IwmInfo->ImageFileName = logo;
      info.IwmInfo->Mode = wmTile;
      info.IwmInfo->Scale = 100;
      info.IwmInfo->Gap = gap;
      info.IwmInfo->rotate = rotate;
      info.IwmInfo->Opacity = 100;
      return run(info, image);
    };
    const QImage oneBitmap = tiled(1000);  // a tile of about 11 x 11 logos: one bitmap
    const QImage before = imaging::toQImage(photo());
    EXPECT_NE(oneBitmap, before);
    for (const int gap : {1300, 100000, std::numeric_limits<std::int32_t>::max()}) {
      SCOPED_TRACE(gap);
      const QImage apart = tiled(gap);
      ASSERT_EQ(apart.size(), oneBitmap.size());
      int differing = 0, worst = 0;
      for (int y = 0; y < apart.height(); ++y)
        for (int x = 0; x < apart.width(); ++x) {
          const QRgb a = apart.pixel(x, y), b = oneBitmap.pixel(x, y);
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
          differing += d > 0;
          worst = std::max(worst, d);
        }
      // Drawn one by one, a turned unit's edge pixels may be sampled a few levels differently.
      EXPECT_LE(differing, rotate == 0 ? 0 : apart.width() * apart.height() / 10);
      EXPECT_LE(worst, rotate == 0 ? 0 : 8);
    }
  }
}

TEST(WatermarkStepTest, WatermarkLiesOnThePictureBandNotOnThePadding) {
  test::ScratchDir dir;
  imaging::WorkImage image = photo();
  // The picture in the middle of a canvas twice as high: half of the height is padding.
  ASSERT_FALSE(imaging::resizeCanvas(image, 360, 540, imaging::HAlign::Center,
                                     imaging::VAlign::Center, 0x00204060));
  const QImage before = imaging::toQImage(image);
  TWatermarkInfo info;
  TImageWatermarkInfo iwm;
  iwm.ImageFileName = writeLogo(dir);
  iwm.Scale = 40;
  iwm.Align = {amTopLeft, 0, 0};
  info.IwmInfo = iwm;
  TTextWatermarkInfo text = textWatermark();
  text.Align = {amButtomRight, 0, 0};
  text.Shadow.reset();
  info.TwmInfo = text;
  const QImage out = run(info, image, 0, 0.5f);
  EXPECT_TRUE(test::matchesGolden(out, "band_with_padding"));
  // The padding above and below the band is untouched; the logo starts at the band's corner.
  for (int y : {0, 134, 405, 539})
    for (int x = 0; x < 360; ++x) ASSERT_EQ(out.pixel(x, y), before.pixel(x, y)) << x << "," << y;
  EXPECT_NE(out.pixel(20, 140), before.pixel(20, 140));
  EXPECT_EQ(out.pixel(20, 130), before.pixel(20, 130));
}

TEST(WatermarkStepTest, WatermarksRotatedBy30Degrees) {
  test::ScratchDir dir;
  imaging::WorkImage image = photo();
  TWatermarkInfo info;
  TImageWatermarkInfo iwm;
  iwm.ImageFileName = writeLogo(dir);
  iwm.Scale = 50;
  iwm.Align = {amCenter, 0, 0};
  iwm.rotate = 30;
  iwm.Opacity = 80;
  info.IwmInfo = iwm;
  TTextWatermarkInfo text = textWatermark();
  text.Align = {amTopLeft, 5, 10};
  text.Rotate = 30;
  info.TwmInfo = text;
  EXPECT_TRUE(test::matchesGolden(run(info, image), "rotated_30"));
}

TEST(WatermarkStepTest, TiledTextWithShadowCoversThePicture) {
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::fromQImage(image, [] {
    QImage grey(300, 200, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    return grey;
  }()));
  TWatermarkInfo info;
  TTextWatermarkInfo text = textWatermark();
  text.Mode = wmTile;
  text.Scale = 15;
  text.Gap = 40;
  text.Rotate = 20;
  text.Opacity = 70;
  info.TwmInfo = text;
  const QImage out = run(info, image, 0, 0, 0);
  int changed[2][2] = {};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (out.pixel(x, y) != qRgb(128, 128, 128)) ++changed[y / 100][x / 150];
  for (auto& row : changed)
    for (int quarter : row) EXPECT_GT(quarter, 300);
  EXPECT_GT(changed[0][0], 0);
}

TEST(WatermarkStepTest, TwoRunsInARowLeaveNoLayerBehind) {
  test::ScratchDir dir;
  WatermarkStep step;
  TWatermarkInfo first;
  TImageWatermarkInfo iwm;
  iwm.ImageFileName = writeLogo(dir);
  first.IwmInfo = iwm;
  step.PrepareWatermarkLayers(&first);
  EXPECT_EQ(step.layerManager().Count(), 1);
  EXPECT_EQ(step.imageLayerIndex(), 0);
  EXPECT_EQ(step.layerManager().CurrentLayer(), -1);
  EXPECT_FALSE(step.layerManager().GetLayer(0)->Layer()->Visible());
  imaging::WorkImage image = photo();
  ASSERT_FALSE(step.ProcWatermark(&first, 0, image, 0, 0));
  EXPECT_FALSE(step.layerManager().GetLayer(0)->Layer()->Visible());  // hidden again
  step.RemoveWatermarkLayers();
  EXPECT_EQ(step.layerManager().Count(), 0);

  TWatermarkInfo second;  // no watermarks at all
  step.PrepareWatermarkLayers(&second);
  EXPECT_EQ(step.layerManager().Count(), 0);
  EXPECT_EQ(step.imageLayerIndex(), -1);
  EXPECT_EQ(step.textLayerIndex(), -1);
  imaging::WorkImage plain = photo();
  const QImage before = imaging::toQImage(plain);
  ASSERT_FALSE(step.ProcWatermark(&second, 0, plain, 0, 0));
  ASSERT_FALSE(step.ProcWatermark(nullptr, 0, plain, 0, 0));
  EXPECT_EQ(imaging::toQImage(plain), before);
  step.RemoveWatermarkLayers();

  // A run that was not closed does not leave its layers to the next one.
  step.PrepareWatermarkLayers(&first);
  step.PrepareWatermarkLayers(&first);
  EXPECT_EQ(step.layerManager().Count(), 1);
}

TEST(WatermarkStepTest, AMissingWatermarkPictureDrawsNothing) {
  imaging::WorkImage image = photo();
  const QImage before = imaging::toQImage(image);
  TWatermarkInfo info;
  TImageWatermarkInfo iwm;
  iwm.ImageFileName = QStringLiteral("/nonexistent/logo.png");
  info.IwmInfo = iwm;
  EXPECT_EQ(run(info, image), before);
}

}  // namespace
}  // namespace talvenor
