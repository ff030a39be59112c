/*
 * Tests the geometry and drawing of a single layer through the PlainLayer test type. Align places
 * a layer by percentage offsets within a picture area, and Resize scales it against a background
 * while keeping its anchor. The other tests cover handle drags in the layer's own rotated frame,
 * hit tests on the rotated outline and moving the layer. They also check shadow offsets, tiled
 * unit bitmaps with gaps, and rendering with rotation, opacity, shadow and tiling.
 */
#include "layer.h"

#include <cmath>

#include <QPainter>

#include <gtest/gtest.h>

#include "watermark_test_util.h"

namespace talvenor {
namespace {

using test::PlainLayer;

// The axis starts at the centre of the rectangle, (50, 50) for 100 x 100.
TEST(LayerTest, DefaultsOfANewLayer) {
  PlainLayer layer;
  layer.SetGeometry(0, 0, 100, 100);
  EXPECT_EQ(layer.WrapMode(), wmManual);
  EXPECT_EQ(layer.Opacity(), 100);
  EXPECT_TRUE(layer.Visible());
  EXPECT_TRUE(layer.Selectable());
  EXPECT_FALSE(layer.Selected());
  EXPECT_TRUE(layer.AspectRatio());
  EXPECT_FALSE(layer.ShadowEnable());
  EXPECT_EQ(layer.ThumbWidth(), 1000);
  EXPECT_EQ(layer.ThumbHeight(), 1000);
  EXPECT_EQ(layer.Axis(), (PointF{50, 50}));
  EXPECT_TRUE(layer.Tracker().DrawLines());
  EXPECT_TRUE(layer.Tracker().DrawRotate());
  EXPECT_EQ(layer.Tracker().Parent(), &layer);
}

// Offsets are percentages of the background; origin is the top-left of the picture area; x and y
// are the expected corner.
struct AlignCase {
  const char* name;
  TAlignMode mode;
  int offsetX, offsetY;
  float w, h, backW, backH;
  PointF origin;
  float x, y;
};

TEST(LayerTest, AlignPlacesTheRectangleOnThePictureArea) {
  // Example: centred, 200 wide on 800 gives 300, and an offset of 10 adds 10% of 800, 80, making
  // 380; vertically 250 with -5% of 600, -30, gives 220. Bottom right with offsets 1 adds 8 and 6.
  // The 201-wide centre 299.5 is rounded to 300, while the fractional bottom-right corner 599.5 is
  // kept.
  const AlignCase cases[] = {
      {"center with offsets", amCenter, 10, -5, 200, 100, 800, 600, {0, 0}, 380, 220},
      {"top left on a band", amTopLeft, 0, 0, 200, 100, 800, 400, {0, 200}, 0, 200},
      {"top center", amTopCenter, 0, 0, 200, 100, 800, 600, {0, 0}, 300, 0},
      {"bottom right, fractional",
       amButtomRight,
       0,
       0,
       200.5f,
       100.25f,
       800,
       600,
       {0, 0},
       599.5f,
       499.75f},
      {"bottom right, offsets move right and down",
       amButtomRight,
       1,
       1,
       200,
       100,
       800,
       600,
       {0, 0},
       608,
       506},
      {"center left", amCenterLeft, 0, 0, 200, 100, 800, 600, {10, 20}, 10, 270},
      {"bottom center, rounded centre", amButtomCenter, 0, 0, 201, 100, 800, 600, {0, 0}, 300, 500},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLayer layer(100, 50);
    layer.SetGeometry(0, 0, c.w, c.h);
    // The rotation is set before aligning to show that Align keeps it.
    layer.SetRotate(30);
    layer.Align(c.backW, c.backH, TAlignInfo{c.mode, c.offsetX, c.offsetY}, c.origin);
    EXPECT_FLOAT_EQ(layer.X(), c.x);
    EXPECT_FLOAT_EQ(layer.Y(), c.y);
    // The axis is the centre of the placed rectangle and the rotation is kept.
    EXPECT_FLOAT_EQ(layer.Axis().X, c.x + c.w / 2);
    EXPECT_FLOAT_EQ(layer.Axis().Y, c.y + c.h / 2);
    EXPECT_DOUBLE_EQ(layer.Rotate(), 30);
  }
}

// Scale is a percentage of the background side that limits the layer.
struct ResizeCase {
  const char* name;
  TAlignMode mode;
  float ratio, scale, backW, backH;
  float w, h;  // expected size
  float x, y;  // expected corner, starting from a 100 x 100 layer at (0, 0)
};

TEST(LayerTest, ResizeScalesRelativeToTheBackgroundKeepingTheAnchor) {
  // Ratio 2 is below the background's 2.5, so 50% of the height 400 gives 200 high and 400 wide;
  // ratio 4 is above 2.5, so 50% of the width gives 500 x 125. Bottom right keeps its corner at
  // (100, 100): 100 - 400 = -300 and 100 - 200 = -100; the centre (50, 50) gives -150 and -50.
  const ResizeCase cases[] = {
      {"taller than background: height rules", amTopLeft, 2, 50, 1000, 400, 400, 200, 0, 0},
      {"wider than background: width rules", amTopLeft, 4, 50, 1000, 400, 500, 125, 0, 0},
      {"scale 100 touches two sides", amTopLeft, 1, 100, 300, 200, 200, 200, 0, 0},
      {"bottom right keeps its corner", amButtomRight, 2, 50, 1000, 400, 400, 200, -300, -100},
      {"centre keeps its centre", amCenter, 2, 50, 1000, 400, 400, 200, -150, -50},
      {"minimum size", amTopLeft, 4, 0.0001f, 1000, 400, 4, 1, 0, 0},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLayer layer;
    layer.SetGeometry(0, 0, 100, 100);
    layer.SetRatioForTest(c.ratio);
    // the minimum follows the content bitmap's shape
    layer.SetBitmap(
        QImage(static_cast<int>(c.ratio * 10), 10, QImage::Format_ARGB32_Premultiplied));
    layer.Resize(c.mode, c.scale, c.backW, c.backH);
    EXPECT_FLOAT_EQ(layer.Width(), c.w);
    EXPECT_FLOAT_EQ(layer.Height(), c.h);
    EXPECT_FLOAT_EQ(layer.X(), c.x);
    EXPECT_FLOAT_EQ(layer.Y(), c.y);
  }
}

// A zero background side or a zero ratio makes both Resize and ResizeUnitImage return without
// changing the size.
TEST(LayerTest, ResizeWithZeroRatioOrBackgroundChangesNothing) {
  PlainLayer layer;
  layer.SetGeometry(5, 5, 100, 100);
  layer.Resize(amTopLeft, 50, 1000, 0);
  EXPECT_FLOAT_EQ(layer.Width(), 100);
  layer.SetRatioForTest(0);
  layer.Resize(amTopLeft, 50, 1000, 400);
  layer.ResizeUnitImage(50, 1000, 400);
  EXPECT_FLOAT_EQ(layer.Width(), 100);
  EXPECT_FLOAT_EQ(layer.UnitWidth(), 100);
}

// The distance is a percentage of the shorter side, 100 here, so 10 gives 10 pixels; angle 0
// points right, 90 points down on screen and 180 points left.
TEST(LayerTest, ShadowOffsetFollowsAngleAndDistance) {
  struct Case {
    long double angle;
    int distance;
    float x, y;
  } const cases[] = {
      {45, 10, 7.0710678f, 7.0710678f},  // a = 100, the shorter side
      {0, 10, 10, 0},
      {90, 20, 0, 20},
      {180, 10, -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.angle));
    PlainLayer layer;
    layer.SetGeometry(0, 0, 200, 100);
    layer.SetShadowDistance(c.distance);
    layer.SetShadowAngle(c.angle);
    EXPECT_NEAR(layer.ShadowX(), c.x, 1e-4);
    EXPECT_NEAR(layer.ShadowY(), c.y, 1e-4);
  }
  // An angle outside 0..360 leaves the previous offset.
  PlainLayer layer;
  layer.SetGeometry(0, 0, 200, 100);
  layer.SetShadowDistance(10);
  layer.SetShadowAngle(90);
  // Both 400 and -1 are rejected, so the offset for 90 degrees, (0, 10), stays.
  for (long double bad : {400.0L, -1.0L}) {
    layer.SetShadowAngle(bad);
    EXPECT_NEAR(layer.ShadowX(), 0, 1e-4);
    EXPECT_NEAR(layer.ShadowY(), 10, 1e-4);
  }
}

// 10% of 1000 x 500 gives a 100 x 50 tile; a gap of 20% adds 20 and 10, giving 120 x 60 with the
// picture in the top-left and the gap on the right and bottom, and opacity 50 gives an alpha of
// about 128.
TEST(LayerTest, TileBitmapHasTheGapOnTheRightAndBottomAndTheOpacityBuiltIn) {
  PlainLayer layer(100, 50, Qt::red);
  layer.SetWrapMode(wmTile);
  layer.ResizeUnitImage(10, 1000, 500);  // 100 x 50 tile
  ASSERT_FLOAT_EQ(layer.UnitWidth(), 100);
  ASSERT_FLOAT_EQ(layer.UnitHeight(), 50);
  layer.SetUnitGap(20);
  layer.SetOpacity(50);  // rebuilds the tile in tile mode
  const QImage& tile = layer.UnitBitmap();
  ASSERT_EQ(tile.size(), QSize(120, 60));
  EXPECT_EQ(test::inkBounds(tile), QRect(0, 0, 100, 50));
  EXPECT_NEAR(qAlpha(tile.pixel(50, 25)), 128, 1);
  EXPECT_FALSE(layer.Selectable());  // tiled layers are not edited with the mouse
}

// 0.01% of 1000 would be 0.1; the shorter side is held at one pixel and the longer one follows the
// 4:1 shape.
TEST(LayerTest, TinyTilesKeepOnePixelOnTheShorterSide) {
  PlainLayer wide(400, 100);
  wide.ResizeUnitImage(0.01f, 1000, 1000);
  EXPECT_FLOAT_EQ(wide.UnitWidth(), 4);
  EXPECT_FLOAT_EQ(wide.UnitHeight(), 1);
  PlainLayer tall(100, 400);
  tall.ResizeUnitImage(0.01f, 1000, 1000);
  EXPECT_FLOAT_EQ(tall.UnitWidth(), 1);
  EXPECT_FLOAT_EQ(tall.UnitHeight(), 4);
}

// cx and cy are the cursor position; x, y, w and h are the expected rectangle.
struct DragCase {
  const char* name;
  TTrackerNode node;
  bool aspect;
  int cx, cy;
  float x, y, w, h;
};

// SE to (150, 60) gives width 140, and with the aspect ratio the height becomes 70 whatever the
// cursor's y; NW to (0, 5) keeps the right edge at 110 and the bottom at 60; NC with the aspect
// ratio raises the top to 0, and width 120 grows from the fixed left edge; SC above the top stops
// at a height of 1.
TEST(LayerTest, DraggingAHandleMovesItsEdgesAndKeepsTheOthers) {
  // A 100 x 50 layer at (10, 10), ratio 2.
  const DragCase cases[] = {
      {"SE with aspect ratio", tnSE, true, 150, 60, 10, 10, 140, 70},
      {"SE without aspect ratio", tnSE, false, 150, 70, 10, 10, 140, 60},
      {"NW without aspect ratio", tnNW, false, 0, 5, 0, 5, 110, 55},
      {"NC with aspect ratio grows to the right", tnNC, true, 50, 0, 10, 0, 120, 60},
      {"CE with aspect ratio grows downwards", tnCE, true, 130, 30, 10, 10, 120, 60},
      {"CW without aspect ratio", tnCW, false, 20, 30, 20, 10, 90, 50},
      {"SC shrinks to the minimum", tnSC, false, 50, -100, 10, 10, 100, 1},
      {"rotate handle does not resize", tnRotate, true, 500, 500, 10, 10, 100, 50},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLayer layer(200, 100);
    layer.SetGeometry(10, 10, 100, 50);
    layer.SetAspectRatio(c.aspect);
    layer.Resize(c.node, c.cx, c.cy);
    EXPECT_FLOAT_EQ(layer.X(), c.x);
    EXPECT_FLOAT_EQ(layer.Y(), c.y);
    EXPECT_FLOAT_EQ(layer.Width(), c.w);
    EXPECT_FLOAT_EQ(layer.Height(), c.h);
  }
}

// The centre is (60, 35), so the SE corner (110, 60) appears at (10, 10); the cursor at (0, 5) is
// 10 left and 5 up on screen, which is 10 right and 5 down in the layer's frame, giving 110 x 55
// with the unturned corner left where it was.
TEST(LayerTest, DraggingOnARotatedLayerWorksInTheLayersFrame) {
  // Turned by 180 degrees about its centre, the SE handle is on screen at the top-left corner.
  PlainLayer layer(200, 100);
  layer.SetGeometry(10, 10, 100, 50);
  layer.SetRotate(180);
  layer.SetAspectRatio(false);
  layer.Resize(tnSE, 0, 5);  // 10 further out on screen means 10 further out in the frame
  EXPECT_FLOAT_EQ(layer.Width(), 110);
  EXPECT_FLOAT_EQ(layer.Height(), 55);
  EXPECT_FLOAT_EQ(layer.X(), 10);
  EXPECT_FLOAT_EQ(layer.Y(), 10);
}

// Turned 90 degrees about (100, 10), the bar covers x 90..110 and y -90..110, so points above and
// below become hits and (150, 10) no longer is.
TEST(LayerTest, HitTestFollowsTheRotatedOutline) {
  PlainLayer layer(200, 20);
  layer.SetGeometry(0, 0, 200, 20);  // axis (100, 10)
  EXPECT_TRUE(layer.CursorInRect(150, 10));
  EXPECT_FALSE(layer.CursorInRect(100, 80));
  EXPECT_FALSE(layer.CursorInRect(200, 10));  // the right edge is outside
  layer.SetRotate(90);
  EXPECT_FALSE(layer.CursorInRect(150, 10));
  EXPECT_TRUE(layer.CursorInRect(100, 80));
  EXPECT_TRUE(layer.CursorInRect(100, -80));
}

// After the width changes the axis stays at (50, 25); UpdateAxis moves it to the new centre and
// shifts X and Y so the turned corners land where they were.
TEST(LayerTest, UpdateAxisRecentresWithoutMovingTheDrawnPicture) {
  PlainLayer layer(100, 50);
  layer.SetGeometry(0, 0, 100, 50);
  layer.SetRotate(30);
  layer.SetAspectRatio(false);
  layer.SetWidth(200);  // the axis is no longer the centre
  const auto corners = [&] {
    std::vector<PointF> out;
    for (PointF p : {PointF{layer.X(), layer.Y()}, PointF{layer.X() + 200, layer.Y() + 50}})
      out.push_back(TPBLayer::RotatePoint(p, layer.Axis(), layer.Rotate()));
    return out;
  };
  const std::vector<PointF> before = corners();
  layer.UpdateAxis();
  const std::vector<PointF> after = corners();
  EXPECT_FLOAT_EQ(layer.Axis().X, layer.X() + 100);
  EXPECT_FLOAT_EQ(layer.Axis().Y, layer.Y() + 25);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(after[i].X, before[i].X, 1e-3);
    EXPECT_NEAR(after[i].Y, before[i].Y, 1e-3);
  }
}

