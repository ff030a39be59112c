// talvenor-cli run, end to end: the resize rules, border, rotation, crop, the output-size warning
// and colour correction, each set through the job file and checked on the pixels of the files
// written from a real photograph.
#include <cmath>
#include <functional>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "engine_texts.h"
#include "run_ops_support.h"

namespace talvenor {
namespace {

using test::bySize;
using test::CliResult;

// Base job for the PNG tests: output format, sources and destinations. Each test adds its
// operation fields to the returned object before running it.
QJsonObject pngJob(const QStringList& src, const QStringList& des) {
  return QJsonObject{{"Format", "ifPng"},
                     {"SrcFiles", QJsonArray::fromStringList(src)},
                     {"DesFiles", QJsonArray::fromStringList(des)}};
}

// A percent resize with Filter 1, the value bySize uses for bilinear, so the outputs can be
// checked against resampled().
QJsonObject byPercent(int percent) {
  return QJsonObject{{"ResizeType", "rtByPercent"},
                     {"PInfo", QJsonObject{{"Percent", percent}, {"Filter", 1}}}};
}

// The RGB of a TColor (0x00BBGGRR).
QRgb rgbOf(unsigned tcolor) {
  // A TColor keeps red in the low byte. For example, 0x00336699 gives red 0x99, green 0x66 and
  // blue 0x33, and the top byte is ignored.
  return qRgb(tcolor & 0xFF, (tcolor >> 8) & 0xFF, (tcolor >> 16) & 0xFF);
}

// `src` resampled to w x h the way the resize step does it (bilinear), as ARGB32.
QImage resampled(const QString& src, int w, int h) {
  imaging::WorkImage image;
  // Each imaging call returns false on success. A failure is recorded and an image is still
  // returned, so the caller's comparison then fails as well.
  EXPECT_FALSE(imaging::loadImage(src, image));
  EXPECT_FALSE(imaging::resample(image, w, h, imaging::ResampleFilter::Bilinear));
  // Converted to ARGB32 so that pixel() gives the same format that test::readPixels gives for the
  // program's output.
  return imaging::toQImage(image).convertToFormat(QImage::Format_ARGB32);
}

// The pixels of `area` of `actual` against `expected` placed with its top-left corner at
// area's: at most `maxShare` of them more than `maxDelta` apart.
::testing::AssertionResult sameContent(const QImage& actual, QRect area, const QImage& expected,
                                       QPoint expectedOrigin = {}, int maxDelta = 4,
                                       double maxShare = 0.002) {
  // Both rectangles must fit inside their images; otherwise the comparison fails with a message
  // before any pixel is read.
  if (!actual.rect().contains(area) ||
      !expected.rect().contains(QRect(expectedOrigin, area.size())))
    return ::testing::AssertionFailure() << "areas do not fit the images";
  // shift maps a pixel of area to its partner in expected. For example, area at (0, 200) with
  // origin (0, 0) gives shift (0, -200), so output row 200 is compared with reference row 0.
  const QPoint shift = expectedOrigin - area.topLeft();
  const double share = test::shareWhere(area, [&](int x, int y) {
    return test::channelDelta(actual.pixel(x, y), expected.pixel(x + shift.x(), y + shift.y())) >
           maxDelta;
  });
  // With the defaults, an 800 x 400 area may have up to 0.002 x 320000 = 640 pixels off by more
  // than 4.
  if (share > maxShare)
    return ::testing::AssertionFailure() << "share of differing pixels " << share;
  return ::testing::AssertionSuccess();
}

// Each test runs in its own scratch folder from CliJobTest, and p() names files in that folder.
class RunOperations : public test::CliJobTest {
 protected:
  // The photograph at 1000 x 500, the source of the resize examples.
  QString wideSource() {
    const QString path = p("wide.png");
    // The file is written only when it is missing, so all the cases of one test share one file.
    if (!QFile::exists(path)) test::writePhotoAt(path, 1000, 500);
    return path;
  }
};

TEST_F(RunOperations, CenterRulePutsThePictureBandOnTheBackgroundColour) {
  const QString src = wideSource();
  const unsigned background = 0x00336699;
  QJsonObject job = pngJob({src}, {p("out.png")});
  // Rule 2 fits the whole picture into the frame. 1000 x 500 becomes 800 x 400, which leaves (800
  // - 400) / 2 = 200 rows of background above and below.
  job["PSizeInfo"] = bySize(800, 800, 2, background);
  runClean(job);

  const QImage out = test::readPixels(p("out.png"));
  ASSERT_EQ(out.size(), QSize(800, 800));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 0, 800, 200), rgbOf(background)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 600, 800, 200), rgbOf(background)));
  // The band is compared with the source resampled the same way to 800 x 400, not with the source
  // file itself.
  EXPECT_TRUE(sameContent(out, QRect(0, 200, 800, 400), resampled(src, 800, 400)));
}

