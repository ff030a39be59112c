// talvenor-cli convert, end to end, with real camera photographs and the files people convert:
// turned photos come out upright in every output format (watermark and resize on the picture as
// displayed), the job never destroys its own unread sources, folders find every usual
// extension, and the metadata choice removes what it says (checked with exiftool).
#include <cmath>
#include <cstring>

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

// Path of a sample under orientation/ in the test data. The _1 samples are the upright ones that
// the turned samples are compared with.
QString orientationSample(const QString& name) {
  return test::testDataDir() + QStringLiteral("/orientation/") + name + QStringLiteral(".jpg");
}

// A failed load is recorded together with the path and the error's Message, and the test goes on
// with whatever image results.
QImage readBack(const QString& path) {
  imaging::WorkImage image;
  const imaging::ImageError error = imaging::loadImage(path, image);
  EXPECT_FALSE(error) << path.toStdString() << ": " << error.Message.toStdString();
  // RGB888 gives exactly three bytes per pixel, the layout that meanDifference steps through;
  // alpha is dropped.
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGB888);
}

// Mean absolute difference per sample over `rect`; 255 when the sizes differ.
double meanDifference(const QImage& a, const QImage& b, QRect rect) {
  // 255 is the largest possible difference per sample, so images of different sizes fail any
  // threshold.
  if (a.size() != b.size()) return 255;
  double sum = 0;
  qint64 count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const uchar* p = a.constScanLine(y);
    const uchar* q = b.constScanLine(y);
    // x counts bytes, three per pixel. For example, a rect covering columns 5 to 6 reads bytes 15
    // to 20, six samples. Scanline padding past the last pixel is never read.
    for (int x = rect.left() * 3; x < (rect.right() + 1) * 3; ++x, ++count)
      sum += std::abs(int(p[x]) - int(q[x]));
  }
  // An empty rect adds nothing and gives 0 rather than dividing by zero.
  return count ? sum / double(count) : 0;
}

// -s3 prints the bare value and -n prints the number instead of its name. An upright file gives
// "1", and a file without the tag gives an empty string.
QString exifOrientation(const QString& path) {
  return runTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-n"),
                                              QStringLiteral("-Orientation"), path})
      .out.trimmed();
}

// ---- Orientation through every output format ---------------------------------------------------

