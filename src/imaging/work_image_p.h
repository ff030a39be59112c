// Adapter-internal: the pixels of a WorkImage. Included only by src/imaging sources.
#pragma once

#include <vips/vips8>

#include "work_image.h"

namespace talvenor::imaging {

struct WorkImage::Impl {
  vips::VImage image;  // 8-bit sRGB/grey, optional alpha; empty (no image) when !loaded
  bool loaded = false;
};

}  // namespace talvenor::imaging
