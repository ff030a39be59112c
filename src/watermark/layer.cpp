/*
 * Holds one watermark layer: a bitmap FBmp with an optional shadow bitmap, drawn in the rectangle
 * FX, FY, FWidth, FHeight, which is turned by FRotate degrees around FAxis. Align and the
 * background Resize place and size it against a background in percent. Move, the tracker Resize
 * and CursorInRect serve mouse editing by turning cursor points back into the unturned frame. In
 * tile mode ResizeUnitImage sizes a unit, UpdateUnitImage bakes it into a tile bitmap and
 * RenderTile repeats that over the clip.
 */
#include "layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "utility.h"

namespace talvenor {

namespace {

float roundF(float v) { return static_cast<float>(RoundHalfEven(v)); }
int roundI(double v) { return static_cast<int>(RoundHalfEven(static_cast<long double>(v))); }

// The align modes form a three-by-three grid, and these tests pick the column and the row. A mode
// in neither the centre nor the right column, or in neither the centre nor the bottom row, leaves
// that coordinate unshifted.
bool inCenterColumn(TAlignMode am) {
  return am == amTopCenter || am == amCenter || am == amButtomCenter;
}
bool inRightColumn(TAlignMode am) {
  return am == amTopRight || am == amCenterRight || am == amButtomRight;
}
bool inCenterRow(TAlignMode am) {
  return am == amCenterLeft || am == amCenter || am == amCenterRight;
}
bool inBottomRow(TAlignMode am) {
  return am == amButtomLeft || am == amButtomCenter || am == amButtomRight;
}

// The size of a layer scaled relative to a background: at Scale 100 it touches two opposite
// sides of the background.
void fitToBackground(float ratio, float scale, float backWidth, float backHeight, float& w,
                     float& h) {
  // A background that is relatively wider than the layer binds the height; otherwise the width
  // binds. Example: ratio 2, scale 50, background 800 x 600: 800/600 is below 2, so w = 400 and h
  // = 200. Callers rule out a backHeight of 0.
  if (backWidth / backHeight >= ratio) {
    h = backHeight * scale / 100;
    w = h * ratio;
  } else {
    w = backWidth * scale / 100;
    h = w / ratio;
  }
}

// A tile bitmap is at most this many pixels (64 MiB); tiles further apart are drawn one by one.
constexpr double kMaxTilePixels = 16.0 * 1024 * 1024;
// Tiles further apart than this show one unit in any picture a writer accepts.
constexpr double kMaxTileStep = 1 << 20;

// Builds one tile: `content` scaled to the tile size at the top-left corner of a transparent
// bitmap that includes the gap, with the opacity built in.
QImage buildTile(const QImage& content, int bitmapWidth, int bitmapHeight, int contentWidth,
                 int contentHeight, int opacity) {
  // The tile is at least 1 x 1 even for a zero size, and content smaller than one pixel leaves it
  // fully transparent.
  QImage tile(std::max(1, bitmapWidth), std::max(1, bitmapHeight),
              QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  if (contentWidth < 1 || contentHeight < 1) return tile;
  QPainter p(&tile);
  p.setOpacity(std::clamp(opacity, 0, 100) / 100.0);
  p.drawImage(0, 0, ScaledHighQuality(content, contentWidth, contentHeight));
  return tile;
}

}  // namespace

QImage ScaledHighQuality(const QImage& source, int w, int h) {
  if (source.isNull() || w < 1 || h < 1) return {};
  if (source.width() == w && source.height() == h) return source;
  return source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void DrawBitmapScaled(QPainter& graphics, const QImage& source, const QRectF& target) {
  if (source.isNull() || target.width() <= 0 || target.height() <= 0) return;
  // Bilinear drawing samples only four pixels per output pixel: for large reductions average
  // the source down to the target size first.
  const QTransform& m = graphics.worldTransform();
  // sx and sy are device pixels per source pixel: the lengths of the world transform's axes times
  // the target size over the source size. Example: a 2000-pixel bitmap drawn into a 300-unit
  // target under an identity transform gives 0.15, so the bitmap is first reduced to 300 pixels.
  const double sx = std::hypot(m.m11(), m.m12()) * target.width() / source.width();
  const double sy = std::hypot(m.m21(), m.m22()) * target.height() / source.height();
  if (sx < 0.5 || sy < 0.5) {
    const int w =
        std::max(1, static_cast<int>(std::ceil(target.width() * std::hypot(m.m11(), m.m12()))));
    const int h =
        std::max(1, static_cast<int>(std::ceil(target.height() * std::hypot(m.m21(), m.m22()))));
    graphics.drawImage(target, ScaledHighQuality(source, w, h));
  } else {
    graphics.drawImage(target, source);
  }
}

TPBLayer::TPBLayer() : FTracker(std::make_unique<TPBTracker>(this)) {
  FTracker->SetDrawLines(true);
  FTracker->SetDrawRotate(true);
}

TPBLayer::~TPBLayer() = default;

// With y pointing down this turns clockwise on screen, as QTransform::rotate does: (10, 0) turned
// around (0, 0) by 90 degrees gives about (0, 10).
PointF TPBLayer::RotatePoint(PointF p, PointF axis, double degrees) {
  const double t = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const double dx = p.X - axis.X, dy = p.Y - axis.Y;
  return {static_cast<float>(axis.X + dx * c - dy * s),
          static_cast<float>(axis.Y + dx * s + dy * c)};
}

// ---- Settings ---------------------------------------------------------------------------------

void TPBLayer::UpdateShadowInfo(const TShadowInfo* shadow) {
  // A null record only switches the shadow off; the stored shadow values stay.
  if (!shadow) {
    FShadowEnable = false;
    return;
  }
  FShadowEnable = true;
  FShadowOpacity = shadow->Opacity;
  FShadowAngle = shadow->Angle;
  FShadowBlur = shadow->Blur;
  FShadowDistance = shadow->Distance;
  FShadowColor = shadow->Color;
}

void TPBLayer::SetShadowBlur(long double value) { FShadowBlur = value; }
void TPBLayer::SetShadowColor(TColor value) { FShadowColor = value; }

void TPBLayer::SetWidth(float value) {
  FWidth = value;
  if (FAspectRatio && FRatio != 0) FHeight = value / FRatio;
}

void TPBLayer::SetHeight(float value) {
  FHeight = value;
  if (FAspectRatio) FWidth = value * FRatio;
}

// Only wmManual accepts true here, while SetWrapMode makes every mode except wmTile selectable.
void TPBLayer::SetSelectable(bool value) { FSelectable = FWrapMode == wmManual ? value : false; }

void TPBLayer::SetWrapMode(TWrapMode value) {
  FWrapMode = value;
  if (value == wmTile) {
    FSelectable = false;
    UpdateShadowPosition();
  } else {
    FSelectable = true;
  }
}

void TPBLayer::SetOpacity(int value) {
  FOpacity = value;
  if (FWrapMode == wmTile) UpdateUnitImage();  // the opacity lives in the tile bitmap
}

void TPBLayer::SetShadowAngle(long double value) {
  FShadowAngle = value;
  UpdateShadowPosition();
}

void TPBLayer::SetShadowDistance(int value) {
  FShadowDistance = value;
  UpdateShadowPosition();
}

void TPBLayer::SetThumbSize(int width, int height) {
  FThumbWidth = width;
  FThumbHeight = height;
}

void TPBLayer::SetRatio(float value) {
  FRatio = value;
  UpdateMinSize();
}

// The shorter side is kept at one pixel or more. A bitmap wider than high gets FRatio x 1 (ratio 4
// gives 4 x 1); otherwise the minimum is 1 x 1/FRatio (ratio 0.5 gives 1 x 2).
void TPBLayer::UpdateMinSize() {
  if (!FBmp.isNull() && FBmp.width() > FBmp.height()) {
    FMinHeight = 1;
    FMinWidth = FRatio;
  } else if (FRatio != 0) {
    FMinWidth = 1;
    FMinHeight = 1 / FRatio;
  }
}

// ---- Geometry ---------------------------------------------------------------------------------

void TPBLayer::UpdateShadowPosition() {
  // The offset is FShadowDistance percent of the shorter side, in the direction of FShadowAngle
  // degrees, where 90 points down. Example: 200 x 100, distance 10, angle 90 gives about (0, 10).
  // An angle outside 0..360 keeps the old offset.
  const float w = Width(), h = Height();
  const float a = w < h ? w : h;
  if (FShadowAngle < 0 || FShadowAngle > 360) return;
  const float d = static_cast<float>(FShadowDistance * a / 100.0f);
  const float t = static_cast<float>(FShadowAngle * std::numbers::pi_v<long double> / 180);
  FShadowX = static_cast<float>(std::cos(t) * d);
  FShadowY = static_cast<float>(std::sin(t) * d);
}

// The centre is turned around the old axis, and the rectangle is shifted so its centre lands on
// that point, which becomes the new axis. Drawn around that axis, the centre shows where it showed
// before.
void TPBLayer::UpdateAxis() {
  const PointF c{FX + FWidth / 2, FY + FHeight / 2};
  if (c == FAxis) return;
  const PointF turned = RotatePoint(c, FAxis, FRotate);
  FX += turned.X - c.X;
  FY += turned.Y - c.Y;
  FAxis = turned;
}

void TPBLayer::Align(float backWidth, float backHeight, const TAlignInfo& align, PointF origin) {
  // Example: background 1000 x 800, layer 200 x 100, amButtomRight, offsets 5 and -2 percent: ox =
  // 50 and oy = -16, so dx = 850 and dy = 684 past the origin.
  const float ox = roundF(align.OffsetX * backWidth / 100);
  const float oy = roundF(align.OffsetY * backHeight / 100);
  const float w = FWidth, h = FHeight;
  const float cx = roundF(backWidth / 2 - w / 2);
  const float cy = roundF(backHeight / 2 - h / 2);
  const TAlignMode am = align.ModeIdx;
  float dx = ox, dy = oy;
  if (inCenterColumn(am)) dx = cx + ox;
  if (inRightColumn(am)) dx = backWidth - w + ox;
  if (inCenterRow(am)) dy = cy + oy;
  if (inBottomRow(am)) dy = backHeight - h + oy;
  FX = origin.X + dx;
  FY = origin.Y + dy;
  // Re-centre the axis on the placed rectangle without turning it; the angle comes back
  // through a 32-bit copy.
  const float keep = static_cast<float>(FRotate);
  FRotate = 0;
  UpdateAxis();
  FRotate = keep;
}

void TPBLayer::Resize(TAlignMode am, float scale, float backWidth, float backHeight) {
  if (FRatio == 0 || FHeight == 0 || backHeight == 0) return;
  float w = 0, h = 0;
  fitToBackground(FRatio, scale, backWidth, backHeight, w, h);
  // The aligned side stays put: with amCenter, growing from 200 to 300 wide moves FX 50 to the
  // left. The minimum size then takes precedence over the scale.
  const float dx = w - FWidth, dy = h - FHeight;
  if (inCenterColumn(am)) FX -= dx / 2;
  if (inRightColumn(am)) FX -= dx;
  if (inCenterRow(am)) FY -= dy / 2;
  if (inBottomRow(am)) FY -= dy;
  FWidth = w;
  FHeight = h;
  if (FWidth < FMinWidth) {
    FWidth = FMinWidth;
    if (FRatio != 0) FHeight = FMinWidth / FRatio;
  }
  if (FHeight < FMinHeight) {
    FHeight = FMinHeight;
    FWidth = FMinHeight * FRatio;
  }
  UpdateAxis();
  UpdateShadowPosition();
}

void TPBLayer::ResizeUnitImage(float scale, float backWidth, float backHeight) {
  // This sizes only the unit; UpdateUnitImage rebuilds the tile. A zero unit height returns early,
  // so the unit must already have a size.
  if (FRatio == 0 || FUnitHeight == 0 || backHeight == 0) return;
  fitToBackground(FRatio, scale, backWidth, backHeight, FUnitWidth, FUnitHeight);
  if (FRatio > 1 && FUnitHeight < 1) {
    FUnitWidth = FRatio;
    FUnitHeight = 1;
  } else if (FRatio < 1 && FUnitWidth < 1) {
    FUnitWidth = 1;
    FUnitHeight = 1 / FRatio;
  }
}

void TPBLayer::UpdateUnitImage() {
  if (FBmp.isNull() || FUnitWidth == 0 || FUnitHeight == 0) return;
  // The gap is FUnitGap percent of the unit, half per side, and all of it is placed to the right
  // of and below the content. Example: unit 100 x 50 with gap 20 gives gx = 10 and gy = 5, a 120 x
  // 60 tile.
  const float gx = FUnitGap * FUnitWidth / 200;
  const float gy = FUnitGap * FUnitHeight / 200;
  // In double: a huge gap must neither overflow nor ask for a bitmap of gigabytes.
  const double tileW = std::clamp(2.0 * gx + FUnitWidth, 1.0, kMaxTileStep);
  const double tileH = std::clamp(2.0 * gy + FUnitHeight, 1.0, kMaxTileStep);
  const int cw = roundI(FUnitWidth), ch = roundI(FUnitHeight);
  // Beyond kMaxTilePixels the bitmap holds only the content, and RenderTile steps by FTileWidth x
  // FTileHeight. Example: unit 100 x 100 with gap 10000 steps by 10100, about 102 million pixels,
  // so the tiles are sparse.
  FSparseTiles = tileW * tileH > kMaxTilePixels;
  if (FSparseTiles) {
    FTileWidth = RoundHalfEven(tileW);
    FTileHeight = RoundHalfEven(tileH);
  }
  const int w = FSparseTiles ? cw : roundI(tileW);
  const int h = FSparseTiles ? ch : roundI(tileH);
  FUnitBmp = buildTile(FBmp, w, h, cw, ch, FOpacity);
  if (FShadowEnable && !FShadowBmp.isNull())
    FUnitShadowBmp = buildTile(FShadowBmp, w, h, cw, ch, FShadowOpacity);
  else
    FUnitShadowBmp = QImage();
}

// ---- Editor operations ------------------------------------------------------------------------

void TPBLayer::Move(int cursorX, int cursorY) {
  // Moves by the cursor's travel since FCursorOrigin, then takes the cursor as the new origin, so
  // successive moves add up; the axis moves along with the rectangle.
  const float dx = cursorX - FCursorOrigin.X;
  const float dy = cursorY - FCursorOrigin.Y;
  FX += dx;
  FY += dy;
  FAxis.X += dx;
  FAxis.Y += dy;
  FCursorOrigin = {static_cast<float>(cursorX), static_cast<float>(cursorY)};
}

void TPBLayer::Move(float x, float y) {
  FX = x;
  FY = y;
  FAxis = {x + FWidth / 2, y + FHeight / 2};
}

bool TPBLayer::CursorInRect(int x, int y) const {
  // The point is turned back by the layer's angle and tested against the unturned rectangle, with
  // the left and top edges inside and the right and bottom edges outside.
  const PointF p =
      RotatePoint({static_cast<float>(x), static_cast<float>(y)}, FAxis, 360 - FRotate);
  return FX <= p.X && p.X < FX + FWidth && FY <= p.Y && p.Y < FY + FHeight;
}

TTrackerNode TPBLayer::CursorInTracker(int x, int y) const { return FTracker->CursorInNode(x, y); }

void TPBLayer::Resize(TTrackerNode node, int cursorX, int cursorY) {
  if (FRatio == 0 || node == tnRotate || node == tnNone) return;
  const PointF q =
      RotatePoint({static_cast<float>(cursorX), static_cast<float>(cursorY)}, FAxis, 360 - FRotate);
  const float px = roundF(q.X), py = roundF(q.Y);
  const float x0 = FX, y0 = FY, w0 = FWidth, h0 = FHeight;
  const bool left = node == tnNW || node == tnCW || node == tnSW;
  const bool right = node == tnNE || node == tnCE || node == tnSE;
  const bool top = node == tnNW || node == tnNC || node == tnNE;
  const bool bottom = node == tnSW || node == tnSC || node == tnSE;
  // These are how far the cursor lies beyond the dragged edges in the unturned frame; a positive
  // value grows the layer.
  float dx = left ? x0 - px : right ? px - x0 - w0 : 0;
  float dy = top ? y0 - py : bottom ? py - y0 - h0 : 0;
  float w = w0, h = h0;
  if ((left || right) && (top || bottom)) {
    if (FAspectRatio) {
      // A locked corner follows the smaller growth. Example: ratio 2, dx = 40, dy = 10 gives r =
      // 4, so dx becomes 20. When dy = 0, r is 0 and dy follows dx.
      const float r = dy == 0 ? 0 : dx / dy;
      if (r > FRatio)
        dx = dy * FRatio;
      else
        dy = dx / FRatio;
    }
    h = std::max(h0 + dy, FMinHeight);
    w = FAspectRatio ? h * FRatio : std::max(w0 + dx, FMinWidth);
  } else if (top || bottom) {
    h = std::max(h0 + dy, FMinHeight);
    if (FAspectRatio) w = h * FRatio;
  } else {
    w = std::max(w0 + dx, FMinWidth);
    if (FAspectRatio && FRatio != 0) h = w / FRatio;
  }
  // The opposite edge stays: a left drag from 200 to 250 wide moves FX 50 to the left. The axis is
  // left where it was.
  FX = left ? x0 + w0 - w : x0;
  FY = top ? y0 + h0 - h : y0;
  FWidth = w;
  FHeight = h;
  UpdateShadowPosition();
}

// ---- Drawing ----------------------------------------------------------------------------------

void TPBLayer::RenderBody(QPainter& graphics, bool floatShadowRect) {
  if (FBmp.isNull()) return;
  graphics.setRenderHint(QPainter::SmoothPixmapTransform);
  graphics.setRenderHint(QPainter::Antialiasing);
  QTransform turn;
  turn.translate(FAxis.X, FAxis.Y);
  turn.rotate(FRotate);
  turn.translate(-FAxis.X, -FAxis.Y);
  graphics.setWorldTransform(turn, true);
  const qreal baseOpacity = graphics.opacity();
  // The shadow is drawn first so the body covers it; floatShadowRect keeps fractional positions
  // instead of whole units. Layer opacities multiply the painter's own opacity.
  if (FShadowEnable && !FShadowBmp.isNull()) {
    const QRectF shadowRect =
        floatShadowRect
            ? QRectF(FX + FShadowX, FY + FShadowY, FWidth, FHeight)
            : QRectF(roundI(FX + FShadowX), roundI(FY + FShadowY), roundI(FWidth), roundI(FHeight));
    graphics.setOpacity(baseOpacity * std::clamp(FShadowOpacity, 0, 100) / 100.0);
    DrawBitmapScaled(graphics, FShadowBmp, shadowRect);
  }
  graphics.setOpacity(baseOpacity * std::clamp(FOpacity, 0, 100) / 100.0);
  DrawBitmapScaled(graphics, FBmp, QRectF(FX, FY, FWidth, FHeight));
  graphics.setOpacity(baseOpacity);
}

void TPBLayer::RenderTile(QPainter& graphics, PointF origin) {
  // Without a clip, the whole device, mapped back through the world transform, is filled.
  QRectF clip = graphics.clipBoundingRect();
  if (!graphics.hasClipping() || clip.isEmpty()) {
    const QPaintDevice* device = graphics.device();
    clip = graphics.worldTransform().inverted().mapRect(
        QRectF(0, 0, device ? device->width() : 0, device ? device->height() : 0));
  }
  const QPointF pivot(clip.width() / 2 + origin.X, clip.height() / 2 + origin.Y);
  // A point p of the pattern lands at pivot + rotate(p + origin - pivot).
  QTransform pattern;
  pattern.translate(pivot.x(), pivot.y());
  pattern.rotate(FRotate);
  pattern.translate(origin.X - pivot.x(), origin.Y - pivot.y());
  // The clip area seen from the pattern's frame, a little larger so that no edge of the fill
  // falls inside the clip.
  QPainterPath area;
  area.addPolygon(pattern.inverted().map(QPolygonF(clip.adjusted(-2, -2, 2, 2))));
  graphics.setRenderHint(QPainter::SmoothPixmapTransform);
  graphics.setWorldTransform(pattern, true);
  if (FSparseTiles) {
    // Tiles far apart: few of them can meet the area, each drawn where its unit lies.
    const QRectF box = area.boundingRect();
    // The loop starts at the step multiple at or before the box. Example: left -25000 with step
    // 10100 gives -30300, then -20200, and so on while below the right edge.
    const auto first = [](double from, double step) { return std::floor(from / step); };
    for (double ty = first(box.top(), FTileHeight) * FTileHeight; ty < box.bottom();
         ty += FTileHeight)
      for (double tx = first(box.left(), FTileWidth) * FTileWidth; tx < box.right();
           tx += FTileWidth) {
        if (FShadowEnable && !FUnitShadowBmp.isNull())
          graphics.drawImage(QPointF(tx + FShadowX, ty + FShadowY), FUnitShadowBmp);
        if (!FUnitBmp.isNull()) graphics.drawImage(QPointF(tx, ty), FUnitBmp);
      }
    return;
  }
  if (FShadowEnable && !FUnitShadowBmp.isNull()) {
    // The texture brush repeats from the pattern frame's origin, and the shadow brush is shifted
    // by the shadow offset.
    QBrush shadow(FUnitShadowBmp);
    shadow.setTransform(QTransform::fromTranslate(FShadowX, FShadowY));
    graphics.fillPath(area, shadow);
  }
  if (!FUnitBmp.isNull()) graphics.fillPath(area, QBrush(FUnitBmp));
}

void TPBLayer::RenderTracker(QPainter& graphics) {
  if (!FSelectable || !FSelected) return;
  // The handles may stick out of the image.
  graphics.save();
  graphics.setClipping(false);
  graphics.setRenderHint(QPainter::Antialiasing);
  FTracker->Render(graphics);
  graphics.restore();
}

void TPBLayer::Render(QPainter& graphics) {
  if (!FVisible) return;
  graphics.save();
  // This form always draws the single rectangle, even in tile mode, with the shadow rounded to
  // whole units.
  RenderBody(graphics, false);
  RenderTracker(graphics);
  graphics.restore();
}

void TPBLayer::Render(QPainter& graphics, PointF origin) {
  if (!FVisible) return;
  graphics.save();
  if (FWrapMode == wmTile)
    RenderTile(graphics, origin);
  else
    RenderBody(graphics, true);
  RenderTracker(graphics);
  graphics.restore();
}

QRectF TPBLayer::RenderBounds() const {
  // Tiles and a shown tracker can reach anywhere, hence the huge rectangle. Otherwise the body and
  // shadow rectangles are turned around the axis, bounded and widened by 2.
  if (FWrapMode == wmTile) return QRectF(-1e7, -1e7, 2e7, 2e7);
  QRectF box(FX, FY, FWidth, FHeight);
  if (FShadowEnable && !FShadowBmp.isNull())
    box = box.united(QRectF(FX + FShadowX, FY + FShadowY, FWidth, FHeight));
  QTransform turn;
  turn.translate(FAxis.X, FAxis.Y);
  turn.rotate(FRotate);
  turn.translate(-FAxis.X, -FAxis.Y);
  const QRectF tracker = FSelectable && FSelected ? QRectF(-1e7, -1e7, 2e7, 2e7) : QRectF();
  return turn.mapRect(box).adjusted(-2, -2, 2, 2).united(tracker);
}

}  // namespace talvenor
