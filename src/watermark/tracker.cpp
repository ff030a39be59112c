/*
 * Computes and draws a layer's selection handles and reports which handle lies under a cursor.
 * Every rectangle is worked out on demand from the parent's X, Y, Width and Height, so each call
 * follows the layer's current geometry. Hit testing first undoes the layer's rotation, so it can
 * use the same unrotated rectangles that Render draws.
 */
#include "tracker.h"

#include <QPainter>

#include "layer.h"

namespace talvenor {

// Defaults are a 2.5-wide pen and separate rotate and resize brushes; Init later swaps all three
// for one colour with a 1-wide pen.
TPBTracker::TPBTracker(TPBLayer* parent)
    : FPen(QColor::fromRgba(0xFF000000), 2.5),
      FRotateBrush(QColor::fromRgba(0xFFADFF2F)),
      FResizeBrush(QColor::fromRgba(0xFFFFFFFF)),
      FParent(parent) {}

void TPBTracker::Init(std::uint32_t color) {
  FPen = QPen(QColor::fromRgba(color), 1);
  FRotateBrush = QBrush(QColor::fromRgba(color));
  FResizeBrush = QBrush(QColor::fromRgba(color));
}

// Gives corner and edge-midpoint positions: for x=10, y=20, w=100, h=50, tnNC is (60, 20) and tnSE
// is (110, 70). tnRotate and tnNone reach the default case and give (0, 0).
QPointF TPBTracker::nodePoint(TTrackerNode node) const {
  const qreal x = FParent->X(), y = FParent->Y(), w = FParent->Width(), h = FParent->Height();
  switch (node) {
    case tnNW:
      return {x, y};
    case tnNC:
      return {x + w / 2, y};
    case tnNE:
      return {x + w, y};
    case tnCW:
      return {x, y + h / 2};
    case tnCE:
      return {x + w, y + h / 2};
    case tnSW:
      return {x, y + h};
    case tnSC:
      return {x + w / 2, y + h};
    case tnSE:
      return {x + w, y + h};
    default:
      return {};
  }
}

// The rectangle is centred on the node point: with the default 8 x 8 size, tnSE at (110, 70) gives
// (106, 66, 8, 8).
QRectF TPBTracker::GetNodeRect(TTrackerNode node) const {
  if (!FParent || node == tnNone || node == tnRotate) return {};
  const QPointF c = nodePoint(node);
  return {c.x() - FRectWidth / 2.0, c.y() - FRectHeight / 2.0, qreal(FRectWidth),
          qreal(FRectHeight)};
}

// The rectangle is centred over the top edge with its top 32 pixels above the layer: x=10 and
// w=100 put its left side at 56.
QRectF TPBTracker::GetRotateRect() const {
  if (!FParent) return {};
  return {FParent->X() + FParent->Width() / 2.0 - FRectWidth / 2.0, FParent->Y() - 32.0,
          qreal(FRectWidth), qreal(FRectHeight)};
}

namespace {
// Half-open test: the left and top edges count as inside, the right and bottom edges do not.
bool contains(const QRectF& r, const PointF& p) {
  return r.left() <= p.X && p.X < r.left() + r.width() && r.top() <= p.Y &&
         p.Y < r.top() + r.height();
}
}  // namespace

TTrackerNode TPBTracker::CursorInNode(int x, int y) const {
  if (!FParent) return tnNone;
  // Turning the cursor back by the layer's angle about its axis brings it into the unrotated frame
  // the handle rectangles use.
  const PointF p = TPBLayer::RotatePoint({static_cast<float>(x), static_cast<float>(y)},
                                         FParent->Axis(), -FParent->Rotate());
  TTrackerNode found = tnNone;
  // Walks from tnSE down to tnNW and stops at the first hit, so where handles overlap on a small
  // layer the later one in the enum wins. This needs tnNW..tnSE to be contiguous.
  for (int n = tnSE; n >= tnNW; --n) {
    if (contains(GetNodeRect(static_cast<TTrackerNode>(n)), p)) {
      found = static_cast<TTrackerNode>(n);
      break;
    }
  }
  // Checked after the resize handles, so it overrides them.
  if (FDrawRotate && contains(GetRotateRect(), p)) found = tnRotate;
  return found;
}

void TPBTracker::Render(QPainter& graphics) const {
  if (!FParent) return;
  if (FDrawLines) {
    const QPen black(Qt::black, 1.5);
    QPen white(Qt::white, 1.5);
    white.setDashPattern({5, 2.5});
    // A solid black stroke under white dashes shows as alternating black and white segments.
    const auto twoPenLine = [&](QPointF a, QPointF b) {
      graphics.setPen(black);
      graphics.drawLine(a, b);
      graphics.setPen(white);
      graphics.drawLine(a, b);
    };
    // Repeating tnNW at the end closes the outline in four segments.
    const TTrackerNode frame[] = {tnNW, tnNE, tnSE, tnSW, tnNW};
    for (int i = 0; i < 4; ++i)
      twoPenLine(GetNodeRect(frame[i]).center(), GetNodeRect(frame[i + 1]).center());
    if (FDrawRotate) twoPenLine(GetNodeRect(tnNC).center(), GetRotateRect().center());
  }
  for (int n = tnNW; n <= tnSE; ++n) {
    const QRectF r = GetNodeRect(static_cast<TTrackerNode>(n));
    graphics.setPen(FPen);
    // With no brush, drawRect strokes only the outline; the fill is then painted over the
    // rectangle's area.
    graphics.setBrush(Qt::NoBrush);
    graphics.drawRect(r);
    graphics.fillRect(r, FResizeBrush);
  }
  if (FDrawRotate) {
    const QRectF r = GetRotateRect();
    graphics.setPen(FPen);
    graphics.setBrush(Qt::NoBrush);
    graphics.drawEllipse(r);
    graphics.setPen(Qt::NoPen);
    graphics.setBrush(FRotateBrush);
    graphics.drawEllipse(r);
  }
}

}  // namespace talvenor
