#include "watermark_step.h"

#include "layer_manager.h"

namespace talvenor {

WatermarkStep::WatermarkStep() : m_manager(std::make_unique<TPBLayerManager>()) {}
WatermarkStep::~WatermarkStep() = default;

void WatermarkStep::PrepareWatermarkLayers(const TWatermarkInfo*) {}
void WatermarkStep::RemoveWatermarkLayers() {}

imaging::ImageError WatermarkStep::ProcWatermark(TWatermarkInfo*, int, imaging::WorkImage&, float,
                                                 float) {
  return {};
}

TPBLayerManager& WatermarkStep::layerManager() { return *m_manager; }

}  // namespace talvenor
