// Borders: widths in pixels and percent (with the extended-precision factor), placement of the
// new area, and the background colour left as it was.
#include "border_manager.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"

namespace talvenor {
namespace {

// Method 1 reads the widths as percents and method 0 as pixels, as the width cases show.
// ApplyBorder is set so the border takes effect.
TBorderInfo Border(int l, int r, int t, int b, int method, TColor color = 0) {
  TBorderInfo info;
  info.Left = l;
  info.Right = r;
  info.Top = t;
  info.Bottom = b;
  info.BorderMethod = method;
  info.Color = color;
  info.ApplyBorder = true;
  return info;
}

// Left and right percents are taken of the width and top and bottom of the height: 10 % gives 64
// of 640 and 48 of 480. Halves round to the even neighbour: 2.5 gives 2, 0.5 gives 0 and 1.5 gives
// 2. Negative pixel widths become 0.
TEST(BorderWidths, PixelsAndPercent) {
  struct Case {
    const char* name;
    TBorderInfo info;
    int w, h;
    int l, r, t, b;
  } cases[] = {
      {"10 % of 640 x 480", Border(10, 10, 10, 10, 1), 640, 480, 64, 64, 48, 48},
      {"5 % of 333 rounds 16.65 up", Border(5, 5, 0, 0, 1), 333, 100, 17, 17, 0, 0},
      {"1 % of 250 is 2.5, rounds to 2", Border(1, 1, 1, 1, 1), 250, 250, 2, 2, 2, 2},
      {"5 % of 10 is exactly 0.5, rounds to 0", Border(5, 5, 5, 5, 1), 10, 10, 0, 0, 0, 0},
      {"15 % of 10 is 1.5, rounds to 2", Border(15, 0, 0, 0, 1), 10, 10, 2, 0, 0, 0},
      {"pixels as they stand", Border(0, 0, 20, 0, 0), 640, 480, 0, 0, 20, 0},
      {"pixels ignore the size", Border(3, 4, 5, 6, 0), 1, 1, 3, 4, 5, 6},
      {"negative widths count as 0", Border(-5, 7, -1, 2, 0), 100, 100, 0, 7, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPBBorderManager::Widths b = TPBBorderManager::BorderWidths(&c.info, c.w, c.h);
    EXPECT_EQ(b.Left, c.l);
    EXPECT_EQ(b.Right, c.r);
    EXPECT_EQ(b.Top, c.t);
    EXPECT_EQ(b.Bottom, c.b);
  }
  TBorderInfo off = Border(10, 10, 10, 10, 0);
  off.ApplyBorder = false;
  // With ApplyBorder off, every width is 0 whatever the values.
  const TPBBorderManager::Widths none = TPBBorderManager::BorderWidths(&off, 100, 100);
  EXPECT_EQ(none.Left + none.Right + none.Top + none.Bottom, 0);
}

const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

// The 40 x 30 image grows to 40 + 1 + 2 = 43 by 30 + 3 + 4 = 37. The red original now spans x 1 to
// 40 and y 3 to 32, and the probes sit on both sides of those edges.
TEST(ApplyBorder, GrowsEachSideInTheBorderColour) {
  TPBBorderManager manager;
  imaging::WorkImage image = test::makeSolid(40, 30, kRed);
  image.setBackground(0x00123456);
  const TBorderInfo border = Border(1, 2, 3, 4, 0, test::tcolor(kBlue));
  ASSERT_FALSE(manager.ApplyBorder(image, &border));
  ASSERT_EQ(image.width(), 43);
  ASSERT_EQ(image.height(), 37);
  // The border colour is applied as pixels; the image's background value must stay as it was.
  EXPECT_EQ(image.background(), 0x00123456u);

  const QImage q = imaging::toQImage(image);
  struct Probe {
    int x, y;
    QColor colour;
  } probes[] = {
      {0, 10, kBlue},  {1, 10, kRed},   {40, 10, kRed}, {41, 10, kBlue},
      {42, 10, kBlue}, {20, 2, kBlue},  {20, 3, kRed},  {20, 32, kRed},
      {20, 33, kBlue}, {20, 36, kBlue}, {0, 0, kBlue},  {42, 36, kBlue},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(test::sameRgb(q.pixelColor(p.x, p.y), p.colour)) << p.x << "," << p.y;
}

// Percent borders add to both sides: 640 + 64 + 64 = 768 and 480 + 48 + 48 = 576.
TEST(ApplyBorder, Sizes) {
  struct Case {
    const char* name;
    TBorderInfo info;
    int w, h, rw, rh;
  } cases[] = {
      {"10 % on every side", Border(10, 10, 10, 10, 1), 640, 480, 768, 576},
      {"top only", Border(0, 0, 20, 0, 0), 64, 48, 64, 68},
      {"half of 5 % of 10 adds nothing", Border(5, 5, 5, 5, 1), 10, 10, 10, 10},
  };
  TPBBorderManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::WorkImage image = test::makeSolid(c.w, c.h, kRed);
    ASSERT_FALSE(manager.ApplyBorder(image, &c.info));
    EXPECT_EQ(image.width(), c.rw);
    EXPECT_EQ(image.height(), c.rh);
  }
}

// A null setting or ApplyBorder off returns no error and leaves the size unchanged.
TEST(ApplyBorder, NothingWithoutASetting) {
  TPBBorderManager manager;
  imaging::WorkImage image = test::makeSolid(20, 10, kRed);
  TBorderInfo off = Border(5, 5, 5, 5, 0);
  off.ApplyBorder = false;
  EXPECT_FALSE(manager.ApplyBorder(image, nullptr));
  EXPECT_FALSE(manager.ApplyBorder(image, &off));
  EXPECT_EQ(image.width(), 20);
  EXPECT_EQ(image.height(), 10);
}

// The preview reads the widths as pixels even when the method is 1, and adds them regardless of
// ApplyBorder: 20 + 5 + 5 = 30 by 10 + 2 + 2 = 14. With a null setting it returns no error and
// changes nothing.
TEST(PreviewBorder, TakesPixelsWhateverTheMethod) {
  TPBBorderManager manager;
  imaging::WorkImage image = test::makeSolid(20, 10, kRed);
  TBorderInfo info = Border(5, 5, 2, 2, 1, test::tcolor(kBlue));
  info.ApplyBorder = false;  // not looked at by the preview
  ASSERT_FALSE(manager.PreviewBorder(image, &info));
  EXPECT_EQ(image.width(), 30);
  EXPECT_EQ(image.height(), 14);
  EXPECT_TRUE(test::sameRgb(test::pixelAt(image, 0, 0), kBlue));
  EXPECT_FALSE(manager.PreviewBorder(image, nullptr));
  EXPECT_EQ(image.width(), 30);
}

}  // namespace
}  // namespace talvenor
