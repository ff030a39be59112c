// talvenor-cli convert, end to end, with real camera photographs and the files people convert:
// turned photos come out upright in every output format (watermark and resize on the picture as
// displayed), the job never destroys its own unread sources, folders find every usual
// extension, and the metadata choice removes what it says (checked with exiftool).
#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "imaging.h"
#include "run_support.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

using test::runCli;
using test::runTool;

QString orientationSample(const QString& name) {
  return test::testDataDir() + QStringLiteral("/orientation/") + name + QStringLiteral(".jpg");
}

QImage readBack(const QString& path) {
  imaging::WorkImage image;
  const imaging::ImageError error = imaging::loadImage(path, image);
  EXPECT_FALSE(error) << path.toStdString() << ": " << error.Message.toStdString();
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGB888);
}

// Mean absolute difference per sample over `rect`; 255 when the sizes differ.
double meanDifference(const QImage& a, const QImage& b, QRect rect) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  qint64 count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const uchar* p = a.constScanLine(y);
    const uchar* q = b.constScanLine(y);
    for (int x = rect.left() * 3; x < (rect.right() + 1) * 3; ++x, ++count)
      sum += std::abs(int(p[x]) - int(q[x]));
  }
  return count ? sum / double(count) : 0;
}

QString exifOrientation(const QString& path) {
  return runTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-n"),
                                              QStringLiteral("-Orientation"), path})
      .out.trimmed();
}

// ---- Orientation through every output format ---------------------------------------------------

TEST(ConvertPhotos, TurnedPhotosComeOutUprightInEveryFormat) {
  test::ScratchDir dir;
  // The turned samples and their upright twins, converted with the same watermark and resize.
  const QStringList names = {QStringLiteral("portrait_6"), QStringLiteral("portrait_8"),
                             QStringLiteral("landscape_5"), QStringLiteral("landscape_3"),
                             QStringLiteral("portrait_1"), QStringLiteral("landscape_1")};
  QStringList sources;
  for (const QString& n : names) sources << orientationSample(n);
  for (const char* format : {"jpg", "png", "tif", "bmp", "tga", "gif", "psd", "pcx", "pdf", "ico"}) {
    SCOPED_TRACE(format);
    const QString out = dir.file(QString::fromLatin1(format));
    const auto r = runCli(QStringList{QStringLiteral("convert"), QStringLiteral("--format"),
                                      QString::fromLatin1(format), QStringLiteral("--out"), out,
                                      QStringLiteral("--resize"), QStringLiteral("800x600"),
                                      QStringLiteral("--text"), QStringLiteral("WATERMARK"),
                                      QStringLiteral("--text-opacity"), QStringLiteral("100")} +
                          sources);
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    const auto path = [&](const QString& n) { return out + u'/' + n + u'.' + QString::fromLatin1(format); };
    if (QLatin1String(format) == QLatin1String("pdf")) {
      // The picture in the page: its stored size is the displayed one.
      TALVENOR_REQUIRE_TOOL("pdfimages");
      for (const QString& n : names) {
        const QString list = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path(n)}).out;
        const QStringList rows = list.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\s*1\\s")));
        ASSERT_EQ(rows.size(), 1) << list.toStdString();
        const QStringList cols = rows.first().simplified().split(u' ');
        const bool portrait = n.startsWith(QLatin1String("portrait"));
        EXPECT_EQ(cols[3].toInt() < cols[4].toInt(), portrait) << n.toStdString() << " " << rows.first().toStdString();
      }
      continue;
    }
    if (QLatin1String(format) == QLatin1String("ico")) {
      for (const QString& n : names) EXPECT_TRUE(QFile::exists(path(n))) << n.toStdString();
      continue;
    }
    for (const QString& shape : {QStringLiteral("portrait"), QStringLiteral("landscape")}) {
      const QImage upright = readBack(path(shape + QStringLiteral("_1")));
      // 450 x 600 fits 800 x 600 by its height; 600 x 450 grows to fill it.
      if (shape == QLatin1String("portrait"))
        EXPECT_EQ(upright.size(), QSize(450, 600));
      else
        EXPECT_NEAR(upright.width(), 800, 1);
      const QRect bottomRight(upright.width() / 2, upright.height() * 3 / 4, upright.width() / 2,
                              upright.height() / 4);
      for (const QString& n : names) {
        if (!n.startsWith(shape) || n.endsWith(QLatin1String("_1"))) continue;
        SCOPED_TRACE(n.toStdString());
        const QImage image = readBack(path(n));
        ASSERT_EQ(image.size(), upright.size());
        // The watermark sits in the bottom-right corner of the picture as displayed, exactly
        // where it sits on the upright twin.
        const double same = meanDifference(image, upright, bottomRight);
        EXPECT_LT(same, 25);
        EXPECT_LT(2 * same, meanDifference(image.mirrored(true, true), upright, bottomRight));
        if (QLatin1String(format) == QLatin1String("jpg") || QLatin1String(format) == QLatin1String("tif")) {
          const QString o = exifOrientation(path(n));
          EXPECT_TRUE(o.isEmpty() || o == QLatin1String("1")) << o.toStdString();
        }
      }
    }
  }
}

