// Colour correction direction, rotation with the padding-fraction exchange, crop rectangles and
// pixels, the crop shading helper and the per-file rotation list.
#include "image_operations.h"

#include <cmath>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Shared colours for the rotation, crop and correction tests; every comparison goes through
// sameRgb, so only the red, green and blue channels count.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// ---- Rotation list ------------------------------------------------------------------------

TEST(RotationList, AccumulatesPerFile) {
  // One AddRotation call followed by a check of the angle stored for that path; `expected` is
  // compared with exact float equality.
  struct Step {
    const char* path;
    float degrees;
    float expected;  // the file's angle afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"first entry", {{"a.jpg", 90, 90}}},
      {"270 plus 180 is stored as 90", {{"a.jpg", 270, 270}, {"a.jpg", 180, 90}}},
      {"-90 plus -90 stays -180", {{"a.jpg", -90, -90}, {"a.jpg", -90, -180}}},
      {"a full turn is 0", {{"a.jpg", 180, 180}, {"a.jpg", 180, 0}}},
      {"a sum above 360 is rounded half to even", {{"a.jpg", 300, 300}, {"a.jpg", 62.5f, 2}}},
      {"paths are separate", {{"a.jpg", 90, 90}, {"b.jpg", 180, 180}, {"a.jpg", 90, 180}}},
      {"paths are case-sensitive", {{"a.jpg", 90, 90}, {"A.jpg", 90, 90}}},
  };
  // Each case starts from an empty list, so no entry carries over. The pairs show the stored angle
  // folds sums by a full turn: 270 + 180 = 450 is stored as 90, 180 + 180 as 0, and 300 + 62.5 =
  // 362.5 becomes 2.5, then rounds half to even to 2. The sum -180 is kept as -180, not turned
  // into 180.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRotateInfoList list;
    for (const Step& s : c.steps) {
      AddRotation(list, QString::fromLatin1(s.path), s.degrees);
      EXPECT_EQ(GetRotation(list, QString::fromLatin1(s.path)), s.expected) << s.path;
    }
  }
}

TEST(RotationList, LookupRemoveAndClear) {
  TRotateInfoList list;
  // On a missing path IndexOfRotation returns the list size (0 here, 2 further down), not a
  // negative value, and GetRotation reports 0.
  EXPECT_EQ(IndexOfRotation(list, QStringLiteral("a")), 0);
  EXPECT_EQ(GetRotation(list, QStringLiteral("a")), 0.0f);
  AddRotation(list, QStringLiteral("a"), 90);
  AddRotation(list, QStringLiteral("b"), 180);
  // A second add for "a" merges into its existing entry (90 + 90), so the list still holds two
  // entries.
  AddRotation(list, QStringLiteral("a"), 90);
  ASSERT_EQ(list.InfoList.size(), 2u);  // one entry per path
  EXPECT_EQ(IndexOfRotation(list, QStringLiteral("b")), 1);
  EXPECT_EQ(IndexOfRotation(list, QStringLiteral("c")), 2);
  RemoveRotation(list, QStringLiteral("c"));  // absent: nothing happens
  EXPECT_EQ(list.InfoList.size(), 2u);
  RemoveRotation(list, QStringLiteral("a"));
  // After removal "a" reads as 0, like any path without an entry, while "b" keeps its 180.
  EXPECT_EQ(GetRotation(list, QStringLiteral("a")), 0.0f);
  EXPECT_EQ(GetRotation(list, QStringLiteral("b")), 180.0f);
  ClearRotations(list);
  EXPECT_TRUE(list.InfoList.empty());
}

// ---- Rotation step ------------------------------------------------------------------------

