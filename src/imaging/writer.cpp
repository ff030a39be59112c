// Writing by extension: the temporary output file, pixel preparation shared by the encoders
// (resolution, colour modes, palettes, ordered dither), JPEG files (through the adapter's one
// libjpeg encoder, jpeg_encoder.cpp) and PNG (libvips). TIFF, GIF, the ImageMagick formats and
// PDF have their own files.
#include "writer_p.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <libimagequant.h>
#include <sys/stat.h>
#include <unistd.h>

#include "record_fields.h"

namespace talvenor::imaging {

using detail::makeError;

using vips::VImage;

namespace detail {

// ---- OutputFile ---------------------------------------------------------------------------

namespace {

// The temporaries being written, in fixed slots a signal handler can read without locking: a
// slot's path is complete before its flag is set, and the flag is cleared before the slot is
// reused.
struct LiveTemporary {
  std::atomic<bool> used{false};
  std::atomic<bool> ready{false};
  char path[4096] = {};
};
LiveTemporary g_live[64];

int registerTemporary(const std::string& path) {
  if (path.size() >= sizeof g_live[0].path) return -1;
  for (int i = 0; i < int(std::size(g_live)); ++i) {
    bool expected = false;
    if (!g_live[i].used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_live[i].path, path.c_str(), path.size() + 1);
    g_live[i].ready.store(true, std::memory_order_release);
    return i;
  }
  return -1;  // more than 64 at once: not removed by a signal, still by the age rule
}

void unregisterTemporary(int slot) {
  if (slot < 0) return;
  g_live[slot].ready.store(false, std::memory_order_release);
  g_live[slot].used.store(false, std::memory_order_release);
}

constexpr char kTemporaryMark[] = ".talvenor-";

// Temporaries of our naming that a killed run left in `folder`, older than a day; looked at once
// per folder and process.
void removeStaleTemporaries(const QString& folder) {
  static std::mutex mutex;
  static QSet<QString> seen;
  {
    std::lock_guard lock(mutex);
    if (seen.contains(folder)) return;
    seen.insert(folder);
  }
  const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
  const QDir dir(folder);
  const QFileInfoList parts = dir.entryInfoList(
      {QStringLiteral(".*") + QLatin1String(kTemporaryMark) + QStringLiteral("??????.part")},
      QDir::Files | QDir::Hidden);
  for (const QFileInfo& part : parts)
    if (part.lastModified().toUTC() < dayAgo) QFile::remove(part.absoluteFilePath());
}
// The output's file name shortened so that "." + stem + ".talvenor-XXXXXX.part" fits into the 255
// bytes a file name may have: an output name that is long but allowed must not fail for its
// temporary. Cut between characters, never inside one.
QString temporaryStem(const QString& fileName) {
  constexpr qsizetype kMaxBytes = 255 - qsizetype(sizeof ".talvenor-XXXXXX.part" - 1) - 1;
  QString stem = fileName;
  while (!stem.isEmpty() && QFile::encodeName(stem).size() > kMaxBytes) {
    stem.chop(1);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  }
  return stem;
}
}  // namespace

OutputFile::OutputFile(QString finalPath) : m_final(std::move(finalPath)) {}

OutputFile::~OutputFile() { discard(); }

ImageError OutputFile::create() {
  const QFileInfo target(m_final);
  const QString folder = target.absolutePath();
  if (m_final.isEmpty() || !QFileInfo(folder).isDir())
    return makeError(ImageErrorKind::CannotCreate,
                     QStringLiteral("no such folder: %1").arg(folder));
  // A read-only file is refused even where the file system would let us replace it (root).
  const auto writeBits =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (target.exists() &&
      (target.isDir() || !target.isWritable() || !(target.permissions() & writeBits)))
    return makeError(ImageErrorKind::CannotCreate,
                     QStringLiteral("the file cannot be replaced: %1").arg(m_final));
  removeStaleTemporaries(folder);
  // The name is chosen and registered for the signal handlers before the file exists, so a
  // signal at any moment finds it; O_EXCL makes sure the file created is a new one of ours.
  const QString prefix = folder + QStringLiteral("/.") + temporaryStem(target.fileName()) +
                         QLatin1String(kTemporaryMark);
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString suffix;
    for (int i = 0; i < 6; ++i)
      suffix +=
          QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    const QString name = prefix + suffix + QStringLiteral(".part");
    const std::string local = localPath(name);
    const int slot = registerTemporary(local);
    // The usual permissions of a new file (0666 less the umask), not a temporary's owner-only.
    const int fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      m_temp = name;
      m_slot = slot;
      return {};
    }
    error = errno;
    unregisterTemporary(slot);
    if (error != EEXIST) break;
  }
  return makeError(ImageErrorKind::CannotCreate,
                   QStringLiteral("cannot create a file in %1: %2")
                       .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
}

ImageError OutputFile::commit() {
  if (m_temp.isEmpty())
    return makeError(ImageErrorKind::CannotCreate, QStringLiteral("nothing written"));
  // rename() replaces the destination in one step: readers see the old or the new file only.
  if (std::rename(localPath(m_temp).c_str(), localPath(m_final).c_str()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    discard();
    return makeError(ImageErrorKind::CannotCreate,
                     QStringLiteral("cannot create %1: %2").arg(m_final, reason));
  }
  unregisterTemporary(m_slot);
  m_slot = -1;
  m_temp.clear();
  return {};
}

void OutputFile::discard() {
  if (!m_temp.isEmpty()) QFile::remove(m_temp);
  unregisterTemporary(m_slot);
  m_slot = -1;
  m_temp.clear();
}

QString withSystemReason(const QString& message) {
  const int error = errno;
  if (error != ENOSPC && error != EDQUOT && error != EFBIG && error != EIO && error != EROFS)
    return message;
  return message + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

ImageError writeFailure(const QString& name, int error) {
  return makeError(ImageErrorKind::Other,
                   QStringLiteral("cannot write %1: %2")
                       .arg(name, QString::fromLocal8Bit(std::strerror(error))));
}

ImageError writeWholeFile(const QString& path, const void* data, std::size_t size) {
  const std::string local = localPath(path);
  const int fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return writeFailure(path, errno);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return writeFailure(path, error);
    }
    bytes += n;
    size -= std::size_t(n);
  }
  if (::close(fd) != 0) return writeFailure(path, errno);
  return {};
}

ImageError checkSide(const WorkImage& image, int maxSide, const QString& format) {
  if (maxSide <= 0 || (image.width() <= maxSide && image.height() <= maxSide)) return {};
  return makeError(ImageErrorKind::Other,
                   QStringLiteral("the picture is too large for %1: %2 x %3 pixels, at most %4 "
                                  "on a side")
                       .arg(format)
                       .arg(image.width())
                       .arg(image.height())
                       .arg(maxSide));
}

// ---- Pixel preparation --------------------------------------------------------------------

std::optional<Resolution> outputResolution(const WorkImage& image) {
  if (image.writeParams().Dpi && *image.writeParams().Dpi > 0)
    return Resolution{*image.writeParams().Dpi, *image.writeParams().Dpi};
  const ReadParams& read = image.readParams();
  if (read.DpiX > 0 && read.DpiY > 0) return Resolution{read.DpiX, read.DpiY};
  if (read.DpiX > 0) return Resolution{read.DpiX, read.DpiX};
  return std::nullopt;
}

Raster directRaster(const VImage& in) {
  Raster raster;
  raster.width = in.width();
  raster.height = in.height();
  raster.bands = in.bands();
  raster.pixels = packedPixels(in);
  return raster;
}

VImage toRgba(const VImage& in) {
  VImage rgb = in;
  if (in.bands() < 3) {
    VImage grey = in.extract_band(0);
    rgb = VImage::bandjoin({grey, grey, grey});
    if (in.has_alpha()) rgb = rgb.bandjoin(in.extract_band(in.bands() - 1));
  }
  if (rgb.bands() == 3) rgb = rgb.bandjoin_const({255});
  return rgb.cast(VIPS_FORMAT_UCHAR);
}

namespace {

int bitsFor(int colors) { return colors <= 2 ? 1 : colors <= 16 ? 4 : 8; }

}  // namespace

Raster quantise(const VImage& in, int colors, bool dither) {
  const VImage rgba = toRgba(in);
  std::vector<std::uint8_t> pixels = packedPixels(rgba);
  const int w = rgba.width(), h = rgba.height();
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, colors);
  liq_image* img = liq_image_create_rgba(attr, pixels.data(), w, h, 0);
  liq_result* result = nullptr;
  if (!img || liq_image_quantize(img, attr, &result) != LIQ_OK) {
    if (img) liq_image_destroy(img);
    liq_attr_destroy(attr);
    throw std::runtime_error("colour quantisation failed");
  }
  liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
  Raster raster;
  raster.width = w;
  raster.height = h;
  raster.indexed = true;
  raster.pixels.resize(std::size_t(w) * h);
  liq_write_remapped_image(result, img, raster.pixels.data(), raster.pixels.size());
  const liq_palette* palette = liq_get_palette(result);  // valid only after remapping
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color c = palette->entries[i];
    raster.palette.insert(raster.palette.end(), {c.r, c.g, c.b, c.a});
    if (c.a < 128 && raster.transparentIndex < 0) raster.transparentIndex = int(i);
  }
  if (raster.palette.empty()) raster.palette = {0, 0, 0, 255};
  raster.indexBits = bitsFor(raster.paletteSize());
  liq_result_destroy(result);
  liq_image_destroy(img);
  liq_attr_destroy(attr);
  return raster;
}

