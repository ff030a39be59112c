/*
 * Test images are built with Qt and turned into WorkImages through fromQImage(), and read back
 * through toQImage(). External tools are run with QProcess.
 */
#include "imaging_fixtures.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

namespace talvenor::test {

QImage gradientImage(int w, int h, bool alpha) {
  QImage image(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixelColor(x, y,
                          QColor(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 64,
                                 alpha ? (x < w / 2 ? 0 : 255) : 255));
  QPainter painter(&image);
  // An opaque blue w/4 x h/4 block is painted over the top-left, for example 5 x 2 on a 20 x 10
  // image.
  painter.fillRect(0, 0, w / 4, h / 4, QColor(0, 0, 255));
  return image;
}

imaging::WorkImage workImage(int w, int h, bool alpha) {
  imaging::WorkImage image;
  imaging::fromQImage(image, gradientImage(w, h, alpha));
  return image;
}

imaging::WorkImage solidImage(int w, int h, QColor color) {
  QImage q(w, h, QImage::Format_RGBA8888);
  q.fill(color);
  imaging::WorkImage image;
  imaging::fromQImage(image, q);
  return image;
}

QColor pixelAt(const imaging::WorkImage& image, int x, int y) {
  // Conversion to RGBA8888 gives colours that are not premultiplied.
  const QImage q = imaging::toQImage(image).convertToFormat(QImage::Format_RGBA8888);
  return q.pixelColor(x, y);
}

// The tolerance is inclusive and applies to alpha too, so 0 means an exact match.
bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QString runTool(const QString& program, const QStringList& args, int* exitCode, bool withStdErr) {
  QProcess process;
  if (withStdErr) process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  // Waits at most 60 seconds. A crashed process reports exit code -1.
  process.waitForFinished(60000);
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Hidden and System are needed so that dot files are listed at all.
QStringList hiddenFiles(const QString& folder) {
  return QDir(folder)
      .entryList(QDir::Files | QDir::Hidden | QDir::System)
      .filter(QRegularExpression("^\\."));
}

}  // namespace talvenor::test