// With int arguments Move drags by the cursor's change since CursorOrigin, here (5, -3), and
// stores the new cursor; with float arguments it puts the corner at the point, so the axis becomes
// (1 + 50, 2 + 50).
TEST(LayerTest, MovesByCursorAndToAPoint) {
  PlainLayer layer;
  layer.SetGeometry(10, 10, 100, 100);
  layer.SetCursorOrigin({20, 20});
  layer.Move(25, 17);
  EXPECT_EQ((PointF{layer.X(), layer.Y()}), (PointF{15, 7}));
  EXPECT_EQ(layer.Axis(), (PointF{65, 57}));
  EXPECT_EQ(layer.CursorOrigin(), (PointF{25, 17}));
  layer.Move(1.0f, 2.0f);
  EXPECT_EQ(layer.Axis(), (PointF{51, 52}));
}

// Opacity 50 gives an alpha of about 128; inkBounds is read with a threshold of 8 so faint edge
// pixels do not widen the box.
TEST(LayerTest, RenderTurnsClockwiseAboutTheAxisWithTheOpacity) {
  PlainLayer layer(20, 4, Qt::blue);
  layer.SetGeometry(10, 18, 20, 4);  // a horizontal bar centred on (20, 20)
  layer.SetOpacity(50);
  QImage canvas = test::transparentImage(40, 40);
  {
    QPainter p(&canvas);
    layer.Render(p, PointF{0, 0});
  }
  EXPECT_EQ(test::inkBounds(canvas, 8), QRect(10, 18, 20, 4));
  EXPECT_NEAR(qAlpha(canvas.pixel(20, 20)), 128, 2);

  // A clockwise turn of 90 about (20, 20) makes the bar vertical, 4 x 20 at (18, 10).
  layer.SetRotate(90);
  canvas = test::transparentImage(40, 40);
  {
    QPainter p(&canvas);
    layer.Render(p, PointF{0, 0});
  }
  EXPECT_EQ(test::inkBounds(canvas, 8), QRect(18, 10, 4, 20));

  // An invisible layer draws nothing at all.
  layer.SetVisible(false);
  canvas = test::transparentImage(40, 40);
  {
    QPainter p(&canvas);
    layer.Render(p, PointF{0, 0});
  }
  EXPECT_TRUE(test::inkBounds(canvas).isNull());
}

