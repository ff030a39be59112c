/*
 * Tests of the text layer and of the shadow blur. Each layer test builds a TTextInfo with
 * `textInfo` and hands it to UpdateTextInfo, which sets the font, colours and alignment and
 * renders Bitmap; shadow tests first pass a TShadowInfo to UpdateShadowInfo and then read
 * ShadowBitmap. MeasureText supplies the line pitch, pen width and edge space that the bitmap
 * height and the line placement are checked against. The last test drives
 * TPBTextShadowPRoc::ShadowPRoc directly on a single opaque pixel.
 */
#include "text_layer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "text_shadow_proc.h"
#include "watermark_test_util.h"

namespace talvenor {
namespace {

// IsPre is true here, so the layer shows `lines` as typed; the per-source list is only used when
// IsPre is false.
TTextInfo textInfo(QStringList lines, TStringAlign align = saLeft) {
  TTextInfo info;
  info.Text = std::move(lines);
  info.IsPre = true;
  info.FontName = test::bundledFamily();
  info.FontColor = 0xFFFFFFFF;
  info.FontAlign = align;
  return info;
}

TEST(TextLayerTest, FontSizeFollowsTheLayerHeightWithinLimits) {
  struct Case {
    float height;
    int lines;
    int points;
  } const cases[] = {{100, 2, 50}, {20, 1, 24},  {1000, 1, 256},
                     {77, 1, 77},  {101, 2, 50}, {103, 2, 52}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " / " << c.lines);
    EXPECT_EQ(TPBTextLayer::FontSizeFor(c.height, c.lines), c.points);
  }

