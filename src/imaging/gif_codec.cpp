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
// composed here instead (readGifFrameIfNeeded), and so are animations with many frames, which
// libvips cuts short (readLongGifFrame, at the end of this file).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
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

// An encoder that is closed on every way out; the last close, whose error matters, is done by
// hand with release().
struct EncoderCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using EncoderHandle = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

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
  EncoderHandle gif;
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
    gif.reset(EGifOpenFileHandle(fd, &error));
    if (!gif) {
      ::close(fd);
      return gifFailure(error);
    }
  } else {
    gif.reset(EGifOpenFileName(path.c_str(), false, &error));
    if (!gif) return gifFailure(error);
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), raster.width, raster.height, 8, 0, nullptr) == GIF_ERROR)
      return gifFailure(gif->Error);
    if (loop) {
      const unsigned char loopForever[] = {1, 0, 0};
      EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE);
      EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0");
      EGifPutExtensionBlock(gif.get(), 3, loopForever);
      EGifPutExtensionTrailer(gif.get());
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
  const std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(mapSize, colors.data()));
  bool ok = map && EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
            EGifPutImageDesc(gif.get(), 0, 0, raster.width, raster.height, interlaced, map.get()) !=
                GIF_ERROR;
  if (ok) {
    // Interlaced data is expected in pass order: every 8th row from 0, from 4, every 4th from 2,
    // every 2nd from 1.
    static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; ok && pass < passes; ++pass) {
      const int start = interlaced ? starts[pass] : 0, step = interlaced ? steps[pass] : 1;
      for (int y = start; ok && y < raster.height; y += step)
        ok = EGifPutLine(gif.get(), raster.pixels.data() + std::size_t(y) * raster.width,
                         raster.width) != GIF_ERROR;
    }
  }
  if (!ok) error = gif->Error;
  int closeError = 0;
  if (EGifCloseFile(gif.release(), &closeError) == GIF_ERROR && ok) {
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
  int Delay = 0;  // 1/100 s
};

// Reads the records up to the next frame's image descriptor: 1 with that frame's control block
// in `control` (the frame's data is next), 0 at the end of the file, -1 on a damaged file.
int nextFrame(GifFileType* gif, FrameControl& control) {
  control = FrameControl{};
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return -1;
    if (type == TERMINATE_RECORD_TYPE) return 0;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return -1;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
          control.Disposal = gcb.DisposalMode;
          control.Transparent = gcb.TransparentColor;
          control.Delay = gcb.DelayTime;
        }
      }
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return -1;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      return DGifGetImageDesc(gif) == GIF_ERROR ? -1 : 1;
    }
  }
}

// Passes over the data of the frame whose descriptor was just read.
bool skipFrameData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Walks the frames of a GIF: `onImage` gets each frame's control block and is told whether to
// decode it (it returns 1 once it has, 2 when it has and needs no more frames) or skip its data
// (0); returns false on a damaged file.
template <typename OnImage>
bool walkGif(GifFileType* gif, OnImage onImage) {
  for (;;) {
    FrameControl control;
    const int found = nextFrame(gif, control);
    if (found <= 0) return found == 0;
    const int result = onImage(control);
    if (result < 0) return false;
    if (result == 0 && !skipFrameData(gif)) return false;
    if (result == 2) return true;  // the caller has what it needs
  }
}

// The screen of an animation as browsers show it, frame after frame: each frame drawn over what
// the previous ones left, after the previous frame's area was given back as it asked (to
// transparency, or to what was there before it).
class GifCanvas {
 public:
  GifCanvas(int width, int height)
      : m_width(width), m_height(height), m_pixels(std::size_t(width) * height * 4, 0) {}

  // Draws the frame whose descriptor was just read; false on damaged data.
  bool draw(GifFileType* gif, const FrameControl& control) {
    if (m_previous.Disposal == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, m_prevY); y < std::min(m_height, m_prevY + m_prevH); ++y)
        for (int x = std::max(0, m_prevX); x < std::min(m_width, m_prevX + m_prevW); ++x)
          std::memset(&m_pixels[(std::size_t(y) * m_width + x) * 4], 0, 4);
    } else if (m_previous.Disposal == DISPOSE_PREVIOUS && !m_saved.empty()) {
      m_pixels = m_saved;
    }
    const GifImageDesc& desc = gif->Image;
    if (control.Disposal == DISPOSE_PREVIOUS) m_saved = m_pixels;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    m_line.assign(std::size_t(std::max(0, desc.Width)), 0);
    // Interlaced frames come in four passes.
    std::vector<int> rows;
    if (desc.Interlace) {
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int r = start; r < desc.Height; r += step) rows.push_back(r);
    } else {
      for (int r = 0; r < desc.Height; ++r) rows.push_back(r);
    }
    for (const int r : rows) {
      if (DGifGetLine(gif, m_line.data(), desc.Width) == GIF_ERROR) return false;
      const int y = desc.Top + r;
      if (y < 0 || y >= m_height || !map) continue;
      for (int i = 0; i < desc.Width; ++i) {
        const int x = desc.Left + i;
        if (x < 0 || x >= m_width || m_line[i] == control.Transparent ||
            m_line[i] >= map->ColorCount)
          continue;
        const GifColorType& c = map->Colors[m_line[i]];
        std::uint8_t* p = &m_pixels[(std::size_t(y) * m_width + x) * 4];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
    m_previous = control;
    m_prevX = desc.Left, m_prevY = desc.Top, m_prevW = desc.Width, m_prevH = desc.Height;
    return true;
  }

  vips::VImage image() const { return imageFromMemory(m_pixels.data(), m_width, m_height, 4); }
  int width() const { return m_width; }
  int height() const { return m_height; }

 private:
  int m_width, m_height;
  std::vector<std::uint8_t> m_pixels, m_saved;  // RGBA; the canvas starts transparent
  FrameControl m_previous;
  int m_prevX = 0, m_prevY = 0, m_prevW = 0, m_prevH = 0;
  std::vector<GifPixelType> m_line;
};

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
  if (gif->SWidth <= 0 || gif->SHeight <= 0) return false;
  GifCanvas canvas(gif->SWidth, gif->SHeight);
  int frame = 0;
  const bool ok = walkGif(gif.get(), [&](const FrameControl& control) -> int {
    if (!canvas.draw(gif.get(), control)) return -1;
    return frame++ == page ? 2 : 1;
  });
  if (!ok || frame <= page) {
    error = makeError(ImageErrorKind::Other, QStringLiteral("damaged GIF: %1").arg(path));
    return true;
  }
  try {
    out = canvas.image();
  } catch (const vips::VError& e) {
    error = fromVipsException(e);
  }
  return true;
}

}  // namespace talvenor::imaging::detail

