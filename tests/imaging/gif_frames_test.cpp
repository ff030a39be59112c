// GIF frames as browsers and other programs show them: an area a frame gives back to the
// background is transparent, also in files without a transparent colour (where libvips alone
// would paint it with the screen's background colour).
#include <cstring>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include "imaging.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// A 40 x 40 GIF whose screen background is red: a blue frame over everything, then a green
// 20 x 20 frame at the top left that gives its area back (restore to background), then a green
// frame at the top right. `transparentIndex` -1 writes no transparent colour at all.
void writeGif(const QString& path, int transparentIndex) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, 40, 40, 2, 0, map);
  GifFreeMapObject(map);
  const struct {
    int x, w, h, index, disposal;
  } frames[] = {{0, 40, 40, 1, DISPOSAL_UNSPECIFIED},
                {0, 20, 20, 2, DISPOSE_BACKGROUND},
                {20, 20, 20, 2, DISPOSE_BACKGROUND}};
  for (const auto& f : frames) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = f.disposal;
    gcb.DelayTime = 10;
    gcb.TransparentColor = transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex;
    GifByteType extension[4];
    const size_t size = EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(size), extension);
    EGifPutImageDesc(gif, f.x, 0, f.w, f.h, false, nullptr);
    std::vector<GifPixelType> line(std::size_t(f.w), GifPixelType(f.index));
    for (int y = 0; y < f.h; ++y) EGifPutLine(gif, line.data(), f.w);
  }
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

QColor pixel(const QString& path, int page, int x, int y) {
  imaging::WorkImage image;
  imaging::LoadOptions options;
  options.Page = page;
  const imaging::ImageError error = imaging::loadImage(path, image, options);
  EXPECT_FALSE(error) << error.Message.toStdString();
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGBA8888).pixelColor(x, y);
}

TEST(GifFrames, AreasGivenBackToTheBackgroundAreTransparent) {
  test::ScratchDir dir;
  for (const int transparent : {-1, 3}) {
    SCOPED_TRACE(transparent < 0 ? "no transparent colour" : "transparent colour 3");
    const QString path = dir.file(QStringLiteral("restore%1.gif").arg(transparent));
    writeGif(path, transparent);
    ASSERT_EQ(imaging::pageCount(path), 3);
    EXPECT_EQ(pixel(path, 0, 5, 5), QColor(0, 0, 255));
    EXPECT_EQ(pixel(path, 1, 5, 5), QColor(0, 255, 0));
    EXPECT_EQ(pixel(path, 1, 30, 30), QColor(0, 0, 255));
    // Frame 2: the top-left area was given back: transparent, never the red background.
    EXPECT_EQ(pixel(path, 2, 5, 5).alpha(), 0);
    EXPECT_EQ(pixel(path, 2, 30, 5), QColor(0, 255, 0));
    EXPECT_EQ(pixel(path, 2, 30, 30), QColor(0, 0, 255));
  }
}

// A 4 x 4 animation: a black first frame over the whole screen, then `frames` one-pixel frames
// walking over the screen (frame k at x = (k - 1) % 4, y = (k - 1) / 4 % 4) in red, green or
// blue by turns, each kept on the screen.
void writeLongGif(const QString& path, int frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
  GifFreeMapObject(map);
  for (int k = 0; k <= frames; ++k) {
    const int side = k == 0 ? 4 : 1;
    EGifPutImageDesc(gif, k == 0 ? 0 : (k - 1) % 4, k == 0 ? 0 : (k - 1) / 4 % 4, side, side, false,
                     nullptr);
    std::vector<GifPixelType> line(std::size_t(side), GifPixelType(k == 0 ? 0 : 1 + k % 3));
    for (int y = 0; y < side; ++y) EGifPutLine(gif, line.data(), side);
  }
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

QColor expectedColour(int frame) {
  static const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  return frame == 0 ? QColor(Qt::black) : colours[(1 + frame % 3) - 1];
}

// libvips read 4,097 frames at most and dropped the rest without a word; every frame is read
// now, each as composed over the frames before it, in order and out of order.
TEST(GifFrames, AnAnimationOfManyThousandFramesHasEveryFrame) {
  test::ScratchDir dir;
  const QString path = dir.file(QStringLiteral("long.gif"));
  constexpr int kFrames = 5000;  // plus the first, full-screen frame
  writeLongGif(path, kFrames);
  ASSERT_EQ(imaging::pageCount(path), kFrames + 1);
  imaging::ReadParams header;
  ASSERT_FALSE(imaging::readHeader(path, header));
  EXPECT_EQ(header.PageCount, kFrames + 1);
  for (int k = 0; k <= kFrames; ++k) {
    imaging::WorkImage image;
    imaging::LoadOptions options;
    options.Page = k;
    const imaging::ImageError error = imaging::loadImage(path, image, options);
    ASSERT_FALSE(error) << k << ": " << error.Message.toStdString();
    ASSERT_EQ(image.width(), 4);
    ASSERT_EQ(image.height(), 4);
    ASSERT_EQ(image.readParams().PageCount, kFrames + 1);
    if (k % 250 != 0 && k != kFrames) continue;
    SCOPED_TRACE(k);
    const QImage shown = imaging::toQImage(image).convertToFormat(QImage::Format_RGBA8888);
    const int x = k == 0 ? 0 : (k - 1) % 4, y = k == 0 ? 0 : (k - 1) / 4 % 4;
    EXPECT_EQ(shown.pixelColor(x, y), expectedColour(k));
    // The pixel the frame before painted is still there.
    if (k > 1) {
      EXPECT_EQ(shown.pixelColor((k - 2) % 4, (k - 2) / 4 % 4), expectedColour(k - 1));
    }
  }
  // Back to an early frame, then on to the last again.
  EXPECT_EQ(pixel(path, 7, 2, 1), expectedColour(7));
  EXPECT_EQ(pixel(path, kFrames, (kFrames - 1) % 4, (kFrames - 1) / 4 % 4),
            expectedColour(kFrames));
}

}  // namespace
}  // namespace talvenor
