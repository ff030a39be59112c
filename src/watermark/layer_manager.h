// The ordered list of watermark layers (work in progress).
#pragma once

namespace talvenor {

class TPBLayerManager {
 public:
  TPBLayerManager() = default;
};

}  // namespace talvenor