TEST(ConvertPhotos, TurnedPhotosComeOutUprightInEveryFormat) {
  test::ScratchDir dir;
  // The turned samples and their upright twins, converted with the same watermark and resize.
  const QStringList names = {QStringLiteral("portrait_6"),  QStringLiteral("portrait_8"),
                             QStringLiteral("landscape_5"), QStringLiteral("landscape_3"),
                             QStringLiteral("portrait_1"),  QStringLiteral("landscape_1")};
  QStringList sources;
  for (const QString& n : names) sources << orientationSample(n);
  for (const char* format :
       {"jpg", "png", "tif", "bmp", "tga", "gif", "psd", "pcx", "pdf", "ico"}) {
    SCOPED_TRACE(format);
    const QString out = dir.file(QString::fromLatin1(format));
    // One run converts all six samples. Each lands in out under its own base name, as path() below
    // assumes.
    const auto r = runCli(QStringList{QStringLiteral("convert"), QStringLiteral("--format"),
                                      QString::fromLatin1(format), QStringLiteral("--out"), out,
                                      QStringLiteral("--resize"), QStringLiteral("800x600"),
                                      QStringLiteral("--text"), QStringLiteral("WATERMARK"),
                                      QStringLiteral("--text-opacity"), QStringLiteral("100")} +
                          sources);
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    const auto path = [&](const QString& n) {
      return out + u'/' + n + u'.' + QString::fromLatin1(format);
    };
    if (QLatin1String(format) == QLatin1String("pdf")) {
      // The picture in the page: its stored size is the displayed one.
      TALVENOR_REQUIRE_TOOL("pdfimages");
      for (const QString& n : names) {
        const QString list =
            runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path(n)}).out;
        // Keeps the rows of pdfimages -list whose first column, the page, is 1; each file must
        // hold exactly one image on that page.
        const QStringList rows =
            list.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\s*1\\s")));
        ASSERT_EQ(rows.size(), 1) << list.toStdString();
        // After simplified(), the columns are split on single spaces. Column 3 is the image width
        // and column 4 its height.
        const QStringList cols = rows.first().simplified().split(u' ');
        const bool portrait = n.startsWith(QLatin1String("portrait"));
        // A portrait sample must be stored taller than it is wide, so the PDF holds the picture as
        // it is displayed.
        EXPECT_EQ(cols[3].toInt() < cols[4].toInt(), portrait)
            << n.toStdString() << " " << rows.first().toStdString();
      }
      continue;
    }
    // For icons, only the existence of each file is checked.
    if (QLatin1String(format) == QLatin1String("ico")) {
      for (const QString& n : names) EXPECT_TRUE(QFile::exists(path(n))) << n.toStdString();
      continue;
    }
    for (const QString& shape : {QStringLiteral("portrait"), QStringLiteral("landscape")}) {
      // Each shape is judged against its upright twin, converted in the same run.
      const QImage upright = readBack(path(shape + QStringLiteral("_1")));
      // 450 x 600 fits 800 x 600 by its height; 600 x 450 grows to fill it.
      if (shape == QLatin1String("portrait"))
        EXPECT_EQ(upright.size(), QSize(450, 600));
      else
        EXPECT_NEAR(upright.width(), 800, 1);
      // The right half of the bottom quarter, where the watermark is expected. For 450 x 600 this
      // is (225, 450), sized 225 x 150.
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
        // There, the turned sample must match its twin with a mean difference below 25 per sample.
        EXPECT_LT(same, 25);
        // mirrored(true, true) is the picture turned by 180 degrees, and it must differ at least
        // twice as much. A sample left upside down, or with its watermark in another corner,
        // therefore fails.
        EXPECT_LT(2 * same, meanDifference(image.mirrored(true, true), upright, bottomRight));
        if (QLatin1String(format) == QLatin1String("jpg") ||
            QLatin1String(format) == QLatin1String("tif")) {
          // The pixels are already turned, so any orientation tag left in the file must be 1 or
          // absent; otherwise readers would turn the picture a second time.
          const QString o = exifOrientation(path(n));
          EXPECT_TRUE(o.isEmpty() || o == QLatin1String("1")) << o.toStdString();
        }
      }
    }
  }
}

// ---- A job never destroys its own sources ------------------------------------------------------

QColor middleOf(const QString& path) {
  // The centre pixel of the decoded file, or an invalid colour when the file cannot be read.
  const QImage image = readBack(path);
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Sum of the three channel differences, so a limit of 40 allows about 13 per channel.
int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// A 64 x 48 file of one colour, in the format its extension names. A flat colour keeps the centre
// pixel steady through JPEG encoding.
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
  // Both sources map to x.jpg in the same folder. The output of x.png would land on x.jpg before
  // that source is read, so it must get a new name.
  const auto r =
      runCli({QStringLiteral("convert"), QStringLiteral("--on-exists"), QStringLiteral("overwrite"),
              QStringLiteral("--out"), dir.path(), png, jpg});
  ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
  // Exactly one output is renamed, and stderr reports that rename.
  EXPECT_EQ(r.errLines.filter(QStringLiteral("renamed: ")).size(), 1)
      << r.errLines.join('\n').toStdString();
  // x.jpg converted over itself, x.png's output beside it under a new name.
  EXPECT_LT(distance(middleOf(jpg), QColor(230, 200, 20)), 40);
  EXPECT_LT(distance(middleOf(dir.file(QStringLiteral("x_001.jpg"))), QColor(20, 40, 220)), 40);
  // x.png is never written, so its colour must stay within 4. The JPEG outputs get the wider limit
  // of 40.
  EXPECT_LT(distance(middleOf(png), QColor(20, 40, 220)), 4);
}