TEST(RotateStep, SizesAndPaddingFractions) {
  // angle is what AddRotation stores for the path. w and h are the expected size after the step,
  // and -1 skips the size check. bx and by are the expected padding fractions, starting from 0.2
  // and 0.
  struct Case {
    const char* name;
    float angle;  // stored for the file; NAN: no entry
    int w, h;
    float bx, by;
  } cases[] = {
      {"90 turns and exchanges", 90, 500, 1000, 0, 0.2f},
      {"-90 turns and exchanges", -90, 500, 1000, 0, 0.2f},
      {"180 keeps both", 180, 1000, 500, 0.2f, 0},
      {"270 exchanges", 270, 500, 1000, 0, 0.2f},
      {"no entry, no rotation", NAN, 1000, 500, 0.2f, 0},
      {"89.5 rounds to 90 (even)", 89.5f, -1, -1, 0, 0.2f},
      {"90.5 rounds to 90 (even)", 90.5f, -1, -1, 0, 0.2f},
      {"45 grows the canvas and exchanges", 45, 1061, 1061, 0, 0.2f},
      {"180.4 rounds to 180 and keeps", 180.4f, -1, -1, 0.2f, 0},
  };
  // Every case rotates a 1000 x 500 image. A quarter turn gives 500 x 1000 and moves the 0.2 from
  // bx to by. At 45 degrees the canvas becomes the rotated bounding box, (1000 + 500) x cos 45 ≈
  // 1060.7, so 1061 each way. 89.5 and 90.5 both round half to even to 90, and 180.4 rounds to
  // 180, which keeps the fractions.
  const QString path = QStringLiteral("/photos/a.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRotateInfoList list;
    if (!std::isnan(c.angle)) AddRotation(list, path, c.angle);
    imaging::WorkImage image = test::makeSolid(1000, 500, kRed);
    float bx = 0.2f, by = 0;
    // The rotation step reports false both when it rotates and when it has nothing to do; every
    // call here expects false.
    ASSERT_FALSE(ProcRotate(path, &list, image, bx, by));
    if (c.w > 0) {
      // A tolerance of one pixel absorbs the rounding of the rotated canvas, for example 1060.7 at
      // 45 degrees.
      EXPECT_NEAR(image.width(), c.w, 1);
      EXPECT_NEAR(image.height(), c.h, 1);
    }
    EXPECT_EQ(bx, c.bx);
    EXPECT_EQ(by, c.by);
  }
}

// After the turn the image is 500 x 1000. Pixel (250, 900) lies near the bottom and must hold the
// former left (red) half; (250, 100) near the top must hold the former right (blue) half.
TEST(RotateStep, NinetyDegreesTurnsCounterClockwise) {
  TRotateInfoList list;
  AddRotation(list, QStringLiteral("a"), 90);
  // Left half red, right half blue: counter-clockwise, the left side goes to the bottom.
  imaging::WorkImage image =
      test::makeImage(1000, 500, [](int x, int) { return x < 500 ? kRed : kBlue; });
  float bx = 0, by = 0;
  ASSERT_FALSE(ProcRotate(QStringLiteral("a"), &list, image, bx, by));
  ASSERT_EQ(image.width(), 500);
  ASSERT_EQ(image.height(), 1000);
  const QImage q = imaging::toQImage(image);
  EXPECT_TRUE(test::sameRgb(q.pixelColor(250, 900), kRed));
  EXPECT_TRUE(test::sameRgb(q.pixelColor(250, 100), kBlue));
}

// NaN and infinity are pushed straight into InfoList, bypassing AddRotation. The step must then
// treat the entry as no rotation: the size and bx are unchanged.
TEST(RotateStep, DamagedAngleIsNoRotation) {
  TRotateInfoList list;
  list.InfoList.push_back(TRotateInfo{QStringLiteral("a"), NAN});
  list.InfoList.push_back(TRotateInfo{QStringLiteral("b"), INFINITY});
  for (const QString& path : {QStringLiteral("a"), QStringLiteral("b")}) {
    imaging::WorkImage image = test::makeSolid(100, 50, kRed);
    float bx = 0.5f, by = 0;
    ASSERT_FALSE(ProcRotate(path, &list, image, bx, by));
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(bx, 0.5f);
  }
}

// With no list at all, the image and both padding fractions stay exactly as passed in.
TEST(RotateStep, WithoutAListNothingHappens) {
  imaging::WorkImage image = test::makeSolid(100, 50, kRed);
  float bx = 0.5f, by = 0.25f;
  ASSERT_FALSE(ProcRotate(QStringLiteral("a"), nullptr, image, bx, by));
  EXPECT_EQ(image.width(), 100);
  EXPECT_EQ(bx, 0.5f);
  EXPECT_EQ(by, 0.25f);
}