Raster bilevel(const VImage& in) {
  static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  VImage grey =
      in.has_alpha() ? in.extract_band(0, VImage::option()->set("n", in.bands() - 1)) : in;
  if (grey.bands() >= 3) grey = grey.colourspace(VIPS_INTERPRETATION_B_W);
  grey = grey.extract_band(0).cast(VIPS_FORMAT_UCHAR);
  const std::vector<std::uint8_t> samples = packedPixels(grey);
  Raster raster;
  raster.width = grey.width();
  raster.height = grey.height();
  raster.indexed = true;
  raster.indexBits = 1;
  raster.palette = {0, 0, 0, 255, 255, 255, 255, 255};
  raster.pixels.resize(samples.size());
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) {
      const std::size_t i = std::size_t(y) * raster.width + x;
      // White where the grey level is above the cell's threshold (m + 0.5) / 64 of full scale.
      raster.pixels[i] = samples[i] * 128 > (2 * bayer[y & 7][x & 7] + 1) * 255 ? 1 : 0;
    }
  return raster;
}

Raster expand(const Raster& in) {
  if (!in.indexed) return in;
  Raster out;
  out.width = in.width;
  out.height = in.height;
  const bool alpha = in.transparentIndex >= 0;
  out.bands = alpha ? 4 : 3;
  out.pixels.resize(std::size_t(in.width) * in.height * out.bands);
  for (std::size_t i = 0; i < in.pixels.size(); ++i) {
    const std::uint8_t* c = &in.palette[std::size_t(in.pixels[i]) * 4];
    std::memcpy(&out.pixels[i * out.bands], c, std::size_t(out.bands));
  }
  return out;
}

