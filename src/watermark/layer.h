// The base class of every watermark layer.
//
// A layer is a rectangle placed on a background image, drawn from a bitmap with an opacity,
// optionally with a shadow bitmap offset from it, turned about an axis point, and either placed
// once (wmManual) or repeated over the whole clip area as a tile pattern (wmTile). Subclasses
// supply the bitmaps (TPBTextLayer, TPBImageLayer). The same objects serve the editor in the
// preview and the watermark step of a conversion.
//
// Units: pixels of the background as 32-bit floats, y downwards; angles in degrees, a positive
// rotation turns clockwise on screen; opacities in percent (0-100). Bitmaps are
// QImage::Format_ARGB32_Premultiplied unless said otherwise; a null QImage means "no bitmap".
// The layer owns its tracker and its bitmaps. Nothing here reports errors: zero sizes or ratios
// leave the layer unchanged, and a layer without a bitmap draws nothing but its tracker.
#pragma once

#include <memory>

#include <QImage>

#include "records.h"
#include "tracker.h"

class QPainter;

namespace talvenor {

struct PointF {
  float X = 0;
  float Y = 0;
  bool operator==(const PointF&) const = default;
};

class TPBLayer {
 public:
  TPBLayer();
  virtual ~TPBLayer();
  TPBLayer(const TPBLayer&) = delete;
  TPBLayer& operator=(const TPBLayer&) = delete;

  // Drops the content so that the subclass can load it again.
  virtual void Init() = 0;
  // Copies the shadow settings; null switches the shadow off. The offset is not recomputed.
  virtual void UpdateShadowInfo(const TShadowInfo* shadow);
  // Scales the layer relative to the background (Scale in percent: 100 touches two opposite
  // sides) keeping the point named by `am` fixed.
  virtual void Resize(TAlignMode am, float scale, float backWidth, float backHeight);
  // Mouse resize: the edges of `node` follow the cursor (background pixels).
  virtual void Resize(TTrackerNode node, int cursorX, int cursorY);
  // Mouse move: adds the distance from CursorOrigin to the cursor.
  virtual void Move(int cursorX, int cursorY);
  virtual void SetShadowBlur(long double value);
  virtual void SetShadowColor(TColor value);

  // Places a manual layer on a background whose picture area starts at `origin`.
  void Align(float backWidth, float backHeight, const TAlignInfo& align, PointF origin);
  // Sizes one tile by the rule of Resize.
  void ResizeUnitImage(float scale, float backWidth, float backHeight);
  // Rebuilds the tile bitmaps (gap and opacity built in).
  void UpdateUnitImage();
  // Moves the axis to the rectangle's centre without moving the drawn picture.
  void UpdateAxis();
  void UpdateShadowPosition();
  // Editor drawing (the painter's transform is kept; the layer's rotation is composed with it).
  void Render(QPainter& graphics);
  // Output drawing; the caller clips the painter to the picture area first.
  void Render(QPainter& graphics, PointF origin);
  // Puts the top-left corner at (x, y) and the axis at the centre.
  void Move(float x, float y);
  // Hit test of the rotated rectangle.
  bool CursorInRect(int x, int y) const;
  TTrackerNode CursorInTracker(int x, int y) const;
  void SetThumbSize(int width, int height);

  // Turns a point about `axis` by `degrees` (clockwise on screen).
  static PointF RotatePoint(PointF p, PointF axis, double degrees);