// A 45-degree turn of a 100 x 100 square grows the canvas to about 141 x 141. The corners lie
// outside the turned square and must be white; the centre stays red. The tolerance of 2 allows for
// interpolation.
TEST(RotateStep, CornersTakeTheBackground) {
  TRotateInfoList list;
  AddRotation(list, QStringLiteral("a"), 45);
  imaging::WorkImage image = test::makeSolid(100, 100, kRed);
  float bx = 0, by = 0;
  ASSERT_FALSE(ProcRotate(QStringLiteral("a"), &list, image, bx, by));
  const QImage q = imaging::toQImage(image);
  EXPECT_TRUE(test::sameRgb(q.pixelColor(0, 0), kWhite, 2));
  EXPECT_TRUE(test::sameRgb(q.pixelColor(q.width() / 2, q.height() / 2), kRed, 2));
}

// ---- Crop ---------------------------------------------------------------------------------

TCropInfo Auto(int rw, int rh, TCropOrientation o) {
  TCropInfo info;
  // The first field is left at 0. The ratio terms come in width, height order, followed by the
  // orientation.
  info.PCropAuto = TCropAutoInfo{0, rw, rh, o};
  return info;
}

// Builds a crop from percentages of the image size; Manual(10, 20, 50, 50) on 800 x 600 gives x
// 80, y 120, 400 x 300. The helper takes left before top, but TCropManualInfo stores top first, so
// the arguments are swapped in the initialiser.
TCropInfo Manual(int left, int top, int width, int height) {
  TCropInfo info;
  info.PCropManual = TCropManualInfo{top, left, width, height};
  return info;
}

// Worked cases. 4:3 horizontal on 3000 x 4000 keeps the width: 3000 x 3 / 4 = 2250 high, y = (4000
// - 2250) / 2 = 875. 16:9 fit on 4000 x 3000 gives 4000 x 9 / 16 = 2250 high, y = 375. On 1001 x
// 500 with 1:1, x = (1001 - 500) / 2 = 250.5 truncates to 250. For the manual cases, 50 % of 5 =
// 2.5 rounds to 2. A left of 60 % of 800 = 480 plus a width of 480 is clipped to 800 - 480 = 320.
TEST(CropRectangle, Cases) {
  TCropInfo both = Auto(1, 1, coFit);
  both.PCropManual = TCropManualInfo{0, 0, 10, 10};  // ignored: automatic wins
  struct Case {
    const char* name;
    TCropInfo info;
    int w, h;
    bool crops;
    int x, y, cw, ch;
  } cases[] = {
      {"4:3 fit on a portrait keeps everything", Auto(4, 3, coFit), 3000, 4000, true, 0, 0, 3000,
       4000},
      {"4:3 horizontal on a portrait", Auto(4, 3, coHorizontal), 3000, 4000, true, 0, 875, 3000,
       2250},
      {"3:4 horizontal is turned to 4:3", Auto(3, 4, coHorizontal), 3000, 4000, true, 0, 875, 3000,
       2250},
      {"4:3 vertical on a landscape", Auto(4, 3, coVertical), 4000, 3000, true, 875, 0, 2250, 3000},
      {"4:3 fit on a landscape", Auto(4, 3, coFit), 4000, 3000, true, 0, 0, 4000, 3000},
      {"16:9 fit on a landscape", Auto(16, 9, coFit), 4000, 3000, true, 0, 375, 4000, 2250},
      {"square image keeps the ratio as given", Auto(3, 4, coFit), 1000, 1000, true, 125, 0, 750,
       1000},
      {"odd margin truncates", Auto(1, 1, coFit), 1001, 500, true, 250, 0, 500, 500},
      {"automatic wins over manual", both, 200, 100, true, 50, 0, 100, 100},
      {"zero ratio term", Auto(0, 3, coFit), 800, 600, false, 0, 0, 0, 0},
      {"manual", Manual(10, 20, 50, 50), 800, 600, true, 80, 120, 400, 300},
      {"manual rounds half to even", Manual(0, 0, 50, 50), 5, 5, true, 0, 0, 2, 2},
      {"manual beyond the image is clipped", Manual(60, 0, 60, 100), 800, 600, true, 480, 0, 320,
       600},
      {"manual entirely outside", Manual(120, 0, 10, 10), 800, 600, false, 0, 0, 0, 0},
      {"manual with nothing left", Manual(0, 0, 0, 50), 800, 600, false, 0, 0, 0, 0},
      {"no setting", TCropInfo{}, 800, 600, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 sentinels expose outputs that CropRectangle leaves untouched. When it returns false,
    // the outputs are not checked at all.
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_EQ(CropRectangle(&c.info, c.w, c.h, x, y, w, h), c.crops);
    if (!c.crops) continue;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, c.cw);
    EXPECT_EQ(h, c.ch);
  }
  int x, y, w, h;
  // A null crop setting means no crop rectangle.
  EXPECT_FALSE(CropRectangle(nullptr, 100, 100, x, y, w, h));
}