TEST_F(RunOperations, CropRuleGivesExactlyTheFrame) {
  struct Case {
    int w, h;
    QSize cover;  // the size the picture is resampled to before the cut
  };
  // 300 x 300: the cover comes out one pixel short (599 x 299) and is padded to the frame.
  const std::vector<Case> cases{
      {400, 400, {800, 400}}, {300, 300, {599, 299}}, {1000, 200, {1000, 500}}};
  const QString src = wideSource();
  for (const Case& c : cases) {
    // Names the frame in any failure reported inside this iteration.
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    QJsonObject job = pngJob({src}, {p("out.png")});
    // Rule 3 scales the picture until it covers the frame, then cuts the overflow. For a 400 x 400
    // frame, the 1000 x 500 source covers it at 800 x 400.
    job["PSizeInfo"] = bySize(c.w, c.h, 3);
    runClean(job);
    const QImage out = test::readPixels(p("out.png"));
    // An ASSERT failure ends the whole test, so the remaining cases are not run.
    ASSERT_EQ(out.size(), QSize(c.w, c.h));
    // The overflow is cut equally from both sides.
    const int left = (c.cover.width() - c.w) / 2, top = (c.cover.height() - c.h) / 2;
    // For 300 x 300, left is (599 - 300) / 2 = 149 and top is (299 - 300) / 2, which integer
    // division truncates to 0. inside is 300 x 299, so the padded last row is not compared. For
    // 1000 x 200, top is (500 - 200) / 2 = 150.
    const QRect inside(0, 0, std::min(c.w, c.cover.width()), std::min(c.h, c.cover.height()));
    // The reference is the cover-sized resample, read from (left, top), which is the point of the
    // cover that lands at the frame's corner.
    EXPECT_TRUE(sameContent(out, inside, resampled(src, c.cover.width(), c.cover.height()),
                            QPoint(left, top)));
  }
}

TEST_F(RunOperations, PercentBorderOnTheCenterRuleGrowsTheCanvas) {
  const QString src = wideSource();
  const unsigned background = 0x00FF0000, border = 0x000000FF;
  QJsonObject job = pngJob({src}, {p("out.png")});
  job["PSizeInfo"] = bySize(400, 400, 2, background);
  // With BorderMethod 1 the 10s are percentages of the picture: 10 % of 400 is 40 and 10 % of 200
  // is 20, the widths that the checks below expect.
  job["PBorder"] = QJsonObject{{"Left", 10},
                               {"Right", 10},
                               {"Top", 10},
                               {"Bottom", 10},
                               {"Color", static_cast<qint64>(border)},
                               {"BorderMethod", 1},
                               {"ApplyBorder", true}};
  runClean(job);

  // The picture is 400 x 200; the border adds 40 + 40 columns and 20 + 20 rows; the canvas
  // centres the 480 x 240 result on 480 x 440.
  const QImage out = test::readPixels(p("out.png"));
  // The 400 x 400 canvas grows by the whole border on each axis, giving 400 + 80 = 480 and 400 +
  // 40 = 440. The 240-row result sits (440 - 240) / 2 = 100 rows from the top.
  ASSERT_EQ(out.size(), QSize(480, 440));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 0, 480, 100), rgbOf(background)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 340, 480, 100), rgbOf(background)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 100, 480, 20), rgbOf(border)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 320, 480, 20), rgbOf(border)));
  // The side bands span only rows 120 to 319, between the top and bottom border bands, so each
  // corner is checked once.
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 120, 40, 200), rgbOf(border)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(440, 120, 40, 200), rgbOf(border)));
  EXPECT_TRUE(sameContent(out, QRect(40, 120, 400, 200), resampled(src, 400, 200)));
}

