// Reading by content: kinds, pages, read parameters and the two failure kinds.
#include <thread>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

using namespace talvenor;
using namespace talvenor::imaging;

namespace {

// Resolves a fixture under the photos folder of the shared test data directory; the EXIF test
// reads its camera JPEG from here.
QString dataFile(const QString& name) { return test::testDataDir() + "/photos/" + name; }

// A 3-page TIFF (red 8x6, green 10x6, blue 12x6) made with an independent tool.
QString makeThreePageTiff(const test::ScratchDir& dir) {
  // The pages come from ImageMagick's convert rather than saveImage, so the reader is checked
  // against files it did not write itself.
  const QString path = dir.file("pages.tif");
  // xc:lime is full green (0, 255, 0), the colour the page-1 case expects; widths 8, 10 and 12
  // tell the pages apart by size alone.
  test::runTool("convert", {"-size", "8x6", "xc:red", "-size", "10x6", "xc:lime", "-size", "12x6",
                            "xc:blue", path});
  return path;
}

// Gives files misleading extensions so that only their leading bytes can identify their kind.
TEST(Reader, DetectsKindByContentNotByExtension) {
  test::ScratchDir dir;
  WorkImage image = test::workImage(16, 12);
  ASSERT_FALSE(saveImage(image, dir.file("a.jpg")));
  ASSERT_FALSE(saveImage(image, dir.file("b.gif")));
  ASSERT_FALSE(saveImage(image, dir.file("c.tif")));
  ASSERT_FALSE(saveImage(image, dir.file("d.png")));
  // The copies keep the bytes of the originals, so each name now points to the wrong kind.
  QFile::copy(dir.file("a.jpg"), dir.file("jpeg-named.png"));
  QFile::copy(dir.file("b.gif"), dir.file("gif-named.jpg"));
  QFile::copy(dir.file("c.tif"), dir.file("tiff-named.bmp"));

  struct Case {
    const char* name;
    FileKind kind;
  };
  // JPEG and PNG both report Other, so only GIF and TIFF have kinds of their own in this table. A
  // missing file gives Unknown rather than an error.
  const Case cases[] = {{"a.jpg", FileKind::Other},          {"b.gif", FileKind::Gif},
                        {"c.tif", FileKind::Tiff},           {"d.png", FileKind::Other},
                        {"jpeg-named.png", FileKind::Other}, {"gif-named.jpg", FileKind::Gif},
                        {"tiff-named.bmp", FileKind::Tiff},  {"missing.jpg", FileKind::Unknown}};
  for (const Case& c : cases) EXPECT_EQ(detectFileKind(dir.file(c.name)), c.kind) << c.name;

  WorkImage loaded;
  // Loading must follow the content, so the JPEG loader is chosen even though the name ends in
  // .png.
  ASSERT_FALSE(loadImage(dir.file("jpeg-named.png"), loaded));
  EXPECT_EQ(loaded.width(), 16);
  EXPECT_EQ(loaded.height(), 12);
  EXPECT_TRUE(loaded.readParams().Loader.contains("Jpeg"))
      << loaded.readParams().Loader.toStdString();
}

// Pages are numbered from zero. Each page keeps its own width, and the read parameters record the
// file's page count, the page read and the kind.
TEST(Reader, LoadsEveryPageOfAMultiPageTiff) {
  test::ScratchDir dir;
  const QString path = makeThreePageTiff(dir);
  EXPECT_EQ(pageCount(path), 3);
  const struct {
    int page;
    int width;
    QColor color;
  } cases[] = {{0, 8, Qt::red}, {1, 10, QColor(0, 255, 0)}, {2, 12, Qt::blue}};
  for (const auto& c : cases) {
    WorkImage image;
    LoadOptions options;
    options.Page = c.page;
    ASSERT_FALSE(loadImage(path, image, options)) << c.page;
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.readParams().OriginalWidth, c.width);
    EXPECT_EQ(image.readParams().PageCount, 3);
    EXPECT_EQ(image.readParams().Page, c.page);
    EXPECT_EQ(image.readParams().Kind, FileKind::Tiff);
    EXPECT_TRUE(test::near(test::pixelAt(image, 1, 1), c.color, 2)) << c.page;
  }
  WorkImage image;
  LoadOptions beyond;
  // Page 3 is one past the last page; the error kind is Other, not CannotOpen or Corrupt.
  beyond.Page = 3;
  EXPECT_EQ(loadImage(path, image, beyond).Kind, ImageErrorKind::Other);
}

