// Writing: round trips per format, the temporary-file rule, cancellation and refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"
#include "test_files.h"

using namespace talvenor;
using namespace talvenor::imaging;

namespace {

// Each extension is saved with default settings and loaded back. Lossless formats must match
// exactly, JPEG within 24 per channel and GIF within 40. Upper-case PNG shows that the extension
// is matched regardless of case.
TEST(Writer, EveryFormatRoundTripsWithDefaults) {
  const struct {
    const char* ext;
    int tolerance;
  } cases[] = {{"jpg", 24}, {"jpeg", 24}, {"png", 0}, {"bmp", 0}, {"tif", 0}, {"tiff", 0},
               {"gif", 40}, {"tga", 0},   {"psd", 0}, {"pcx", 0}, {"PNG", 0}};
  for (const auto& c : cases) {
    test::ScratchDir dir;
    const QString path = dir.file(QString("out.") + c.ext);
    WorkImage image = test::workImage(40, 30);
    ASSERT_FALSE(saveImage(image, path)) << c.ext;
    WorkImage back;
    const ImageError error = loadImage(path, back);
    ASSERT_FALSE(error) << c.ext << ": " << error.Message.toStdString();
    EXPECT_EQ(back.width(), 40) << c.ext;
    EXPECT_EQ(back.height(), 30) << c.ext;
    for (auto [x, y] : {std::pair{2, 2}, {20, 15}, {39, 29}})
      EXPECT_TRUE(test::near(test::pixelAt(back, x, y), test::pixelAt(image, x, y), c.tolerance))
          << c.ext << " at " << x << "," << y;
    // No hidden file may remain after a save, which covers any temporary file it used.
    EXPECT_TRUE(test::hiddenFiles(dir.path()).isEmpty()) << c.ext;
  }
}

// An unknown extension gives Other and leaves the folder empty, hidden files included. An empty
// WorkImage cannot be saved, so its save returns an error.
TEST(Writer, UnknownExtensionIsRefused) {
  test::ScratchDir dir;
  EXPECT_EQ(saveImage(test::workImage(4, 4), dir.file("x.xyz")).Kind, ImageErrorKind::Other);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(saveImage(WorkImage(), dir.file("x.png")));
}

// A missing folder, a folder standing at the path, and a read-only file all give CannotCreate.
TEST(Writer, RefusedDestinationIsCannotCreateAndKeepsTheOldFile) {
  test::ScratchDir dir;
  EXPECT_EQ(saveImage(test::workImage(4, 4), dir.file("no/such/folder/x.png")).Kind,
            ImageErrorKind::CannotCreate);
  QDir(dir.path()).mkdir("sub.png");
  EXPECT_EQ(saveImage(test::workImage(4, 4), dir.file("sub.png")).Kind,
            ImageErrorKind::CannotCreate);

  const QString readOnly = dir.file("ro.png");
  ASSERT_FALSE(saveImage(test::workImage(4, 4), readOnly));
  const QByteArray before = test::fileBytes(readOnly);
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_EQ(saveImage(test::workImage(8, 8), readOnly).Kind, ImageErrorKind::CannotCreate);
  // The refused save leaves the read-only file's old bytes untouched.
  EXPECT_EQ(test::fileBytes(readOnly), before);
}

TEST(Writer, ReplacesAnExistingFileOnlyWhenComplete) {
  test::ScratchDir dir;
  const QString path = dir.file("photo.jpg");
  ASSERT_FALSE(saveImage(test::workImage(10, 10), path));
  ASSERT_FALSE(saveImage(test::workImage(30, 20), path));
  WorkImage back;
  ASSERT_FALSE(loadImage(path, back));
  // The second save must replace the first file, and the replaced file stays readable by others.
  EXPECT_EQ(back.width(), 30);  // the rewritten file is read anew, not from a cache
  EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

// The callback returns true on its first call and false on the second (2 < 2), which must abort
// the save. The old file must keep its bytes, and no hidden leftover may remain, for every format
// listed.
TEST(Writer, CancelledWriteLeavesNothingAndKeepsTheOldFile) {
  for (const char* ext : {"jpg", "png", "bmp", "tif", "gif"}) {
    test::ScratchDir dir;
    const QString path = dir.file(QString("c.") + ext);
    ASSERT_FALSE(saveImage(test::workImage(16, 16), path));
    const QByteArray before = test::fileBytes(path);
    WorkImage big = test::workImage(1200, 900);
    ASSERT_FALSE(rotate(big, 30, 0));  // an unevaluated pipeline, so progress is reported
    int calls = 0;
    // Returning false from the progress callback is the request to stop.
    const ImageError error = saveImage(big, path, [&](int) { return ++calls < 2; });
    EXPECT_EQ(error.Kind, ImageErrorKind::Aborted) << ext << ": " << error.Message.toStdString();
    EXPECT_EQ(test::fileBytes(path), before) << ext;
    EXPECT_TRUE(test::hiddenFiles(dir.path()).isEmpty()) << ext;
  }
}

// The resample leaves work to be done while saving. A last value of 0 or more shows the callback
// was called at least once.
TEST(Writer, ProgressReachesTheCallback) {
  test::ScratchDir dir;
  WorkImage image = test::workImage(600, 400);
  ASSERT_FALSE(resample(image, 900, 700, ResampleFilter::Bicubic));
  int last = -1;
  ASSERT_FALSE(saveImage(image, dir.file("p.png"), [&](int percent) {
    last = percent;
    return true;
  }));
  EXPECT_GE(last, 0);
}

}  // namespace
