// GIF frames through giflib with libimagequant palettes (up to 256 colours, dithered).
//
// A frame is either the first of a new file (screen descriptor, optional loop extension) or is
// appended to a finished file: the trailer byte is cut off, the file is reopened for appending,
// the frame (graphics control extension, image descriptor with its local colour table, data) and
// a new trailer are written. The file is a complete GIF again after every frame and earlier
// frames are never rewritten.
//
// Reading: libvips composes GIF frames itself, except that it paints an area a frame gives back
// ("restore to background") with the screen's background colour when the file has no
// transparent colour; browsers and other programs show that area transparent. Such files are
// composed here instead (readGifFrameIfNeeded).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <memory>
#include <vector>

#include <gif_lib.h>

#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

ImageError gifFailure(int code) {
  const char* text = GifErrorString(code);
  return makeError(ImageErrorKind::Other,
                   withSystemReason(QString::fromLatin1(text ? text : "GIF error")));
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
  const int disposal =
      image.writeParams().GifDisposal == 3 ? DISPOSE_PREVIOUS : DISPOSAL_UNSPECIFIED;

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
    colors[i] =
        GifColorType{raster.palette[i * 4], raster.palette[i * 4 + 1], raster.palette[i * 4 + 2]};

  int error = 0;
  GifFileType* gif = nullptr;
  long documentSize = 0;
  if (append) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fseek(file, 0, SEEK_END);
      documentSize = std::ftell(file);
      std::fclose(file);
    }
    if (!cutTrailer(path))
      return makeError(ImageErrorKind::Other, QStringLiteral("not a finished GIF file"));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0)
      return makeError(ImageErrorKind::Other, QStringLiteral("cannot reopen the GIF file"));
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
  control.TransparentColor =
      raster.transparentIndex >= 0 ? raster.transparentIndex : NO_TRANSPARENT_COLOR;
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
        ok = EGifPutLine(gif, raster.pixels.data() + std::size_t(y) * raster.width, raster.width) !=
             GIF_ERROR;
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

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct FrameControl {
  int Disposal = DISPOSAL_UNSPECIFIED;
  int Transparent = NO_TRANSPARENT_COLOR;
};

// Walks the records of a GIF: `onImage` gets each frame's control block and is told whether to
// decode it (true) or skip its data (false); returns false on a damaged file.
template <typename OnImage>
bool walkGif(GifFileType* gif, OnImage onImage) {
  FrameControl control;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return true;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
          control.Disposal = gcb.DisposalMode;
          control.Transparent = gcb.TransparentColor;
        }
      }
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
      const int result = onImage(control);
      if (result < 0) return false;
      if (result == 0) {
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
        while (block)
          if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
      }
      if (result == 2) return true;  // the caller has what it needs
      control = FrameControl{};
    }
  }
}

}  // namespace

bool readGifFrameIfNeeded(const QString& path, int page, vips::VImage& out, ImageError& error) {
  const std::string file = localPath(path);
  int code = 0;
  // First pass: does any frame give its area back without a transparent colour to show?
  bool needed = false;
  {
    GifHandle gif(DGifOpenFileName(file.c_str(), &code));
    if (!gif) return false;
    bool anyTransparent = false, restores = false;
    if (!walkGif(gif.get(), [&](const FrameControl& c) {
          anyTransparent = anyTransparent || c.Transparent != NO_TRANSPARENT_COLOR;
          restores = restores || c.Disposal == DISPOSE_BACKGROUND;
          return 0;
        }))
      return false;  // libvips reports the damage its own way
    needed = restores && !anyTransparent;
  }
  if (!needed) return false;

  GifHandle gif(DGifOpenFileName(file.c_str(), &code));
  if (!gif) return false;
  const int width = gif->SWidth, height = gif->SHeight;
  if (width <= 0 || height <= 0) return false;
  // The canvas starts transparent, as browsers show it.
  std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4, 0), saved;
  FrameControl previous;
  int prevX = 0, prevY = 0, prevW = 0, prevH = 0;
  int frame = 0;
  std::vector<GifPixelType> line;
  const bool ok = walkGif(gif.get(), [&](const FrameControl& control) -> int {
    // What the previous frame asked to be done with its area.
    if (previous.Disposal == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, prevY); y < std::min(height, prevY + prevH); ++y)
        for (int x = std::max(0, prevX); x < std::min(width, prevX + prevW); ++x)
          std::memset(&canvas[(std::size_t(y) * width + x) * 4], 0, 4);
    } else if (previous.Disposal == DISPOSE_PREVIOUS && !saved.empty()) {
      canvas = saved;
    }
    const GifImageDesc& desc = gif->Image;
    if (control.Disposal == DISPOSE_PREVIOUS) saved = canvas;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    line.assign(std::size_t(std::max(0, desc.Width)), 0);
    // Interlaced frames come in four passes.
    std::vector<int> rows;
    if (desc.Interlace) {
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int r = start; r < desc.Height; r += step) rows.push_back(r);
    } else {
      for (int r = 0; r < desc.Height; ++r) rows.push_back(r);
    }
    for (const int r : rows) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return -1;
      const int y = desc.Top + r;
      if (y < 0 || y >= height || !map) continue;
      for (int i = 0; i < desc.Width; ++i) {
        const int x = desc.Left + i;
        if (x < 0 || x >= width || line[i] == control.Transparent || line[i] >= map->ColorCount)
          continue;
        const GifColorType& c = map->Colors[line[i]];
        std::uint8_t* p = &canvas[(std::size_t(y) * width + x) * 4];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
    previous = control;
    prevX = desc.Left, prevY = desc.Top, prevW = desc.Width, prevH = desc.Height;
    return frame++ == page ? 2 : 1;
  });
  if (!ok || frame <= page) {
    error = makeError(ImageErrorKind::Other, QStringLiteral("damaged GIF: %1").arg(path));
    return true;
  }
  try {
    out = imageFromMemory(canvas.data(), width, height, 4);
  } catch (const vips::VError& e) {
    error = fromVipsException(e);
  }
  return true;
}

}  // namespace talvenor::imaging::detail
