/*
 * Splits an image into a straight alpha plane and a colour plane, blurs only the alpha, and joins
 * the planes again. The blur is a separable Gaussian: gaussianTaps builds the weights and blurPass
 * applies them along rows and then columns. Colour is never blurred, so pixels that gain alpha
 * from the blur show the colour given for transparent pixels.
 */
#include "text_shadow_proc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "utility.h"

namespace talvenor {

namespace {

struct Tap {
  int Offset;
  std::int64_t Weight;  // 16.16 fixed point
};

std::vector<Tap> gaussianTaps(long double radius) {
  std::vector<long double> e;
  long double sum = 0;
  for (int i = -100; i <= 100; ++i) {
    const long double x = i / radius;
    e.push_back(std::exp(-x * x / 2));
    sum += e.back();
  }
  std::vector<Tap> taps;
  for (int i = -100; i <= 100; ++i) {
    // Weights are normalized by the sum of all 201 samples, and those that round to 0 are dropped.
    // At radius 1, only offsets -4..4 remain.
    const std::int64_t w = RoundHalfEven(e[i + 100] / sum * 65536);
    if (w != 0) taps.push_back({i, w});
  }
  return taps;
}

// One pass along lines of `count` samples `stride` apart, for `lines` lines `lineStep` apart.
void blurPass(std::vector<std::uint8_t>& plane, int count, int stride, int lines, int lineStep,
              const std::vector<Tap>& taps) {
  // The line is copied first so that values written back don't feed later samples of the same
  // pass.
  std::vector<std::uint8_t> line(count);
  for (int l = 0; l < lines; ++l) {
    std::uint8_t* base = plane.data() + static_cast<std::size_t>(l) * lineStep;
    for (int i = 0; i < count; ++i) line[i] = base[static_cast<std::size_t>(i) * stride];
    for (int i = 0; i < count; ++i) {
      std::int64_t acc = 0;
      for (const Tap& t : taps) {
        const int j = i + t.Offset;
        // Taps that fall outside the line add nothing, so alpha fades towards the bitmap's edges.
        if (j >= 0 && j < count) acc += t.Weight * line[j];
      }
      base[static_cast<std::size_t>(i) * stride] =
          static_cast<std::uint8_t>(std::clamp<std::int64_t>((acc + 0x8000) >> 16, 0, 255));
    }
  }
}

}  // namespace

void TPBTextShadowPRoc::ShadowPRoc(QImage& bmp, long double radius, std::uint32_t clr, int) {
  if (bmp.isNull()) return;
  QImage img = bmp.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * h);
  std::vector<QRgb> colour(alpha.size());
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      alpha[i] = static_cast<std::uint8_t>(qAlpha(row[x]));
      colour[i] = (alpha[i] > 0 ? row[x] : clr) & 0x00FFFFFFu;
    }
  }
  if (radius > 0) {
    const std::vector<Tap> taps = gaussianTaps(radius);
    blurPass(alpha, w, 1, h, w, taps);  // rows
    // Columns use stride w and line step 1: h samples per column, w columns.
    blurPass(alpha, h, w, w, 1, taps);  // columns
  }
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      row[x] = colour[i] | (static_cast<QRgb>(alpha[i]) << 24);
    }
  }
  bmp = img;
}

}  // namespace talvenor