// Rows 875 to 3124 are exactly 2250 rows. Finding green in all four corners of a 3000 x 2250
// result shows the cut hits the band with no offset of even one row.
TEST(CropStep, HorizontalFourThreeOfAPortrait) {
  // Rows 875 .. 3124 green, the rest red: the crop must keep exactly the green band.
  imaging::WorkImage image =
      test::makeImage(3000, 4000, [](int, int y) { return y >= 875 && y <= 3124 ? kGreen : kRed; });
  const TCropInfo crop = Auto(4, 3, coHorizontal);
  ASSERT_FALSE(ProcCrop(&crop, image));
  ASSERT_EQ(image.width(), 3000);
  ASSERT_EQ(image.height(), 2250);
  const QImage q = imaging::toQImage(image);
  for (const QPoint p : {QPoint(0, 0), QPoint(2999, 0), QPoint(0, 2249), QPoint(2999, 2249)})
    EXPECT_TRUE(test::sameRgb(q.pixelColor(p), kGreen)) << p.x() << "," << p.y();
}

// The frame is the one from the CropRectangle "manual" case, 80, 120, 400 x 300. All four corners
// green proves the pixels come from exactly that frame.
TEST(CropStep, ManualGivesExactlyTheFrame) {
  // Columns 80 .. 479 and rows 120 .. 419 green, the rest red.
  imaging::WorkImage image = test::makeImage(800, 600, [](int x, int y) {
    return x >= 80 && x <= 479 && y >= 120 && y <= 419 ? kGreen : kRed;
  });
  const TCropInfo crop = Manual(10, 20, 50, 50);
  ASSERT_FALSE(ProcCrop(&crop, image));
  ASSERT_EQ(image.width(), 400);
  ASSERT_EQ(image.height(), 300);
  const QImage q = imaging::toQImage(image);
  for (const QPoint p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)})
    EXPECT_TRUE(test::sameRgb(q.pixelColor(p), kGreen)) << p.x() << "," << p.y();
}

// A null setting and a frame wholly right of the image (150 % left) both leave the image as it was
// and still return false.
TEST(CropStep, NothingToCrop) {
  imaging::WorkImage image = test::makeSolid(300, 200, kRed);
  const TCropInfo outside = Manual(150, 0, 10, 10);
  const TCropInfo* infos[] = {nullptr, &outside};
  for (const TCropInfo* info : infos) {
    ASSERT_FALSE(ProcCrop(info, image));
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 200);
  }
}

// ---- Colour correction --------------------------------------------------------------------

struct Stats {
  // The statistics are computed on the 0 to 255 channel values of every pixel, and each test
  // compares them before and after a correction.
  double mean = 0;    // over all channels
  double spread = 0;  // standard deviation over all channels
  double chroma = 0;  // mean of max(r,g,b) - min(r,g,b)
};

