/*
 * Keeps at most one image layer and one text layer in its own layer manager, remembering their
 * positions in FILyrIdx and FTLyrIdx (-1 when absent); adding or removing either layer shifts the
 * other's index to match. Panel records place a layer by scaling it to the image box m_box and
 * then anchoring it there, with its rotation taken off meanwhile and put back after. The mouse
 * methods run in order: press picks the current layer and the drag kind, move applies it and
 * reports the anchor, scale or angle the panels must show, release ends it. The text layer's last
 * placement is cached in m_textPlaced, and rendering and the bounds methods clip to or cover m_box
 * and the layers.
 */
#include "watermark_editor.h"

#include <cmath>

#include <QPainter>

#include "image_layer.h"
#include "text_layer.h"
#include "utility.h"
#include "watermark_geometry.h"

namespace talvenor {

WatermarkEditor::WatermarkEditor() = default;
WatermarkEditor::~WatermarkEditor() = default;

TPBLayer* WatermarkEditor::layerAt(int index) const {
  TPBLayerObject* entry = m_layers.GetLayer(index);
  return entry ? entry->Layer() : nullptr;
}

TPBImageLayer* WatermarkEditor::imageLayer() const {
  // The cast assumes the entry at FILyrIdx is the one added as ltImage; it holds only while the
  // index shifts below are kept.
  return static_cast<TPBImageLayer*>(layerAt(FILyrIdx));
}

TPBTextLayer* WatermarkEditor::textLayer() const {
  return static_cast<TPBTextLayer*>(layerAt(FTLyrIdx));
}

// ---- Placing ----------------------------------------------------------------------------------

void WatermarkEditor::alignLayer(TPBLayer& layer, const TAlignInfo& align) const {
  if (!hasImageBox()) return;
  layer.Align(static_cast<float>(m_box.width()), static_cast<float>(m_box.height()), align,
              PointF{static_cast<float>(m_box.left()), static_cast<float>(m_box.top())});
}

void WatermarkEditor::scaleLayer(TPBLayer& layer, float scale) const {
  if (!hasImageBox()) return;
  // The box sides are truncated to whole pixels, and amTopLeft keeps the layer's top-left corner
  // in place while it is sized.
  layer.Resize(amTopLeft, scale, std::trunc(static_cast<float>(m_box.width())),
               std::trunc(static_cast<float>(m_box.height())));
}

void WatermarkEditor::fitTextFont() {
  TPBTextLayer* text = textLayer();
  if (!text || text->Text().isEmpty() || !hasImageBox()) return;
  QFont font = text->Font();
  // The point size is the layer height divided by the number of lines, rounded half to even and at
  // least 1: height 90 with 3 lines gives 30, height 1 with 3 lines gives 0 and becomes 1.
  const auto lines = static_cast<long double>(text->Text().size());
  font.setPointSize(static_cast<int>(
      std::max<std::int64_t>(1, RoundHalfEven(static_cast<long double>(text->Height()) / lines))));
  text->SetFont(font);
  // Setting the font changes the layer's size, so the stored scale is applied again afterwards.
  scaleLayer(*text, FTScale);
}

bool WatermarkEditor::loadImageWatermark(const QString& fileName) {
  {
    // Try the file first, so that a file that is no picture leaves the layer as it was.
    TPBImageLayer probe;
    // The probe is a separate layer destroyed at the end of this scope, so a failed load never
    // touches the real layer.
    if (!probe.UpdateSrcFile(fileName)) return false;
  }
  if (FILyrIdx == -1) {
    FILyrIdx = m_layers.AddLayer(ltImage);
    // A new layer at or before the text layer pushes it down one place: text at 0 and image added
    // at 0 moves the text to 1.
    if (FTLyrIdx != -1 && FILyrIdx <= FTLyrIdx) ++FTLyrIdx;
    // While the watermark page is hidden no layer should show selection handles.
    if (FWatermarkStatus == wsNone) m_layers.Deselection();
  }
  return imageLayer()->UpdateSrcFile(fileName);
}

void WatermarkEditor::removeImageWatermark() {
  if (FILyrIdx == -1) return;
  m_layers.RemoveLayer(FILyrIdx);
  // The text layer above the removed one moves up one place.
  if (FTLyrIdx > FILyrIdx) --FTLyrIdx;
  FILyrIdx = -1;
}

void WatermarkEditor::placeImageWatermark(const TImageWatermarkInfo& info) {
  TPBImageLayer* layer = imageLayer();
  if (!layer) return;
  // A scale of zero or less keeps the scale last used or dragged.
  if (info.Scale > 0) FIScale = info.Scale;
  layer->SetWrapMode(wmManual);
  layer->SetOpacity(info.Opacity);
  // Scaling and anchoring work on the unturned layer; the angle is set only once both are done.
  layer->SetRotate(0);
  scaleLayer(*layer, FIScale);
  alignLayer(*layer, info.Align);
  layer->SetRotate(info.rotate);
}

void WatermarkEditor::setImageOpacity(int opacity) {
  if (TPBLayer* layer = imageLayer()) layer->SetOpacity(opacity);
}

void WatermarkEditor::setImageRotation(float degrees) {
  if (TPBLayer* layer = imageLayer()) layer->SetRotate(degrees);
}

void WatermarkEditor::addTextWatermark() {
  if (FTLyrIdx != -1) return;
  FTLyrIdx = m_layers.AddLayer(ltText);
  if (FWatermarkStatus == wsNone) m_layers.Deselection();
}

void WatermarkEditor::removeTextWatermark() {
  // The cache is cleared even with no layer, so a new text layer is always drawn on first
  // placement.
  m_textPlaced.reset();
  if (FTLyrIdx == -1) return;
  m_layers.RemoveLayer(FTLyrIdx);
  if (FILyrIdx > FTLyrIdx) --FILyrIdx;
  FTLyrIdx = -1;
}

void WatermarkEditor::placeTextWatermark(const TTextWatermarkInfo& info, const QStringList& lines) {
  TPBTextLayer* layer = textLayer();
  if (!layer) return;
  if (info.Scale > 0) FTScale = info.Scale;
  // Place, angle and opacity are set on every call; the rest decides whether to draw again.
  TextPlacement placement{info, lines, m_box.size()};
  // Anchor, angle and opacity are zeroed in the cached copy so they take no part in the
  // comparison: a change of offsets alone hits the cache and only re-anchors.
  placement.Info.Align = {};
  placement.Info.Rotate = 0;
  placement.Info.Opacity = 0;
  if (m_textPlaced && *m_textPlaced == placement) {
    // Same text, look and box size (a picture rebuilt for another colour, say): the text need
    // not be drawn again.
    layer->SetOpacity(info.Opacity);
    layer->SetRotate(0);
    alignLayer(*layer, info.Align);
    layer->SetRotate(info.Rotate);
    return;
  }
  // The sizing steps of the conversion's watermark step, so that the text measures the same;
  // the shadow (which does not change the size) is drawn once, at the end.
  layer->SetWrapMode(wmManual);
  layer->SetRotate(0);
  // The base class's shadow is cleared before sizing; the real shadow is set once at the end.
  layer->TPBLayer::UpdateShadowInfo(nullptr);
  TTextInfo text = info.TextInfo;
  text.Text = lines;
  text.IsPre = true;
  layer->UpdateTextInfo(text);
  layer->SetOpacity(info.Opacity);
  scaleLayer(*layer, FTScale);
  fitTextFont();
  layer->UpdateShadowInfo(info.Shadow ? &*info.Shadow : nullptr);
  alignLayer(*layer, info.Align);
  layer->SetRotate(info.Rotate);
  m_textPlaced = placement;
}

void WatermarkEditor::setTextOpacity(int opacity) {
  if (TPBLayer* layer = textLayer()) layer->SetOpacity(opacity);
}

void WatermarkEditor::setTextRotation(float degrees) {
  if (TPBLayer* layer = textLayer()) layer->SetRotate(degrees);
}

// ---- Editing ----------------------------------------------------------------------------------

void WatermarkEditor::setWatermarkState(TWatermarkState state) {
  FWatermarkStatus = state;
  FEditMode = emNone;
  FTrackerNode = tnNone;
  m_layers.Deselection();
  // With wsNone no layer becomes current, and any drag in progress is dropped.
  if (state == wsImage) m_layers.SetCurrentLayer(FILyrIdx);
  if (state == wstext) m_layers.SetCurrentLayer(FTLyrIdx);
}

TAlignInfo WatermarkEditor::alignFromLayer(TPBLayer& layer) {
  bool clamped = false;
  // NearestAnchor sets clamped when the offsets would leave the fields' -100 .. 100 range.
  const TAlignInfo align =
      NearestAnchor(layer.X(), layer.Y(), layer.Width(), layer.Height(), m_box, &clamped);
  if (clamped) {
    // The fields cannot hold the place: the layer stays where the fields say.
    const double keep = layer.Rotate();
    layer.SetRotate(0);
    alignLayer(layer, align);
    layer.SetRotate(keep);
  }
  return align;
}

WatermarkEdit WatermarkEditor::editOf(TPBLayerObject& entry) const {
  WatermarkEdit edit;
  edit.Layer = entry.LayerType();
  edit.Repaint = true;
  return edit;
}

WatermarkEdit WatermarkEditor::mousePress(int x, int y) {
  if (FWatermarkStatus == wsNone || !hasImageBox()) return {};
  // A press on a handle of the current layer keeps it; elsewhere the topmost layer under the
  // point becomes current.
  TPBLayerObject* current = m_layers.LayerSelected();
  // Only a press that misses the current layer's handles selects anew by the point.
  if (!current || current->Layer()->CursorInTracker(x, y) == tnNone) m_layers.SelectLayer(x, y);
  if (!m_layers.LayerCurrent())
    m_layers.SetCurrentLayer(FWatermarkStatus == wsImage ? FILyrIdx : FTLyrIdx);
  TPBLayerObject* entry = m_layers.LayerCurrent();
  if (!entry) return {};
  WatermarkEdit edit = editOf(*entry);
  const bool isImage = entry->LayerType() == ltImage;
  edit.ShowSubPage = isImage ? 0 : 1;
  // The state is set before the drag kind, because setWatermarkState resets FEditMode and
  // FTrackerNode.
  setWatermarkState(isImage ? wsImage : wstext);
  TPBLayer& layer = *m_layers.LayerCurrent()->Layer();
  m_cursor = EditCursor::Default;
  layer.SetCursorOrigin({static_cast<float>(x), static_cast<float>(y)});
  FTrackerNode = layer.CursorInTracker(x, y);
  if (FTrackerNode == tnRotate) {
    FEditMode = emRotate;
    m_cursor = EditCursor::Rotate;
  } else if (FTrackerNode != tnNone) {
    FEditMode = emResize;
    m_cursor = EditCursor::ResizeNode;
  } else if (layer.CursorInRect(x, y)) {
    FEditMode = emMove;
    m_cursor = EditCursor::SizeAll;
  } else {
    FEditMode = emNone;
  }
  return edit;
}

WatermarkEdit WatermarkEditor::mouseMove(int x, int y) {
  if (FWatermarkStatus == wsNone || !hasImageBox()) return {};
  TPBLayerObject* entry = m_layers.LayerCurrent();
  if (!entry) {
    m_cursor = EditCursor::Default;
    return {};
  }
  TPBLayer& layer = *entry->Layer();
  switch (FEditMode) {
    case emNone: {
      // Handles are looked for only on a selected layer.
      FTrackerNode = layer.Selected() ? layer.CursorInTracker(x, y) : tnNone;
      if (FTrackerNode == tnRotate)
        m_cursor = EditCursor::Rotate;
      else if (FTrackerNode != tnNone)
        m_cursor = EditCursor::ResizeNode;
      else if (layer.CursorInRect(x, y))
        m_cursor = EditCursor::SizeAll;
      else
        m_cursor = EditCursor::Default;
      return {};
    }
    case emMove: {
      WatermarkEdit edit = editOf(*entry);
      const float left = layer.X(), top = layer.Y();
      layer.Move(x, y);
      edit.Align = alignFromLayer(layer);
      // Only a shift of at least one whole pixel counts as a user edit.
      edit.Changed = std::abs(layer.X() - left) >= 1 || std::abs(layer.Y() - top) >= 1;
      return edit;
    }
    case emResize: {
      WatermarkEdit edit = editOf(*entry);
      layer.Resize(FTrackerNode, x, y);
      const float scale = ScaleOfLayer(layer.Width(), layer.Height(), m_box);
      // The scale is kept apart for each layer type, so a later placement with no scale reuses the
      // dragged one.
      float& stored = entry->LayerType() == ltText ? FTScale : FIScale;
      edit.Changed = scale != stored;
      stored = scale;
      edit.Scale = scale;
      // The axis follows the new size before the layer is re-anchored.
      layer.UpdateAxis();
      edit.Align = alignFromLayer(layer);
      return edit;
    }
    case emRotate: {
      WatermarkEdit edit = editOf(*entry);
      const PointF axis = layer.Axis();
      // The drag angle around the axis is rounded half to even to whole degrees, and Changed is
      // set only when that whole angle differs.
      const auto angle = static_cast<float>(
          RoundHalfEven(static_cast<long double>(AngleOfDrag(x - axis.X, y - axis.Y))));
      edit.Changed = angle != static_cast<float>(layer.Rotate());
      layer.SetRotate(angle);
      edit.Rotation = angle;
      return edit;
    }
  }
  return {};
}

WatermarkEdit WatermarkEditor::mouseRelease() {
  WatermarkEdit edit;
  TPBLayerObject* entry = m_layers.LayerCurrent();
  if (FEditMode == emResize && entry && entry->LayerType() == ltText) {
    // The cached placement no longer matches the resized layer, so the next placement draws the
    // text again.
    m_textPlaced.reset();
    // The font follows the new height; the top-left corner stays.
    fitTextFont();
    edit.Layer = ltText;
    edit.Repaint = true;
  }
  // Any drag that ends asks for a repaint, whatever it changed.
  if (FEditMode != emNone) edit.Repaint = true;
  FEditMode = emNone;
  FTrackerNode = tnNone;
  return edit;
}

WatermarkEdit WatermarkEditor::key(int qtKey) {
  if (FWatermarkStatus == wsNone || !hasImageBox()) return {};
  TPBLayerObject* entry = m_layers.LayerCurrent();
  int dx = 0, dy = 0;
  // Keys ArrowStep does not map give no edit.
  if (!entry || !ArrowStep(qtKey, dx, dy)) return {};
  TPBLayer& layer = *entry->Layer();
  WatermarkEdit edit = editOf(*entry);
  const float left = layer.X(), top = layer.Y();
  layer.Move(layer.X() + static_cast<float>(dx), layer.Y() + static_cast<float>(dy));
  edit.Align = alignFromLayer(layer);
  // Unlike a drag, any change at all counts, because a key moves one whole pixel.
  edit.Changed = layer.X() != left || layer.Y() != top;
  return edit;
}

// ---- Drawing ----------------------------------------------------------------------------------

void WatermarkEditor::render(QPainter& painter) {
  if (!hasImageBox()) return;
  painter.save();
  // save and restore keep the clip from reaching whatever the painter draws next.
  painter.setClipRect(m_box);
  m_layers.Render(painter);
  painter.restore();
}

QRectF WatermarkEditor::boundsOf(const TPBLayer& layer) {
  if (!layer.Visible()) return {};
  QRectF box(layer.X(), layer.Y(), layer.Width(), layer.Height());
  // The shadow's copy, shifted by its offsets, widens the box.
  if (layer.ShadowEnable()) box = box.united(box.translated(layer.ShadowX(), layer.ShadowY()));
  if (layer.Selected()) {
    // The handles, the rotate handle above the top edge included.
    const float reach = 40;
    box = box.united(QRectF(layer.X() - reach, layer.Y() - reach, layer.Width() + 2 * reach,
                            layer.Height() + 2 * reach));
  }
  QTransform turn;
  turn.translate(layer.Axis().X, layer.Axis().Y);
  turn.rotate(layer.Rotate());
  turn.translate(-layer.Axis().X, -layer.Axis().Y);
  // The box is turned about the layer's axis, its bounding rectangle taken, and 3 pixels added on
  // each side.
  return turn.mapRect(box).adjusted(-3, -3, 3, 3);
}

QRectF WatermarkEditor::layersBounds() const {
  QRectF bounds;
  // A null QRectF adds nothing to a union, so the first layer's bounds start the total.
  for (int i = 0; i < m_layers.Count(); ++i) bounds = bounds.united(boundsOf(*layerAt(i)));
  return bounds;
}

QRectF WatermarkEditor::currentLayerBounds() const {
  const TPBLayerObject* entry = m_layers.LayerCurrent();
  return entry ? boundsOf(*entry->Layer()) : QRectF();
}

}  // namespace talvenor