// ---- Frames of long animations ---------------------------------------------------------------
//
// libvips reads at most 4,097 frames of a GIF (the rest were dropped without a word) and decodes
// frames 0 to n again for frame n. Animations with many frames are therefore read here: the
// frames are counted once per file and thread, and the open file and its screen are kept while
// the frames are read in order, each next frame one step on.

namespace talvenor::imaging::detail {

namespace {

constexpr int kManyFrames = 64;

struct LongGif {
  std::string path;
  qint64 size = -1;
  qint64 modified = 0;
  int frames = 0;
  GifHandle gif;  // open while frames are read in order
  std::optional<GifCanvas> canvas;
  int current = -1;  // the frame the canvas shows
  FrameControl control;

  void forget() {
    gif.reset();
    canvas.reset();
    current = -1;
  }
};

thread_local LongGif t_longGif;

}  // namespace

int longGifFrames(const std::string& path) {
  LongGif& cache = t_longGif;
  qint64 size = 0, modified = 0;
  if (!detail::fileStamp(path, size, modified)) return 0;
  if (cache.path == path && cache.size == size && cache.modified == modified)
    return cache.frames >= kManyFrames ? cache.frames : 0;
  cache.forget();
  cache.path = path;
  cache.size = size;
  cache.modified = modified;
  cache.frames = 0;
  int code = 0;
  GifHandle gif(DGifOpenFileName(path.c_str(), &code));
  if (!gif) return 0;
  int frames = 0;
  // A damaged file keeps the frames before the damage; libvips judges files with few frames.
  walkGif(gif.get(), [&](const FrameControl&) {
    ++frames;
    return 0;
  });
  cache.frames = frames;
  return frames >= kManyFrames ? frames : 0;
}

ImageError readLongGifFrame(const std::string& path, int frame, vips::VImage& out,
                            ReadParams& params) {
  const int frames = longGifFrames(path);
  if (frame < 0 || frame >= frames)
    return makeError(ImageErrorKind::Other, QStringLiteral("frame %1 does not exist").arg(frame));
  LongGif& cache = t_longGif;
  const auto damaged = [&] {
    cache.forget();
    return makeError(ImageErrorKind::Corrupt, QStringLiteral("damaged GIF: %1, frame %2")
                                                  .arg(QString::fromLocal8Bit(path.c_str()))
                                                  .arg(frame));
  };
  if (!cache.gif || frame < cache.current) {
    // From the start: the screen of a frame depends on every frame before it.
    cache.forget();
    int code = 0;
    cache.gif.reset(DGifOpenFileName(path.c_str(), &code));
    if (!cache.gif) return damaged();
    const qint64 width = cache.gif->SWidth, height = cache.gif->SHeight;
    if (width <= 0 || height <= 0) return damaged();
    if (width * height > kMaxDecodedPixels)
      return makeError(
          ImageErrorKind::TooLarge,
          QStringLiteral("%1: %2 x %3 pixels is too large to decode (at most %4 pixels)")
              .arg(QString::fromLocal8Bit(path.c_str()))
              .arg(width)
              .arg(height)
              .arg(kMaxDecodedPixels));
    cache.canvas.emplace(int(width), int(height));
  }
  while (cache.current < frame) {
    if (nextFrame(cache.gif.get(), cache.control) != 1) return damaged();
    if (!cache.canvas->draw(cache.gif.get(), cache.control)) return damaged();
    ++cache.current;
  }
  out = cache.canvas->image();

  params.Loader = QStringLiteral("gifload");
  params.PageCount = frames;
  params.OriginalWidth = cache.canvas->width();
  params.OriginalHeight = cache.canvas->height();
  params.SamplesPerPixel = 1;  // palette indices
  params.BitsPerSample = 8;
  params.DpiX = params.DpiY = -1;
  params.GifDelay = cache.control.Delay;
  params.Exif.clear();
  params.Iptc.clear();
  params.Xmp.clear();
  params.ExifModel.clear();
  params.ExifSoftware.clear();
  params.ExifDateTimeOriginal.clear();
  params.ExifExposureTime = params.ExifFNumber = params.ExifFocalLength = -1;
  return {};
}

void closeLongGif() { t_longGif = {}; }

}  // namespace talvenor::imaging::detail