  // SetFont takes its point size from the height and line count (100 / 2 = 50) and keeps the
  // family.
  TPBTextLayer layer;
  layer.UpdateTextInfo(textInfo({"one", "two"}));
  layer.SetHeight(100);
  layer.SetFont(layer.Font());
  EXPECT_EQ(layer.Font().pointSize(), 50);
  EXPECT_EQ(layer.Font().family(), test::bundledFamily());
}

TEST(TextLayerTest, FamilyAvailability) {
  EXPECT_TRUE(TPBTextLayer::FamilyAvailable(test::bundledFamily()));
  EXPECT_FALSE(TPBTextLayer::FamilyAvailable(QStringLiteral("No Such Family Anywhere")));
  // An empty family name counts as unavailable.
  EXPECT_FALSE(TPBTextLayer::FamilyAvailable(QString()));
}

TEST(TextLayerTest, UpdateTextInfoTakesTheSettings) {
  TPBTextLayer layer;
  TTextInfo info = textInfo({"Hello"}, saRight);
  info.FontColor = 0xFF102030;
  info.EdgeEnable = true;
  info.EdgeThickness = 40;
  info.EdgeColor = 0xFF0000FF;
  info.FontStyle = FontStyleBold;
  layer.UpdateTextInfo(info);
  EXPECT_EQ(layer.Text(), QStringList{"Hello"});
  EXPECT_EQ(layer.BrushColor().rgba(), 0xFF102030u);
  EXPECT_EQ(layer.PenColor().rgba(), 0xFF0000FFu);
  EXPECT_EQ(layer.StringAlign(), saRight);
  EXPECT_TRUE(layer.Font().bold());
  // UpdateTextInfo lays the text out at 72 pixels per em, whatever the layer's height.
  EXPECT_EQ(layer.Font().pixelSize(), 72);
  ASSERT_FALSE(layer.Bitmap().isNull());
  // Ratio follows the rendered bitmap's aspect.
  EXPECT_FLOAT_EQ(layer.Ratio(),
                  static_cast<float>(layer.Bitmap().width()) / layer.Bitmap().height());
}

TEST(TextLayerTest, UpdateTextInfoWithoutLinesChangesNothing) {
  TPBTextLayer layer;
  layer.UpdateTextInfo(textInfo({"Hello"}));
  TTextInfo empty = textInfo({});
  empty.FontColor = 0xFF00FF00;
  empty.FontAlign = saCenter;
  // With no lines at all the whole update is ignored, including colour and alignment.
  layer.UpdateTextInfo(empty);
  EXPECT_EQ(layer.Text(), QStringList{"Hello"});
  EXPECT_EQ(layer.BrushColor().rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(layer.StringAlign(), saLeft);
}

TEST(TextLayerTest, AMissingFamilyKeepsTheFontButTakesColoursAndAlignment) {
  TPBTextLayer layer;
  layer.UpdateTextInfo(textInfo({"Hello"}));
  TTextInfo info = textInfo({"Hello"}, saCenter);
  info.FontName = QStringLiteral("No Such Family Anywhere");
  info.FontColor = 0xFF00FF00;
  // An unknown family leaves the previous font in place while the other settings still apply.
  layer.UpdateTextInfo(info);
  EXPECT_EQ(layer.Font().family(), test::bundledFamily());
  EXPECT_EQ(layer.BrushColor().rgba(), 0xFF00FF00u);
  EXPECT_EQ(layer.StringAlign(), saCenter);
}

TEST(TextLayerTest, LinesComeFromThePerSourceListOutsideThePreview) {
  TPBTextLayer layer;
  TTextInfo info = textInfo({"%name%"});
  info.IsPre = false;
  // Count indexes WarterMarkList, so Count 1 picks the second entry with its two lines.
  info.WarterMarkList = {{"first.jpg"}, {"second.jpg", "line 2"}};
  info.Count = 1;
  layer.UpdateTextInfo(info);
  EXPECT_EQ(layer.Text(), (QStringList{"second.jpg", "line 2"}));
  info.Count = 7;  // no resolved lines for that source: the typed text
  layer.UpdateTextInfo(info);
  EXPECT_EQ(layer.Text(), QStringList{"%name%"});
}

TEST(TextLayerTest, EmptyTextLeavesNoBitmap) {
  TPBTextLayer layer;
  // Lines that are all empty give a null bitmap, and Render then draws nothing.
  layer.UpdateTextInfo(textInfo({"", ""}));
  EXPECT_TRUE(layer.Bitmap().isNull());
  QImage canvas = test::transparentImage(50, 50);
  QPainter p(&canvas);
  layer.Render(p, PointF{0, 0});
  p.end();
  EXPECT_TRUE(test::inkBounds(canvas).isNull());
}

TEST(TextLayerTest, MeasureUsesTheLinePitchAndTheEdgeFactors) {
  TPBTextLayer layer;
  TTextInfo info = textInfo({"abc", "", "abcdef"});
  info.EdgeEnable = true;
  info.EdgeThickness = 50;
  layer.UpdateTextInfo(info);
  const TPBTextLayer::TextMetrics m = layer.MeasureText();
  EXPECT_FLOAT_EQ(m.LinePitch, 72);
  // k is the edge unit: the pen is k times EdgeThickness / 100, and the edge space per line is 0.4
  // k.
  const float k = 0.4f * m.CharAdvance;
  EXPECT_FLOAT_EQ(m.PenWidth, k * 50 / 100);
  EXPECT_FLOAT_EQ(m.EdgeHeight, 0.4f * k);
  EXPECT_FLOAT_EQ(layer.EdgeHeight(), m.EdgeHeight);
  ASSERT_EQ(m.LineWidths.size(), 3u);
  // An empty line still has a width entry, of zero; the widest line sets Width.
  EXPECT_EQ(m.LineWidths[1], 0);
  EXPECT_GT(m.LineWidths[2], m.LineWidths[0]);
  EXPECT_FLOAT_EQ(m.Width, m.LineWidths[2]);
  // Three lines: two pitches above the last line box, and the edge space once per line.
  const float hmax = m.Height - 2 * 72 - 3 * m.EdgeHeight;
  // What remains is the last line's box, between one and one and a half pitches high.
  EXPECT_GT(hmax, 72);
  EXPECT_LT(hmax, 72 * 1.5);
  EXPECT_EQ(layer.Bitmap().height(), static_cast<int>(std::lround(m.Height)));
  // Points: 30 points are 40 pixels at 96 dots per inch.
  QFont f = layer.Font();
  // 90 over 3 lines gives 30 points, and 30 * 96 / 72 = 40 pixels per em.
  layer.SetHeight(90);  // 3 lines of 30 points
  layer.SetFont(f);
  EXPECT_FLOAT_EQ(layer.EmPixels(), 40);
}

TEST(TextLayerTest, AlignmentPlacesShortLinesUnderLongOnes) {
  struct Case {
    TStringAlign align;
    const char* name;
  } const cases[] = {{saLeft, "left"}, {saCenter, "centre"}, {saRight, "right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPBTextLayer layer;
    layer.UpdateTextInfo(textInfo({"IIIIIIIIIIII", "II"}, c.align));
    const QImage& bmp = layer.Bitmap();
    ASSERT_FALSE(bmp.isNull());
    // The first line occupies one pitch plus its edge space, so ink below this row belongs to the
    // second line.
    const int split = static_cast<int>(72 + layer.EdgeHeight());  // the second line starts here
    const QRect top = test::inkBounds(bmp, 64, QRect(0, 0, bmp.width(), split));
    const QRect bottom =
        test::inkBounds(bmp, 64, QRect(0, split, bmp.width(), bmp.height() - split));
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(bottom.isNull());
    // The first line must be clearly wider, or the alignment checks below would not tell the cases
    // apart.
    ASSERT_GT(top.width(), 3 * bottom.width());
    if (c.align == saLeft) {
      EXPECT_NEAR(bottom.left(), top.left(), 2);
    }
    if (c.align == saRight) {
      EXPECT_NEAR(bottom.right(), top.right(), 2);
    }
    if (c.align == saCenter) {
      EXPECT_NEAR(bottom.center().x(), top.center().x(), 2);
    }
  }
}

// With a thick red edge and a white fill, both colours must appear as exact opaque pixels, which
// means the fill is drawn over the inner part of the stroke.
TEST(TextLayerTest, EdgeIsStrokedUnderTheFill) {
  TPBTextLayer layer;
  TTextInfo info = textInfo({"O"});
  info.FontColor = 0xFFFFFFFF;
  info.EdgeColor = 0xFFFF0000;
  info.EdgeEnable = true;
  info.EdgeThickness = 100;
  layer.UpdateTextInfo(info);
  int red = 0, white = 0;
  const QImage& bmp = layer.Bitmap();
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x) {
      const QRgb p = bmp.pixel(x, y);
      if (p == qRgba(255, 0, 0, 255)) ++red;
      if (p == qRgba(255, 255, 255, 255)) ++white;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(white, 200);

  // Without the edge, no pixel may be pure red.
  info.EdgeEnable = false;
  layer.UpdateTextInfo(info);
  const QImage& plain = layer.Bitmap();
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) ASSERT_NE(plain.pixel(x, y), qRgba(255, 0, 0, 255));
}

TEST(TextLayerTest, BitmapIsReducedToTheThumbButNeverBelowHalfTheDisplayedHeight) {
  TPBTextLayer layer;
  // A 100 x 100 thumb with a 10-pixel display height reduces the bitmap to 100 wide.
  layer.SetThumbSize(100, 100);
  layer.SetHeight(10);
  layer.UpdateTextInfo(textInfo({"A long line of text"}));
  const QImage& small = layer.Bitmap();
  EXPECT_EQ(small.width(), 100);
  EXPECT_LT(small.height(), 100);

  // Raising the displayed height to 200 stops the reduction at half of it, 100 rows, so the width
  // grows past the thumb.
  layer.SetHeight(200);  // displayed 200 high: the bitmap keeps 100 rows
  layer.UpdateTextBitmap();
  EXPECT_EQ(layer.Bitmap().height(), 100);
  EXPECT_GT(layer.Bitmap().width(), 100);
}

TEST(TextLayerTest, ShadowIsA200PixelWideSilhouette) {
  for (const QStringList& lines :
       {QStringList{"Shadow"}, QStringList{"A much longer line of text", "x"},
        QStringList{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}}) {
    SCOPED_TRACE(lines.join('|').toStdString());
    TPBTextLayer layer;
    // The shadow is rendered 200 wide whatever the text length, its height scaled by Height /
    // Width of the measured text.
    const TShadowInfo shadow{45, 10, 80, 2, 0x00336699};
    layer.UpdateShadowInfo(&shadow);
    layer.UpdateTextInfo(textInfo(lines));
    const TPBTextLayer::TextMetrics m = layer.MeasureText();
    const QImage& bmp = layer.ShadowBitmap();
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.width(), 200);
    EXPECT_EQ(bmp.height(), static_cast<int>(std::lround(m.Height * 200 / m.Width)));
  }
}

TEST(TextLayerTest, ShadowWithoutBlurIsASharpSilhouetteInTheShadowColour) {
  TPBTextLayer layer;
  // The fourth field is the blur; here it is 0.
  const TShadowInfo sharp{0, 10, 100, 0, 0x00336699};  // TColor: red 0x99, green 0x66, blue 0x33
  layer.UpdateShadowInfo(&sharp);
  TTextInfo info = textInfo({"Mark"});
  info.EdgeEnable = true;
  info.EdgeThickness = 30;
  layer.UpdateTextInfo(info);
  const QImage& bmp = layer.ShadowBitmap();
  ASSERT_EQ(bmp.format(), QImage::Format_ARGB32);
  int opaque = 0, partial = 0;
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x) {
      const QRgb p = bmp.pixel(x, y);
      // Every pixel, transparent ones included, carries the shadow colour; only alpha varies.
      ASSERT_EQ(p & 0x00FFFFFFu, 0x00996633u) << x << "," << y;
      if (qAlpha(p) == 255)
        ++opaque;
      else if (qAlpha(p) > 0)
        ++partial;
    }
  EXPECT_GT(opaque, 3 * partial);  // anti-aliased edges only