// The statistics use the QImage view, so they see the same 8-bit pixels the other assertions read.
Stats StatsOf(const imaging::WorkImage& image) {
  const QImage q = imaging::toQImage(image);
  double sum = 0, sum2 = 0, chroma = 0;
  const double n = double(q.width()) * q.height();
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x) {
      const QColor c = q.pixelColor(x, y);
      for (int v : {c.red(), c.green(), c.blue()}) {
        sum += v;
        sum2 += double(v) * v;
      }
      chroma += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    }
  Stats s;
  s.mean = sum / (3 * n);
  // Variance is E[v²] − mean², so spread is its square root.
  s.spread = std::sqrt(sum2 / (3 * n) - s.mean * s.mean);
  s.chroma = chroma / n;
  return s;
}

// A colourful gradient with mid tones, so that every adjustment has room both ways.
imaging::WorkImage Gradient(int w = 64, int h = 48) {
  // Red runs 40 to 210 and blue 200 to 50 across x, while green runs 60 to 180 down y. No channel
  // starts at 0 or 255, so brightening, darkening, contrast and saturation can each move the
  // statistics visibly.
  return test::makeImage(w, h, [w, h](int x, int y) {
    return QColor(40 + 170 * x / w, 60 + 120 * y / h, 200 - 150 * x / w);
  });
}

// A black and white checkerboard of 4-pixel squares.
imaging::WorkImage Checkerboard(int w, int h) {
  // The two values 50 and 200 give mean 125 and spread 75 when both sides are multiples of 8, as
  // with 1200 x 800.
  return test::makeImage(w, h, [](int x, int y) {
    return ((x / 4) + (y / 4)) % 2 ? QColor(200, 200, 200) : QColor(50, 50, 50);
  });
}

// Only the three sliders and the grey flag are set; every other field keeps its default.
TCorrectionInfo Correction(int brightness, int contrast, int saturation, bool grey = false) {
  TCorrectionInfo c;
  c.Brightness = brightness;
  c.Contrast = contrast;
  c.Saturation = saturation;
  c.Grayscale = grey;
  return c;
}

// A default-constructed setting and a null pointer must both leave every pixel byte-for-byte
// unchanged.
TEST(Correction, AllZeroLeavesThePixels) {
  imaging::WorkImage image = Gradient();
  const QImage before = imaging::toQImage(image);
  const TCorrectionInfo none;
  ASSERT_FALSE(ProcCorrection(&none, image));
  ASSERT_FALSE(ProcCorrection(nullptr, image));
  EXPECT_EQ(imaging::toQImage(image), before);
}

// Each case names a statistic and the sign its change must have. The change must exceed 1.0 in
// that direction; a sign of 0 skips the statistic.
TEST(Correction, Direction) {
  const Stats base = StatsOf(Gradient());
  struct Case {
    const char* name;
    TCorrectionInfo info;
    int mean, spread, chroma;  // expected sign of the change: -1, 0 (ignored) or +1
  } cases[] = {
      {"brighter", Correction(256, 0, 0), +1, 0, 0},
      {"darker", Correction(-50, 0, 0), -1, 0, 0},
      {"more contrast", Correction(0, 50, 0), 0, +1, 0},
      {"less contrast", Correction(0, -50, 0), 0, -1, 0},
      {"more saturation", Correction(0, 0, 256), 0, 0, +1},
      {"less saturation", Correction(0, 0, -50), 0, 0, -1},
  };
  // Every case starts from a fresh gradient, so the changes are measured against the same base
  // statistics.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::WorkImage image = Gradient();
    ASSERT_FALSE(ProcCorrection(&c.info, image));
    const Stats s = StatsOf(image);
    if (c.mean) {
      EXPECT_GT(c.mean * (s.mean - base.mean), 1.0);
    }
    if (c.spread) {
      EXPECT_GT(c.spread * (s.spread - base.spread), 1.0);
    }
    if (c.chroma) {
      EXPECT_GT(c.chroma * (s.chroma - base.chroma), 1.0);
    }
  }
}