// A file with many pages is read page by page without walking the file again for each page:
// every page comes back with its own size, colour, resolution and the file's page count, also
// after another file was read in between and after the file was replaced.
TEST(Reader, LoadsEveryPageOfALongMultiPageTiff) {
  test::ScratchDir dir;
  const QString path = dir.file("long.tif");
  const int pages = 150;
  // Gives each page a colour derived from its number: page 37 gives (37, 259 % 256 = 3, 255 - 37 =
  // 218).
  const auto colorOf = [](int page) {
    return QColor(page % 256, (page * 7) % 256, 255 - page % 256);
  };
  {
    QStringList args;
    // Widths cycle through 4 to 8 and heights through 3 to 5, so page 7 is 4 + 2 = 6 wide and 3 +
    // 1 = 4 high.
    for (int p = 0; p < pages; ++p)
      args << "-size" << QStringLiteral("%1x%2").arg(4 + p % 5).arg(3 + p % 3)
           << QStringLiteral("xc:%1").arg(colorOf(p).name());
    // The density option applies to every page, and each page is later expected to report DpiX
    // near 150.
    args << "-units"
         << "PixelsPerInch"
         << "-density"
         << "150" << path;
    test::runTool("convert", args);
  }
  // Read between the TIFF's pages, so that reading another file must not disturb what is known
  // about the TIFF.
  const QString other = dir.file("other.png");
  ASSERT_FALSE(saveImage(test::solidImage(5, 5, Qt::black), other));
  EXPECT_EQ(pageCount(path), pages);
  // Runs forward and then back to page 7, so a page must still load after later pages have been
  // read.
  for (int p : {0, 1, 2, 63, 64, 100, 149, 7}) {
    WorkImage image;
    LoadOptions options;
    options.Page = p;
    ASSERT_FALSE(loadImage(path, image, options)) << p;
    EXPECT_EQ(image.width(), 4 + p % 5) << p;
    EXPECT_EQ(image.height(), 3 + p % 3) << p;
    EXPECT_EQ(image.readParams().PageCount, pages);
    EXPECT_EQ(image.readParams().Page, p);
    EXPECT_EQ(image.readParams().Kind, FileKind::Tiff);
    EXPECT_NEAR(image.readParams().DpiX, 150, 0.5) << p;
    EXPECT_TRUE(test::near(test::pixelAt(image, 1, 1), colorOf(p), 2)) << p;
    WorkImage between;
    // Reading the PNG after each TIFF page is what interleaves the two files.
    ASSERT_FALSE(loadImage(other, between));
  }
  WorkImage image;
  LoadOptions beyond;
  // Pages are numbered from zero, so pages (150) is one past the last page.
  beyond.Page = pages;
  EXPECT_EQ(loadImage(path, image, beyond).Kind, ImageErrorKind::Other);

  // The same name, other contents: the pages of the new file.
  test::runTool("convert", {"-size", "6x6", "xc:red", "-size", "6x6", "xc:blue", path});
  // The page count must come from the new file's two pages, not from the 150 found earlier under
  // the same name.
  EXPECT_EQ(pageCount(path), 2);
  LoadOptions second;
  second.Page = 1;
  ASSERT_FALSE(loadImage(path, image, second));
  EXPECT_TRUE(test::near(test::pixelAt(image, 1, 1), Qt::blue, 2));
}

