// Orientation at load: camera photographs stored with each of the eight EXIF orientations, a
// TIFF's own Orientation tag and a HEIF whose decoder turns the pixels itself all come out as the
// picture is displayed, and every written EXIF block says Orientation 1.
#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTransform>

#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

QString sample(const QString& name) {
  return test::testDataDir() + QStringLiteral("/orientation/") + name + QStringLiteral(".jpg");
}

QImage loaded(const QString& path, const imaging::LoadOptions& options = {}) {
  imaging::WorkImage image;
  const imaging::ImageError error = imaging::loadImage(path, image, options);
  EXPECT_FALSE(error) << path.toStdString() << ": " << error.Message.toStdString();
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGB888);
}

// Mean absolute difference per sample over the part of `rect` in both images; 255 when the
// sizes differ.
double meanDifference(const QImage& a, const QImage& b, QRect rect = {}) {
  if (a.size() != b.size()) return 255;
  if (rect.isNull()) rect = a.rect();
  const QImage x = a.convertToFormat(QImage::Format_RGB888);
  const QImage y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  qint64 count = 0;
  for (int row = rect.top(); row <= rect.bottom(); ++row) {
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    for (int col = rect.left() * 3; col < (rect.right() + 1) * 3; ++col, ++count)
      sum += std::abs(int(p[col]) - int(q[col]));
  }
  return count ? sum / double(count) : 0;
}

// The samples were encoded one by one (their pixels differ a little everywhere) and show their
// number in the middle. `image` is upright when it is close to the upright sample and clearly
// closer than any wrong turn of it with the same shape.
void expectUpright(const QImage& image, const QImage& reference) {
  ASSERT_EQ(image.size(), reference.size());
  const double right = meanDifference(image, reference);
  EXPECT_LT(right, 20);
  for (const QImage& wrong :
       {image.mirrored(true, false), image.mirrored(false, true), image.mirrored(true, true)})
    EXPECT_LT(2 * right, meanDifference(wrong, reference));
}

QString exifOrientation(const QString& path) {
  return test::runTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-n"),
                                                    QStringLiteral("-Orientation"), path})
      .trimmed();
}

TEST(Orientation, EveryExifOrientationLoadsUpright) {
  for (const QString& shape : {QStringLiteral("landscape"), QStringLiteral("portrait")}) {
    const QSize shown = shape == QLatin1String("landscape") ? QSize(600, 450) : QSize(450, 600);
    // Reference: the stored pixels of sample 2 (mirrored left to right), mirrored back by Qt.
    QImageReader reader(sample(shape + QStringLiteral("_2")));
    reader.setAutoTransform(false);
    const QImage upright =
        reader.read().convertToFormat(QImage::Format_RGB888).mirrored(true, false);
    ASSERT_EQ(upright.size(), shown);
    for (int value = 1; value <= 8; ++value) {
      SCOPED_TRACE((shape + QStringLiteral("_%1").arg(value)).toStdString());
      const QString path = sample(shape + QStringLiteral("_%1").arg(value));
      imaging::ReadParams header;
      ASSERT_FALSE(imaging::readHeader(path, header));
      EXPECT_EQ(QSize(header.OriginalWidth, header.OriginalHeight), shown);
      expectUpright(loaded(path), upright);
    }
  }
}

