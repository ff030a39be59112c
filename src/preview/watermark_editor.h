// The watermark editor of the preview: the window's own image and text layers placed over the
// preview picture, and the mouse and keyboard editing of them. GUI-free: the canvas widget feeds
// it view coordinates and keys and shows what it answers (cursor, repaint, what the panels must
// now hold); the panels feed it their records.
//
// Geometry is in view pixels; the image box (the part of the preview that is the image itself)
// is where layers are placed and what offsets and scales are relative to. The editor owns its
// layer manager and layers: at most one image layer (before) and one text layer (after, drawn
// on top). Every edit answers with a WatermarkEdit; an edit that moved, sized or turned a layer
// has Changed set (a chosen profile then reads "Custom"). Offsets never leave what the panels'
// fields hold (-100 .. 100): a drag stops there. Without an image box (no preview) nothing is
// placed or edited. GUI thread only.
#pragma once

#include <optional>

#include <QRectF>
#include <QString>
#include <QStringList>

#include "layer_manager.h"
#include "records.h"
#include "tracker.h"

class QPainter;

namespace talvenor {

class TPBImageLayer;
class TPBTextLayer;

// Which watermark is edited: the sub-page shown, or none while the watermark page is hidden.
enum TWatermarkState : std::uint8_t { wsImage, wstext, wsNone };
// The drag in progress.
enum TEditMode : std::uint8_t { emNone, emMove, emResize, emRotate };

// The cursor the view shows over the point last seen.
enum class EditCursor { Default, SizeAll, ResizeNode, Rotate };

// What one editing step did.
struct WatermarkEdit {
  TLayerType Layer = ltNone;        // the layer concerned
  std::optional<TAlignInfo> Align;  // the anchor and offsets the panel must show now
  std::optional<float> Scale;       // the new scale in percent
  std::optional<float> Rotation;    // the new angle in degrees (whole)
  int ShowSubPage = -1;             // the sub-page to show: 0 image, 1 text; -1 unchanged
  bool Changed = false;             // the geometry changed: a user edit
  bool Repaint = false;
};

class WatermarkEditor {
 public:
  static constexpr float kStartScale = 60;

  WatermarkEditor();
  ~WatermarkEditor();
  WatermarkEditor(const WatermarkEditor&) = delete;
  WatermarkEditor& operator=(const WatermarkEditor&) = delete;

  // ---- The picture ----------------------------------------------------------------------
  // The image box in view pixels; an empty box means there is no preview.
  void setImageBox(const QRectF& box) { m_box = box; }
  const QRectF& imageBox() const { return m_box; }
  bool hasImageBox() const { return m_box.width() > 0 && m_box.height() > 0; }

  // ---- Layers from the panels -----------------------------------------------------------
  // Loads a picture (decoded by content) into the image layer, adding the layer when there is
  // none. False when the file is not a readable picture: the layer, if any, keeps its picture
  // and no layer is added.
  bool loadImageWatermark(const QString& fileName);
  void removeImageWatermark();
  // Scale, opacity, anchor and offsets, and rotation of the image layer.
  void placeImageWatermark(const TImageWatermarkInfo& info);
  void setImageOpacity(int opacity);
  void setImageRotation(float degrees);

  // Adds the text layer (when there is none).
  void addTextWatermark();
  void removeTextWatermark();
  // Everything of the text layer as a conversion sets it: shadow, the lines to show (`lines`,
  // the wildcards already resolved for the current image), font, colours, edge, alignment,
  // opacity, scale with the font fitted to it, anchor and offsets, rotation.
  void placeTextWatermark(const TTextWatermarkInfo& info, const QStringList& lines);
  void setTextOpacity(int opacity);
  void setTextRotation(float degrees);

  bool hasImageLayer() const { return FILyrIdx != -1; }
  bool hasTextLayer() const { return FTLyrIdx != -1; }
  int imageLayerIndex() const { return FILyrIdx; }
  int textLayerIndex() const { return FTLyrIdx; }
  TPBImageLayer* imageLayer() const;
  TPBTextLayer* textLayer() const;
  float imageScale() const { return FIScale; }
  float textScale() const { return FTScale; }
  TPBLayerManager& layerManager() { return m_layers; }

  // ---- Editing --------------------------------------------------------------------------
  // The sub-page shown (wsImage, wstext) or wsNone: its layer becomes the current one.
  void setWatermarkState(TWatermarkState state);
  TWatermarkState watermarkState() const { return FWatermarkStatus; }

  WatermarkEdit mousePress(int x, int y);
  WatermarkEdit mouseMove(int x, int y);
  WatermarkEdit mouseRelease();
  // Arrow keys move the current layer one pixel; other keys do nothing.
  WatermarkEdit key(int qtKey);

  EditCursor cursor() const { return m_cursor; }
  TEditMode editMode() const { return FEditMode; }
  TTrackerNode trackerNode() const { return FTrackerNode; }

  // ---- Drawing --------------------------------------------------------------------------
  // Draws the layers clipped to the image box (the selection handles may stick out).
  void render(QPainter& painter);
  // The view area the layers (handles included) cover, for partial repaints: all layers, or
  // only the current one (the one an edit changes).
  QRectF layersBounds() const;
  QRectF currentLayerBounds() const;

 private:
  TPBLayer* layerAt(int index) const;
  // Places layer `index` at its anchor and offsets.
  void alignLayer(TPBLayer& layer, const TAlignInfo& align) const;
  void scaleLayer(TPBLayer& layer, float scale) const;
  // The text layer's font fitted to its height, then sized again by its scale.
  void fitTextFont();
  // The nearest anchor of a layer; a layer beyond the fields' limits is put back at them.
  TAlignInfo alignFromLayer(TPBLayer& layer);
  WatermarkEdit editOf(TPBLayerObject& entry) const;
  static QRectF boundsOf(const TPBLayer& layer);

  // What the text layer was last drawn from: placing it again from the same need not draw it.
  struct TextPlacement {
    TTextWatermarkInfo Info;
    QStringList Lines;
    QSizeF Box;
    bool operator==(const TextPlacement&) const = default;
  };

  TPBLayerManager m_layers;
  QRectF m_box;
  std::optional<TextPlacement> m_textPlaced;
  int FILyrIdx = -1;
  int FTLyrIdx = -1;
  float FIScale = kStartScale;
  float FTScale = kStartScale;
  TWatermarkState FWatermarkStatus = wsNone;
  TEditMode FEditMode = emNone;
  TTrackerNode FTrackerNode = tnNone;
  EditCursor m_cursor = EditCursor::Default;
};

}  // namespace talvenor
