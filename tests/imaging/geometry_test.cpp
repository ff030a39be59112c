// Geometry and the QImage bridge.
#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"

using namespace talvenor;
using namespace talvenor::imaging;

namespace {

// Each filter gets sizes that shrink, grow and change the shape of a 97 x 61 image with alpha. The
// returned error is false on success, so ASSERT_FALSE means the call worked.
TEST(Geometry, ResampleGivesTheExactSizeWithEveryFilter) {
  const struct { int w, h; } sizes[] = {{1, 1}, {7, 3}, {33, 101}, {640, 17}, {1000, 999}};
  for (ResampleFilter filter :
       {ResampleFilter::Nearest, ResampleFilter::Bilinear, ResampleFilter::Bicubic})
    for (const auto& s : sizes) {
      // A fresh image each time, because resample() changes the image in place.
      WorkImage image = test::workImage(97, 61, true);
      ASSERT_FALSE(resample(image, s.w, s.h, filter));
      EXPECT_EQ(image.width(), s.w) << int(filter);
      EXPECT_EQ(image.height(), s.h) << int(filter);
      EXPECT_TRUE(image.hasAlpha());
      EXPECT_EQ(toQImage(image).size(), QSize(s.w, s.h));
    }
  WorkImage image = test::workImage(10, 10);
  // A zero width is refused and reported as an error.
  EXPECT_TRUE(resample(image, 0, 10, ResampleFilter::Nearest));
}

// Rotation is counter-clockwise, so 90 and -270 must give the same picture.
TEST(Geometry, RotateCounterClockwise) {
  // 20 x 10 with a blue top-left quarter (5 x 2).
  const struct {
    double degrees;
    int w, h;
    int bx, by;
  } cases[] = {
      {90, 10, 20, 1, 18},                          // top-left goes to bottom-left
      {-270, 10, 20, 1, 18}, {180, 20, 10, 18, 8},  // to bottom-right
      {270, 10, 20, 8, 1},                          // to top-right
      {360, 20, 10, 1, 1},
  };
  for (const auto& c : cases) {
    WorkImage image = test::workImage(20, 10);
    // The fill value only matters where the turned picture leaves corners uncovered, and quarter
    // turns leave none.
    ASSERT_FALSE(rotate(image, c.degrees, 0x00FFFFFF));
    EXPECT_EQ(image.width(), c.w) << c.degrees;
    EXPECT_EQ(image.height(), c.h) << c.degrees;
    // Example for 90 degrees: 20 x 10 becomes 10 x 20, and the blue 5 x 2 block moves to the
    // bottom-left, so pixel (1, 18) lies inside it.
    EXPECT_TRUE(test::near(test::pixelAt(image, c.bx, c.by), Qt::blue, 0)) << c.degrees;
  }
  WorkImage image = test::workImage(20, 20);
  // At 45 degrees a 20 x 20 square needs a box about 20 × √2 ≈ 28.3 wide, hence more than 27. Its
  // corner (0, 0) is outside the turned square, so it takes the fill.
  ASSERT_FALSE(rotate(image, 45, 0x000000FF));  // red corners
  EXPECT_GT(image.width(), 27);
  EXPECT_TRUE(test::near(test::pixelAt(image, 0, 0), Qt::red, 0));
}

// Going from 20 x 20 to 30 x 30 places the old image at offset 0, (30 - 20) / 2 = 5 or 10. The
// blue block's top-left pixel lands at that offset.
TEST(Geometry, CanvasKeepsPixelsAtTheAlignmentAndFills) {
  const struct {
    HAlign h;
    VAlign v;
    int bx, by;
  } cases[] = {
      {HAlign::Left, VAlign::Top, 0, 0},
      {HAlign::Center, VAlign::Center, 5, 5},
      {HAlign::Right, VAlign::Bottom, 10, 10},
  };
  for (const auto& c : cases) {
    WorkImage image = test::workImage(20, 20);
    ASSERT_FALSE(resizeCanvas(image, 30, 30, c.h, c.v, 0x0000FF00));  // green fill
    EXPECT_EQ(image.width(), 30);
    EXPECT_TRUE(test::near(test::pixelAt(image, c.bx, c.by), Qt::blue, 0));
  }
  WorkImage image = test::workImage(20, 20, true);
  ASSERT_FALSE(resizeCanvas(image, 30, 24, HAlign::Left, VAlign::Top, 0x0000FF00));
  // (25, 22) is outside the old 20 x 20 area, so it shows the fill at full alpha even though the
  // image has alpha.
  EXPECT_TRUE(test::near(test::pixelAt(image, 25, 22), QColor(0, 255, 0, 255), 0));
  // A smaller canvas cuts.
  ASSERT_FALSE(resizeCanvas(image, 4, 4, HAlign::Center, VAlign::Center, 0));
  EXPECT_EQ(image.width(), 4);
}

TEST(Geometry, CropClipsToTheImage) {
  WorkImage image = test::workImage(20, 10);
  // The blue block covers x 0..4 and y 0..1, so the crop's origin (2, 1) is still blue.
  ASSERT_FALSE(crop(image, 2, 1, 4, 3));
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(image.height(), 3);
  EXPECT_TRUE(test::near(test::pixelAt(image, 0, 0), Qt::blue, 0));
  WorkImage other = test::workImage(20, 10);
  // The size is clipped to what remains: 20 - 15 = 5 by 10 - 5 = 5.
  ASSERT_FALSE(crop(other, 15, 5, 100, 100));
  EXPECT_EQ(other.width(), 5);
  EXPECT_EQ(other.height(), 5);
  // The origin lies outside the 5 x 5 image, so nothing is left and the crop fails.
  EXPECT_TRUE(crop(other, 50, 50, 3, 3));
}

TEST(Bridge, RoundTripIsExactAndKeepsParameters) {
  const QImage source = test::gradientImage(31, 17, true);
  WorkImage image;
  // A parameter set before fromQImage() must survive the conversion.
  image.readParams().ExifModel = "kept";
  ASSERT_FALSE(fromQImage(image, source));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(image.readParams().ExifModel, "kept");
  const QImage back = toQImage(image);
  EXPECT_EQ(back.format(), QImage::Format_RGBA8888_Premultiplied);
  // toQImage() gives premultiplied RGBA, so the comparison is against the source in that format.
  EXPECT_EQ(back, source.convertToFormat(QImage::Format_RGBA8888_Premultiplied));

  WorkImage opaque;
  ASSERT_FALSE(fromQImage(opaque, test::gradientImage(8, 8, false)));
  EXPECT_FALSE(opaque.hasAlpha());
  EXPECT_EQ(opaque.bands(), 3);
}

TEST(Bridge, CompositeOverBlendsAtThePosition) {
  WorkImage image = test::solidImage(10, 10, Qt::white);
  QImage overlay(4, 4, QImage::Format_RGBA8888_Premultiplied);
  overlay.fill(QColor(255, 0, 0, 128));
  ASSERT_FALSE(compositeOver(image, overlay, 3, 3));
  EXPECT_FALSE(image.hasAlpha());
  // Half-opaque red over white keeps red at 255 and gives green and blue 255 × (1 - 128/255) ≈
  // 127. The overlay covers x and y 3..6, so (1, 1) and (8, 8) stay white.
  EXPECT_TRUE(test::near(test::pixelAt(image, 4, 4), QColor(255, 127, 127), 2));
  EXPECT_TRUE(test::near(test::pixelAt(image, 1, 1), Qt::white, 0));
  EXPECT_TRUE(test::near(test::pixelAt(image, 8, 8), Qt::white, 0));
  // Partly outside the image: clipped, no failure.
  EXPECT_FALSE(compositeOver(image, overlay, 8, -2));
  EXPECT_EQ(image.width(), 10);
}

}  // namespace