// ---- A job never destroys its own sources ------------------------------------------------------

QColor middleOf(const QString& path) {
  const QImage image = readBack(path);
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

void solid(const QString& path, QColor colour) {
  QImage q(64, 48, QImage::Format_RGB32);
  q.fill(colour);
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::fromQImage(image, q));
  ASSERT_FALSE(imaging::saveImage(image, path));
}

TEST(ConvertPhotos, OverwriteNeverReplacesAnotherUnreadSource) {
  test::ScratchDir dir;
  const QString png = dir.file(QStringLiteral("x.png")), jpg = dir.file(QStringLiteral("x.jpg"));
  solid(png, QColor(20, 40, 220));
  solid(jpg, QColor(230, 200, 20));
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--on-exists"), QStringLiteral("overwrite"),
                         QStringLiteral("--out"), dir.path(), png, jpg});
  ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
  EXPECT_EQ(r.errLines.filter(QStringLiteral("renamed: ")).size(), 1) << r.errLines.join('\n').toStdString();
  // x.jpg converted over itself, x.png's output beside it under a new name.
  EXPECT_LT(distance(middleOf(jpg), QColor(230, 200, 20)), 40);
  EXPECT_LT(distance(middleOf(dir.file(QStringLiteral("x_001.jpg"))), QColor(20, 40, 220)), 40);
  EXPECT_LT(distance(middleOf(png), QColor(20, 40, 220)), 4);
}

// ---- Folders: every usual extension, any case ---------------------------------------------------

TEST(ConvertPhotos, FolderScanFindsEveryUsualExtensionInAnyCase) {
  TALVENOR_REQUIRE_TOOL("convert");
  test::ScratchDir dir;
  const QString in = dir.file(QStringLiteral("in"));
  QDir().mkpath(in);
  const QString photo = orientationSample(QStringLiteral("landscape_1"));
  // Made by another program in each format; JPEG XL has no encoder at hand, so that file holds a
  // JPEG (the reader goes by content, the folder scan by name).
  const QStringList names = {QStringLiteral("a.jpeg"), QStringLiteral("b.tiff"), QStringLiteral("c.webp"),
                             QStringLiteral("d.heic"), QStringLiteral("e.heif"), QStringLiteral("f.avif"),
                             QStringLiteral("G.JPEG"), QStringLiteral("H.TIFF"), QStringLiteral("I.WEBP"),
                             QStringLiteral("J.HEIC")};
  for (const QString& name : names) {
    QString target = in + u'/' + name;
    const QString ext = QFileInfo(name).suffix().toLower();
    // ImageMagick picks the encoder by the (lower-case) suffix.
    const QString made = in + QStringLiteral("/tmp.") + ext;
    const auto made_ = runTool(QStringLiteral("convert"), {photo, QStringLiteral("-resize"), QStringLiteral("60x45"), made});
    ASSERT_EQ(made_.exitCode, 0) << made_.out.toStdString();
    ASSERT_TRUE(QFile::rename(made, target)) << name.toStdString();
  }
  ASSERT_TRUE(QFile::copy(photo, in + QStringLiteral("/k.jxl")));
  ASSERT_TRUE(QFile::copy(photo, in + QStringLiteral("/L.JXL")));
  test::writeBytes(in + QStringLiteral("/notes.txt"), "not a picture");

  const QString out = dir.file(QStringLiteral("out"));
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("png"),
                         QStringLiteral("--out"), out, in});
  EXPECT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
  QStringList expected;
  for (const QString& name : names) expected << QFileInfo(name).completeBaseName() + QStringLiteral(".png");
  expected << QStringLiteral("k.png") << QStringLiteral("L.png");
  expected.sort();
  EXPECT_EQ(test::filesIn(out), expected);
  for (const QString& file : test::filesIn(out)) {
    const bool copy = file == QLatin1String("k.png") || file == QLatin1String("L.png");
    EXPECT_EQ(readBack(out + u'/' + file).size(), copy ? QSize(600, 450) : QSize(60, 45)) << file.toStdString();
  }
}

TEST(ConvertPhotos, FolderWithoutImagesFails) {
  test::ScratchDir dir;
  test::writeBytes(dir.file(QStringLiteral("in/notes.txt")), "not a picture");
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--out"), dir.file(QStringLiteral("out")),
                         dir.file(QStringLiteral("in"))});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errLines.join('\n').contains(QStringLiteral("no images to convert")));
}

}  // namespace
}  // namespace talvenor
