/*
 * Keeps the layers as owned entries in a vector plus one current index, and keeps each layer's
 * Selected flag in step with that index. Only SetCurrentLayer sets a flag, right after Deselection
 * has cleared them all. Adding, removing and hit-testing all end by adjusting the index or setting
 * it through that path. Both Render overloads set smoothing hints on the painter once, then draw
 * every layer in list order.
 */
#include "layer_manager.h"

#include <QPainter>

#include "image_layer.h"
#include "text_layer.h"

namespace talvenor {

TPBLayerManager::TPBLayerManager() = default;
TPBLayerManager::~TPBLayerManager() = default;

int TPBLayerManager::AddLayer(TLayerType type) {
  int index = -1;
  if (type == ltImage) {
    index = Count();
    for (int i = 0; i < Count(); ++i) {
      if (FLayerList[i]->LayerType() == ltText) {
        index = i;
        break;
      }
    }
    FLayerList.insert(FLayerList.begin() + index,
                      std::make_unique<TPBLayerObject>(ltImage, std::make_unique<TPBImageLayer>()));
    // An insertion before the current entry moves it one place down the list.
    if (FCurrentLayer >= index) ++FCurrentLayer;
  } else if (type == ltText) {
    FLayerList.push_back(
        std::make_unique<TPBLayerObject>(ltText, std::make_unique<TPBTextLayer>()));
    index = Count() - 1;
  }
  // The shift above also stops SetCurrentLayer from returning early when the old current index
  // equals the insertion index, so the new layer is still selected. ltNone passes -1 and only
  // clears the selection.
  SetCurrentLayer(index);
  return index;
}

TPBLayerObject* TPBLayerManager::GetLayer(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FLayerList[static_cast<std::size_t>(index)].get();
}

TPBLayerObject* TPBLayerManager::LayerSelected() const {
  TPBLayerObject* current = LayerCurrent();
  return current && current->Layer()->Selectable() ? current : nullptr;
}

void TPBLayerManager::SetCurrentLayer(int value) {
  if (value == FCurrentLayer) return;
  Deselection();
  FCurrentLayer = value;
  if (TPBLayerObject* entry = GetLayer(value)) entry->Layer()->SetSelected(true);
}

void TPBLayerManager::Deselection() {
  for (auto& entry : FLayerList) entry->Layer()->SetSelected(false);
  FCurrentLayer = -1;
}

void TPBLayerManager::RemoveLayer(int index) {
  if (index < 0 || index >= Count()) return;
  FLayerList.erase(FLayerList.begin() + index);
  // The entry is erased before the index is adjusted. SetCurrentLayer(-1) then clears the Selected
  // flag of every remaining layer.
  if (index == FCurrentLayer)
    SetCurrentLayer(-1);
  else if (index < FCurrentLayer)
    --FCurrentLayer;
}

void TPBLayerManager::RemoveAllLayer() {
  while (!FLayerList.empty()) FLayerList.pop_back();
  FCurrentLayer = -1;
}

void TPBLayerManager::Render(QPainter& graphics) {
  graphics.setRenderHint(QPainter::SmoothPixmapTransform);
  graphics.setRenderHint(QPainter::Antialiasing);
  for (auto& entry : FLayerList) entry->Layer()->Render(graphics);
}

void TPBLayerManager::Render(QPainter& graphics, PointF origin) {
  graphics.setRenderHint(QPainter::SmoothPixmapTransform);
  graphics.setRenderHint(QPainter::Antialiasing);
  for (auto& entry : FLayerList) entry->Layer()->Render(graphics, origin);
}

void TPBLayerManager::SelectLayer(int x, int y) {
  SetCurrentLayer(-1);
  // Walks from the last entry, which is drawn on top, so overlapping layers resolve to the visible
  // one. Clearing the index first means a miss leaves no layer current.
  for (int i = Count() - 1; i >= 0; --i) {
    TPBLayer* layer = FLayerList[static_cast<std::size_t>(i)]->Layer();
    if (layer->Selectable() && layer->CursorInRect(x, y)) {
      SetCurrentLayer(i);
      return;
    }
  }
}

void TPBLayerManager::UpdateAxis() {
  for (auto& entry : FLayerList) entry->Layer()->UpdateAxis();
}

}  // namespace talvenor