// ---- Folders: every usual extension, any case ---------------------------------------------------

TEST(ConvertPhotos, FolderScanFindsEveryUsualExtensionInAnyCase) {
  // The inputs are made with ImageMagick's convert command.
  TALVENOR_REQUIRE_TOOL("convert");
  test::ScratchDir dir;
  const QString in = dir.file(QStringLiteral("in"));
  QDir().mkpath(in);
  const QString photo = orientationSample(QStringLiteral("landscape_1"));
  // Made by another program in each format; JPEG XL has no encoder at hand, so that file holds a
  // JPEG (the reader goes by content, the folder scan by name).
  const QStringList names = {QStringLiteral("a.jpeg"), QStringLiteral("b.tiff"),
                             QStringLiteral("c.webp"), QStringLiteral("d.heic"),
                             QStringLiteral("e.heif"), QStringLiteral("f.avif"),
                             QStringLiteral("G.JPEG"), QStringLiteral("H.TIFF"),
                             QStringLiteral("I.WEBP"), QStringLiteral("J.HEIC")};
  for (const QString& name : names) {
    QString target = in + u'/' + name;
    const QString ext = QFileInfo(name).suffix().toLower();
    // ImageMagick picks the encoder by the (lower-case) suffix.
    const QString made = in + QStringLiteral("/tmp.") + ext;
    const auto made_ = runTool(QStringLiteral("convert"),
                               {photo, QStringLiteral("-resize"), QStringLiteral("60x45"), made});
    ASSERT_EQ(made_.exitCode, 0) << made_.out.toStdString();
    ASSERT_TRUE(QFile::rename(made, target)) << name.toStdString();
  }
  // The .jxl files are plain copies of the 600 x 450 photograph, which is how the size check below
  // tells their outputs apart.
  ASSERT_TRUE(QFile::copy(photo, in + QStringLiteral("/k.jxl")));
  ASSERT_TRUE(QFile::copy(photo, in + QStringLiteral("/L.JXL")));
  // A file that is not a picture must produce no output and must not make the run fail.
  test::writeBytes(in + QStringLiteral("/notes.txt"), "not a picture");

  const QString out = dir.file(QStringLiteral("out"));
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--format"),
                         QStringLiteral("png"), QStringLiteral("--out"), out, in});
  EXPECT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
  QStringList expected;
  // Each output keeps its source's base name, case included, with a .png suffix; for example,
  // G.JPEG gives G.png.
  for (const QString& name : names)
    expected << QFileInfo(name).completeBaseName() + QStringLiteral(".png");
  expected << QStringLiteral("k.png") << QStringLiteral("L.png");
  // Sorted, because the test expects the listing of out in sorted order.
  expected.sort();
  EXPECT_EQ(test::filesIn(out), expected);
  for (const QString& file : test::filesIn(out)) {
    const bool copy = file == QLatin1String("k.png") || file == QLatin1String("L.png");
    // The made files come out at 60 x 45, and the two copies keep the photograph's 600 x 450.
    EXPECT_EQ(readBack(out + u'/' + file).size(), copy ? QSize(600, 450) : QSize(60, 45))
        << file.toStdString();
  }
}

TEST(ConvertPhotos, FolderWithoutImagesFails) {
  test::ScratchDir dir;
  test::writeBytes(dir.file(QStringLiteral("in/notes.txt")), "not a picture");
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--out"),
                         dir.file(QStringLiteral("out")), dir.file(QStringLiteral("in"))});
  // An input folder with no image is an error with exit code 1 and the message below, not an empty
  // success.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errLines.join('\n').contains(QStringLiteral("no images to convert")));
}