// The frame delay set with -delay is read back unchanged as GifDelay 25. Page 1 is the second,
// blue frame.
TEST(Reader, GifFramesAndDelay) {
  test::ScratchDir dir;
  const QString path = dir.file("anim.gif");
  test::runTool("convert", {"-delay", "25", "-size", "6x4", "xc:red", "xc:blue", path});
  EXPECT_EQ(detectFileKind(path), FileKind::Gif);
  EXPECT_EQ(pageCount(path), 2);
  WorkImage image;
  LoadOptions options;
  options.Page = 1;
  ASSERT_FALSE(loadImage(path, image, options));
  EXPECT_EQ(image.width(), 6);
  EXPECT_EQ(image.height(), 4);
  EXPECT_EQ(image.readParams().GifDelay, 25);
  EXPECT_TRUE(test::near(test::pixelAt(image, 2, 2), Qt::blue, 2));
}

// The EXIF texts and numbers of the camera fixture are read along with the pixels. The exposure
// time must equal 1/160 exactly as a double.
TEST(Reader, ExifFieldsAndBlocks) {
  WorkImage image;
  ASSERT_FALSE(loadImage(dataFile("Canon_40D.jpg"), image));
  const ReadParams& p = image.readParams();
  EXPECT_EQ(p.ExifModel, "Canon EOS 40D");
  EXPECT_EQ(p.ExifSoftware, "GIMP 2.4.5");
  EXPECT_EQ(p.ExifDateTimeOriginal, "2008:05:30 15:56:01");
  EXPECT_DOUBLE_EQ(p.ExifExposureTime, 1.0 / 160);
  EXPECT_DOUBLE_EQ(p.ExifFNumber, 7.1);
  EXPECT_DOUBLE_EQ(p.ExifFocalLength, 135.0);
  EXPECT_FALSE(p.Exif.isEmpty());
  EXPECT_EQ(p.OriginalWidth, 100);
  EXPECT_EQ(p.OriginalHeight, 68);

  // readHeader must give the same EXIF values and original size as a full load.
  ReadParams header;
  ASSERT_FALSE(readHeader(dataFile("Canon_40D.jpg"), header));
  EXPECT_EQ(header.ExifModel, p.ExifModel);
  EXPECT_EQ(header.OriginalWidth, 100);

  // A generated image has no EXIF: numbers -1, texts empty.
  test::ScratchDir dir;
  ASSERT_FALSE(saveImage(test::workImage(8, 8), dir.file("plain.png")));
  ReadParams plain;
  ASSERT_FALSE(readHeader(dir.file("plain.png"), plain));
  EXPECT_TRUE(plain.ExifModel.isEmpty());
  // -1 marks an absent EXIF number, while absent texts are empty.
  EXPECT_EQ(plain.ExifExposureTime, -1);
  EXPECT_EQ(plain.ExifFNumber, -1);
  EXPECT_EQ(plain.ExifFocalLength, -1);
}

// Each failing input maps to one error kind, and every error carries a message. A missing path and
// a folder give CannotOpen. Half a JPEG and a GIF signature with nothing after it give Corrupt. An
// empty file and plain text are not recognised as any format and give Unsupported.
TEST(Reader, FailureKinds) {
  test::ScratchDir dir;
  WorkImage good = test::workImage(64, 48);
  ASSERT_FALSE(saveImage(good, dir.file("good.jpg")));
  QFile source(dir.file("good.jpg"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();

  // Returns the path whether or not the write succeeded; a failed write shows up as a wrong error
  // kind in the cases.
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.file(name));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return dir.file(name);
  };
  const struct {
    QString path;
    ImageErrorKind kind;
  } cases[] = {
      {dir.file("missing.jpg"), ImageErrorKind::CannotOpen},
      {dir.path(), ImageErrorKind::CannotOpen},
      {write("truncated.jpg", bytes.left(bytes.size() / 2)), ImageErrorKind::Corrupt},
      {write("empty.jpg", {}), ImageErrorKind::Unsupported},
      {write("text.png", "this is not an image\n"), ImageErrorKind::Unsupported},
      {write("header-only.gif", "GIF89a"), ImageErrorKind::Corrupt},
  };
  for (const auto& c : cases) {
    WorkImage image;
    const ImageError error = loadImage(c.path, image);
    EXPECT_EQ(error.Kind, c.kind) << c.path.toStdString() << ": " << error.Message.toStdString();
    EXPECT_FALSE(error.Message.isEmpty());
  }
  // Root ignores file permissions, so the unreadable-file case is only checked for other users.
  if (::geteuid() != 0) {
    const QString locked = write("locked.jpg", bytes);
    // An empty permission set clears every read and write bit, which must give CannotOpen.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    WorkImage image;
    EXPECT_EQ(loadImage(locked, image).Kind, ImageErrorKind::CannotOpen);
  }
}

