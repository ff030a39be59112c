// GIF frames through giflib with libimagequant palettes (up to 256 colours, dithered).
//
// A frame is either the first of a new file (screen descriptor, optional loop extension) or is
// appended to a finished file: the trailer byte is cut off, the file is reopened for appending,
// the frame (graphics control extension, image descriptor with its local colour table, data) and
// a new trailer are written. The file is a complete GIF again after every frame and earlier
// frames are never rewritten.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gif_lib.h>

#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

ImageError gifFailure(int code) {
  const char* text = GifErrorString(code);
  return makeError(ImageErrorKind::Other, withSystemReason(QString::fromLatin1(text ? text : "GIF error")));
}

// Cuts the trailer of a finished GIF so that a frame can follow; false when the file is no GIF.
bool cutTrailer(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char header[6] = {};
  const bool isGif = std::fread(header, 1, 6, file) == 6 && std::memcmp(header, "GIF8", 4) == 0;
  int last = EOF;
  long size = 0;
  if (isGif && std::fseek(file, -1, SEEK_END) == 0) {
    size = std::ftell(file) + 1;
    last = std::fgetc(file);
  }
  std::fclose(file);
  if (!isGif || last != ';') return false;
  return ::truncate(path.c_str(), size - 1) == 0;
}

}  // namespace

ImageError writeGifFrame(const WorkImage& image, const std::string& path, bool append, bool loop,
                         const ProgressFn& progress) {
  const auto* info = std::get_if<TGifInfo>(&image.writeParams().Format);
  const int delay = info ? std::max(0, info->DelayTime) : 0;
  const bool interlaced = info && info->Interlaced;
  const int disposal = image.writeParams().GifDisposal == 3 ? DISPOSE_PREVIOUS : DISPOSAL_UNSPECIFIED;

  vips::VImage pixels;
  if (ImageError error = materialise(image.impl().image, pixels, progress)) return error;
  Raster raster = quantise(pixels, 256, true);
  // GIF has one transparent entry: every entry that is mostly transparent maps onto it.
  if (raster.transparentIndex >= 0) {
    std::vector<bool> clear(std::size_t(raster.paletteSize()));
    for (int i = 0; i < raster.paletteSize(); ++i) clear[i] = raster.palette[i * 4 + 3] < 128;
    for (auto& index : raster.pixels)
      if (clear[index]) index = std::uint8_t(raster.transparentIndex);
  }
  int mapSize = 2;
  while (mapSize < raster.paletteSize()) mapSize <<= 1;
  std::vector<GifColorType> colors(std::size_t(mapSize), GifColorType{0, 0, 0});
  for (int i = 0; i < raster.paletteSize(); ++i)
    colors[i] = GifColorType{raster.palette[i * 4], raster.palette[i * 4 + 1], raster.palette[i * 4 + 2]};

  int error = 0;
  GifFileType* gif = nullptr;
  long documentSize = 0;
  if (append) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fseek(file, 0, SEEK_END);
      documentSize = std::ftell(file);
      std::fclose(file);
    }
    if (!cutTrailer(path)) return makeError(ImageErrorKind::Other, QStringLiteral("not a finished GIF file"));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return makeError(ImageErrorKind::Other, QStringLiteral("cannot reopen the GIF file"));
    gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
      ::close(fd);
      return gifFailure(error);
    }
  } else {
    gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return gifFailure(error);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, raster.width, raster.height, 8, 0, nullptr) == GIF_ERROR) {
      error = gif->Error;
      EGifCloseFile(gif, nullptr);
      return gifFailure(error);
    }
    if (loop) {
      const unsigned char loopForever[] = {1, 0, 0};
      EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
      EGifPutExtensionBlock(gif, 3, loopForever);
      EGifPutExtensionTrailer(gif);
    }
  }

  GraphicsControlBlock control{};
  control.DisposalMode = disposal;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = raster.transparentIndex >= 0 ? raster.transparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
  bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, raster.width, raster.height, interlaced, map) != GIF_ERROR;
  if (ok) {
    // Interlaced data is expected in pass order: every 8th row from 0, from 4, every 4th from 2,
    // every 2nd from 1.
    static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; ok && pass < passes; ++pass) {
      const int start = interlaced ? starts[pass] : 0, step = interlaced ? steps[pass] : 1;
      for (int y = start; ok && y < raster.height; y += step)
        ok = EGifPutLine(gif, raster.pixels.data() + std::size_t(y) * raster.width, raster.width) != GIF_ERROR;
    }
  }
  if (!ok) error = gif->Error;
  if (map) GifFreeMapObject(map);
  int closeError = 0;
  if (EGifCloseFile(gif, &closeError) == GIF_ERROR && ok) {
    ok = false;
    error = closeError;
  }
  if (!ok) {
    // Put the document back as it was before this frame: cut what was written, restore the
    // trailer.
    if (append && ::truncate(path.c_str(), documentSize - 1) == 0)
      if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fputc(';', file);
        std::fclose(file);
      }
    return gifFailure(error);
  }
  return {};
}

}  // namespace talvenor::imaging::detail
