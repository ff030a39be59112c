// Helpers of the preview tests: generated sources, the bundled font, and the measurement of a
// watermark found by differencing two pictures (with and without it).
#pragma once

#include <cmath>
#include <numbers>

#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include "imaging.h"

namespace talvenor::test {

// Registers the bundled DejaVu Sans once and returns its family name.
inline QString previewFontFamily() {
  static const QString family = [] {
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(TALVENOR_FONT_DIR "/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

// A picture file of `width` x `height`: a solid colour, or a soft gradient.
inline void writePicture(const QString& path, int width, int height, QColor colour,
                         bool gradient = false) {
  QImage q(width, height, QImage::Format_RGB32);
  q.fill(colour);
  if (gradient) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        q.setPixel(x, y, qRgb(40 + 150 * x / width, 60 + 120 * y / height, 110));
  }
  imaging::WorkImage image;
  ASSERT_TRUE(imaging::fromQImage(image, q).ok());
  const imaging::ImageError err = imaging::saveImage(image, path);
  ASSERT_TRUE(err.ok()) << err.Message.toStdString();
}

// Where a watermark is, as shares of the picture it was measured in.
struct WatermarkMeasure {
  bool Found = false;
  QRectF Box;          // bounding box of the changed pixels
  double CenterX = 0;  // centroid
  double CenterY = 0;
  double Angle = 0;  // principal axis in degrees, 0 .. 180, clockwise on screen
  double Area = 0;   // share of the picture's pixels that changed
};

// Measures the pixels of `with` that differ from `without` inside `picture` (a rectangle of both
// images); the result is in shares of the picture's width and height.
inline WatermarkMeasure measureDifference(const QImage& withImage, const QImage& withoutImage,
                                          const QRect& picture, int threshold = 90) {
  const QImage a = withImage.convertToFormat(QImage::Format_RGB32);
  const QImage b = withoutImage.convertToFormat(QImage::Format_RGB32);
  WatermarkMeasure m;
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
  for (int y = picture.top(); y <= picture.bottom(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = picture.left(); x <= picture.right(); ++x) {
      const int d = std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                    std::abs(qBlue(pa[x]) - qBlue(pb[x]));
      if (d < threshold) continue;
      n += 1;
      sx += x;
      sy += y;
      sxx += double(x) * x;
      syy += double(y) * y;
      sxy += double(x) * y;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (n < 4) return m;
  m.Found = true;
  const double w = picture.width(), h = picture.height();
  const double cx = sx / n, cy = sy / n;
  m.CenterX = (cx - picture.left() + 0.5) / w;
  m.CenterY = (cy - picture.top() + 0.5) / h;
  m.Box = QRectF((minX - picture.left()) / w, (minY - picture.top()) / h, (maxX - minX + 1) / w,
                 (maxY - minY + 1) / h);
  m.Area = n / (w * h);
  // The principal axis of the pixels, in the picture's own proportions (a shape turned by an
  // angle on screen is measured at that angle whatever the picture's size).
  const double mxx = sxx / n - cx * cx, myy = syy / n - cy * cy, mxy = sxy / n - cx * cy;
  double angle = 0.5 * std::atan2(2 * mxy, mxx - myy) * 180 / std::numbers::pi;
  if (angle < 0) angle += 180;
  m.Angle = angle;
  return m;
}

// The distance of two axis angles (0 .. 180, the same axis modulo 180).
inline double axisDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 180.0);
  return std::min(d, 180 - d);
}

}  // namespace talvenor::test