// libvips keeps one error buffer per process: damaged files read on several threads at once,
// next to sound ones, each still get exactly the words they get when read alone.
TEST(Reader, DamagedFilesReadTogetherKeepTheirOwnWords) {
  test::ScratchDir dir;
  ASSERT_FALSE(saveImage(test::workImage(640, 480), dir.file("good.jpg")));
  ASSERT_FALSE(saveImage(test::workImage(300, 200), dir.file("good.png")));
  QFile jpegFile(dir.file("good.jpg")), pngFile(dir.file("good.png"));
  ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly) && pngFile.open(QIODevice::ReadOnly));
  const QByteArray jpeg = jpegFile.readAll(), png = pngFile.readAll();
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return dir.file(name);
  };
  // Three damaged files: a third of the JPEG, its first 40 bytes, and half of the PNG.
  const QStringList damaged = {write("cut.jpg", jpeg.left(jpeg.size() / 3)),
                               write("stub.jpg", jpeg.left(40)),
                               write("cut.png", png.left(png.size() / 2))};
  // The message each file gives when read alone is the reference for the threaded reads.
  QStringList alone;
  for (const QString& path : damaged) {
    WorkImage image;
    const ImageError error = loadImage(path, image);
    ASSERT_EQ(error.Kind, ImageErrorKind::Corrupt) << path.toStdString();
    ASSERT_FALSE(error.Message.isEmpty());
    alone << error.Message;
  }
  constexpr int kRounds = 15;
  // One slot per damaged file plus one for the thread that reads sound files.
  std::vector<QStringList> seen(damaged.size() + 1);
  std::vector<std::thread> threads;
  // The loop runs up to damaged.size() inclusive; the last index is the sound-file reader.
  for (int t = 0; t <= damaged.size(); ++t) {
    // t is captured by value because the loop variable keeps changing. Each thread appends only to
    // its own seen[t], so the vector needs no lock.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        WorkImage image;
        if (t == damaged.size()) {
          // A sound file in between: its reads must not disturb the others' words.
          seen[t] << (loadImage(dir.file(round % 2 ? "good.png" : "good.jpg"), image) ? "failed"
                                                                                      : "");
          continue;
        }
        seen[t] << loadImage(damaged[t], image).Message;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each of the 15 messages per file must match its lone-read message word for word.
  for (int t = 0; t < damaged.size(); ++t)
    for (const QString& message : seen[t])
      EXPECT_EQ(message.toStdString(), alone[t].toStdString()) << damaged[t].toStdString();
  EXPECT_FALSE(seen.back().contains(QStringLiteral("failed")));
}

// A header read gives the size and a page count of 1 for a single-page PNG. A missing file gives
// CannotOpen, the same kind loadImage gives.
TEST(Reader, ReadHeaderDoesNotNeedValidPixels) {
  test::ScratchDir dir;
  ASSERT_FALSE(saveImage(test::workImage(40, 30), dir.file("h.png")));
  ReadParams params;
  ASSERT_FALSE(readHeader(dir.file("h.png"), params));
  EXPECT_EQ(params.OriginalWidth, 40);
  EXPECT_EQ(params.OriginalHeight, 30);
  EXPECT_EQ(params.PageCount, 1);
  EXPECT_EQ(readHeader(dir.file("none.png"), params).Kind, ImageErrorKind::CannotOpen);
}

}  // namespace