TEST(Orientation, ReductionWhileLoadingUsesTheDisplayedSize) {
  const QString path = sample(QStringLiteral("portrait_6"));
  int askedWidth = 0, askedHeight = 0;
  imaging::LoadOptions options;
  options.Resample = [&](int width, int height) {
    askedWidth = width;
    askedHeight = height;
    return std::optional<imaging::LoadResample>(
        imaging::LoadResample{150, 200, imaging::ResampleFilter::Bilinear});
  };
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::loadImage(path, image, options));
  EXPECT_EQ(askedWidth, 450);
  EXPECT_EQ(askedHeight, 600);
  EXPECT_TRUE(image.readParams().ResampledOnLoad);
  ASSERT_EQ(QSize(image.width(), image.height()), QSize(150, 200));
  const QImage reduced = imaging::toQImage(image);
  expectUpright(reduced, loaded(sample(QStringLiteral("portrait_1")))
                             .scaled(150, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

  // Shrink-on-load keeps the turn as well.
  imaging::LoadOptions shrink;
  shrink.Shrink = 2;
  imaging::WorkImage small;
  ASSERT_FALSE(imaging::loadImage(path, small, shrink));
  EXPECT_LT(small.width(), small.height());
}

TEST(Orientation, TiffOrientationTagIsApplied) {
  test::ScratchDir dir;
  const QString tiff = dir.file(QStringLiteral("turned.tif"));
  // The landscape picture stored as it is, with a tag saying "turn a quarter clockwise".
  imaging::WorkImage stored;
  ASSERT_FALSE(imaging::loadImage(sample(QStringLiteral("landscape_1")), stored));
  ASSERT_FALSE(imaging::saveImage(stored, tiff));
  int exitCode = -1;
  test::runTool(QStringLiteral("tiffset"),
                {QStringLiteral("-s"), QStringLiteral("274"), QStringLiteral("6"), tiff},
                &exitCode);
  if (exitCode != 0) GTEST_SKIP() << "tiffset is not installed";
  const QImage image = loaded(tiff);
  const QImage expected =
      loaded(sample(QStringLiteral("landscape_1"))).transformed(QTransform().rotate(90));
  ASSERT_EQ(image.size(), QSize(450, 600));
  EXPECT_LT(meanDifference(image, expected), 2);
}

TEST(Orientation, HeifIsNotTurnedTwice) {
  // A phone's HEIF: the decoder already gives the upright picture, and the EXIF block still says
  // "turn a quarter clockwise" as the camera recorded it.
  test::ScratchDir dir;
  const QString heic = dir.file(QStringLiteral("phone.heic"));
  int exitCode = -1;
  test::runTool(QStringLiteral("convert"), {sample(QStringLiteral("portrait_1")), heic}, &exitCode);
  if (exitCode != 0 || !QFile::exists(heic)) GTEST_SKIP() << "no HEIF encoder";
  test::runTool(QStringLiteral("exiftool"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                 QStringLiteral("-Orientation#=6"), heic},
                &exitCode);
  if (exitCode != 0) GTEST_SKIP() << "exiftool cannot tag the HEIF";
  ASSERT_EQ(exifOrientation(heic), QStringLiteral("6"));

  imaging::WorkImage image;
  ASSERT_FALSE(imaging::loadImage(heic, image));
  ASSERT_EQ(QSize(image.width(), image.height()), QSize(450, 600));
  expectUpright(imaging::toQImage(image), loaded(sample(QStringLiteral("portrait_1"))));

  const QString jpeg = dir.file(QStringLiteral("phone.jpg"));
  ASSERT_FALSE(imaging::saveImage(image, jpeg));
  const QString written = exifOrientation(jpeg);
  EXPECT_TRUE(written.isEmpty() || written == QLatin1String("1")) << written.toStdString();
}

TEST(Orientation, KeptExifSaysUprightAndItsThumbnailAgrees) {
  test::ScratchDir dir;
  for (const QString& name : {QStringLiteral("portrait_6"), QStringLiteral("landscape_5")}) {
    SCOPED_TRACE(name.toStdString());
    imaging::WorkImage image;
    ASSERT_FALSE(imaging::loadImage(sample(name), image));
    for (const QString& ext : {QStringLiteral("jpg"), QStringLiteral("tif")}) {
      const QString out = dir.file(name + u'.' + ext);
      ASSERT_FALSE(imaging::saveImage(image, out));
      const QString written = exifOrientation(out);
      EXPECT_TRUE(written.isEmpty() || written == QLatin1String("1"))
          << ext.toStdString() << " " << written.toStdString();
      imaging::ReadParams header;
      ASSERT_FALSE(imaging::readHeader(out, header));
      EXPECT_EQ(QSize(header.OriginalWidth, header.OriginalHeight),
                QSize(image.width(), image.height()));
    }
    // The EXIF thumbnail has the picture's shape.
    const QString thumb = dir.file(name + QStringLiteral("_thumb.jpg"));
    int exitCode = -1;
    QProcess extract;
    extract.setStandardOutputFile(thumb);
    extract.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"),
                   dir.file(name + QStringLiteral(".jpg"))});
    extract.waitForFinished();
    exitCode = extract.exitCode();
    const QImage t(thumb);
    if (exitCode == 0 && !t.isNull()) {
      EXPECT_EQ(t.width() > t.height(), image.width() > image.height());
    }
  }
}

}  // namespace
}  // namespace talvenor