bool RowProgress::row(int y) {
  if (!m_progress) return true;
  const int percent = m_rows > 0 ? int(std::int64_t(y) * 100 / m_rows) : 100;
  if (percent == m_last) return true;
  m_last = percent;
  return m_progress(percent);
}

}  // namespace detail

namespace {

using detail::OutputFile;
using detail::Raster;

ImageError aborted() { return makeError(ImageErrorKind::Aborted, QStringLiteral("cancelled")); }

// ---- JPEG (libjpeg: quality, smoothing, optimised Huffman tables, progressive) -------------

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

ImageError writeJpeg(const WorkImage& image, const QString& path, const ProgressFn& progress) {
  TJpegInfo settings;  // writer defaults when the job has no JPEG record
  if (const auto* info = std::get_if<TJpegInfo>(&image.writeParams().Format)) settings = *info;

  VImage pixels = detail::flattenOnto(image.impl().image, image.background());
  if (ImageError error = detail::materialise(pixels, pixels, progress)) return error;
  // The evaluated image is one packed buffer: libjpeg reads its rows in place.
  const auto* samples = static_cast<const std::uint8_t*>(pixels.data());
  if (!samples)
    return makeError(ImageErrorKind::Other, detail::takeVipsError(QStringLiteral("no pixels")));

  std::unique_ptr<FILE, FileCloser> file(std::fopen(detail::localPath(path).c_str(), "wb"));
  if (!file)
    return makeError(ImageErrorKind::CannotCreate, QStringLiteral("cannot open %1").arg(path));
  const detail::JpegParams params{.Quality = settings.Quality,
                                  .Smoothing = settings.Smooth,
                                  .OptimalHuffman = settings.OptimalHuffman,
                                  .Progressive = settings.Progressive,
                                  .Density = detail::outputResolution(image)};
  const detail::ByteSink sink = [&file](const std::uint8_t* data, std::size_t size) {
    return std::fwrite(data, 1, size, file.get()) == size;
  };
  if (ImageError error = detail::encodeJpeg(samples, pixels.width(), pixels.height(),
                                            pixels.bands(), params, sink, progress))
    return error;
  if (std::fclose(file.release()) != 0) return detail::writeFailure(path, errno);
  return {};
}

// ---- PNG (libvips: deflate level, row filter, interlace, palette) --------------------------

ImageError writePng(const WorkImage& image, const QString& path, const ProgressFn& progress) {
  VImage pixels = image.impl().image;
  auto* options = VImage::option();
  options->set("strip", true);  // libpng would write the EXIF chunk twice
  bool palette = false;
  if (const auto* info = std::get_if<TPngInfo>(&image.writeParams().Format)) {
    options->set("compression", std::clamp(info->Compression, 0, 9));
    options->set("interlace", info->Interlaced);
    options->set("filter", info->Filter == 1   ? VIPS_FOREIGN_PNG_FILTER_SUB
                           : info->Filter == 2 ? VIPS_FOREIGN_PNG_FILTER_PAETH
                                               : VIPS_FOREIGN_PNG_FILTER_NONE);
    switch (info->ColorMode) {
      case 0:  // RGB with alpha; an opaque alpha band when there is none
        pixels = detail::toRgba(pixels);
        break;
      case 1:  // RGB, alpha dropped without blending
        pixels = pixels.has_alpha()
                     ? pixels.extract_band(0, VImage::option()->set("n", pixels.bands() - 1))
                     : pixels;
        if (pixels.bands() == 1) pixels = VImage::bandjoin({pixels, pixels, pixels});
        break;
      case 2:
        palette = true;
        break;
      default:
        break;
    }
  }
  if (palette) options->set("palette", true)->set("bitdepth", 8);
  // libpng output always carries a pHYs chunk: without a known resolution it says 72 dpi.
  const auto resolution = detail::outputResolution(image).value_or(detail::Resolution{72, 72});
  pixels = pixels.copy(
      VImage::option()->set("xres", resolution.x / 25.4)->set("yres", resolution.y / 25.4));
  pixels = pixels.copy(VImage::option()->set(
      "interpretation", pixels.bands() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
  try {
    detail::VipsProgress watch(pixels, progress);
    pixels.pngsave(detail::localPath(path).c_str(), options);
    if (watch.aborted()) return aborted();
    return {};
  } catch (const vips::VError& e) {
    if (progress && std::strstr(e.what(), "killed")) {
      detail::discardVipsError();
      return aborted();
    }
    return detail::fromVipsException(e);
  }
}

// The longest side each format holds: its header fields (GIF, JPEG), or what the ImageMagick
// coders accept here (BMP, TGA, PSD, PCX; larger pictures stop the process inside the library).
// 0: no limit below the decode limit. Icons are drawn at their table's sizes, never larger.
int maxSideOf(TImageFormat format) {
  switch (format) {
    case ifJpg:
      return 65500;
    case ifGif:
      return 65535;
    case ifBmp:
    case ifTga:
    case ifPsd:
    case ifPcx:
      return 16000;
    default:
      return 0;
  }
}

ImageError encode(TImageFormat format, const WorkImage& image, const QString& temp,
                  const ProgressFn& progress) {
  const std::string local = detail::localPath(temp);
  switch (format) {
    case ifJpg:
      return writeJpeg(image, temp, progress);
    case ifPng:
      return writePng(image, temp, progress);
    case ifTiff:
      return detail::writeTiffFile(image, local, progress);
    case ifGif:
      return detail::writeGifFrame(image, local, false, false, progress);
    case ifPdf:
      return detail::writePdfFile(image, temp, progress);
    case ifBmp:
      return detail::writeMagick(image, temp, QStringLiteral("BMP3"), progress);
    case ifTga:
      return detail::writeMagick(image, temp, QStringLiteral("TGA"), progress);
    case ifPsd:
      return detail::writeMagick(image, temp, QStringLiteral("PSD"), progress);
    case ifPcx:
      return detail::writeMagick(image, temp, QStringLiteral("PCX"), progress);
    case ifIco:
      return detail::writeMagick(image, temp, QStringLiteral("ICO"), progress);
  }
  return makeError(ImageErrorKind::Other, QStringLiteral("unsupported output format"));
}

}  // namespace

void removeTemporaryFiles() noexcept {
  for (auto& live : detail::g_live)
    if (live.ready.load(std::memory_order_acquire)) ::unlink(live.path);
}

ImageError saveImage(const WorkImage& image, const QString& path, const ProgressFn& progress) {
  if (image.isEmpty()) return makeError(ImageErrorKind::Other, QStringLiteral("no image to write"));
  const std::optional<TImageFormat> format = fields::FormatOfExtension(QFileInfo(path).suffix());
  if (!format)
    return makeError(ImageErrorKind::Other,
                     QStringLiteral("unsupported output format: %1").arg(QFileInfo(path).suffix()));
  if (ImageError error =
          detail::checkSide(image, maxSideOf(*format), QFileInfo(path).suffix().toUpper()))
    return error;
  OutputFile out(path);
  if (ImageError error = out.create()) return error;
  // Errors speak of the output, never of its hidden temporary.
  const auto named = [&](ImageError error) {
    error.Message.replace(out.tempPath(), path);
    return error;
  };
  try {
    // A regenerated EXIF thumbnail reads the pixels a second time: evaluate the pipeline into
    // memory once rather than run it twice.
    const MetadataRule& rule = image.writeParams().Metadata;
    const bool thumbnail = *format == ifJpg && rule.RegenerateExifThumbnail && rule.KeepExif &&
                           !image.readParams().Exif.isEmpty();
    WorkImage settled;
    if (thumbnail) {
      settled = image;
      if (ImageError error =
              detail::materialise(image.impl().image, settled.impl().image, progress))
        return named(error);
    }
    const WorkImage& source = thumbnail ? settled : image;
    if (ImageError error = encode(*format, source, out.tempPath(), progress)) return named(error);
    // Metadata the source carried but that cannot be rewritten (a damaged EXIF block) is
    // dropped rather than costing the picture: the pixels are already complete. A failed write
    // of the rewritten file fails the output.
    if (*format == ifJpg || *format == ifTiff) {
      QString reason;
      if (detail::applyMetadata(source, out.tempPath(), *format == ifTiff, &reason) ==
          detail::MetadataResult::WriteFailed)
        return named(makeError(ImageErrorKind::Other, reason));
    }
  } catch (const vips::VError& e) {
    return named(detail::fromVipsException(e));
  } catch (const std::exception& e) {
    return named(makeError(ImageErrorKind::Other, QString::fromLocal8Bit(e.what())));
  }
  return out.commit();
}

}  // namespace talvenor::imaging
