// Writer parameters of every format, read back from the written files with independent tools.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

using namespace talvenor;
using namespace talvenor::imaging;

namespace {

// verbose() returns identify's full dump, and format() returns only the fields named by an
// identify -format pattern, trimmed.
QString verbose(const QString& path) { return test::runTool("identify", {"-verbose", path}); }
QString format(const QString& pattern, const QString& path) {
  return test::runTool("identify", {"-format", pattern, path}).trimmed();
}

// Puts the record into the image's write parameters, saves to the named file in the scratch
// folder, and returns the path even when saving failed; the failure is recorded as a non-fatal
// expectation.
QString save(const test::ScratchDir& dir, const QString& name, WorkImage image, TFormatInfo record,
             bool alpha = false) {
  (void)alpha;
  image.writeParams().Format = std::move(record);
  const QString path = dir.file(name);
  const ImageError error = saveImage(image, path);
  EXPECT_FALSE(error) << name.toStdString() << ": " << error.Message.toStdString();
  return path;
}

// identify's %Q reports the quality each file was written with. A progressive JPEG shows as
// "Interlace: JPEG", a baseline one as "None".
TEST(FormatParams, JpegQualityProgressiveAndResolution) {
  test::ScratchDir dir;
  TJpegInfo low;
  low.Quality = 30;
  TJpegInfo high;
  high.Quality = 95;
  high.Progressive = true;
  high.OptimalHuffman = true;
  high.Smooth = 50;
  const QString a = save(dir, "low.jpg", test::workImage(64, 48), low);
  const QString b = save(dir, "high.jpg", test::workImage(64, 48), high);
  EXPECT_EQ(format("%Q", a), "30");
  EXPECT_EQ(format("%Q", b), "95");
  EXPECT_TRUE(verbose(b).contains("Interlace: JPEG"));
  EXPECT_TRUE(verbose(a).contains("Interlace: None"));

  WorkImage withDpi = test::workImage(20, 20, true);  // alpha blended onto white
  withDpi.writeParams().Dpi = 200;
  const QString c = save(dir, "dpi.jpg", withDpi, TJpegInfo{});
  // %U gives the resolution unit, so this checks both the number and that it is stored per inch.
  EXPECT_EQ(format("%x %y %U", c), "200 200 PixelsPerInch");
  WorkImage back;
  ASSERT_FALSE(loadImage(c, back));
  EXPECT_EQ(back.readParams().DpiX, 200);
  EXPECT_TRUE(test::near(test::pixelAt(back, 1, 18), Qt::white, 6));  // transparent half

  // Without Dpi the source's resolution is kept.
  back.writeParams() = WriteParams{};
  // With default write parameters and std::monostate, no format record or Dpi is given, and the
  // 200 read from the source still reaches the file.
  const QString d = save(dir, "kept.jpg", back, std::monostate{});
  EXPECT_EQ(format("%x", d), "200");
}

TEST(FormatParams, PngColourModesFilterAndInterlace) {
  test::ScratchDir dir;
  const struct {
    int mode;
    bool alpha;
    const char* colorType;
  } cases[] = {{-1, true, "32-bit RGB+alpha"}, {-1, false, "24-bit RGB,"},
               {0, false, "32-bit RGB+alpha"}, {1, true, "24-bit RGB,"},
               {2, false, "8-bit palette"},    {2, true, "8-bit palette"}};
  for (const auto& c : cases) {
    TPngInfo info;
    info.ColorMode = c.mode;
    info.Interlaced = c.mode == 2;
    info.Compression = 9;
    info.Filter = 2;
    const QString path = save(dir, QString("m%1%2.png").arg(c.mode + 1).arg(c.alpha),
                              test::workImage(32, 24, c.alpha), info);
    int rc = -1;
    const QString check = test::runTool("pngcheck", {"-v", path}, &rc);
    EXPECT_EQ(rc, 0) << check.toStdString();
    EXPECT_TRUE(check.contains(c.colorType)) << c.mode << " " << c.alpha << "\n"
                                             << check.toStdString();
    // "non-interlaced" contains "interlaced", so both tests are needed to tell the two apart.
    EXPECT_EQ(check.contains("interlaced") && !check.contains("non-interlaced"), info.Interlaced)
        << c.mode;
  }
  // Mode 1 drops the alpha band without blending: transparent pixels keep their colour.
  WorkImage image = test::workImage(32, 24, true);
  TPngInfo info;
  info.ColorMode = 1;
  const QString path = save(dir, "noblend.png", image, info);
  WorkImage back;
  ASSERT_FALSE(loadImage(path, back));
  EXPECT_FALSE(back.hasAlpha());
  // The tolerance is zero: pixel (1, 1) lies under transparency, yet it must keep its exact blue.
  EXPECT_TRUE(test::near(test::pixelAt(back, 1, 1), Qt::blue, 0));
}

TEST(FormatParams, DepthColourModesOfBmpTiffPcx) {
  test::ScratchDir dir;
  // BMP: bits per pixel as `file` reports them.
  const struct {
    int mode;
    int compression;
    const char* depth;
    const char* scheme;
  } bmp[] = {
      {0, 0, "x 24", "None"}, {1, 1, "x 8", "RLE"}, {2, 0, "x 4", "None"}, {3, 0, "x 1", "None"}};
  for (const auto& c : bmp) {
    TBmpInfo info;
    info.ColorMode = c.mode;
    info.Compression = c.compression;
    const QString path =
        save(dir, QString("b%1.bmp").arg(c.mode), test::workImage(40, 30, true), info);
    const QString type = test::runTool("file", {path});
    EXPECT_TRUE(type.contains(c.depth)) << c.mode << ": " << type.toStdString();
    EXPECT_TRUE(verbose(path).contains(QString("Compression: ") + c.scheme)) << c.mode;
  }
  // TIFF: samples and bits per sample as tiffinfo reports them.
  const struct {
    int mode;
    const char* bits;
    const char* photometric;
  } tif[] = {{0, "Bits/Sample: 8", "RGB color"},
             {1, "Bits/Sample: 8", "palette color"},
             {2, "Bits/Sample: 4", "palette color"},
             {3, "Bits/Sample: 1", "min-is-white"}};
  for (const auto& c : tif) {
    TTiffInfo info;
    info.ColorMode = c.mode;
    info.Compression = 5;
    const QString path =
        save(dir, QString("t%1.tif").arg(c.mode), test::workImage(40, 30, true), info);
    const QString text = test::runTool("tiffinfo", {path});
    EXPECT_TRUE(text.contains(c.bits)) << c.mode << text.toStdString();
    EXPECT_TRUE(text.contains(c.photometric)) << c.mode << text.toStdString();
    // The sources have transparency, yet no file may carry an extra alpha sample.
    EXPECT_FALSE(text.contains("Extra Samples")) << "a TIFF record blends transparency";
  }
  // PCX: planes and compression as `file` reports them.
  const struct {
    int mode;
    int compression;
    const char* text;
  } pcx[] = {
      {0, 1, "3 planes each of 8-bit"}, {1, 1, ", 8-bit colour, RLE"}, {3, 0, "uncompressed"}};
  for (const auto& c : pcx) {
    TPcxInfo info;
    info.ColorMode = c.mode;
    info.Compression = c.compression;
    const QString path = save(dir, QString("p%1.pcx").arg(c.mode), test::workImage(40, 30), info);
    const QString type = test::runTool("file", {path});
    EXPECT_TRUE(type.contains(c.text)) << c.mode << ": " << type.toStdString();
    // Black and white holds two colours only (ImageMagick stores them in RGB planes).
    if (c.mode == 3) {
      EXPECT_EQ(format("%k", path), "2");
    }
  }
}

TEST(FormatParams, TiffCompressionCodes) {
  test::ScratchDir dir;
  const struct {
    int code;
    const char* scheme;
    const char* bits;
  } cases[] = {{0, "None", "Bits/Sample: 8"},          {1, "CCITT RLE", "Bits/Sample: 1"},
               {2, "CCITT Group 3", "Bits/Sample: 1"}, {3, "CCITT Group 3", "Bits/Sample: 1"},
               {4, "CCITT Group 4", "Bits/Sample: 1"}, {5, "LZW", "Bits/Sample: 8"},
               {6, "JPEG", "Bits/Sample: 8"},          {7, "JPEG", "Bits/Sample: 8"},
               {8, "PackBits", "Bits/Sample: 8"},      {9, "AdobeDeflate", "Bits/Sample: 8"},
               {10, "Deflate", "Bits/Sample: 8"}};
  for (const auto& c : cases) {
    TTiffInfo info;
    info.Compression = c.code;
    info.JpegQuality = 60;
    info.ZipLevel = 9;
    const QString path = save(dir, QString("c%1.tif").arg(c.code), test::workImage(48, 32), info);
    const QString text = test::runTool("tiffinfo", {path});
    EXPECT_TRUE(text.contains(QString("Compression Scheme: ") + c.scheme))
        << c.code << text.toStdString();
    EXPECT_TRUE(text.contains(c.bits)) << c.code;
    WorkImage back;
    EXPECT_FALSE(loadImage(path, back)) << c.code;
    EXPECT_EQ(back.width(), 48);
  }
  WorkImage dpi = test::workImage(10, 10);
  dpi.writeParams().Dpi = 300;
  // A Dpi of 300 must appear as the file's resolution tags, in pixels per inch.
  EXPECT_TRUE(test::runTool("tiffinfo", {save(dir, "dpi.tif", dpi, TTiffInfo{})})
                  .contains("Resolution: 300, 300 pixels/inch"));
}

TEST(FormatParams, GifDelayDisposalInterlace) {
  test::ScratchDir dir;
  TGifInfo info;
  info.DelayTime = 37;
  info.Interlaced = true;
  WorkImage image = test::workImage(30, 20, true);
  // Disposal 3 appears as "Dispose: Previous"; %T is the frame delay, which must come back as 37.
  image.writeParams().GifDisposal = 3;
  const QString path = save(dir, "g.gif", image, info);
  EXPECT_EQ(format("%T", path), "37");
  const QString text = verbose(path);
  EXPECT_TRUE(text.contains("Dispose: Previous")) << text.toStdString();
  EXPECT_TRUE(text.contains("Interlace: GIF")) << text.toStdString();
  WorkImage back;
  ASSERT_FALSE(loadImage(path, back));
  EXPECT_TRUE(back.hasAlpha());
  EXPECT_EQ(test::pixelAt(back, 1, 10).alpha(), 0);  // the transparent half stays transparent
}

TEST(FormatParams, TgaPsdAndIcon) {
  test::ScratchDir dir;
  TTgaInfo tga;
  tga.Compressed = 1;
  tga.ColorMode = 0;
  const QString t = save(dir, "a.tga", test::workImage(20, 20), tga);
  const QString tv = verbose(t);
  EXPECT_TRUE(tv.contains("Compression: RLE")) << tv.toStdString();
  EXPECT_TRUE(tv.contains("Alpha")) << "colour mode 0 adds an alpha channel";

  const QString p = save(dir, "a.psd", test::workImage(20, 20, true), TPsdInfo{});
  EXPECT_TRUE(format("%wx%h,", p).startsWith("20x20,"));

  WorkImage icon = test::workImage(40, 40, true);
  // The {0, 0} pair adds no image: four entries come out, two 32x32 and two 16x16, so the second
  // number of each pair is the side.
  icon.writeParams().IconTable = {{32, 32}, {32, 16}, {8, 32}, {8, 16}, {0, 0}};
  const QString i = save(dir, "a.ico", icon, TIcoInfo{});
  const QString entries = test::runTool("identify", {"-format", "%wx%h %[bit-depth] %z\n", i});
  EXPECT_EQ(entries.count('\n'), 4) << entries.toStdString();
  EXPECT_EQ(entries.count("32x32"), 2) << entries.toStdString();
  EXPECT_EQ(entries.count("16x16"), 2) << entries.toStdString();
}

TEST(FormatParams, PdfSinglePageCompression) {
  test::ScratchDir dir;
  for (int code : {0, 2, 4}) {
    TPdfFormatInfo info;
    info.Compression = code;
    // Code 2 uses an all-black page and must come out as CCITT, code 4 as JPEG, and code 0 as a
    // plain "image" stream.
    WorkImage image = code == 2 ? test::solidImage(64, 64, Qt::black) : test::workImage(64, 48);
    const QString path = save(dir, QString("p%1.pdf").arg(code), image, info);
    int rc = -1;
    test::runTool("qpdf", {"--check", path}, &rc);
    EXPECT_EQ(rc, 0) << code;
    const QString list = test::runTool("pdfimages", {"-list", path});
    const char* expected = code == 4 ? "jpeg" : code == 2 ? "ccitt" : "image";
    EXPECT_TRUE(list.contains(expected)) << code << list.toStdString();
  }
}

TEST(FormatParams, MetadataRuleOfJpegAndTiff) {
  test::ScratchDir dir;
  const QString source = dir.file("iptc.jpg");
  QFile::copy(test::testDataDir() + "/photos/Nikon_D70.jpg", source);
  // The copy is made owner-writable so that exiftool can rewrite it in place; the IPTC keyword and
  // XMP title then join the camera's EXIF.
  QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  test::runTool("exiftool",
                {"-overwrite_original", "-IPTC:Keywords=harbour", "-XMP:Title=Boats", source});
  WorkImage image;
  ASSERT_FALSE(loadImage(source, image));
  // A 50 x 33 output lets each result be told apart from the source.
  ASSERT_FALSE(resample(image, 50, 33, ResampleFilter::Bilinear));

  const struct {
    const char* name;
    bool keepExif, keepIptc;
  } cases[] = {{"keep.jpg", true, true},
               {"clear.jpg", false, false},
               {"keep.tif", true, true},
               {"clear.tif", false, true}};
  for (const auto& c : cases) {
    WorkImage out = image;
    // The Boats title is expected exactly when the last two flags are set, and the keyword only
    // when the first is.
    out.writeParams().Metadata = {c.keepIptc, c.keepExif, c.keepExif};
    const QString path = dir.file(c.name);
    ASSERT_FALSE(saveImage(out, path)) << c.name;
    const QString tags = test::runTool("exiftool", {"-a", "-G1", "-s", path});
    EXPECT_EQ(tags.contains("NIKON D70"), c.keepExif) << c.name << tags.toStdString();
    EXPECT_EQ(tags.contains("Boats"), c.keepExif) << c.name;
    EXPECT_EQ(tags.contains("harbour"), c.keepIptc) << c.name;
    EXPECT_FALSE(tags.contains("[Nikon]")) << "maker notes are dropped: " << c.name;
    const bool isJpeg = QString(c.name).endsWith(".jpg");
    // Only a JPEG that keeps EXIF carries a thumbnail, and a TIFF always holds a single directory.
    EXPECT_EQ(tags.contains("ThumbnailImage"), isJpeg && c.keepExif) << c.name;
    if (!isJpeg) {
      EXPECT_EQ(test::runTool("tiffinfo", {path}).count("=== TIFF directory"), 1) << c.name;
      WorkImage back;
      ASSERT_FALSE(loadImage(path, back)) << c.name;
      EXPECT_EQ(back.width(), 50);
    }
    if (isJpeg && c.keepExif) {
      // The regenerated thumbnail shows the output picture's proportions.
      const QString thumb = dir.file("thumb.jpg");
      // exiftool -b writes the thumbnail's bytes to standard output, so a shell redirects them to
      // a file.
      QProcess::execute(
          "sh", {"-c", QString("exiftool -b -ThumbnailImage '%1' > '%2'").arg(path, thumb)});
      // 160 pixels wide at the output's 50 : 33 proportions gives 160 * 33 / 50 = 105.6, rounded
      // to 106.
      EXPECT_EQ(format("%wx%h", thumb), "160x106");
    }
  }
}

}  // namespace