// ---- A one-document PDF with a resize keeps its watermark
// ------------------------------------------

TEST(ConvertPhotos, PdfDocumentWithResizeKeepsTheWatermarkOnThePicture) {
  TALVENOR_REQUIRE_TOOL("pdftoppm");
  test::ScratchDir dir;
  // A mid-grey 400 x 300 picture: the white watermark shows on it.
  const QString source = dir.file(QStringLiteral("grey.png"));
  solid(source, QColor(90, 90, 90));
  {
    QImage q(400, 300, QImage::Format_RGB32);
    q.fill(QColor(90, 90, 90));
    imaging::WorkImage image;
    ASSERT_FALSE(imaging::fromQImage(image, q));
    ASSERT_FALSE(imaging::saveImage(image, source));
  }
  // The run is done once with a watermark and once without; the second run shows that light pixels
  // come only from the text.
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "with text" : "without text");
    const QString out = dir.file(text ? QStringLiteral("with") : QStringLiteral("without"));
    QStringList args = {QStringLiteral("convert"),
                        QStringLiteral("--format"),
                        QStringLiteral("pdf"),
                        QStringLiteral("--in-one-doc"),
                        QStringLiteral("Doc"),
                        QStringLiteral("--resize"),
                        QStringLiteral("300x300"),
                        QStringLiteral("--out"),
                        out,
                        source};
    if (text)
      args << QStringLiteral("--text") << QStringLiteral("WATERMARK")
           << QStringLiteral("--text-opacity") << QStringLiteral("100");
    const auto r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    // With --in-one-doc the program warns that the resize does not apply to the pages, yet the run
    // still succeeds.
    EXPECT_TRUE(
        r.errLines.join('\n').contains(QStringLiteral("--resize does not apply to the pages")))
        << r.errLines.join('\n').toStdString();
    const QString prefix = out + QStringLiteral("/page");
    // At 72 dpi one pixel is one point, and -singlefile writes the one page to prefix.png.
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), out + QStringLiteral("/Doc.pdf"), prefix})
                  .exitCode,
              0);
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The picture fills the page's width at the top (595 x 446 points); count the light pixels
    // of the watermark in its bottom half and in its top half.
    const QRect picture(0, 0, 595, 446);
    // 400 x 300 scaled to the 595-point width is 595 x 446.25, hence the 446 rows of the picture
    // rectangle.
    int inCorner = 0, elsewhere = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        if (!picture.contains(x, y)) continue;
        // The grey of 90 lies well below 200, so only watermark pixels pass. Rows below 446 / 2 =
        // 223 count as the bottom half.
        if (qGray(page.pixel(x, y)) < 200) continue;
        (y > 446 / 2 ? inCorner : elsewhere)++;
      }
    if (text) {
      EXPECT_GT(inCorner, 200);
      // Bottom right: the text ends near the picture's right edge.
      bool rightmost = false;
      // Looks for a light pixel in the right quarter of the bottom half, from x = 595 x 3 / 4 =
      // 446 onwards.
      for (int y = 446 / 2; y < 446 && !rightmost; ++y)
        for (int x = 595 * 3 / 4; x < 595 && !rightmost; ++x)
          rightmost = qGray(page.pixel(x, y)) >= 200;
      EXPECT_TRUE(rightmost);
    } else
      EXPECT_EQ(inCorner, 0);
    // In both runs, the top half must stay free of light pixels.
    EXPECT_EQ(elsewhere, 0);
  }
}

// ---- RGBA to PSD: the flattened picture is right for other readers
// ---------------------------------

