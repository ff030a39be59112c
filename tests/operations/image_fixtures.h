// Small generated images for the operation tests: solid colours and bands, read back as QImage.
#pragma once

#include <functional>

#include <QColor>
#include <QImage>

#include "imaging.h"

namespace talvenor::test {

// A width x height opaque image whose pixel (x, y) is paint(x, y).
inline imaging::WorkImage makeImage(int width, int height,
                                    const std::function<QColor(int x, int y)>& paint) {
  QImage q(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(q.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = paint(x, y).rgb();
  }
  imaging::WorkImage image;
  imaging::fromQImage(image, q);
  image.readParams().OriginalWidth = width;
  image.readParams().OriginalHeight = height;
  return image;
}

inline imaging::WorkImage makeSolid(int width, int height, QColor color) {
  return makeImage(width, height, [color](int, int) { return color; });
}

// The colour of pixel (x, y), alpha dropped.
inline QColor pixelAt(const imaging::WorkImage& image, int x, int y) {
  const QImage q = imaging::toQImage(image);
  return QColor(q.pixel(x, y)).toRgb();
}

// TColor (0x00BBGGRR) of a QColor.
inline TColor tcolor(QColor c) {
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

inline bool sameRgb(QColor a, QColor b, int tolerance = 0) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace talvenor::test
