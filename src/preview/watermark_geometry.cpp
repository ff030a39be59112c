/*
 * Turns a watermark layer edited in the view back into the values the watermark panels hold.
 * NearestAnchor scores the layer's rectangle against the nine anchors and gives the winner's
 * offsets as clamped whole percentages. ScaleOfLayer measures the layer against the image box
 * along the side that limits it. AngleOfDrag turns a handle drag into a clockwise bearing, and
 * ArrowStep maps arrow keys to one-pixel steps. No state is kept, and all rounding is half to
 * even.
 */
#include "watermark_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <Qt>

#include "utility.h"

namespace talvenor {

namespace {

// Rounds half to even but keeps long double, so the arithmetic that follows does not drop to a
// narrower type.
long double roundL(long double v) { return static_cast<long double>(RoundHalfEven(v)); }

// The whole-number value an offset field shows for `pixels` of a box side `side` long.
int percentOf(long double pixels, long double side, bool& clamped) {
  // A side that is zero or negative gives 0 and does not set the flag, which avoids a division by
  // zero.
  if (side <= 0) return 0;
  // Example: 30 px of a 200 px side is 15; 300 px is 150, which is clamped to 100 and sets the
  // flag.
  const long double percent = pixels * 100 / side;
  const long double limited = std::clamp<long double>(percent, kOffsetMin, kOffsetMax);
  // The flag is only ever set, never cleared, so two calls can share one flag.
  if (limited != percent) clamped = true;
  // Rounds after clamping, so 12.5 shows as 12 and 13.5 as 14.
  return static_cast<int>(RoundHalfEven(limited));
}

}  // namespace

TAlignInfo NearestAnchor(float x, float y, float width, float height, const QRectF& box,
                         bool* clamped) {
  TAlignInfo result;
  if (clamped) *clamped = false;
  // The negated comparisons also reject NaN sizes.
  if (!(box.width() > 0) || !(box.height() > 0)) return result;
  // Truncates toward zero, so -3.7 becomes -3.
  const long double dx = std::trunc(static_cast<long double>(x) - box.left());
  const long double dy = std::trunc(static_cast<long double>(y) - box.top());
  const long double h = roundL(box.width());
  const long double l = roundL(box.height());
  // Offsets of the left, centre and right column and of the top, middle and bottom row.
  const long double columns[3] = {dx, dx - roundL(h / 2 - width / 2.0L), dx + roundL(width) - h};
  const long double rows[3] = {dy, dy - roundL(l / 2 - height / 2.0L), dy + roundL(height) - l};
  long double best = std::numeric_limits<long double>::infinity();
  int bestRow = 0, bestColumn = 0;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Squared distance from that row/column anchor; the square root is not needed to compare.
      const long double d = columns[column] * columns[column] + rows[row] * rows[row];
      // Strict less-than keeps the earlier anchor on a tie, and the row-major loop gives the
      // top-left ... bottom-right order.
      if (d < best) {
        best = d;
        bestRow = row;
        bestColumn = column;
      }
    }
  }
  bool limited = false;
  // row * 3 + column: the middle row with the right column gives 5.
  result.ModeIdx = static_cast<TAlignMode>(bestRow * 3 + bestColumn);
  // Percent of the rounded box sides; both axes feed one flag.
  result.OffsetX = percentOf(columns[bestColumn], h, limited);
  result.OffsetY = percentOf(rows[bestRow], l, limited);
  if (clamped) *clamped = limited;
  return result;
}

float ScaleOfLayer(float width, float height, const QRectF& box) {
  // A layer height of zero or less would divide by zero in the ratio below.
  if (!(box.width() > 0) || !(box.height() > 0) || !(height > 0)) return 0;
  // Example: box 400x200 (ratio 2) and layer 100x100 (ratio 1) gives the height rule, 100 * 100 /
  // 200 = 50.
  if (box.width() / box.height() >= width / height)
    return static_cast<float>(height * 100 / box.height());
  return static_cast<float>(width * 100 / box.width());
}

double AngleOfDrag(double dx, double dy) {
  // The axes are handled first because atan(dx / dy) needs dy != 0; with y downwards, dy < 0 is
  // up.
  if (dx == 0) return dy < 0 ? 0 : 180;
  if (dy == 0) return dx > 0 ? 90 : 270;
  // t lies in (-90, 90) degrees.
  const double t = std::atan(dx / dy) * 180 / std::numbers::pi;
  // Up-right: dx 1, dy -1 gives t -45 and returns 45.
  if (dx > 0 && dy < 0) return -t;
  // Below the axis: dx 1, dy 1 gives 180 - 45 = 135; dx -1, dy 1 gives 180 + 45 = 225.
  if (dy > 0) return 180 - t;
  // dx -1, dy -1 gives t 45 and returns 315.
  return 360 - t;  // dx < 0, dy < 0
}

bool ArrowStep(int key, int& dx, int& dy) {
  // Cleared first so the other axis reads 0, and a non-arrow key leaves both at 0.
  dx = dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -1;
      return true;
    case Qt::Key_Right:
      dx = 1;
      return true;
    case Qt::Key_Up:
      dy = -1;
      return true;
    case Qt::Key_Down:
      dy = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace talvenor
