// The ordered list of watermark layers with the current (selected) layer.
//
// Image layers always come before text layers; the list is drawn from first to last, so text is
// drawn over pictures and later layers of a kind over earlier ones. The manager owns its entries
// and their layers. Indices out of range are ignored by every operation. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "layer.h"
#include "records.h"

class QPainter;

namespace talvenor {

// One entry of the list: a layer and its type. Owns the layer.
class TPBLayerObject {
 public:
  TPBLayerObject() = default;
  TPBLayerObject(TLayerType type, std::unique_ptr<TPBLayer> layer)
      : FLayerType(type), FLayer(std::move(layer)) {}
  TLayerType LayerType() const { return FLayerType; }
  TPBLayer* Layer() const { return FLayer.get(); }

 private:
  TLayerType FLayerType = ltNone;
  std::unique_ptr<TPBLayer> FLayer;
};

class TPBLayerManager {
 public:
  TPBLayerManager();
  ~TPBLayerManager();
  TPBLayerManager(const TPBLayerManager&) = delete;
  TPBLayerManager& operator=(const TPBLayerManager&) = delete;

  // Creates a layer of that type, makes it current and returns its index (-1 for ltNone).
  // Image layers are inserted before the first text layer, text layers appended.
  int AddLayer(TLayerType type);
  TPBLayerObject* GetLayer(int index) const;
  int Count() const { return static_cast<int>(FLayerList.size()); }
  // The current entry, or null.
  TPBLayerObject* LayerCurrent() const { return GetLayer(FCurrentLayer); }
  // The current entry when its layer is selectable, or null.
  TPBLayerObject* LayerSelected() const;
  int CurrentLayer() const { return FCurrentLayer; }
  void SetCurrentLayer(int value);

  // Destroys one layer. The current index keeps naming the same layer: it moves down when an
  // entry before it is removed and becomes -1 when the current entry itself is removed.
  void RemoveLayer(int index);
  void RemoveSelectedLayer() { RemoveLayer(FCurrentLayer); }
  // Destroys all layers; no layer is current afterwards.
  void RemoveAllLayer();

  // Editor drawing and output drawing of all layers in list order.
  void Render(QPainter& graphics);
  void Render(QPainter& graphics, PointF origin);
  // Makes the topmost selectable layer under the point current (none when there is none).
  void SelectLayer(int x, int y);
  // Clears every layer's selection; no layer is current afterwards.
  void Deselection();
  void UpdateAxis();

 private:
  std::vector<std::unique_ptr<TPBLayerObject>> FLayerList;
  int FCurrentLayer = -1;
};

}  // namespace talvenor