// The extremes push every pixel to a fixed value or at least to grey. A grid of every fifth column
// and seventh row is sampled, with a tolerance of 1.
TEST(Correction, ExtremesSaturate) {
  struct Case {
    const char* name;
    TCorrectionInfo info;
    QColor everywhere;  // invalid: only the channels must be equal (grey)
  } cases[] = {
      {"full brightness is white", Correction(512, 0, 0), kWhite},
      {"no brightness is black", Correction(-100, 0, 0), QColor(0, 0, 0)},
      {"no contrast is mid grey", Correction(0, -100, 0), QColor(128, 128, 128)},
      {"no saturation is grey", Correction(0, 0, -100), QColor()},
      {"greyscale is grey", Correction(0, 0, 0, true), QColor()},
      {"greyscale stays grey when saturated", Correction(0, 0, 512, true), QColor()},
  };
  // When everywhere is invalid, only equal channels are required; that covers zero saturation,
  // greyscale, and greyscale combined with maximum saturation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::WorkImage image = Gradient();
    ASSERT_FALSE(ProcCorrection(&c.info, image));
    const QImage q = imaging::toQImage(image);
    for (int y = 0; y < q.height(); y += 7)
      for (int x = 0; x < q.width(); x += 5) {
        const QColor p = q.pixelColor(x, y);
        if (c.everywhere.isValid()) {
          ASSERT_TRUE(test::sameRgb(p, c.everywhere, 1)) << x << "," << y;
        } else {
          ASSERT_LE(std::abs(p.red() - p.green()), 1) << x << "," << y;
          ASSERT_LE(std::abs(p.green() - p.blue()), 1) << x << "," << y;
        }
      }
  }
}

// Pure green greyed to about 150 matches the 0.587 green weight of Rec. 601 luma (0.587 × 255 ≈
// 149.7). The image keeps its three bands rather than becoming one-band grey.
TEST(Correction, GreyUsesLuma) {
  imaging::WorkImage image = test::makeSolid(4, 4, kGreen);
  const TCorrectionInfo grey = Correction(0, 0, 0, true);
  ASSERT_FALSE(ProcCorrection(&grey, image));
  EXPECT_EQ(image.bands(), 3);
  EXPECT_TRUE(test::sameRgb(test::pixelAt(image, 1, 1), QColor(150, 150, 150), 1));
}

// Blur must lower the checkerboard's spread in both preview and conversion mode, and sharpening
// must raise it. The size must stay the same throughout.
TEST(Correction, BlurSmoothsAndSharpenAccentuates) {
  struct Case {
    const char* name;
    int blur, sharpen;
    bool preview;
    int direction;  // sign of the change of spread
  } cases[] = {
      {"preview blur", 2, 0, true, -1},
      {"conversion blur", 2, 0, false, -1},
      {"sharpen", 0, 60, false, +1},
  };
  const int w = 1200, h = 800;  // twice the conversion's blur width
  // The base spread is 75 for this 1200 x 800 checkerboard.
  const double base = StatsOf(Checkerboard(w, h)).spread;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::WorkImage image = Checkerboard(w, h);
    TCorrectionInfo info;
    info.Blur = c.blur;
    info.Sharpen = c.sharpen;
    info.IsPre = c.preview;
    ASSERT_FALSE(ProcCorrection(&info, image));
    EXPECT_EQ(image.width(), w);
    EXPECT_EQ(image.height(), h);
    EXPECT_GT(c.direction * (StatsOf(image).spread - base), 1.0);
  }
}

