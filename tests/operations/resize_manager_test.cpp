// Resize geometry: frame and resample sizes, FitCrop precision, target sizes with borders, and
// the two image steps on generated images.
#include "resize_manager.h"

#include <climits>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "record_builders.h"

namespace talvenor {
namespace {

// Wraps a by-size payload with the filter fixed at code 1 (bilinear, see FilterCodes). Mode,
// switch, unit, resolution and background default to 0 unless given.
TResizeInfo BySize(float w, float h, std::uint8_t rule, std::uint8_t mode = 0, bool sw = false,
                   std::uint8_t unit = 0, std::int32_t resolution = 0, TColor background = 0) {
  return test::resize(TBySizeInfo{.Width = w,
                                  .Height = h,
                                  .Unit = unit,
                                  .Resolution = resolution,
                                  .Rule = rule,
                                  .Switch = sw,
                                  .Mode = mode,
                                  .Filter = 1,
                                  .Background = background});
}

// A by-percent setting with the same filter code 1.
TResizeInfo ByPercent(std::int32_t percent) {
  TResizeInfo info;
  info.ResizeType = rtByPercent;
  info.PInfo = TByPercentInfo{percent, 1};
  return info;
}

// Names for the rule and mode codes passed into the by-size payload.
enum Rule : std::uint8_t { Fit = 0, Stretch = 1, Center = 2, Crop = 3 };
enum Mode : std::uint8_t { Both = 0, OnlyEnlarge = 1, OnlyReduce = 2 };

// frame is what GetResizeSize returns, and resample is what GetResampleSize returns for the same
// input.
struct SizeCase {
  const char* name;
  int ow, oh;
  TResizeInfo info;
  int frameW, frameH;
  int resampleW, resampleH;
};

// Worked cases on 1000 x 500 with a 400 x 400 request. Fit scales by 0.4 to 400 x 200. Crop covers
// at 0.8, giving 800 x 400 cut to 400 x 400. Center resamples like fit but frames 400 x 400.
// Millimetres: 210 / 25.4 × 300 = 2480.3 and 297 / 25.4 × 300 = 3507.9, so 2480 x 3508. A fit to
// 300 x 300 gives 299 x 149 because the product lands just below 300. For 2 x 1024 into 16 x 256,
// the width 2 × 0.25 = 0.5 truncates to 0 and is raised to 1.
TEST(ResizeGeometry, FrameAndResampleSizes) {
  const SizeCase cases[] = {
      {"fit", 1000, 500, BySize(400, 400, Fit), 400, 200, 400, 200},
      {"stretch", 1000, 500, BySize(400, 400, Stretch), 400, 400, 400, 400},
      {"center", 1000, 500, BySize(400, 400, Center), 400, 400, 400, 200},
      {"crop", 1000, 500, BySize(400, 400, Crop), 400, 400, 800, 400},
      {"switch to the source's orientation", 1000, 500, BySize(300, 600, Stretch, Both, true), 600,
       300, 600, 300},
      {"switch with a square request", 1000, 500, BySize(500, 500, Stretch, Both, true), 500, 500,
       500, 500},
      {"switch with a square source", 500, 500, BySize(300, 600, Stretch, Both, true), 300, 600,
       300, 600},
      {"no switch keeps the request", 1000, 500, BySize(300, 600, Stretch), 300, 600, 300, 600},
      {"fit, only reduce, larger", 1000, 500, BySize(2000, 2000, Fit, OnlyReduce), 1000, 500, 1000,
       500},
      {"stretch, only enlarge", 1000, 500, BySize(2000, 2000, Stretch, OnlyEnlarge), 2000, 2000,
       2000, 2000},
      {"only enlarge, one side smaller", 1000, 500, BySize(2000, 400, Stretch, OnlyEnlarge), 1000,
       500, 1000, 500},
      {"only reduce, one side larger", 1000, 500, BySize(2000, 400, Stretch, OnlyReduce), 1000, 500,
       1000, 500},
      {"only reduce, smaller", 1000, 500, BySize(400, 400, Fit, OnlyReduce), 400, 200, 400, 200},
      {"inches", 1000, 500, BySize(8, 10, Stretch, Both, false, 1, 300), 2400, 3000, 2400, 3000},
      {"millimetres", 1000, 500, BySize(210, 297, Stretch, Both, false, 2, 300), 2480, 3508, 2480,
       3508},
      {"fit 300 x 300 falls one pixel short", 1000, 500, BySize(300, 300, Fit), 299, 149, 299, 149},
      {"fit 1280 x 1280", 1920, 1080, BySize(1280, 1280, Fit), 1279, 719, 1279, 719},
      {"fit truncation to 0 becomes 1", 2, 1024, BySize(16, 256, Fit), 1, 256, 1, 256},
      {"crop cover falls one pixel short", 1000, 500, BySize(300, 300, Crop), 300, 300, 599, 299},
      {"center 300 x 300", 1000, 500, BySize(300, 300, Center), 300, 300, 299, 149},
      {"percent 25 of 1001 x 3", 1001, 3, ByPercent(25), 250, 1, 250, 1},
      {"percent 50 of 5 x 5 rounds halves to even", 5, 5, ByPercent(50), 2, 2, 2, 2},
      {"percent 1 of 49 gives 0", 49, 49, ByPercent(1), 0, 0, 0, 0},
      {"percent 100", 640, 480, ByPercent(100), 640, 480, 640, 480},
      {"percent 150 ignores modes", 640, 480, ByPercent(150), 960, 720, 960, 720},
  };
  // One manager serves every case, so any state it kept between calls would show up as wrong sizes
  // in later cases.
  TPBResizeManager manager;
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 sentinels catch an output that is not written.
    int w = -1, h = -1;
    manager.GetResizeSize(c.ow, c.oh, &c.info, w, h);
    EXPECT_EQ(w, c.frameW);
    EXPECT_EQ(h, c.frameH);
    w = h = -1;
    manager.GetResampleSize(c.ow, c.oh, &c.info, w, h);
    EXPECT_EQ(w, c.resampleW);
    EXPECT_EQ(h, c.resampleH);
  }
}

// ResizeType alone decides: null, rtNone without payload and rtNone with a payload all keep 1000 x
// 500 for both sizes.
TEST(ResizeGeometry, NoSettingKeepsTheSourceSize) {
  TPBResizeManager manager;
  TResizeInfo off;  // rtNone without payload
  TResizeInfo typeOff = BySize(400, 400, Fit);
  typeOff.ResizeType = rtNone;  // switched off although a payload is present
  const TResizeInfo* infos[] = {nullptr, &off, &typeOff};
  for (const TResizeInfo* info : infos) {
    int w = 0, h = 0;
    manager.GetResizeSize(1000, 500, info, w, h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 500);
    manager.GetResampleSize(1000, 500, info, w, h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 500);
  }
}

// FitCrop scales the source by the larger of the two ratios so it covers the frame. 100 x 100 over
// 50 x 20 uses 0.5, giving 50 x 50. 1024 x 2 over 256 x 16 uses 16 / 2 = 8, giving 8192 x 16.
TEST(ResizeGeometry, FitCrop) {
  struct Case {
    int ow, oh, iw, ih, w, h;
  } cases[] = {
      {1000, 500, 300, 300, 599, 299},  // 0.6 as a double lies just below 0.6
      {1000, 500, 400, 400, 800, 400}, {500, 1000, 400, 400, 400, 800},
      {100, 100, 50, 20, 50, 50},      {1024, 2, 256, 16, 8192, 16},
  };
  TPBResizeManager manager;
  for (const Case& c : cases) {
    int w = 0, h = 0;
    manager.FitCrop(c.ow, c.oh, c.iw, c.ih, w, h);
    EXPECT_EQ(w, c.w) << c.ow << "x" << c.oh << " over " << c.iw << "x" << c.ih;
    EXPECT_EQ(h, c.h) << c.ow << "x" << c.oh << " over " << c.iw << "x" << c.ih;
  }
  // With a zero source side, FitCrop leaves both outputs as they were, here 7 and 9.
  int w = 7, h = 9;
  manager.FitCrop(0, 500, 300, 300, w, h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  // A zero source side leaves the unit conversion's frame as the resample size.
  const TResizeInfo crop = BySize(300, 200, Crop);
  manager.GetResampleSize(0, 500, &crop, w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
}

// Percentages are taken from the resampled image and added to the frame. For fit on 1000 x 500 the
// resample is 400 x 200, giving 400 + 2 × 40 = 480 and 200 + 2 × 20 = 240. Center keeps the 400 x
// 400 frame, so the result is 480 x 440.
TEST(ResizeGeometry, TargetSizeIncludesTheBorder) {
  TBorderInfo pixels;
  pixels.ApplyBorder = true;
  pixels.Left = pixels.Right = pixels.Top = pixels.Bottom = 10;
  TBorderInfo percent = pixels;
  percent.BorderMethod = 1;
  TBorderInfo off = pixels;
  off.ApplyBorder = false;
  TBorderInfo fivePercent = percent;
  fivePercent.Left = fivePercent.Right = fivePercent.Top = fivePercent.Bottom = 5;
  const TResizeInfo center = BySize(400, 400, Center);
  const TResizeInfo fit = BySize(400, 400, Fit);
  const TResizeInfo crop = BySize(4000, 4000, Crop);

  struct Case {
    const char* name;
    int ow, oh;
    const TResizeInfo* resize;
    const TBorderInfo* border;
    int tw, th;
  } cases[] = {
      {"pixel border, no resize", 640, 480, nullptr, &pixels, 660, 500},
      {"no border, no resize", 640, 480, nullptr, nullptr, 640, 480},
      {"border switched off", 640, 480, nullptr, &off, 640, 480},
      {"center with a 10 % border", 1000, 500, &center, &percent, 480, 440},
      {"fit with a 10 % border", 1000, 500, &fit, &percent, 480, 240},
      {"fit with a pixel border", 1000, 500, &fit, &pixels, 420, 220},
      // The cover (40000 x 4000) is cut to the frame before the border is added.
      {"crop with a 10 % border", 1000, 100, &crop, &percent, 4800, 4800},
      // The factor 10 / 100 held as a 32-bit float makes 5 % of 10 slightly above 0.5.
      {"5 % of 10 pixels counts 1", 10, 10, nullptr, &fivePercent, 12, 12},
  };
  TPBResizeManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::ReadParams params;
    params.OriginalWidth = c.ow;
    params.OriginalHeight = c.oh;
    int tw = -1, th = -1;
    // GetTargertSize reads the source size only from params, which is why each case fills
    // OriginalWidth and OriginalHeight.
    manager.GetTargertSize(c.resize, c.border, params, tw, th);
    EXPECT_EQ(tw, c.tw);
    EXPECT_EQ(th, c.th);
  }
}

// 3e9 and 4e10 exceed int. The inch request is 1e7 × 600 = 6e9 pixels; all of these must clamp to
// INT_MAX.
TEST(ResizeGeometry, AbsurdRequestsSaturate) {
  TPBResizeManager manager;
  const TResizeInfo huge = BySize(3e9f, 4e10f, Stretch);
  int w = 0, h = 0;
  manager.GetResizeSize(1000, 500, &huge, w, h);
  EXPECT_EQ(w, INT_MAX);  // never wraps round to a size that passes the output-size check
  EXPECT_EQ(h, INT_MAX);
  const TResizeInfo inches = BySize(1e7f, 1e7f, Stretch, Both, false, 1, 600);
  manager.GetResizeSize(1000, 500, &inches, w, h);
  EXPECT_EQ(w, INT_MAX);
}

// Codes 0 to 2 pick nearest, bilinear and bicubic; code 7 gives bilinear.
TEST(ResizeGeometry, FilterCodes) {
  EXPECT_EQ(ResampleFilterOf(0), imaging::ResampleFilter::Nearest);
  EXPECT_EQ(ResampleFilterOf(1), imaging::ResampleFilter::Bilinear);
  EXPECT_EQ(ResampleFilterOf(2), imaging::ResampleFilter::Bicubic);
  EXPECT_EQ(ResampleFilterOf(7), imaging::ResampleFilter::Bilinear);
}

// ResizeManager() hands back the same object on every call.
TEST(ResizeGeometry, ProcessWideManagerIsOneInstance) {
  EXPECT_EQ(&ResizeManager(), &ResizeManager());
}

// ---- Image steps --------------------------------------------------------------------------

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kGrey(128, 128, 128);

// Resampling gives 400 x 200 scaled up to 800 x 400, and the canvas step then centres it on 800 x
// 800. Rows 200 to 599 are red and the 200 rows above and below are the blue background, as the
// probes check.
TEST(ResizeImageSteps, CenterBandOnTheBackground) {
  TPBResizeManager manager;
  const TColor background = test::tcolor(kBlue);
  const TResizeInfo center = BySize(800, 800, Center, Both, false, 0, 0, background);
  imaging::WorkImage image = test::makeSolid(1000, 500, kRed);

  ASSERT_FALSE(manager.ResampleImage(&center, image));
  EXPECT_EQ(image.width(), 800);
  EXPECT_EQ(image.height(), 400);
  ASSERT_FALSE(manager.ResizeImage(&center, nullptr, image));
  ASSERT_EQ(image.width(), 800);
  ASSERT_EQ(image.height(), 800);
  EXPECT_EQ(image.background(), 0x00FFFFFFu);  // left white for the later steps

  const QImage q = imaging::toQImage(image);
  struct Probe {
    int x, y;
    QColor colour;
  } probes[] = {{400, 0, kBlue},  {400, 199, kBlue}, {400, 200, kRed}, {0, 400, kRed},
                {799, 599, kRed}, {400, 600, kBlue}, {400, 799, kBlue}};
  for (const Probe& p : probes)
    EXPECT_TRUE(test::sameRgb(q.pixelColor(p.x, p.y), p.colour)) << p.x << "," << p.y;
}

// The canvas size comes from OriginalWidth and OriginalHeight, not from the 440 x 240 pixels. A
// 1000 x 500 source gives the 480 x 440 of the GetTargertSize "center with a 10 % border" case.
TEST(ResizeImageSteps, CenterCanvasGrowsByTheBorder) {
  TPBResizeManager manager;
  const TResizeInfo center = BySize(400, 400, Center, Both, false, 0, 0, test::tcolor(kBlue));
  TBorderInfo border;
  border.ApplyBorder = true;
  border.BorderMethod = 1;
  border.Left = border.Right = border.Top = border.Bottom = 10;
  imaging::WorkImage image = test::makeSolid(440, 240, kRed);  // 400 x 200 plus its border
  image.readParams().OriginalWidth = 1000;
  image.readParams().OriginalHeight = 500;
  ASSERT_FALSE(manager.ResizeImage(&center, &border, image));
  EXPECT_EQ(image.width(), 480);
  EXPECT_EQ(image.height(), 440);
}

// The cover is 800 x 400 and the middle 400 columns are kept, which are source columns 250 to 750.
// Output x = 10, 200 and 390 map to source x ≈ 262, 500 and 737: red, green and blue.
TEST(ResizeImageSteps, CropCutsTheFrameFromTheMiddle) {
  TPBResizeManager manager;
  const TResizeInfo crop = BySize(400, 400, Crop);
  // Left third red, middle green, right third blue.
  imaging::WorkImage image = test::makeImage(1000, 500, [](int x, int) {
    return x < 333 ? kRed : x < 667 ? kGreen : kBlue;
  });
  ASSERT_FALSE(manager.ResampleImage(&crop, image));
  ASSERT_EQ(image.width(), 400);
  ASSERT_EQ(image.height(), 400);
  const QImage q = imaging::toQImage(image);
  EXPECT_TRUE(test::sameRgb(q.pixelColor(10, 200), kRed));
  EXPECT_TRUE(test::sameRgb(q.pixelColor(200, 200), kGreen));
  EXPECT_TRUE(test::sameRgb(q.pixelColor(390, 200), kBlue));
  // The canvas step has nothing more to do for Crop.
  ASSERT_FALSE(manager.ResizeImage(&crop, nullptr, image));
  EXPECT_EQ(image.width(), 400);
  EXPECT_EQ(image.height(), 400);
}

// The cover is 599 x 299, so cutting 300 x 300 lacks one row. That row is white at either the top
// or the bottom, never both, while rows 1 and 298 are red.
TEST(ResizeImageSteps, CropCoverShortByOnePixelIsPaddedWithTheBackground) {
  TPBResizeManager manager;
  const TResizeInfo crop = BySize(300, 300, Crop);  // cover size 599 x 299
  imaging::WorkImage image = test::makeSolid(1000, 500, kRed);
  ASSERT_FALSE(manager.ResampleImage(&crop, image));
  ASSERT_EQ(image.width(), 300);
  ASSERT_EQ(image.height(), 300);
  const QImage q = imaging::toQImage(image);
  const QColor white(255, 255, 255);
  const bool topWhite = test::sameRgb(q.pixelColor(150, 0), white);
  const bool bottomWhite = test::sameRgb(q.pixelColor(150, 299), white);
  EXPECT_NE(topWhite, bottomWhite);  // exactly one row of padding, at one edge
  EXPECT_TRUE(test::sameRgb(q.pixelColor(150, 1), kRed));
  EXPECT_TRUE(test::sameRgb(q.pixelColor(150, 298), kRed));
}

// The size right after ResampleImage. Center still reports the fitted 400 x 200. For the 1000 x
// 400 crop on 1000 x 500 the cover scale is max(1, 0.8) = 1, and the frame is cut anyway. 1 % of
// 49 is 0 in the geometry, but the step keeps 1 x 1.
TEST(ResizeImageSteps, ResultSizes) {
  struct Case {
    const char* name;
    int w, h;
    TResizeInfo info;
    int rw, rh;
  } cases[] = {
      {"fit", 1000, 500, BySize(400, 400, Fit), 400, 200},
      {"stretch", 1000, 500, BySize(400, 400, Stretch), 400, 400},
      {"center leaves the canvas to step 4", 1000, 500, BySize(400, 400, Center), 400, 200},
      {"crop cover short by one pixel is padded", 1000, 500, BySize(300, 300, Crop), 300, 300},
      // The cover size equals the source here; the frame must still be cut.
      {"crop to a lower frame of the same width", 1000, 500, BySize(1000, 400, Crop), 1000, 400},
      {"percent 100 leaves the image", 640, 480, ByPercent(100), 640, 480},
      {"percent rounding to 0 keeps one pixel", 49, 49, ByPercent(1), 1, 1},
  };
  TPBResizeManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::WorkImage image = test::makeSolid(c.w, c.h, kGrey);
    ASSERT_FALSE(manager.ResampleImage(&c.info, image));
    EXPECT_EQ(image.width(), c.rw);
    EXPECT_EQ(image.height(), c.rh);
  }
}

// Null settings, a by-percent setting in the canvas step, a center frame equal to the original 400
// x 400, and an empty image all return false and leave the image as it was.
TEST(ResizeImageSteps, NothingToDo) {
  TPBResizeManager manager;
  const TResizeInfo center = BySize(400, 400, Center);
  imaging::WorkImage image = test::makeSolid(300, 200, kGrey);
  EXPECT_FALSE(manager.ResampleImage(nullptr, image));
  EXPECT_FALSE(manager.ResizeImage(nullptr, nullptr, image));
  const TResizeInfo percent = ByPercent(50);
  EXPECT_FALSE(manager.ResizeImage(&percent, nullptr, image));  // only by size has a canvas
  image.readParams().OriginalWidth = 400;                       // frame equals the original size
  image.readParams().OriginalHeight = 400;
  EXPECT_FALSE(manager.ResizeImage(&center, nullptr, image));
  EXPECT_EQ(image.width(), 300);
  EXPECT_EQ(image.height(), 200);
  imaging::WorkImage empty;
  EXPECT_FALSE(manager.ResampleImage(&center, empty));
  EXPECT_FALSE(manager.ResizeImage(&center, nullptr, empty));
}

}  // namespace
}  // namespace talvenor