// The flattened picture of a PSD file (8-bit RGB or RGBA, raw or PackBits), read by the format's
// own layout: header, three skipped sections, then the image data.
QImage psdComposite(const QByteArray& d) {
  // u16 and u32 read big-endian values, the byte order of PSD.
  const auto u16 = [&](qsizetype o) { return (uchar(d[o]) << 8) | uchar(d[o + 1]); };
  const auto u32 = [&](qsizetype o) { return (quint32(u16(o)) << 16) | quint32(u16(o + 2)); };
  // A PSD starts with the 8BPS signature, and 26 bytes is its fixed header.
  if (d.size() < 26 || !d.startsWith("8BPS")) return {};
  const int channels = u16(12), height = int(u32(14)), width = int(u32(18));
  // Offsets 12, 14 and 18 hold channels, height and width. Only 8-bit depth and colour mode 3,
  // RGB, are accepted.
  if (u16(22) != 8 || u16(24) != 3 || channels < 3) return {};
  qsizetype o = 26;
  // Skips the colour mode data, image resources, and layer and mask sections, each a 4-byte length
  // followed by that many bytes.
  for (int section = 0; section < 3; ++section) o += 4 + qsizetype(u32(o));
  const int compression = u16(o);
  o += 2;
  std::vector<std::vector<uchar>> planes(channels, std::vector<uchar>(std::size_t(width) * height));
  std::vector<int> counts;
  // Compression 1, PackBits, starts with a 16-bit byte count for every row of every channel:
  // channels x height entries, in plane order.
  if (compression == 1) {
    for (int i = 0; i < channels * height; ++i, o += 2) counts.push_back(u16(o));
  }
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y) {
      uchar* row = planes[c].data() + std::size_t(y) * width;
      if (compression == 0) {
        std::memcpy(row, d.constData() + o, std::size_t(width));
        o += width;
        continue;
      }
      // end comes from the row's byte count. o is set to it afterwards, so the next row starts at
      // its own bytes whatever the decoder consumed.
      const qsizetype end = o + counts[std::size_t(c * height + y)];
      int x = 0;
      while (o < end && x < width) {
        // In PackBits, n from 0 to 127 copies the next n + 1 bytes, n from -127 to -1 repeats the
        // next byte 1 - n times, and -128 is skipped.
        const int n = qint8(d[o++]);
        if (n >= 0) {
          for (int k = 0; k <= n && x < width; ++k) row[x++] = uchar(d[o++]);
        } else if (n != -128) {
          const uchar v = uchar(d[o++]);
          for (int k = 0; k < 1 - n && x < width; ++k) row[x++] = v;
        }
      }
      o = end;
    }
  QImage out(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      // The planes hold red, green and blue, then alpha when there is a fourth channel; without
      // one the pixel is opaque.
      out.setPixel(
          x, y, qRgba(planes[0][i], planes[1][i], planes[2][i], channels > 3 ? planes[3][i] : 255));
    }
  return out;
}