// Every correction on an image with alpha and on a one-band grey image: the band layout stays,
// alpha is carried through, nothing fails.
TEST(Correction, AlphaAndGreyImages) {
  // The grey image goes through a saved PNG so that loadImage produces a one-band image. Like the
  // other steps, loadImage signals success with false.
  test::ScratchDir dir;
  QImage grey(40, 30, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey.scanLine(y)[x] = static_cast<uchar>(x * 6);
  const QString greyPath = dir.file(QStringLiteral("grey.png"));
  ASSERT_TRUE(grey.save(greyPath));
  imaging::WorkImage greyImage;
  ASSERT_FALSE(imaging::loadImage(greyPath, greyImage));
  ASSERT_EQ(greyImage.bands(), 1);

  // The left half is opaque and the right half has alpha 64. Pixel (5, 5) and pixel (35, 5) sample
  // one side each.
  QImage alpha(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x)
      alpha.setPixelColor(x, y, QColor(200, 100, 50, x < 20 ? 255 : 64));
  imaging::WorkImage alphaImage;
  ASSERT_FALSE(imaging::fromQImage(alphaImage, alpha));
  ASSERT_TRUE(alphaImage.hasAlpha());

  TCorrectionInfo all = Correction(100, 30, 200, true);
  all.Blur = 2;
  all.Sharpen = 40;
  const TCorrectionInfo each[] = {Correction(100, 0, 0), Correction(0, 40, 0),
                                  Correction(0, 0, 300), Correction(0, 0, 0, true), all};
  // Every setting is tried on both sources in both modes. Because info is a copy and image is a
  // fresh copy of the source, no run affects the next.
  for (const imaging::WorkImage* source : {&greyImage, &alphaImage}) {
    for (bool preview : {false, true}) {
      for (TCorrectionInfo info : each) {
        info.IsPre = preview;
        imaging::WorkImage image = *source;
        ASSERT_FALSE(ProcCorrection(&info, image));
        EXPECT_EQ(image.bands(), source->bands());
        EXPECT_EQ(image.width(), 40);
        EXPECT_EQ(image.height(), 30);
        // Alpha values are checked only when there is no blur; the combined setting, which blurs,
        // is left out of this check.
        if (source->hasAlpha() && info.Blur == 0) {
          const QImage q = imaging::toQImage(image);
          EXPECT_EQ(q.pixelColor(5, 5).alpha(), 255);
          EXPECT_NEAR(q.pixelColor(35, 5).alpha(), 64, 1);
        }
      }
    }
  }
}

// A blur of 3 on 3000 x 2000 must hand back the same size.
TEST(Correction, ConversionBlurKeepsTheSize) {
  imaging::WorkImage image = Gradient(3000, 2000);
  TCorrectionInfo info;
  info.Blur = 3;
  ASSERT_FALSE(ProcCorrection(&info, image));
  EXPECT_EQ(image.width(), 3000);
  EXPECT_EQ(image.height(), 2000);
}

// Brightness values are applied in increasing order to the same base. Each sampled red value
// (every third pixel) must be at least the one from the previous value; the first value has
// nothing to compare with.
TEST(Correction, StrongerBrightnessNeverDarkens) {
  const imaging::WorkImage base = Gradient();
  QImage previous = imaging::toQImage(base);
  for (int b : {-100, -60, -20, 0, 100, 300, 512}) {
    imaging::WorkImage image = base;
    const TCorrectionInfo info = Correction(b, 0, 0);
    ASSERT_FALSE(ProcCorrection(&info, image));
    const QImage q = imaging::toQImage(image);
    if (b != -100) {
      for (int y = 0; y < q.height(); y += 3)
        for (int x = 0; x < q.width(); x += 3)
          ASSERT_GE(q.pixelColor(x, y).red(), previous.pixelColor(x, y).red()) << b;
    }
    previous = q;
  }
}

// ---- Crop shading -------------------------------------------------------------------------

TEST(DrawCropRegion, DimsOutsideTheRegionOnly) {
  // The region covers x 20 to 69 and y 10 to 49. Pixel (69, 49) must stay white; (70, 50) and the
  // far corner must be shaded.
  DrawCropRegion(QRectF(0, 0, 10, 10), nullptr);  // nothing to draw on: no effect, no crash
  QImage bmp(100, 80, QImage::Format_ARGB32);
  bmp.fill(Qt::white);
  DrawCropRegion(QRectF(20, 10, 50, 40), &bmp);
  const QColor inside = bmp.pixelColor(40, 30);
  const QColor outside = bmp.pixelColor(5, 5);
  EXPECT_EQ(inside, QColor(Qt::white));
  // White under grey 100 at alpha 128: about 177.
  EXPECT_NEAR(outside.red(), 177, 3);
  EXPECT_EQ(outside.red(), outside.green());
  EXPECT_EQ(outside.green(), outside.blue());
  EXPECT_EQ(bmp.pixelColor(69, 49), QColor(Qt::white));
  EXPECT_NE(bmp.pixelColor(70, 50), QColor(Qt::white));
  EXPECT_NE(bmp.pixelColor(99, 79), QColor(Qt::white));
}

}  // namespace
}  // namespace talvenor