// The 5-pixel offset is half of the 10-pixel side; the content spans x 10..20 and the shadow
// 15..25, so at x 22 only the shadow shows and at 27 neither does.
TEST(LayerTest, OutputShadowIsDrawnAtItsOffsetBelowTheContent) {
  PlainLayer layer(10, 10, Qt::white);
  layer.SetGeometry(10, 10, 10, 10);
  QImage shadow(10, 10, QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::black);
  layer.SetShadowBitmap(shadow);
  const TShadowInfo settings{0, 50, 100, 0, 0};  // angle 0: to the right
  layer.UpdateShadowInfo(&settings);
  layer.UpdateShadowPosition();
  ASSERT_FLOAT_EQ(layer.ShadowX(), 5);
  QImage canvas = test::transparentImage(40, 40);
  {
    QPainter p(&canvas);
    layer.Render(p, PointF{0, 0});
  }
  EXPECT_EQ(canvas.pixel(12, 15), qRgba(255, 255, 255, 255));  // content over shadow
  EXPECT_EQ(canvas.pixel(22, 15), qRgba(0, 0, 0, 255));        // shadow beside it
  EXPECT_EQ(qAlpha(canvas.pixel(27, 15)), 0);
}

// 10% of 100 gives 10 x 10 tiles; a gap of 100% makes the spacing 20, so tiles start at every
// multiple of 20 from the origin, and only the part inside the clip from 20 to 60 is painted.
TEST(LayerTest, TilesFillTheClipStartingAtTheOrigin) {
  PlainLayer layer(10, 10, Qt::green);
  layer.SetWrapMode(wmTile);
  layer.ResizeUnitImage(10, 100, 100);  // 10 x 10 tiles
  layer.SetUnitGap(100);                // 20 x 20 with the gap
  layer.UpdateUnitImage();
  QImage canvas = test::transparentImage(60, 60);
  {
    QPainter p(&canvas);
    p.setClipRect(QRect(20, 20, 40, 40));
    layer.Render(p, PointF{0, 0});
  }
  EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);      // outside the clip
  EXPECT_EQ(qAlpha(canvas.pixel(25, 25)), 255);  // a tile starts at every multiple of 20
  EXPECT_EQ(qAlpha(canvas.pixel(35, 35)), 0);    // the gap
  EXPECT_EQ(qAlpha(canvas.pixel(45, 45)), 255);
}

}  // namespace
}  // namespace talvenor
