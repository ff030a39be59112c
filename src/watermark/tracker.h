// The selection frame a selected layer draws around itself: eight resize handles, an optional
// rotate handle above the top edge, and a dashed outline.
//
// The tracker works in the parent layer's unrotated frame (pixels of the background); the layer
// sets the rotation on the painter before it asks the tracker to draw. The tracker does not own
// its parent.
#pragma once

#include <cstdint>

#include <QBrush>
#include <QPen>
#include <QRectF>

class QPainter;

namespace talvenor {

class TPBLayer;

// The handles of the tracker, in this order; tnRotate is the rotate handle, tnNone no handle.
enum TTrackerNode : std::uint8_t {
  tnNW,
  tnNC,
  tnNE,
  tnCW,
  tnCE,
  tnSW,
  tnSC,
  tnSE,
  tnRotate,
  tnNone
};

class TPBTracker {
 public:
  explicit TPBTracker(TPBLayer* parent = nullptr);

  // The handle under a point of the background; the rotate handle wins over a resize handle.
  TTrackerNode CursorInNode(int x, int y) const;
  void Render(QPainter& graphics) const;

  // Handle rectangles in the parent's unrotated frame; an empty rectangle for tnNone/tnRotate.
  QRectF GetNodeRect(TTrackerNode node) const;
  QRectF GetRotateRect() const;

  // Replaces the pen (1 wide) and both brushes by one colour (0xAARRGGBB).
  void Init(std::uint32_t color);

  bool DrawLines() const { return FDrawLines; }
  void SetDrawLines(bool value) { FDrawLines = value; }
  bool DrawRotate() const { return FDrawRotate; }
  void SetDrawRotate(bool value) { FDrawRotate = value; }
  TPBLayer* Parent() const { return FParent; }
  void SetParent(TPBLayer* value) { FParent = value; }
  int RectWidth() const { return FRectWidth; }
  void SetRectWidth(int value) { FRectWidth = value; }
  int RectHeight() const { return FRectHeight; }
  void SetRectHeight(int value) { FRectHeight = value; }
  const QPen& Pen() const { return FPen; }
  const QBrush& ResizeBrush() const { return FResizeBrush; }
  const QBrush& RotateBrush() const { return FRotateBrush; }

 private:
  QPointF nodePoint(TTrackerNode node) const;

  bool FDrawLines = true;
  bool FDrawRotate = false;
  QPen FPen;
  QBrush FRotateBrush;
  QBrush FResizeBrush;
  int FRectWidth = 8;
  int FRectHeight = 8;
  TPBLayer* FParent = nullptr;
};

}  // namespace talvenor
