// The rules that turn a watermark layer edited with the mouse back into what the watermark
// panels hold - the nearest anchor with its offsets, the scale and the angle - and the steps of
// the arrow keys. Pure functions of numbers; GUI-free.
//
// Units: view pixels (y downwards) for layers and the image box; offsets in whole percent of the
// image box, limited to what the offset fields hold (-100 .. 100); scale in percent (100 = the
// layer touches two opposite sides of the image box); angles in degrees clockwise from straight
// up, 0 .. 360.
#pragma once

#include <QRectF>

#include "records.h"

namespace talvenor {

// The limits of the offset fields.
inline constexpr int kOffsetMin = -100;
inline constexpr int kOffsetMax = 100;

// The anchor nearest to a layer whose unturned rectangle is (x, y, width, height) and its offsets
// in percent of `box`: of the nine anchors (top-left ... bottom-right, in that order) the one with
// the smallest sum of squared pixel offsets, the earlier one on a tie. Offsets beyond the fields'
// limits are clamped and `clamped` (when given) tells so. An empty box gives top-left 0/0.
TAlignInfo NearestAnchor(float x, float y, float width, float height, const QRectF& box,
                         bool* clamped = nullptr);

// The layer's scale in percent of the image box: by its height when the box is relatively wider
// than the layer, by its width otherwise; 0 for an empty box.
float ScaleOfLayer(float width, float height, const QRectF& box);

// The angle of the rotate handle dragged to (dx, dy) from the layer's axis: 0 straight up, 90
// straight right, 180 straight down, 270 straight left.
double AngleOfDrag(double dx, double dy);

// The one-pixel step of an arrow key (Qt::Key_Left ... Qt::Key_Down); false for other keys.
bool ArrowStep(int key, int& dx, int& dy);

}  // namespace talvenor