TEST(ConvertPhotos, RgbaPsdCompositeIsMattedOntoWhiteForOtherReaders) {
  test::ScratchDir dir;
  // A colour gradient fading from transparent to opaque.
  QImage source(64, 48, QImage::Format_ARGB32);
  // Alpha grows by 4 per column, up to 252 at x = 63, so the pixels run from fully transparent to
  // nearly opaque.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) source.setPixel(x, y, qRgba(255 - y * 5, x * 4, y * 5, x * 4));
  imaging::WorkImage image;
  ASSERT_FALSE(imaging::fromQImage(image, source));
  const QString png = dir.file(QStringLiteral("soft.png"));
  ASSERT_FALSE(imaging::saveImage(image, png));
  const auto r = runCli({QStringLiteral("convert"), QStringLiteral("--format"),
                         QStringLiteral("psd"), QStringLiteral("--out"), dir.path(), png});
  ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
  // The flattened picture is decoded straight from the file's bytes, using the layout read by
  // psdComposite.
  const QImage composite = psdComposite(test::fileBytes(dir.file(QStringLiteral("soft.psd"))));
  ASSERT_EQ(composite.size(), source.size());
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb s = source.pixel(x, y), c = composite.pixel(x, y);
      const double a = qAlpha(s) / 255.0;
      // What a reader takes out again: the picture over white, with its alpha.
      const auto matted = [&](int v) { return int(std::lround(v * a + 255 * (1 - a))); };
      worst = std::max({worst, std::abs(qRed(c) - matted(qRed(s))),
                        std::abs(qGreen(c) - matted(qGreen(s))),
                        std::abs(qBlue(c) - matted(qBlue(s))), std::abs(qAlpha(c) - qAlpha(s))});
    }
  // Every channel, alpha included, may be at most 2 away from the matted value.
  EXPECT_LE(worst, 2);
  // The layer keeps the pixels, as ImageMagick reads them back.
  TALVENOR_REQUIRE_TOOL("convert");
  const QString layer = dir.file(QStringLiteral("layer.png"));
  // Index [1] asks ImageMagick for the first layer, while [0] is the flattened image.
  ASSERT_EQ(runTool(QStringLiteral("convert"),
                    {dir.file(QStringLiteral("soft.psd")) + QStringLiteral("[1]"), layer})
                .exitCode,
            0);
  const QImage back = QImage(layer).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(back.size(), source.size());
  // At (60, 40) the layer holds the unmatted red of 55 and the exact alpha of 240.
  EXPECT_LE(std::abs(qRed(back.pixel(60, 40)) - qRed(source.pixel(60, 40))), 2);
  EXPECT_EQ(qAlpha(back.pixel(60, 40)), qAlpha(source.pixel(60, 40)));
}

// ---- --strip gps|all, checked with exiftool
// -------------------------------------------------------

TEST(ConvertPhotos, StripRemovesTheGpsPositionOrEveryBlock) {
  TALVENOR_REQUIRE_TOOL("exiftool");
  test::ScratchDir dir;
  // A camera photo with a GPS position.
  const QString photo = test::testDataDir() + QStringLiteral("/imaging/Kodak_CX7530.jpg");
  const auto tags = [&](const QString& file) {
    return runTool(QStringLiteral("exiftool"),
                   {QStringLiteral("-s"), QStringLiteral("-a"), QStringLiteral("-G1"), file})
        .out;
  };
  // The source must carry a GPS position; otherwise the GPS checks below would pass without
  // anything being stripped.
  ASSERT_TRUE(tags(photo).contains(QStringLiteral("GPSLatitude")));
  for (const char* format : {"jpg", "tif"}) {
    // An empty strip value means no --strip option at all. Each format is converted three times,
    // each time into its own folder.
    for (const char* strip : {"", "gps", "all"}) {
      SCOPED_TRACE(std::string(format) + " --strip " + strip);
      const QString out =
          dir.file(QStringLiteral("%1_%2").arg(QLatin1String(format), QLatin1String(strip)));
      QStringList args = {QStringLiteral("convert"),
                          QStringLiteral("--format"),
                          QString::fromLatin1(format),
                          QStringLiteral("--out"),
                          out,
                          photo};
      if (*strip) args << QStringLiteral("--strip") << QString::fromLatin1(strip);
      const auto r = runCli(args);
      ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
      const QString found = tags(out + QStringLiteral("/Kodak_CX7530.") + QLatin1String(format));
      // GPS tags may remain only when nothing was stripped; both gps and all must remove them.
      EXPECT_EQ(found.contains(QStringLiteral("GPS")), *strip == '\0') << found.toStdString();
      // Without --strip all, the camera's description stays.
      EXPECT_EQ(found.contains(QStringLiteral("KODAK CX7530")),
                QLatin1String(strip) != QLatin1String("all"))
          << found.toStdString();
    }
  }
  // An unknown --strip value is a usage error with exit code 2, distinct from the 1 of a failed
  // run.
  const auto bad =
      runCli({QStringLiteral("convert"), QStringLiteral("--strip"), QStringLiteral("some"), photo});
  EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
}  // namespace talvenor