TEST_F(RunOperations, StoredRotationTurnsThePicture) {
  struct Case {
    float angle;
    QSize size;
    // The source pixel shown at output (u, v) of a W x H source.
    std::function<QPoint(int u, int v, int W, int H)> from;
  };
  // A positive angle turns the picture counter-clockwise. At 90, the output's (0, 0) shows source
  // (W - 1, 0), which is the source's top-right. 270 and -90 share one mapping, and every case
  // except 180 swaps 600 x 450 to 450 x 600.
  const std::vector<Case> cases{
      {90, {450, 600}, [](int u, int v, int W, int) { return QPoint(W - 1 - v, u); }},  // ccw
      {-90, {450, 600}, [](int u, int v, int, int H) { return QPoint(v, H - 1 - u); }},
      {180, {600, 450}, [](int u, int v, int W, int H) { return QPoint(W - 1 - u, H - 1 - v); }},
      {270, {450, 600}, [](int u, int v, int, int H) { return QPoint(v, H - 1 - u); }},
  };
  const QString src = p("photo.png");
  // The source is written fresh and read back through the same adapter, so the expected pixels are
  // those of the decoded file.
  test::writePhotoAt(src, 600, 450);
  const QImage source = test::readPixels(src);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    QJsonObject job = pngJob({src}, {p("out.png")});
    // The angle is tied to a file through FileName, which here holds the exact path the job lists
    // as its source.
    job["PRotate"] =
        QJsonObject{{"InfoList", QJsonArray{QJsonObject{{"FileName", src}, {"Rotate", c.angle}}}}};
    runClean(job);
    const QImage out = test::readPixels(p("out.png"));
    ASSERT_EQ(out.size(), c.size);
    // Each output pixel is compared with the source pixel that c.from picks. At most 0.2 % may
    // differ by more than 4 in a channel.
    const double share = test::shareWhere(out.rect(), [&](int u, int v) {
      const QPoint s = c.from(u, v, source.width(), source.height());
      return test::channelDelta(out.pixel(u, v), source.pixel(s)) > 4;
    });
    EXPECT_LT(share, 0.002);
  }
}