  // ---- Properties ----
  float X() const { return FX; }
  void SetX(float value) { FX = value; }
  float Y() const { return FY; }
  void SetY(float value) { FY = value; }
  float Width() const { return FWrapMode == wmTile ? FUnitWidth : FWidth; }
  float Height() const { return FWrapMode == wmTile ? FUnitHeight : FHeight; }
  void SetWidth(float value);
  void SetHeight(float value);
  PointF Axis() const { return FAxis; }
  PointF CursorOrigin() const { return FCursorOrigin; }
  void SetCursorOrigin(PointF value) { FCursorOrigin = value; }
  bool AspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(bool value) { FAspectRatio = value; }
  bool Croped() const { return FCroped; }
  void SetCroped(bool value) { FCroped = value; }
  bool Selectable() const { return FSelectable; }
  void SetSelectable(bool value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool value) { FSelected = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  double Rotate() const { return FRotate; }
  void SetRotate(double value) { FRotate = value; }
  int Opacity() const { return FOpacity; }
  void SetOpacity(int value);
  TWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode value);
  int ShadowOpacity() const { return FShadowOpacity; }
  void SetShadowOpacity(int value) { FShadowOpacity = value; }
  long double ShadowAngle() const { return FShadowAngle; }
  void SetShadowAngle(long double value);
  TColor ShadowColor() const { return FShadowColor; }
  int ShadowDistance() const { return FShadowDistance; }
  void SetShadowDistance(int value);
  long double ShadowBlur() const { return FShadowBlur; }
  int UnitGap() const { return FUnitGap; }
  void SetUnitGap(int value) { FUnitGap = value; }
  TPBTracker& Tracker() { return *FTracker; }
  const TPBTracker& Tracker() const { return *FTracker; }

  // Read access for the drawing code and for tests.
  float ShadowX() const { return FShadowX; }
  float ShadowY() const { return FShadowY; }
  float UnitWidth() const { return FUnitWidth; }
  float UnitHeight() const { return FUnitHeight; }
  float Ratio() const { return FRatio; }
  float MinWidth() const { return FMinWidth; }
  float MinHeight() const { return FMinHeight; }
  int ThumbWidth() const { return FThumbWidth; }
  int ThumbHeight() const { return FThumbHeight; }
  bool ShadowEnable() const { return FShadowEnable; }
  const QImage& Bitmap() const { return FBmp; }
  const QImage& ShadowBitmap() const { return FShadowBmp; }
  const QImage& UnitBitmap() const { return FUnitBmp; }
  const QImage& UnitShadowBitmap() const { return FUnitShadowBmp; }
  // The area the output drawing may touch, in the painter's coordinates (before clipping).
  QRectF RenderBounds() const;

 protected:
  // Stores the content's aspect ratio (width / height) and renews the minimum size.
  void SetRatio(float value);
  void UpdateMinSize();
  void RenderBody(QPainter& graphics, bool floatShadowRect);
  void RenderTile(QPainter& graphics, PointF origin);
  void RenderTracker(QPainter& graphics);

  float FX = 0, FY = 0;
  float FWidth = 100, FHeight = 100;
  float FUnitWidth = 100, FUnitHeight = 100;
  std::int32_t FUnitGap = 0;
  // Tiles whose gap would make a bitmap past kMaxTilePixels keep only the unit in FUnitBmp and
  // are drawn one by one, FTileWidth x FTileHeight apart.
  bool FSparseTiles = false;
  double FTileWidth = 0, FTileHeight = 0;
  float FShadowX = 0, FShadowY = 0;
  PointF FAxis{50, 50};
  PointF FCursorOrigin{0, 0};
  float FRatio = 1;
  bool FCroped = true;
  bool FAspectRatio = true;
  bool FVisible = true;
  bool FShadowEnable = false;
  bool FSelectable = true;
  bool FSelected = false;
  double FRotate = 0;
  std::int32_t FOpacity = 100;
  TWrapMode FWrapMode = wmManual;
  std::unique_ptr<TPBTracker> FTracker;
  QImage FBmp;
  QImage FShadowBmp;
  QImage FUnitBmp, FUnitShadowBmp;
  float FMinWidth = 1, FMinHeight = 1;
  std::int32_t FThumbWidth = 1000, FThumbHeight = 1000;
  std::int32_t FShadowOpacity = 0;
  long double FShadowAngle = 0;
  long double FShadowBlur = 0;
  std::int32_t FShadowDistance = 0;
  TColor FShadowColor = 0;
  bool FIsPre = false;
};

// Scales a bitmap to w x h with area-averaging reduction (better than bilinear drawing for
// large reductions). Returns `source` itself when the size already matches.
QImage ScaledHighQuality(const QImage& source, int w, int h);

// Draws `source` stretched into `target` with smooth filtering; a large reduction is done by
// ScaledHighQuality first so that thin lines don't alias away.
void DrawBitmapScaled(QPainter& graphics, const QImage& source, const QRectF& target);

}  // namespace talvenor
