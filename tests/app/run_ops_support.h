// Helpers of the end-to-end suites that start the built talvenor-cli with JSON jobs and look at
// the pixels it writes: running the program, the committed photograph, pixel comparisons and
// golden images.
//
// Text renders the same on every machine because the program is started with a font
// configuration that holds only the bundled DejaVu Sans (data/fonts), named "DejaVu Sans".
//
// Golden images live in tests/data/app/watermark. After a deliberate change of the drawing,
// regenerate them with
//     TALVENOR_UPDATE_GOLDEN=1 ./test_cli_run_watermark_test
// look at them, and commit them. A failed comparison writes <name>-actual.png and
// <name>-diff.png into run-golden-failures/ under the current folder.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "golden_image.h"
#include "imaging.h"
#include "temp_dir.h"

namespace talvenor::test {

// The folder of the committed end-to-end data: tests/data/app/<sub>.
inline QString appDataDir(const QString& sub) {
  return testDataDir() + QStringLiteral("/app/") + sub;
}

// The photograph the operation suites start from: 600 x 450, a camera JPEG with EXIF
// orientation 1.
inline QString photoPath() { return appDataDir(QStringLiteral("operations")) + "/landscape.jpg"; }

// The same photograph at 320 x 240, the size of the watermark golden images, so that they do not
// depend on how the resize step resamples.
inline QString smallPhotoPath() { return appDataDir(QStringLiteral("watermark")) + "/photo.jpg"; }

inline QString bundledFontDir() {
  return QDir::cleanPath(QStringLiteral(TALVENOR_TEST_DATA_DIR "/../../data/fonts"));
}

// Runs talvenor-cli with `args`; `fontConfig` is the fontconfig file it sees. It gets three
// minutes.
inline CliResult runCli(const QStringList& args, const QString& fontConfig) {
  return runProgram(QStringLiteral(TALVENOR_CLI_PATH), args, 180000,
                    {{QStringLiteral("FONTCONFIG_FILE"), fontConfig}});
}

// A scratch folder with a font configuration of the bundled font only, and jobs run in it.
class CliJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString conf = QStringLiteral(
                             "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                             "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                             .arg(bundledFontDir(), dir.file(QStringLiteral("font-cache")));
    QFile f(p("fonts.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conf.toUtf8());
  }

  // Writes `job` as job.json in the scratch folder and runs it.
  CliResult runJob(const QJsonObject& job) {
    QFile f(p("job.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(job).toJson());
    f.close();
    return runCli({QStringLiteral("run"), p("job.json")}, p("fonts.conf"));
  }
  // Runs `job` and expects every source converted without a message.
  void runClean(const QJsonObject& job, int sources = 1) {
    const CliResult r = runJob(job);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("Converted: %1\nTotal: %1\n").arg(sources));
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join("\n").toStdString();
  }

  QString p(const QString& name) const { return dir.file(name); }
  ScratchDir dir;
};

// A by-size setting of a job file in pixels, bilinear, sides not switched; `rule` is the resize
// rule and `background` the padding colour as a TColor (0x00BBGGRR).
inline QJsonObject bySize(int w, int h, int rule, unsigned background = 0) {
  return QJsonObject{{"ResizeType", "rtBySize"},
                     {"PInfo", QJsonObject{{"Width", w},
                                           {"Height", h},
                                           {"Unit", 0},
                                           {"Resolution", 300},
                                           {"Rule", rule},
                                           {"Switch", false},
                                           {"Mode", 0},
                                           {"Filter", 1},
                                           {"Background", static_cast<qint64>(background)}}}};
}

// ---- Images -----------------------------------------------------------------------------

// The pixels of an image file as the imaging adapter reads them, as ARGB32 (null when
// unreadable).
inline QImage readPixels(const QString& path) {
  imaging::WorkImage image;
  if (imaging::loadImage(path, image)) return {};
  return imaging::toQImage(image).convertToFormat(QImage::Format_ARGB32);
}

// The photograph resampled to w x h (bilinear) and written to `path` (format by extension).
inline void writePhotoAt(const QString& path, int w, int h) {
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::loadImage(photoPath(), image));
  ASSERT_FALSE(imaging::resample(image, w, h, imaging::ResampleFilter::Bilinear));
  ASSERT_FALSE(imaging::saveImage(image, path));
}

inline void writeQImage(const QString& path, const QImage& q) {
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::fromQImage(image, q));
  ASSERT_FALSE(imaging::saveImage(image, path));
}

// The share of the pixels of `area` for which `differs(x, y)` holds.
inline double shareWhere(QRect area, const std::function<bool(int, int)>& differs) {
  long count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (differs(x, y)) ++count;
  return area.isEmpty() ? 0.0 : static_cast<double>(count) / (area.width() * area.height());
}

// Every pixel of `area` of `image` is exactly `colour` (RGB, opaque); the first that is not
// is named.
inline ::testing::AssertionResult allPixelsAre(const QImage& image, QRect area, QRgb colour) {
  if (!image.rect().contains(area))
    return ::testing::AssertionFailure() << "area outside the image";
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) != (colour | 0xFF000000u))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y)
               << ", not " << (colour | 0xFF000000u);
  return ::testing::AssertionSuccess();
}

// The bounding box of the pixels where `a` and `b` (same size) differ by more than `delta`.
inline QRect changedBounds(const QImage& a, const QImage& b, int delta = 8) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (channelDelta(a.pixel(x, y), b.pixel(x, y)) > delta) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Compares `actual` with the golden image tests/data/app/watermark/<name>.png (see
// golden_image.h): a pixel differs when one channel is more than `maxDelta` apart; at most
// `maxShare` of the pixels may differ, none by more than `hardMax`.
inline ::testing::AssertionResult matchesGolden(const QImage& actual, const QString& name,
                                                int maxDelta = 4, double maxShare = 0.003,
                                                int hardMax = 40) {
  return compareWithGolden(
      actual, name,
      {appDataDir(QStringLiteral("watermark")), QStringLiteral("run-golden-failures")}, maxDelta,
      maxShare, hardMax);
}

}  // namespace talvenor::test
