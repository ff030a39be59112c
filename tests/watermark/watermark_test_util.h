// Helpers of the watermark tests: the bundled font, a plain layer with a generated bitmap, ink
// measurements and golden-image comparison.
#pragma once

#include <QColor>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include "golden_image.h"
#include "layer.h"

namespace talvenor::test {

// The folder of the watermark test data (photograph and golden images).
inline QString watermarkDataDir() {
  const QString root = qEnvironmentVariable("TALVENOR_TEST_DATA");
  return root.isEmpty() ? QStringLiteral(TALVENOR_WATERMARK_DATA)
                        : root + QStringLiteral("/watermark");
}

// Registers the bundled DejaVu Sans once and returns its family name, so that text renders the
// same on every machine.
inline QString bundledFamily() {
  static const QString family = [] {
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(TALVENOR_FONT_DIR "/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

// A layer whose content is a given bitmap (a solid colour by default).
class PlainLayer : public TPBLayer {
 public:
  explicit PlainLayer(int w = 100, int h = 100, QColor colour = Qt::red) {
    QImage bmp(w, h, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(colour);
    SetBitmap(bmp);
  }
  void Init() override { FBmp = QImage(); }
  void SetBitmap(const QImage& bmp) {
    FBmp = bmp.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    SetRatio(static_cast<float>(bmp.width()) / bmp.height());
  }
  void SetShadowBitmap(const QImage& bmp) { FShadowBmp = bmp; }
  void SetRatioForTest(float r) { SetRatio(r); }
  void SetGeometry(float x, float y, float w, float h) {
    FX = x;
    FY = y;
    FWidth = w;
    FHeight = h;
    FAxis = {x + w / 2, y + h / 2};
  }
};

// The bounding box of the pixels whose alpha is above `threshold` inside `area`.
inline QRect inkBounds(const QImage& image, int threshold = 0, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(image.pixel(x, y)) > threshold) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

inline QImage transparentImage(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Compares `actual` with the golden image tests/data/watermark/<name>.png (see golden_image.h):
// a pixel differs when one of its channels is more than `maxDelta` apart; at most `maxShare` of
// the pixels may differ, none by more than `hardMax`. With TALVENOR_UPDATE_GOLDEN=1 in the
// environment the golden image is (re)written instead. On failure the actual image and a diff image
// are written to the current folder under watermark-failures/.
inline ::testing::AssertionResult matchesGolden(const QImage& actual, const QString& name,
                                                int maxDelta = 4, double maxShare = 0.005,
                                                int hardMax = 40) {
  return compareWithGolden(actual, name, {watermarkDataDir(), QStringLiteral("watermark-failures")},
                           maxDelta, maxShare, hardMax);
}

}  // namespace talvenor::test
