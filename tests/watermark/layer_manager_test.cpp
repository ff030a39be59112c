/*
 * Tests the layer manager's ordering rule, in which image layers stay ahead of text layers in
 * index order, and how it keeps the current and selected layer consistent through adding, point
 * selection and removal. Layers are drawn in index order, which the render test checks. The file
 * also tests how the image layer loads and shrinks pictures, and how the tracker places its
 * handles and finds which one lies under a point, including on rotated layers. The two helpers
 * read the layer types in order and give a layer an exact rectangle.
 */
#include "layer_manager.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "image_layer.h"
#include "temp_dir.h"
#include "text_layer.h"
#include "watermark_test_util.h"

namespace talvenor {
namespace {

// Lists the layer types in index order.
std::vector<TLayerType> types(const TPBLayerManager& m) {
  std::vector<TLayerType> out;
  for (int i = 0; i < m.Count(); ++i) out.push_back(m.GetLayer(i)->LayerType());
  return out;
}

// Aspect ratio is turned off so width and height are set independently, and UpdateAxis puts the
// rotation axis back at the centre of the new rectangle, which the hit test works around.
void place(TPBLayerManager& m, int index, float x, float y, float w, float h) {
  TPBLayer* layer = m.GetLayer(index)->Layer();
  layer->SetAspectRatio(false);
  layer->Move(x, y);
  layer->SetWidth(w);
  layer->SetHeight(h);
  layer->UpdateAxis();
}

TEST(LayerManagerTest, ImageLayersComeBeforeTextLayers) {
  TPBLayerManager m;
  // Trace of the insert rule: text goes to 0; an image is inserted before it at 0; the next text
  // is appended at 2; the second image goes after the first image and before the texts, at 1.
  EXPECT_EQ(m.AddLayer(ltText), 0);
  EXPECT_EQ(m.AddLayer(ltImage), 0);
  EXPECT_EQ(m.AddLayer(ltText), 2);
  EXPECT_EQ(m.AddLayer(ltImage), 1);
  EXPECT_EQ(types(m), (std::vector<TLayerType>{ltImage, ltImage, ltText, ltText}));
  // Only the layer added last is current and selected.
  EXPECT_EQ(m.CurrentLayer(), 1);
  for (int i = 0; i < m.Count(); ++i) EXPECT_EQ(m.GetLayer(i)->Layer()->Selected(), i == 1) << i;
  EXPECT_NE(dynamic_cast<TPBImageLayer*>(m.GetLayer(1)->Layer()), nullptr);
  EXPECT_NE(dynamic_cast<TPBTextLayer*>(m.GetLayer(3)->Layer()), nullptr);

  // An unknown type adds nothing but still clears the current layer; GetLayer returns null for any
  // index outside 0..Count()-1.
  EXPECT_EQ(m.AddLayer(ltNone), -1);
  EXPECT_EQ(m.CurrentLayer(), -1);
  EXPECT_EQ(m.LayerCurrent(), nullptr);
  EXPECT_EQ(m.Count(), 4);
  EXPECT_EQ(m.GetLayer(4), nullptr);
  EXPECT_EQ(m.GetLayer(-1), nullptr);
}

// Both layers cover (75, 75), and the one with the higher index wins; (10, 10) lies only in layer
// 0; (140, 140) lies only in the tiled layer, so nothing is selected and both selections are
// cleared.
TEST(LayerManagerTest, SelectLayerPicksTheTopmostSelectableLayerUnderThePoint) {
  TPBLayerManager m;
  m.AddLayer(ltText);
  m.AddLayer(ltText);
  place(m, 0, 0, 0, 100, 100);
  place(m, 1, 50, 50, 100, 100);
  m.SelectLayer(75, 75);
  EXPECT_EQ(m.CurrentLayer(), 1);
  EXPECT_TRUE(m.GetLayer(1)->Layer()->Selected());
  EXPECT_FALSE(m.GetLayer(0)->Layer()->Selected());
  m.SelectLayer(10, 10);
  EXPECT_EQ(m.CurrentLayer(), 0);
  m.GetLayer(1)->Layer()->SetWrapMode(wmTile);  // tiled layers can't be selected
  m.SelectLayer(140, 140);
  EXPECT_EQ(m.CurrentLayer(), -1);
  EXPECT_EQ(m.LayerSelected(), nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(m.GetLayer(i)->Layer()->Selected());
}

// Removing a layer below the current one shifts the current index down by one so it still names
// the same layer.
TEST(LayerManagerTest, RemovingKeepsTheCurrentIndexOnTheSameLayer) {
  TPBLayerManager m;
  for (int i = 0; i < 4; ++i) m.AddLayer(ltText);
  TPBLayer* current = m.GetLayer(2)->Layer();
  m.SetCurrentLayer(2);
  m.RemoveLayer(0);
  EXPECT_EQ(m.CurrentLayer(), 1);
  EXPECT_EQ(m.LayerCurrent()->Layer(), current);
  EXPECT_TRUE(current->Selected());

  m.RemoveLayer(7);  // out of range: nothing
  EXPECT_EQ(m.Count(), 3);
  // Removing the selected layer leaves no current layer rather than moving the selection to a
  // neighbour.
  m.RemoveSelectedLayer();
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(m.CurrentLayer(), -1);

  m.SetCurrentLayer(0);
  m.RemoveAllLayer();
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.CurrentLayer(), -1);
  // After RemoveAllLayer the next layer added is again index 0 and is selected.
  EXPECT_EQ(m.AddLayer(ltText), 0);
  EXPECT_TRUE(m.GetLayer(0)->Layer()->Selected());
}

// The image goes to index 0 ahead of the current text layer, becomes current, and the text layer
// loses its selection.
TEST(LayerManagerTest, AnImageInsertedBeforeTheCurrentTextLayerBecomesCurrentAlone) {
  TPBLayerManager m;
  m.AddLayer(ltText);
  ASSERT_EQ(m.AddLayer(ltImage), 0);
  EXPECT_EQ(m.CurrentLayer(), 0);
  EXPECT_TRUE(m.GetLayer(0)->Layer()->Selected());
  EXPECT_FALSE(m.GetLayer(1)->Layer()->Selected());
}

// The text layer was added first, but the image layer is inserted ahead of it, so text is drawn
// after the picture and covers it.
TEST(LayerManagerTest, RenderDrawsTextOverPictures) {
  test::ScratchDir dir;
  QImage red(50, 50, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(dir.file("red.png")));
  TPBLayerManager m;
  m.AddLayer(ltText);  // added first, drawn last
  m.AddLayer(ltImage);
  // Clearing the selection keeps the tracker frame and handles out of the rendered pixels.
  m.Deselection();
  auto* image = static_cast<TPBImageLayer*>(m.GetLayer(0)->Layer());
  ASSERT_TRUE(image->UpdateSrcFile(dir.file("red.png")));
  image->Move(0.0f, 0.0f);
  auto* text = static_cast<TPBTextLayer*>(m.GetLayer(1)->Layer());
  TTextInfo info;
  info.Text = {QString(QChar(0x2588))};  // a full block
  info.IsPre = true;
  info.FontName = test::bundledFamily();
  // Opaque green in ARGB order, matching the qRgba value checked at the centre.
  info.FontColor = 0xFF00FF00;
  text->UpdateTextInfo(info);
  text->SetAspectRatio(false);
  text->Move(0.0f, 0.0f);
  text->SetWidth(50);
  text->SetHeight(50);
  QImage canvas = test::transparentImage(50, 50);
  QPainter p(&canvas);
  m.Render(p, PointF{0, 0});
  p.end();
  EXPECT_EQ(canvas.pixel(25, 25), qRgba(0, 255, 0, 255));
  // Near the corner the picture shows through.
  EXPECT_EQ(canvas.pixel(1, 1), qRgba(255, 0, 0, 255));
}

// ---- Image layer ------------------------------------------------------------------------------

TEST(ImageLayerTest, LargePicturesAreReducedToTheThumbSize) {
  // The layer's thumb size is 1000 x 1000: 2400 x 1200 is reduced to a width of 1000 and keeps its
  // 2:1 shape; 999 x 999 and 1000 x 10 already fit and are kept; the 999 x 499 result for 3000 x
  // 1500 is pinned exactly as the code gives it.
  struct Case {
    int w, h, tw, th;
  } const cases[] = {
      {2400, 1200, 1000, 500}, {3000, 1500, 999, 499}, {999, 999, 999, 999}, {1000, 10, 1000, 10}};
  test::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    QImage picture(c.w, c.h, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.file(QStringLiteral("pic_%1x%2.png").arg(c.w).arg(c.h));
    ASSERT_TRUE(picture.save(path));
    TPBImageLayer layer;
    ASSERT_TRUE(layer.UpdateSrcFile(path));
    EXPECT_EQ(layer.Bitmap().size(), QSize(c.tw, c.th));
    EXPECT_FLOAT_EQ(layer.Width(), c.tw);
    EXPECT_FLOAT_EQ(layer.Height(), c.th);
    // Width, height and ratio all follow the reduced bitmap, not the file's size.
    EXPECT_FLOAT_EQ(layer.Ratio(), static_cast<float>(c.tw) / c.th);
  }
}

TEST(ImageLayerTest, MissingFilesChangeNothingAndBrokenFilesLeaveNoBitmap) {
  test::ScratchDir dir;
  QImage picture(40, 20, QImage::Format_ARGB32);
  picture.fill(qRgba(255, 0, 0, 128));
  const QString good = dir.file("good.png");
  ASSERT_TRUE(picture.save(good));
  TPBImageLayer layer;
  ASSERT_TRUE(layer.UpdateSrcFile(good));
  // A tolerance of one allows for rounding when the half-transparent pixel is decoded.
  EXPECT_NEAR(qAlpha(layer.Bitmap().pixel(5, 5)), 128, 1);  // alpha survives the decoder

  // A file that does not exist returns true and keeps the earlier file name and bitmap.
  EXPECT_TRUE(layer.UpdateSrcFile(dir.file("missing.png")));
  EXPECT_EQ(layer.SrcFile(), good);
  EXPECT_EQ(layer.Bitmap().size(), QSize(40, 20));

  QFile broken(dir.file("broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // A valid PNG signature followed by junk, so decoding starts and then fails.
  broken.write("\x89PNG\r\n\x1a\nnot really a picture");
  broken.close();
  // A file that exists but cannot be decoded returns false and leaves no bitmap.
  EXPECT_FALSE(layer.UpdateSrcFile(broken.fileName()));
  EXPECT_TRUE(layer.Bitmap().isNull());
}

// ---- Tracker ----------------------------------------------------------------------------------

TEST(TrackerTest, HandlesSitOnTheCornersAndEdgesOfTheParent) {
  // The layer spans (100, 100) to (300, 200); each handle is 8 x 8 and centred on a corner or edge
  // midpoint, so NW is at 96..104; the rotate handle is centred 28 pixels above the top edge, at
  // (200, 72).
  test::PlainLayer layer;
  layer.SetGeometry(100, 100, 200, 100);
  const TPBTracker& t = layer.Tracker();
  EXPECT_EQ(t.GetNodeRect(tnNW), QRectF(96, 96, 8, 8));
  EXPECT_EQ(t.GetNodeRect(tnSC), QRectF(196, 196, 8, 8));
  EXPECT_EQ(t.GetRotateRect(), QRectF(196, 68, 8, 8));
  EXPECT_TRUE(t.GetNodeRect(tnNone).isNull());

  struct Case {
    int x, y;
    TTrackerNode node;
  } const cases[] = {{100, 100, tnNW},    {200, 100, tnNC},   {303, 100, tnNE},  {100, 150, tnCW},
                     {300, 150, tnCE},    {96, 196, tnSW},    {200, 200, tnSC},  {300, 200, tnSE},
                     {200, 70, tnRotate}, {304, 200, tnNone}, {150, 150, tnNone}};
  // Handles include their left and top edges and exclude the right and bottom ones: (303, 100)
  // hits NE, (304, 200) hits nothing; (150, 150) is inside the layer but on no handle.
  for (const Case& c : cases)
    EXPECT_EQ(layer.CursorInTracker(c.x, c.y), c.node) << c.x << "," << c.y;
}

// Where the rotate handle and NC overlap, the rotate handle is reported; with rotate drawing off,
// the same point finds NC. The height is set back to 8 before the rotation checks.
TEST(TrackerTest, RotateHandleWinsAndRotationIsFollowed) {
  test::PlainLayer layer;
  layer.SetGeometry(100, 100, 200, 100);
  TPBTracker& t = layer.Tracker();
  t.SetRectHeight(40);  // the rotate handle now reaches down over the NC handle
  EXPECT_EQ(layer.CursorInTracker(200, 85), tnRotate);
  t.SetDrawRotate(false);
  EXPECT_EQ(layer.CursorInTracker(200, 85), tnNC);
  t.SetRectHeight(8);

  // NW lies at (-100, -50) from the centre; turned 90 degrees clockwise on screen this becomes
  // (50, -100), that is (250, 50), and the unturned corner no longer hits.
  layer.SetRotate(90);  // about (200, 150): NW is now on screen at (250, 50)
  EXPECT_EQ(layer.CursorInTracker(250, 50), tnNW);
  EXPECT_EQ(layer.CursorInTracker(100, 100), tnNone);

  // A tracker with no parent layer finds no handle.
  TPBTracker orphan;
  EXPECT_EQ(orphan.CursorInNode(0, 0), tnNone);
}

// The layer spans (20, 40) to (120, 90), so the SE handle is centred on (120, 90) and the rotate
// handle on (70, 12), 28 above the top edge.
TEST(TrackerTest, ASelectedLayerDrawsAFrameOfTwoPensAndItsHandles) {
  test::PlainLayer layer(10, 10, Qt::transparent);
  layer.SetGeometry(20, 40, 100, 50);
  layer.SetSelected(true);
  QImage canvas(140, 120, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::gray);
  QPainter p(&canvas);
  layer.Render(p);
  p.end();
  int black = 0, white = 0;
  // Counting both dark and light pixels along the top edge shows the frame uses two pens.
  for (int x = 30; x < 110; ++x) {  // along the top edge, between the handles
    const QRgb px = canvas.pixel(x, 40);
    black += qRed(px) < 60;
    white += qRed(px) > 200;
  }
  EXPECT_GT(black, 5);
  EXPECT_GT(white, 20);
  EXPECT_EQ(canvas.pixel(120, 90), qRgba(255, 255, 255, 255));           // inside the SE handle
  EXPECT_EQ(canvas.pixel(70, 12), QColor::fromRgba(0xFFADFF2F).rgba());  // rotate handle
}

}  // namespace
}  // namespace talvenor
