// The blur of text shadows: a separable Gaussian on the alpha plane of a silhouette.
//
// Stateless; one process-wide instance may serve every text layer. Works on any QImage; the
// result is QImage::Format_ARGB32 (straight alpha), so that the colour of every pixel is kept
// exactly, however transparent it is.
#pragma once

#include <cstdint>

#include <QImage>

namespace talvenor {

class TPBTextShadowPRoc {
 public:
  // Blurs `bmp` in place. Every pixel keeps its own colour where its alpha is above 0 and takes
  // the colour of `clr` (0xAARRGGBB, alpha ignored) where it is transparent; the alpha plane is
  // blurred with a Gaussian of standard deviation `radius` pixels (taps -100..100, 16.16 fixed
  // point weights) along rows, then columns. Outside the bitmap counts as transparent. A radius
  // of 0 or below leaves the alpha unchanged. `expand` is accepted and not used.
  static void ShadowPRoc(QImage& bmp, long double radius, std::uint32_t clr, int expand = 1);
};

}  // namespace talvenor
