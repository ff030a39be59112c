// The editing rules: nearest anchor and offsets, scale, rotate-handle angle, arrow steps, and the
// editor's answers to presses, drags, releases and keys.
#include "watermark_editor.h"

#include <gtest/gtest.h>

#include <QFile>

#include "image_layer.h"
#include "preview_test_util.h"
#include "temp_dir.h"
#include "text_layer.h"
#include "watermark_geometry.h"

namespace talvenor {
namespace {

// This is the preview's image box in widget coordinates. Its right edge is 700 and its bottom edge
// is 450, which the expected positions below rely on.
const QRectF kBox(100, 50, 600, 400);

// X and Y are the layer's top-left corner and W and H its size. The expected anchor carries
// offsets in whole percent of the box width and height.
struct AnchorCase {
  const char* Name;
  float X, Y, W, H;
  TAlignInfo Expected;
};

std::ostream& operator<<(std::ostream& os, const AnchorCase& c) { return os << c.Name; }

// In TopLeftWithOffsets, 30/600 = 5% and 40/400 = 10%. The centre-right anchor puts a 60 x 40
// layer at 640, 230, so 628, 242 gives -12/600 = -2% and 12/400 = 3%. In the far-left row, x =
// -900 is 1000 pixels left of the box, -166%, which is clamped to -100.
const AnchorCase kAnchorCases[] = {
    {"TopLeftCorner", 100, 50, 60, 40, {amTopLeft, 0, 0}},
    {"TopLeftWithOffsets", 130, 90, 60, 40, {amTopLeft, 5, 10}},
    {"TopCenter", 370, 50, 60, 40, {amTopCenter, 0, 0}},
    {"TopRight", 640, 50, 60, 40, {amTopRight, 0, 0}},
    {"Center", 370, 230, 60, 40, {amCenter, 0, 0}},
    {"CenterRightNudged", 628, 242, 60, 40, {amCenterRight, -2, 3}},
    {"BottomLeft", 100, 410, 60, 40, {amButtomLeft, 0, 0}},
    {"BottomCenter", 370, 410, 60, 40, {amButtomCenter, 0, 0}},
    {"BottomRightCorner", 640, 410, 60, 40, {amButtomRight, 0, 0}},
    // Halfway between top-left and top-centre: the earlier anchor wins (22.5 % shows as 22).
    {"TieTakesTheEarlierAnchor", 235, 50, 60, 40, {amTopLeft, 22, 0}},
    // Far outside: the fields hold at most 100 %.
    {"BeyondTheFieldsIsClamped", 1500, 1500, 60, 40, {amButtomRight, 100, 100}},
    {"BeyondTheFieldsOnTheLeft", -900, 230, 60, 40, {amCenterLeft, -100, 0}},
};

class NearestAnchorTable : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(NearestAnchorTable, GivesTheAnchorAndOffsetsInPercent) {
  const AnchorCase& c = GetParam();
  EXPECT_EQ(NearestAnchor(c.X, c.Y, c.W, c.H, kBox), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NearestAnchorTable, ::testing::ValuesIn(kAnchorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The optional flag reports clamping. An empty box gives top-left with zero offsets and leaves the
// flag false.
TEST(NearestAnchor, TellsWhenItClampedAndDoesNothingWithoutABox) {
  bool clamped = true;
  NearestAnchor(130, 90, 60, 40, kBox, &clamped);
  EXPECT_FALSE(clamped);
  NearestAnchor(1500, 90, 60, 40, kBox, &clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(NearestAnchor(130, 90, 60, 40, QRectF(), &clamped), (TAlignInfo{amTopLeft, 0, 0}));
  EXPECT_FALSE(clamped);
}

// Screen y grows downward, so a drag straight up (0, -10) is 0 and angles grow clockwise. A
// zero-length drag gives 180.
TEST(AngleOfDrag, ClockwiseFromStraightUp) {
  struct {
    double Dx, Dy, Angle;
  } cases[] = {{0, -10, 0},   {10, 0, 90},   {0, 10, 180},   {-10, 0, 270},  {0, 0, 180},
               {10, -10, 45}, {10, 10, 135}, {-10, 10, 225}, {-10, -10, 315}};
  for (const auto& c : cases)
    EXPECT_NEAR(AngleOfDrag(c.Dx, c.Dy), c.Angle, 1e-9) << c.Dx << "," << c.Dy;
}

// The scale is the percent of the box side that limits the layer. A 60 x 40 layer in the 600 x 400
// box goes by height, 40/400 = 10%. A 300 x 40 layer goes by width, 300/600 = 50%. An empty box
// gives 0.
TEST(ScaleOfLayer, ByHeightInAWideBoxByWidthInANarrowOne) {
  EXPECT_FLOAT_EQ(ScaleOfLayer(60, 40, kBox), 10);   // box 1.5 : 1 = layer 1.5 : 1 -> height
  EXPECT_FLOAT_EQ(ScaleOfLayer(300, 40, kBox), 50);  // wider than the box -> width
  EXPECT_FLOAT_EQ(ScaleOfLayer(60, 40, QRectF()), 0);
}

// Both outputs are overwritten, not added to: dx goes from 9 to -1. A key that is not an arrow
// returns false and zeroes both.
TEST(ArrowStep, OnePixelPerArrowNothingForOtherKeys) {
  int dx = 9, dy = 9;
  EXPECT_TRUE(ArrowStep(Qt::Key_Left, dx, dy));
  EXPECT_EQ(dx, -1);
  EXPECT_TRUE(ArrowStep(Qt::Key_Down, dx, dy));
  EXPECT_EQ(dy, 1);
  EXPECT_FALSE(ArrowStep(Qt::Key_A, dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

// ---- The editor ------------------------------------------------------------------------------

class Editor : public ::testing::Test {
 protected:
  // The 200 x 100 logo has a 2:1 ratio. The box is set before any layer is placed.
  void SetUp() override {
    logo = dir.file(QStringLiteral("logo.png"));
    test::writePicture(logo, 200, 100, QColor(230, 20, 20));
    editor.setImageBox(kBox);
  }
  // This loads the logo and places it with the given anchor and scale. A failed ASSERT here leaves
  // only this helper, not the test.
  void addImage(TAlignInfo align = {amCenter, 0, 0}, float scale = 25) {
    ASSERT_TRUE(editor.loadImageWatermark(logo));
    TImageWatermarkInfo info;
    info.Align = align;
    info.Scale = scale;
    editor.placeImageWatermark(info);
  }
  TTextWatermarkInfo textInfo(QStringList lines) {
    TTextWatermarkInfo info;
    info.TextInfo.Text = lines;
    info.TextInfo.FontName = test::previewFontFamily();
    info.Align = {amCenter, 0, 0};
    info.Scale = 20;
    return info;
  }
  // Presses at `from`, moves to `to` and releases.
  WatermarkEdit drag(QPoint from, QPoint to) {
    // The pointer moves to the start before the press, as a real mouse would. The helper returns
    // the edit from the final move, not from the release.
    editor.mouseMove(from.x(), from.y());
    editor.mousePress(from.x(), from.y());
    WatermarkEdit last = editor.mouseMove(to.x(), to.y());
    editor.mouseRelease();
    return last;
  }
  // The layer's axis is truncated to whole pixels.
  QPoint centre(const TPBLayer& l) const {
    return QPoint(static_cast<int>(l.Axis().X), static_cast<int>(l.Axis().Y));
  }

  test::ScratchDir dir;
  QString logo;
  WatermarkEditor editor;
};

// Ten percent of 600 is 60 and five percent of 400 is 20, added to the box's left and top.
TEST_F(Editor, PlacesTheImageLayerByScaleAndAnchor) {
  addImage({amTopLeft, 10, 5}, 50);
  const TPBLayer& l = *editor.imageLayer();
  // Scale 50 of a 600 x 400 box for a 2:1 picture: by width (the box is narrower), 300 x 150.
  EXPECT_FLOAT_EQ(l.Width(), 300);
  EXPECT_FLOAT_EQ(l.Height(), 150);
  EXPECT_FLOAT_EQ(l.X(), 100 + 60);
  EXPECT_FLOAT_EQ(l.Y(), 50 + 20);
}

TEST_F(Editor, DragToTheLowerRightCornerGivesBottomRightAtZero) {
  addImage();
  editor.setWatermarkState(wsImage);
  const TPBLayer& l = *editor.imageLayer();
  const QPoint start = centre(l);
  // This point puts the layer's bottom-right corner on the box corner. Truncation to int can leave
  // up to a pixel, hence the tolerance of 1.
  const QPoint corner(static_cast<int>(kBox.right() - l.Width() / 2),
                      static_cast<int>(kBox.bottom() - l.Height() / 2));
  const WatermarkEdit edit = drag(start, corner);
  ASSERT_TRUE(edit.Align);
  EXPECT_EQ(edit.Align->ModeIdx, amButtomRight);
  EXPECT_LE(std::abs(edit.Align->OffsetX), 1);
  EXPECT_LE(std::abs(edit.Align->OffsetY), 1);
  EXPECT_TRUE(edit.Changed);
  EXPECT_EQ(edit.Layer, ltImage);

  // l is still the same layer after the first drag. Dropping it on the box centre yields amCenter.
  const WatermarkEdit back = drag(centre(l), kBox.center().toPoint());
  EXPECT_EQ(back.Align->ModeIdx, amCenter);
}

// The drag to x = -2000 stops at -100%. With a top-left anchor, the layer lands at 100 - 600 =
// -500.
TEST_F(Editor, ADragStopsWhereTheOffsetFieldsEnd) {
  addImage({amTopLeft, 0, 0});
  editor.setWatermarkState(wsImage);
  const TPBLayer& l = *editor.imageLayer();
  const WatermarkEdit edit = drag(centre(l), QPoint(-2000, 200));
  ASSERT_TRUE(edit.Align);
  EXPECT_EQ(edit.Align->OffsetX, -100);
  // The layer stands where -100 % puts it, not under the cursor.
  EXPECT_NEAR(l.X(), kBox.left() - kBox.width(), 1);
}

// The handle point is taken once at rotation 0, and SetRotate(0) restores that state before each
// case so the same point is pressed. Ending 150 pixels right of, below, left of and above the axis
// gives 90, 180, 270 and 0, both in the edit and on the layer.
TEST_F(Editor, RotateHandleAnglesAndTheWholeDegreeOfTheField) {
  addImage();
  editor.setWatermarkState(wsImage);
  TPBLayer& l = *editor.imageLayer();
  const QPointF handle = l.Tracker().GetRotateRect().center();
  const QPoint axis = centre(l);
  struct {
    QPoint To;
    float Angle;
  } cases[] = {{axis + QPoint(150, 0), 90},
               {axis + QPoint(0, 150), 180},
               {axis + QPoint(-150, 0), 270},
               {axis + QPoint(0, -150), 0}};
  for (const auto& c : cases) {
    l.SetRotate(0);
    const WatermarkEdit edit = drag(handle.toPoint(), c.To);
    ASSERT_TRUE(edit.Rotation) << c.Angle;
    EXPECT_FLOAT_EQ(*edit.Rotation, c.Angle);
    EXPECT_FLOAT_EQ(static_cast<float>(l.Rotate()), c.Angle);
  }
}

TEST_F(Editor, ThreeLineTextResizedTo120PixelsGets40Points) {
  editor.addTextWatermark();
  editor.placeTextWatermark(textInfo({"one", "two", "three"}), {"one", "two", "three"});
  editor.setWatermarkState(wstext);
  TPBTextLayer& t = *editor.textLayer();
  // Drag the bottom edge down until the layer is 120 pixels high.
  const QPointF sc = t.Tracker().GetNodeRect(tnSC).center();
  const int target = static_cast<int>(t.Y() + 120);
  editor.mouseMove(sc.x(), sc.y());
  editor.mousePress(sc.x(), sc.y());
  EXPECT_EQ(editor.editMode(), emResize);
  const WatermarkEdit edit = editor.mouseMove(static_cast<int>(sc.x()), target);
  ASSERT_TRUE(edit.Scale);
  // The scale is the height's share of the box: 120 * 100 / 400 = 30. Three lines in 120 pixels
  // give a 40-point font.
  EXPECT_FLOAT_EQ(*edit.Scale, 120 * 100 / 400.0f);
  editor.mouseRelease();
  EXPECT_FLOAT_EQ(t.Height(), 120);
  EXPECT_EQ(t.Font().pointSize(), 40);
}

// Six right presses move 6 of 600 pixels, which is 1%. One down press moves 1 of 400, 0.25%, which
// rounds to 0. Key_A is not an arrow and asks for no repaint.
TEST_F(Editor, ArrowKeysMoveOnePixelAndGiveNewOffsets) {
  addImage({amTopLeft, 0, 0});
  editor.setWatermarkState(wsImage);
  const TPBLayer& l = *editor.imageLayer();
  const float x = l.X(), y = l.Y();
  WatermarkEdit edit;
  for (int i = 0; i < 6; ++i) edit = editor.key(Qt::Key_Right);
  edit = editor.key(Qt::Key_Down);
  EXPECT_FLOAT_EQ(l.X(), x + 6);
  EXPECT_FLOAT_EQ(l.Y(), y + 1);
  ASSERT_TRUE(edit.Align);
  EXPECT_EQ(edit.Align->ModeIdx, amTopLeft);
  EXPECT_EQ(edit.Align->OffsetX, 1);  // 6 of 600 pixels
  EXPECT_EQ(edit.Align->OffsetY, 0);  // 1 of 400 pixels rounds to 0
  EXPECT_TRUE(edit.Changed);
  EXPECT_FALSE(editor.key(Qt::Key_A).Repaint);
}

// The image sits top-left and the text bottom-right, so the press on the text's centre hits only
// the text. On the image page, this switches the editor to the text page (ShowSubPage 1) and moves
// the selection.
TEST_F(Editor, ClickOnTheOtherKindSwitchesTheSubPage) {
  addImage({amTopLeft, 0, 0});
  editor.addTextWatermark();
  TTextWatermarkInfo text = textInfo({"Hello"});
  text.Align = {amButtomRight, 0, 0};
  editor.placeTextWatermark(text, {"Hello"});
  editor.setWatermarkState(wsImage);
  const WatermarkEdit edit =
      editor.mousePress(centre(*editor.textLayer()).x(), centre(*editor.textLayer()).y());
  editor.mouseRelease();
  EXPECT_EQ(edit.ShowSubPage, 1);
  EXPECT_EQ(editor.watermarkState(), wstext);
  EXPECT_TRUE(editor.textLayer()->Selected());
  EXPECT_FALSE(editor.imageLayer()->Selected());
}

// The newest layer takes index 0. Removing the image moves the text back to 0, and a missing layer
// reports -1.
TEST_F(Editor, LayerOrderAndIndicesFollowAddingAndRemoving) {
  editor.addTextWatermark();
  EXPECT_EQ(editor.textLayerIndex(), 0);
  addImage();
  EXPECT_EQ(editor.imageLayerIndex(), 0);
  EXPECT_EQ(editor.textLayerIndex(), 1);
  editor.removeImageWatermark();
  EXPECT_EQ(editor.imageLayerIndex(), -1);
  EXPECT_EQ(editor.textLayerIndex(), 0);
}

// A failed load keeps the earlier source and bitmap. A successful load replaces the image layer
// rather than adding one, so the count stays 1, and logo.dat is accepted by its content.
TEST_F(Editor, AFileThatIsNoPictureKeepsTheLoadedOne) {
  addImage();
  const QString bad = dir.file(QStringLiteral("notes.png"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  EXPECT_FALSE(editor.loadImageWatermark(bad));
  EXPECT_EQ(editor.imageLayer()->SrcFile(), logo);
  EXPECT_FALSE(editor.imageLayer()->Bitmap().isNull());
  EXPECT_EQ(editor.layerManager().Count(), 1);
  // A picture without a picture extension is read by its content.
  const QString odd = dir.file(QStringLiteral("logo.dat"));
  ASSERT_TRUE(QFile::copy(logo, odd));
  EXPECT_TRUE(editor.loadImageWatermark(odd));
  EXPECT_EQ(editor.layerManager().Count(), 1);
}

// Outside the watermark page (wsNone), a press asks for no repaint. An empty image box blocks
// editing even on the image page, and an arrow key then yields no offsets.
TEST_F(Editor, NothingIsEditedWithoutAPreviewOrOutsideTheWatermarkPage) {
  addImage();
  const QPoint c = centre(*editor.imageLayer());
  EXPECT_EQ(editor.watermarkState(), wsNone);
  EXPECT_FALSE(editor.mousePress(c.x(), c.y()).Repaint);
  editor.setWatermarkState(wsImage);
  editor.setImageBox(QRectF());
  EXPECT_FALSE(editor.mousePress(c.x(), c.y()).Repaint);
  EXPECT_FALSE(editor.key(Qt::Key_Left).Align.has_value());
}

// The layer body shows SizeAll, the north-east node ResizeNode and the rotate handle Rotate. Point
// (5, 5) is outside kBox and away from the layer, so the cursor is Default.
TEST_F(Editor, HoverCursors) {
  addImage();
  editor.setWatermarkState(wsImage);
  const TPBLayer& l = *editor.imageLayer();
  const QPoint c = centre(l);
  editor.mouseMove(c.x(), c.y());
  EXPECT_EQ(editor.cursor(), EditCursor::SizeAll);
  const QPointF ne = l.Tracker().GetNodeRect(tnNE).center();
  editor.mouseMove(ne.x(), ne.y());
  EXPECT_EQ(editor.cursor(), EditCursor::ResizeNode);
  const QPointF r = l.Tracker().GetRotateRect().center();
  editor.mouseMove(r.x(), r.y());
  EXPECT_EQ(editor.cursor(), EditCursor::Rotate);
  editor.mouseMove(5, 5);
  EXPECT_EQ(editor.cursor(), EditCursor::Default);
}

}  // namespace
}  // namespace talvenor