  // A blur of 3 spreads the silhouette, so fewer than half as many pixels remain fully opaque.
  const TShadowInfo soft{0, 10, 100, 3, 0x00336699};
  layer.UpdateShadowInfo(&soft);
  int softOpaque = 0;
  const QImage& blurred = layer.ShadowBitmap();
  for (int y = 0; y < blurred.height(); ++y)
    for (int x = 0; x < blurred.width(); ++x) softOpaque += qAlpha(blurred.pixel(x, y)) == 255;
  EXPECT_LT(softOpaque, opaque / 2);
}

TEST(TextShadowProcTest, GaussianSpreadsAlphaSymmetricallyAndKeepsItsSum) {
  struct Case {
    long double radius;
    int centre;  // expected alpha of the former single pixel
  } const cases[] = {{0, 255}, {-1, 255}, {1, 41}, {2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.radius));
    QImage bmp(21, 21, QImage::Format_ARGB32);
    bmp.fill(0);
    bmp.setPixel(10, 10, qRgba(10, 20, 30, 255));
    // The pixel keeps its own RGB, while fully transparent pixels take the passed colour's low 24
    // bits.
    TPBTextShadowPRoc::ShadowPRoc(bmp, c.radius, 0xFF0000FF, 1);
    EXPECT_NEAR(qAlpha(bmp.pixel(10, 10)), c.centre, 1);
    EXPECT_EQ(bmp.pixel(10, 10) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFFu);  // own colour
    EXPECT_EQ(bmp.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);  // transparent pixels take the colour
    EXPECT_EQ(qAlpha(bmp.pixel(9, 10)), qAlpha(bmp.pixel(11, 10)));
    EXPECT_EQ(qAlpha(bmp.pixel(10, 9)), qAlpha(bmp.pixel(10, 11)));
    int sum = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) sum += qAlpha(bmp.pixel(x, y));
    // The blur redistributes alpha, so the total stays near the single pixel's 255, within
    // rounding.
    EXPECT_NEAR(sum, 255, 25);
  }
}

}  // namespace
}  // namespace talvenor