TEST_F(RunOperations, AutomaticAndManualCropCutTheirRectangle) {
  struct Case {
    const char* name;
    QSize source;
    QJsonObject crop;
    QRect kept;
  };
  // Only the orientation varies between the automatic cases; the ratio is 4:3 in every one.
  const auto autoCrop = [](const char* orientation) {
    return QJsonObject{{"PCropAuto", QJsonObject{{"RatioIdx", 0},
                                                 {"ScaleWidth", 4},
                                                 {"ScaleHeight", 3},
                                                 {"Orientation", orientation}}}};
  };
  // Horizontal on 3000 x 4000 keeps the width: 3000 x 3 / 4 = 2250 rows, starting at (4000 - 2250)
  // / 2 = 875. Vertical on 1000 x 500 keeps the height: 500 x 3 / 4 = 375 columns, starting at
  // (1000 - 375) / 2 = 312. Fit on the landscape keeps 666 columns from (1000 - 666) / 2 = 167.
  // The manual values are percentages: 10 % of 800 is 80, 20 % of 600 is 120, and 50 % gives 400 x
  // 300.
  const std::vector<Case> cases{
      {"4:3 horizontal of a portrait",
       {3000, 4000},
       autoCrop("coHorizontal"),
       {0, 875, 3000, 2250}},
      {"4:3 fit turns to 3:4", {3000, 4000}, autoCrop("coFit"), {0, 0, 3000, 4000}},
      {"4:3 vertical", {300, 400}, autoCrop("coVertical"), {0, 0, 300, 400}},
      {"4:3 vertical of a landscape", {1000, 500}, autoCrop("coVertical"), {312, 0, 375, 500}},
      // The height limits: 3 x (500 / 3) held as a double comes out just below 500.
      {"4:3 fit of a landscape", {1000, 500}, autoCrop("coFit"), {167, 0, 666, 499}},
      {"manual 10/20/50/50",
       {800, 600},
       QJsonObject{
           {"PCropManual", QJsonObject{{"Left", 10}, {"Top", 20}, {"Width", 50}, {"Height", 50}}}},
       {80, 120, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // JPEG sources decode the same way every time; the crop itself must not change a pixel.
    const QString src =
        p(QStringLiteral("src-%1x%2.jpg").arg(c.source.width()).arg(c.source.height()));
    // Sources are named by size, so cases of the same size reuse one file.
    if (!QFile::exists(src)) test::writePhotoAt(src, c.source.width(), c.source.height());
    QJsonObject job = pngJob({src}, {p("out.png")});
    job["PFormatInfo"] = QJsonObject{{"Compression", 1}};
    job["PCrop"] = c.crop;
    runClean(job);
    const QImage out = test::readPixels(p("out.png"));
    ASSERT_EQ(out.size(), c.kept.size());
    // A delta and share of 0 require every output pixel to equal the decoded source pixel, offset
    // by kept's top-left corner.
    EXPECT_TRUE(sameContent(out, out.rect(), test::readPixels(src), c.kept.topLeft(), 0, 0));
  }
}

TEST_F(RunOperations, OutputsOver9999PixelsAreAskedAboutAndCancelEndsTheRun) {
  // Each carriage return of the warning text becomes the two characters backslash and r, which is
  // the form the message lines below are expected in.
  const QString text =
      QString(texts::kSizeExceeded).replace(QLatin1Char('\r'), QLatin1String("\\r"));
  test::writePhotoAt(p("small.jpg"), 30, 40);   // 2000 %: 600 x 800
  test::writePhotoAt(p("strip.jpg"), 600, 40);  // 2000 %: 12000 x 800
  test::writePhotoAt(p("small2.jpg"), 30, 40);

  // Only strip.jpg goes over 9999 pixels; the small sources stay at 600 x 800.
  QJsonObject job{{"Format", "ifJpg"},
                  {"SrcFiles", QJsonArray{p("small.jpg"), p("strip.jpg"), p("small2.jpg")}},
                  {"DesFiles", QJsonArray{p("a.jpg"), p("b.jpg"), p("c.jpg")}},
                  {"PSizeInfo", byPercent(2000)},
                  {"Answers", QJsonObject{{"SizeExceeded", "Cancel"}}}};
  // The run still exits 0 after Cancel. small.jpg is converted, strip.jpg's question is answered
  // Cancel, and nothing after it runs, so one of three is counted.
  CliResult r = runJob(job);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Converted: 1\nTotal: 3\n");
  EXPECT_EQ(r.errLines, QStringList("MESSAGE warning: " + text + " -> Cancel"));
  EXPECT_EQ(test::readPixels(p("a.jpg")).size(), QSize(600, 800));
  EXPECT_FALSE(QFile::exists(p("b.jpg")));
  EXPECT_FALSE(QFile::exists(p("c.jpg")));  // the run ended: the third source is not converted

  // OK goes on with the oversized image, and the question comes again for each one.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) QFile::remove(p(name));
  // strip.jpg is listed twice, so the second oversized source must ask again and there are two
  // message lines. a.jpg and c.jpg are its two outputs.
  job["SrcFiles"] = QJsonArray{p("strip.jpg"), p("small.jpg"), p("strip.jpg")};
  job["Answers"] = QJsonObject{{"SizeExceeded", "OK"}};
  r = runJob(job);
  EXPECT_EQ(r.out, "Converted: 3\nTotal: 3\n");
  EXPECT_EQ(r.errLines, QStringList({"MESSAGE warning: " + text + " -> OK",
                                     "MESSAGE warning: " + text + " -> OK"}));
  EXPECT_EQ(test::readPixels(p("a.jpg")).size(), QSize(12000, 800));
  EXPECT_EQ(test::readPixels(p("c.jpg")).size(), QSize(12000, 800));
}

TEST_F(RunOperations, TheBorderCountsTowardsTheSizeLimit) {
  struct Case {
    int border;
    bool asked;
  };
  // 1000 % of 999 pixels is 9990: 4 pixels of border on each side stay within 9999, 5 do not.
  const std::vector<Case> cases{{0, false}, {4, false}, {5, true}, {10, true}};
  test::writePhotoAt(p("src.jpg"), 999, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << c.border);
    // The output is removed before each case, so the existence check below sees only this run's
    // file.
    QFile::remove(p("out.jpg"));
    // Only Left and Right are set, so only the width grows. With BorderMethod 0 the border counts
    // in pixels, as the expected width of 9990 + 2 x border shows.
    QJsonObject job{
        {"Format", "ifJpg"},
        {"SrcFiles", QJsonArray{p("src.jpg")}},
        {"DesFiles", QJsonArray{p("out.jpg")}},
        {"PSizeInfo", byPercent(1000)},
        {"PBorder",
         QJsonObject{
             {"Left", c.border}, {"Right", c.border}, {"ApplyBorder", true}, {"BorderMethod", 0}}},
        {"Answers", QJsonObject{{"SizeExceeded", "Cancel"}}}};
    const CliResult r = runJob(job);
    // Cancel writes nothing, so each case either asks once and leaves no file, or asks nothing and
    // leaves one.
    EXPECT_EQ(r.errLines.size(), c.asked ? 1 : 0);
    EXPECT_EQ(QFile::exists(p("out.jpg")), !c.asked);
    if (!c.asked) {
      // For a border of 4, the output is 9990 + 8 = 9998 columns.
      EXPECT_EQ(test::readPixels(p("out.jpg")).width(), 9990 + 2 * c.border);
    }
  }
}

// Measures of a picture that the correction settings move in a known direction.
struct Measures {
  double luma = 0;    // mean Rec. 601 luma
  double spread = 0;  // standard deviation of the luma
  double chroma = 0;  // mean of max - min channel
  int maxChroma = 0;  // largest max - min channel
  double edges = 0;   // mean absolute luma step between horizontal neighbours
};

Measures measure(const QImage& image) {
  Measures m;
  const auto luma = [](QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); };
  double sum2 = 0;
  // n is computed as a double, so the pixel count cannot overflow an int product.
  const double n = static_cast<double>(image.width()) * image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      const double l = luma(c);
      m.luma += l;
      sum2 += l * l;
      const int chroma =
          std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
      m.chroma += chroma;
      m.maxChroma = std::max(m.maxChroma, chroma);
      // One step is added for each pixel after the first of its row, but the sum is divided by all
      // n pixels. Before and after have the same size, so the divisor cancels in the ratio checks.
      if (x > 0) m.edges += std::abs(l - luma(image.pixel(x - 1, y)));
    }
  m.luma /= n;
  // The variance is the mean square minus the squared mean. Rounding can push it just below zero,
  // so it is clamped before the square root.
  m.spread = std::sqrt(std::max(0.0, sum2 / n - m.luma * m.luma));
  m.chroma /= n;
  m.edges /= n;
  return m;
}

