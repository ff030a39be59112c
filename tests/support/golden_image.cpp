/*
 * Checks a rendered image against a stored golden PNG, or rewrites that golden when
 * TALVENOR_UPDATE_GOLDEN is 1. compareWithGolden converts both images to ARGB32, scans every pixel
 * with channelDelta to count pixels over maxDelta and track the worst one, then applies hardMax
 * before maxShare. On failure it saves the actual image and, when the sizes match, a diff image
 * from diffImage.
 */
#include "golden_image.h"

#include <string>

#include <QDir>

namespace talvenor::test {

namespace {

// Differing pixels magenta, the others a dimmed grey copy of `actual`, so that the places stand
// out against the picture.
QImage diffImage(const QImage& actual, const QImage& golden, int maxDelta) {
  QImage diff(actual.size(), QImage::Format_RGB32);
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y);
      // Dividing the grey by 3 keeps the background dark, so a grey of 210 becomes 70 and magenta
      // stands out against it.
      const int dim = qGray(a) / 3;
      diff.setPixel(
          x, y,
          channelDelta(a, golden.pixel(x, y)) > maxDelta ? qRgb(255, 0, 255) : qRgb(dim, dim, dim));
    }
  return diff;
}

}  // namespace

::testing::AssertionResult compareWithGolden(const QImage& actual, const QString& name,
                                             const GoldenFolders& folders, int maxDelta,
                                             double maxShare, int hardMax) {
  const QString goldenPath = folders.goldenDir + QLatin1Char('/') + name + QStringLiteral(".png");
  // ARGB32 makes pixel() carry alpha, so channelDelta also compares transparency; a null input
  // stays null and is reported.
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  if (a.isNull())
    return ::testing::AssertionFailure() << "no output image for " << name.toStdString();
  // Only the value 1 rewrites the golden; unset or any other value compares.
  if (qEnvironmentVariableIntValue("TALVENOR_UPDATE_GOLDEN") == 1) {
    QDir().mkpath(folders.goldenDir);
    if (!a.save(goldenPath))
      return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
    return ::testing::AssertionSuccess();
  }
  const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
  if (golden.isNull())
    return ::testing::AssertionFailure() << "missing golden image " << goldenPath.toStdString()
                                         << " (generate with TALVENOR_UPDATE_GOLDEN=1)";
  const auto fail = [&](const std::string& why) {
    const QDir out(folders.failureDir);
    QDir().mkpath(folders.failureDir);
    a.save(out.filePath(name + QStringLiteral("-actual.png")));
    // diffImage reads golden at actual's coordinates, so it runs only when the sizes are equal.
    if (golden.size() == a.size())
      diffImage(a, golden, maxDelta).save(out.filePath(name + QStringLiteral("-diff.png")));
    return ::testing::AssertionFailure()
           << name.toStdString() << ": " << why << " (actual and diff in "
           << out.absolutePath().toStdString() << ")";
  };
  if (golden.size() != a.size()) return fail("size differs from the golden image");
  long over = 0;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int d = channelDelta(a.pixel(x, y), golden.pixel(x, y));
      worst = std::max(worst, d);
      if (d > maxDelta) ++over;
    }
  // For a 100 x 50 image with 25 pixels over the delta, share is 25 / 5000 = 0.005.
  const double share = static_cast<double>(over) / (a.width() * a.height());
  // hardMax is checked first, so one badly wrong pixel is reported by its level rather than by the
  // share.
  if (worst > hardMax)
    return fail("a pixel is " + std::to_string(worst) + " levels off (at most " +
                std::to_string(hardMax) + ")");
  if (share > maxShare)
    return fail(std::to_string(over) + " pixels over the delta (share " + std::to_string(share) +
                ", worst " + std::to_string(worst) + ")");
  return ::testing::AssertionSuccess();
}

}  // namespace talvenor::test