TEST_F(RunOperations, CorrectionFromTheJobTakesEffect) {
  struct Case {
    const char* name;
    QJsonObject correct;
    std::function<void(const Measures& before, const Measures& after)> check;
  };
  // Each case sets one correction field and checks the measure it should move, with a margin. For
  // example, brightness -50 must lower the mean luma by more than 40 levels, and saturation -100
  // must leave no pixel whose channels lie more than 2 apart.
  const std::vector<Case> cases{
      {"brightness up",
       {{"Brightness", 256}},
       [](const Measures& b, const Measures& a) { EXPECT_GT(a.luma, b.luma + 40); }},
      {"brightness down",
       {{"Brightness", -50}},
       [](const Measures& b, const Measures& a) { EXPECT_LT(a.luma, b.luma - 40); }},
      {"contrast up",
       {{"Contrast", 50}},
       [](const Measures& b, const Measures& a) { EXPECT_GT(a.spread, b.spread * 1.25); }},
      {"contrast down",
       {{"Contrast", -50}},
       [](const Measures& b, const Measures& a) { EXPECT_LT(a.spread, b.spread * 0.7); }},
      {"saturation up",
       {{"Saturation", 256}},
       [](const Measures& b, const Measures& a) { EXPECT_GT(a.chroma, b.chroma * 1.4); }},
      {"saturation -100 is grey",
       {{"Saturation", -100}},
       [](const Measures&, const Measures& a) { EXPECT_LE(a.maxChroma, 2); }},
      {"grayscale",
       {{"Grayscale", true}},
       [](const Measures& b, const Measures& a) {
         EXPECT_EQ(a.maxChroma, 0);
         EXPECT_NEAR(a.luma, b.luma, 2);
       }},
      {"blur",
       {{"Blur", 3}},
       [](const Measures& b, const Measures& a) {
         // Blur must flatten the steps between neighbours while keeping the mean luma within 2.
         EXPECT_LT(a.edges, b.edges * 0.8);
         EXPECT_NEAR(a.luma, b.luma, 2);
       }},
      {"sharpen",
       {{"Sharpen", 60}},
       [](const Measures& b, const Measures& a) { EXPECT_GT(a.edges, b.edges * 1.2); }},
  };
  const QString src = test::photoPath();
  QJsonObject plain = pngJob({src}, {p("plain.png")});
  // The reference is the same photograph run through a job without PCorrect, so both sides are
  // program output decoded the same way.
  runClean(plain);
  const Measures before = measure(test::readPixels(p("plain.png")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject job = pngJob({src}, {p("out.png")});
    job["PCorrect"] = c.correct;
    runClean(job);
    const QImage out = test::readPixels(p("out.png"));
    // 600 x 450 is the photograph's size. No resize is set, so a correction must keep that size.
    ASSERT_EQ(out.size(), QSize(600, 450));
    c.check(before, measure(out));
  }
}

}  // namespace
}  // namespace talvenor
