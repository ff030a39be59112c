// Reading by content: file kind detection, page counts, headers and pixels.
//
// Camera raw files go through LibRaw; everything else through libvips, which picks its loader
// from the file's content (a JPEG named .png loads as JPEG). Pixels are normalised to 8-bit sRGB
// or grey with an optional alpha band and evaluated into memory in one sequential pass (reduced
// on the way when the caller asks for a LoadResample), so the file can change or vanish
// afterwards. The pixels come out upright: the EXIF (or TIFF) orientation is applied while
// loading, and every size the reader reports is that of the picture as displayed, so the
// later steps (resize rules, size wildcards, watermarks, crops, previews) never see a sideways
// picture. Writers that keep the EXIF block mark it Orientation 1.
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <shared_mutex>

#include <QFile>

#include <libraw/libraw.h>
#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#include "imaging_p.h"
#include "local_files.h"

namespace talvenor::imaging {

using detail::localPath;
using detail::makeError;

namespace {

// Missing, unreadable or a folder: CannotOpen. Everything past this point that fails is Other.
ImageError checkReadable(const QString& path) {
  const FileStatus status = StatPath(path);
  if (!status.Exists)
    return makeError(ImageErrorKind::CannotOpen, QStringLiteral("no such file: %1").arg(path));
  if (status.IsFolder)
    return makeError(ImageErrorKind::CannotOpen, QStringLiteral("is a folder: %1").arg(path));
  QFile file;
  QString why;
  if (!OpenFile(file, path, QIODevice::ReadOnly, &why))
    return makeError(ImageErrorKind::CannotOpen,
                     QStringLiteral("cannot open %1: %2").arg(path, why));
  return {};
}

QByteArray readMagic(const QString& path, int size) {
  QFile file;
  if (!OpenFile(file, path, QIODevice::ReadOnly)) return {};
  return file.read(size);
}

bool isTiffMagic(const QByteArray& m) {
  return m.startsWith(QByteArray("II*\0", 4)) || m.startsWith(QByteArray("MM\0*", 4)) ||
         m.startsWith(QByteArray("II+\0", 4)) || m.startsWith(QByteArray("MM\0+", 4));
}

bool isGifMagic(const QByteArray& m) { return m.startsWith("GIF87a") || m.startsWith("GIF89a"); }

// Formats libvips reads that are certainly not camera raw.
bool isOtherImageMagic(const QByteArray& m) {
  return m.startsWith("\xFF\xD8\xFF") || m.startsWith("\x89PNG") || m.startsWith("BM") ||
         m.startsWith("8BPS") || (m.size() >= 12 && m.mid(0, 4) == "RIFF" && m.mid(8, 4) == "WEBP");
}

std::unique_ptr<LibRaw> openRaw(const QString& path, int* rc) {
  auto raw = std::make_unique<LibRaw>();  // large object: never on the stack
  *rc = raw->open_file(localPath(path).c_str());
  return raw;
}

bool rawRecognises(const QString& path) {
  int rc = 0;
  auto raw = openRaw(path, &rc);
  return rc == LIBRAW_SUCCESS && raw->imgdata.idata.make[0] != '\0';
}

FileKind detectKind(const QString& path, const QByteArray& magic) {
  if (isGifMagic(magic)) return FileKind::Gif;
  // Most camera raw formats are TIFF containers: ask LibRaw before calling it a TIFF.
  if (isTiffMagic(magic)) return rawRecognises(path) ? FileKind::CameraRaw : FileKind::Tiff;
  if (magic.isEmpty() || isOtherImageMagic(magic)) return FileKind::Other;
  return rawRecognises(path) ? FileKind::CameraRaw : FileKind::Other;
}

QString exifText(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end()) return {};
  return QString::fromStdString(it->toString()).trimmed();
}

double exifNumber(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->count() == 0) return -1;
  const Exiv2::Rational r = it->toRational(0);
  if (r.second == 0) return -1;
  return double(r.first) / double(r.second);
}

// The EXIF block as libvips hands it over starts with "Exif\0\0"; exiv2 wants the TIFF data.
void parseExif(const QByteArray& blob, ReadParams& params) {
  if (blob.isEmpty()) return;
  const char* data = blob.constData();
  long size = long(blob.size());
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
    data += 6;
    size -= 6;
  }
  try {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(data), uint32_t(size));
    params.ExifModel = exifText(exif, "Exif.Image.Model");
    params.ExifSoftware = exifText(exif, "Exif.Image.Software");
    params.ExifDateTimeOriginal = exifText(exif, "Exif.Photo.DateTimeOriginal");
    params.ExifExposureTime = exifNumber(exif, "Exif.Photo.ExposureTime");
    params.ExifFNumber = exifNumber(exif, "Exif.Photo.FNumber");
    params.ExifFocalLength = exifNumber(exif, "Exif.Photo.FocalLength");
  } catch (const std::exception&) {
    // A damaged EXIF block leaves the fields absent; the pixels are still good.
  }
}

QByteArray blobField(const vips::VImage& image, const char* name) {
  if (image.get_typeof(name) != VIPS_TYPE_BLOB) return {};
  std::size_t size = 0;
  const void* data = image.get_blob(name, &size);
  return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

int intField(const vips::VImage& image, const char* name, int fallback) {
  if (image.get_typeof(name) == 0) return fallback;
  try {
    return image.get_int(name);
  } catch (const vips::VError&) {
    detail::discardVipsError();
    return fallback;
  }
}

// The stored orientation of a page (1-8, 1 = upright). HEIF decoders apply the file's own
// rotation and mirror properties themselves, so a HEIF's EXIF orientation tag only repeats what
// has been done already: applying it again would turn an iPhone photo twice.
int orientationOf(const vips::VImage& image, const QString& loader) {
  if (loader.contains(QLatin1String("heif"), Qt::CaseInsensitive)) return 1;
  // ImageMagick reports the row order of a file (a bottom-up TGA says 4) after it has already
  // put the rows top-down; only an EXIF block's orientation still needs applying there.
  if (loader.contains(QLatin1String("magick"), Qt::CaseInsensitive) &&
      image.get_typeof(VIPS_META_EXIF_NAME) == 0)
    return 1;
  const int value = intField(image, VIPS_META_ORIENTATION, 1);
  return value >= 1 && value <= 8 ? value : 1;
}

// Orientations 5 to 8 store the picture turned by a quarter: width and height swap.
bool swapsSides(int orientation) { return orientation >= 5; }

// The stored pixels turned into the picture as displayed.
vips::VImage upright(const vips::VImage& in, int orientation) {
  switch (orientation) {
    case 2:
      return in.fliphor();
    case 3:
      return in.rot180();
    case 4:
      return in.flipver();
    case 5:
      return in.rot90().fliphor();  // transpose
    case 6:
      return in.rot90();  // a quarter turn clockwise
    case 7:
      return in.rot270().fliphor();  // transverse
    case 8:
      return in.rot270();
    default:
      return in;
  }
}

QString loaderName(const QString& path) {
  const char* name = vips_foreign_find_load(localPath(path).c_str());
  // Only a miss leaves words behind; clearing on every call would wipe another thread's.
  if (!name) detail::discardVipsError();
  return name ? QString::fromUtf8(name) : QString();
}

// Header fields of a vips image (not decoded) into the read parameters.
void fillFromVips(const vips::VImage& image, const QString& loader, ReadParams& params) {
  params.Loader = loader;
  params.PageCount = std::max(1, intField(image, "n-pages", 1));
  params.OriginalWidth = image.width();
  // A multi-page load stacks pages vertically; the page height is that of one page.
  params.OriginalHeight = intField(image, "page-height", image.height());
  params.SamplesPerPixel = image.bands();
  switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
      params.BitsPerSample = 8;
      break;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
      params.BitsPerSample = 16;
      break;
    case VIPS_FORMAT_FLOAT:
    case VIPS_FORMAT_UINT:
    case VIPS_FORMAT_INT:
      params.BitsPerSample = 32;
      break;
    default:
      params.BitsPerSample = 64;
      break;
  }
  params.BitsPerSample = intField(image, "bits-per-sample", params.BitsPerSample);
  if (image.get_typeof("palette-bit-depth") != 0) {
    params.BitsPerSample = intField(image, "palette-bit-depth", 8);
    params.SamplesPerPixel = 1;
  }
  // libvips invents 72 dpi for JPEGs and 1 px/mm for PNGs without a resolution: count a
  // resolution as given only when the file states its unit or a non-default density.
  const bool stated = image.get_typeof("resolution-unit") != 0 ||
                      (!loader.contains(QLatin1String("jpeg"), Qt::CaseInsensitive) &&
                       image.xres() > 0 && std::abs(image.xres() - 1.0) > 1e-9);
  params.DpiX = stated && image.xres() > 0 ? std::round(image.xres() * 25.4 * 100) / 100 : -1;
  params.DpiY = stated && image.yres() > 0 ? std::round(image.yres() * 25.4 * 100) / 100 : -1;
  params.GifDelay = -1;
  if (image.get_typeof("delay") != 0) {
    try {
      const std::vector<int> delays = image.get_array_int("delay");
      if (!delays.empty()) params.GifDelay = delays.front() / 10;
    } catch (const vips::VError&) {
      detail::discardVipsError();
    }
  } else if (image.get_typeof("gif-delay") != 0) {
    params.GifDelay = intField(image, "gif-delay", -1);
  }
  if (swapsSides(orientationOf(image, loader)))
    std::swap(params.OriginalWidth, params.OriginalHeight);
  params.Exif = blobField(image, "exif-data");
  params.Iptc = blobField(image, "iptc-data");
  params.Xmp = blobField(image, "xmp-data");
  params.ExifModel.clear();
  params.ExifSoftware.clear();
  params.ExifDateTimeOriginal.clear();
  params.ExifExposureTime = params.ExifFNumber = params.ExifFocalLength = -1;
  parseExif(params.Exif, params);
}

void fillFromRaw(LibRaw& raw, ReadParams& params) {
  const auto& d = raw.imgdata;
  params.Loader = QStringLiteral("libraw");
  params.PageCount = 1;
  const bool turned = d.sizes.flip == 5 || d.sizes.flip == 6;
  params.OriginalWidth = turned ? d.sizes.height : d.sizes.width;
  params.OriginalHeight = turned ? d.sizes.width : d.sizes.height;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  params.DpiX = params.DpiY = -1;
  params.GifDelay = -1;
  params.ExifModel = QString::fromLatin1(d.idata.model).trimmed();
  params.ExifSoftware = QString::fromLatin1(d.idata.software).trimmed();
  params.ExifDateTimeOriginal.clear();
  if (d.other.timestamp > 0) {
    std::tm tm{};
    const std::time_t t = d.other.timestamp;
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
    params.ExifDateTimeOriginal = QString::fromLatin1(text);
  }
  params.ExifExposureTime = d.other.shutter > 0 ? d.other.shutter : -1;
  params.ExifFNumber = d.other.aperture > 0 ? d.other.aperture : -1;
  params.ExifFocalLength = d.other.focal_len > 0 ? d.other.focal_len : -1;
  params.Exif.clear();
  params.Iptc.clear();
  params.Xmp.clear();
  params.ResampledOnLoad = false;
}

struct RawProgress {
  const ProgressFn* progress;
  bool aborted = false;
};

int rawProgressHandler(void* data, enum LibRaw_progress stage, int iteration, int expected) {
  auto* state = static_cast<RawProgress*>(data);
  // LibRaw's stages are bit flags in processing order; their position is a fair percentage.
  int position = 0;
  for (unsigned s = unsigned(stage); s > 1; s >>= 1) ++position;
  const int percent =
      std::min(99, position * 100 / 20 + (expected > 0 ? iteration * 5 / expected : 0));
  if (!(*state->progress)(percent)) {
    state->aborted = true;
    return 1;
  }
  return 0;
}

ImageError loadRaw(const QString& path, WorkImage& image, const LoadOptions& options,
                   const ProgressFn& progress) {
  int rc = 0;
  auto raw = openRaw(path, &rc);
  if (rc != LIBRAW_SUCCESS)
    return makeError(ImageErrorKind::Corrupt, QString::fromUtf8(libraw_strerror(rc)));
  auto& params = raw->imgdata.params;
  params.use_camera_wb = options.RawCameraWhiteBalance ? 1 : 0;
  params.user_qual = options.RawQuickInterpolation ? 0 : 3;  // 0 linear, 3 AHD
  params.output_bps = 8;
  params.half_size = options.Shrink >= 2 ? 1 : 0;
  RawProgress state{&progress};
  if (progress) raw->set_progress_handler(&rawProgressHandler, &state);
  rc = raw->unpack();
  if (rc == LIBRAW_SUCCESS) rc = raw->dcraw_process();
  if (state.aborted) return makeError(ImageErrorKind::Aborted, QStringLiteral("cancelled"));
  if (rc != LIBRAW_SUCCESS)
    return makeError(ImageErrorKind::Corrupt, QString::fromUtf8(libraw_strerror(rc)));
  libraw_processed_image_t* mem = raw->dcraw_make_mem_image(&rc);
  if (!mem || rc != LIBRAW_SUCCESS || mem->type != LIBRAW_IMAGE_BITMAP || mem->bits != 8) {
    if (mem) LibRaw::dcraw_clear_mem(mem);
    return makeError(ImageErrorKind::Corrupt, QStringLiteral("camera raw decoding failed"));
  }
  try {
    vips::VImage pixels = detail::imageFromMemory(mem->data, mem->width, mem->height, mem->colors);
    LibRaw::dcraw_clear_mem(mem);
    image.impl().image = detail::normalise(pixels).copy_memory();
    image.impl().loaded = true;
  } catch (const vips::VError& e) {
    LibRaw::dcraw_clear_mem(mem);
    return detail::fromVipsException(e, ImageErrorKind::Corrupt);
  }
  fillFromRaw(*raw, image.readParams());
  image.readParams().Kind = FileKind::CameraRaw;
  image.readParams().Page = 0;
  return {};
}

// Loaders that hand out the rows one after the other as they decode them, so a reduction while
// loading keeps only the reduced image. The others (GIF, the ImageMagick loader, WebP, ...)
// decode a whole page into memory whatever is done with it afterwards.
bool loaderStreams(const QString& loader) {
  for (const char* name : {"jpeg", "png", "tiff"})
    if (loader.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  return false;
}

ImageError tooLarge(const QString& path, qint64 width, qint64 height) {
  return makeError(ImageErrorKind::TooLarge,
                   QStringLiteral("%1: %2 x %3 pixels is too large to decode (at most %4 pixels)")
                       .arg(path)
                       .arg(width)
                       .arg(height)
                       .arg(kMaxDecodedPixels));
}

bool loaderHasPages(const QString& loader) {
  for (const char* name : {"tiff", "gif", "magick", "webp", "pdf", "heif"})
    if (loader.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

FileKind detectFileKind(const QString& path) {
  if (checkReadable(path)) return FileKind::Unknown;
  return detectKind(path, readMagic(path, 64));
}

int pageCount(const QString& path) {
  if (checkReadable(path)) return 0;
  const QByteArray magic = readMagic(path, 64);
  if (!isTiffMagic(magic) && !isGifMagic(magic)) {
    // Animated WebP, multi-page PDF and HEIF sequences have pages as well. (ImageMagick's
    // "pages" of a PSD are its layers: not pictures of their own.)
    const QString loader = loaderName(path);
    bool paged = false;
    for (const char* name : {"webp", "pdf", "heif"})
      paged = paged || loader.contains(QLatin1String(name), Qt::CaseInsensitive);
    if (!paged) return 1;
  }
  if (isTiffMagic(magic))
    if (const int pages = detail::longTiffPages(localPath(path)); pages > 0) return pages;
  try {
    vips::VImage image = vips::VImage::new_from_file(localPath(path).c_str());
    return std::max(1, intField(image, "n-pages", 1));
  } catch (const vips::VError&) {
    detail::discardVipsError();
    return 0;
  }
}

// Reads share this lock; a failed read is read again holding it alone, so that no other read
// of this process adds to or clears libvips' one error buffer meanwhile: the words of the first
// try may have been cleared, or mixed with another file's, by a read that failed at the same
// moment. A damaged file is read twice; a sound one never is.
static std::shared_mutex& readLock() {
  static std::shared_mutex lock;
  return lock;
}

template <typename Read>
ImageError withOwnErrorWords(Read read) {
  ImageError error;
  {
    std::shared_lock shared(readLock());
    error = read();
  }
  if (error.Kind != ImageErrorKind::Corrupt) return error;
  std::unique_lock alone(readLock());
  detail::discardVipsError();
  ImageError again = read();
  return again.Kind == ImageErrorKind::Corrupt && !again.Message.isEmpty() ? again : error;
}

static ImageError readHeaderOnce(const QString& path, ReadParams& params) {
  if (ImageError error = checkReadable(path)) return error;
  const FileKind kind = detectKind(path, readMagic(path, 64));
  if (kind == FileKind::CameraRaw) {
    int rc = 0;
    auto raw = openRaw(path, &rc);
    if (rc != LIBRAW_SUCCESS)
      return makeError(ImageErrorKind::Corrupt, QString::fromUtf8(libraw_strerror(rc)));
    fillFromRaw(*raw, params);
  } else {
    const QString loader = loaderName(path);
    if (loader.isEmpty())
      return makeError(ImageErrorKind::Unsupported,
                       QStringLiteral("unsupported image format: %1").arg(path));
    try {
      vips::VImage image = vips::VImage::new_from_file(localPath(path).c_str());
      fillFromVips(image, loader, params);
    } catch (const vips::VError& e) {
      return detail::fromVipsException(e, ImageErrorKind::Corrupt);
    }
  }
  params.Kind = kind;
  params.Page = 0;
  params.ResampledOnLoad = false;
  return {};
}

int loadShrinkFactor(int width, int height, int targetWidth, int targetHeight) {
  if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return 1;
  for (const int shrink : {8, 4, 2}) {
    // libjpeg's scaled decode rounds up.
    const int w = (width + shrink - 1) / shrink, h = (height + shrink - 1) / shrink;
    if (w >= 2 * targetWidth && h >= 2 * targetHeight) return shrink;
  }
  return 1;
}

static ImageError loadImageOnce(const QString& path, WorkImage& image, const LoadOptions& options,
                                const ProgressFn& progress) {
  if (ImageError error = checkReadable(path)) return error;
  const QByteArray magic = readMagic(path, 64);
  // A TIFF file with many pages is no camera raw file: its pages are read without asking the
  // raw decoder (which parses the whole file) or libvips (which walks every directory) again.
  const bool longTiff = isTiffMagic(magic) && detail::longTiffPages(localPath(path)) > 0;
  const FileKind kind = longTiff ? FileKind::Tiff : detectKind(path, magic);
  if (kind == FileKind::CameraRaw) return loadRaw(path, image, options, progress);

  const QString loader = longTiff ? QStringLiteral("tiffload") : loaderName(path);
  if (loader.isEmpty())
    return makeError(ImageErrorKind::Unsupported,
                     QStringLiteral("unsupported image format: %1").arg(path));
  try {
    const std::string file = localPath(path);
    if (longTiff) {
      ReadParams params = image.readParams();
      vips::VImage pixels;
      if (ImageError error = detail::readLongTiffPage(file, options.Page, pixels, params))
        return error;
      std::optional<LoadResample> reduce;
      if (options.Resample && options.Shrink <= 1)
        reduce = options.Resample(params.OriginalWidth, params.OriginalHeight);
      if (reduce && reduce->Width > 0 && reduce->Height > 0 &&
          (reduce->Width != pixels.width() || reduce->Height != pixels.height()) &&
          reduce->Width <= pixels.width() && reduce->Height <= pixels.height())
        pixels = detail::resampled(pixels, reduce->Width, reduce->Height, reduce->Filter);
      else
        reduce.reset();
      if (ImageError error = detail::materialise(pixels, pixels, progress)) return error;
      params.Kind = kind;
      params.Page = options.Page;
      params.ResampledOnLoad = reduce.has_value();
      image.impl().image = pixels;
      image.impl().loaded = true;
      image.readParams() = params;
      return {};
    }
    // The header of the whole file: page count and the size stored in the file.
    vips::VImage header = vips::VImage::new_from_file(file.c_str());
    ReadParams params = image.readParams();
    fillFromVips(header, loader, params);
    params.ResampledOnLoad = false;
    if (options.Page < 0 || options.Page >= params.PageCount)
      return makeError(ImageErrorKind::Other,
                       QStringLiteral("page %1 of %2 does not exist").arg(options.Page).arg(path));

    const bool jpeg = loader.contains(QLatin1String("jpeg"), Qt::CaseInsensitive);
    // The pixels are read once, top to bottom, straight into the one buffer that is kept (or
    // into the resample): a random-access load would first decode the whole page into a buffer
    // of its own and the copy below would double it.
    const auto open = [&](int shrink) {
      auto* opts = vips::VImage::option();
      opts->set("access", VIPS_ACCESS_SEQUENTIAL);
      // Damaged files must fail here rather than load as grey: the engine skips them.
      opts->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
      if (loaderHasPages(loader)) opts->set("page", options.Page);
      if (jpeg && (shrink == 2 || shrink == 4 || shrink == 8)) opts->set("shrink", shrink);
      return vips::VImage::new_from_file(file.c_str(), opts);
    };
    vips::VImage page = open(options.Shrink);
    if (loader.contains(QLatin1String("magick"), Qt::CaseInsensitive) &&
        page.interpretation() == VIPS_INTERPRETATION_CMYK)
      if (ImageError error = detail::readMagickCmyk(path, options.Page, page)) return error;
    if (options.Page > 0) {
      // Per-page fields (a TIFF page has its own resolution and size).
      ReadParams pageParams = params;
      fillFromVips(page, loader, pageParams);
      pageParams.PageCount = params.PageCount;
      params = pageParams;
    }

    const qint64 pageWidth = page.width();
    const qint64 pageHeight = intField(page, "page-height", page.height());
    if (!loaderStreams(loader) && pageWidth * pageHeight > kMaxDecodedPixels)
      return tooLarge(path, pageWidth, pageHeight);
    if (kind == FileKind::Gif) {
      ImageError error;
      vips::VImage composed;
      if (detail::readGifFrameIfNeeded(path, options.Page, composed, error)) {
        if (error) return error;
        page = composed;
      }
    }

    const int orientation = orientationOf(page, loader);
    const bool swap = swapsSides(orientation);
    // The page as displayed; the caller's sizes are displayed sizes.
    const int shownWidth = swap ? page.height() : page.width();
    const int shownHeight = swap ? page.width() : page.height();
    std::optional<LoadResample> reduce;
    if (options.Resample && options.Shrink <= 1)
      reduce = options.Resample(params.OriginalWidth, params.OriginalHeight);
    // Only reductions stream: an enlargement needs the whole page anyway.
    if (reduce && (reduce->Width <= 0 || reduce->Height <= 0 || reduce->Width > shownWidth ||
                   reduce->Height > shownHeight ||
                   (reduce->Width == shownWidth && reduce->Height == shownHeight)))
      reduce.reset();

    // What is kept in memory: the reduced image, or the whole page.
    if (reduce ? qint64(reduce->Width) * reduce->Height > kMaxDecodedPixels
               : pageWidth * pageHeight > kMaxDecodedPixels)
      return tooLarge(path, pageWidth, pageHeight);

    vips::VImage pixels = detail::normalise(page);
    if (reduce) {
      // The reduction runs on the stored pixels, before they are turned upright.
      const int storedWidth = swap ? reduce->Height : reduce->Width;
      const int storedHeight = swap ? reduce->Width : reduce->Height;
      if (jpeg && reduce->Filter != ResampleFilter::Nearest) {
        const int shrink = loadShrinkFactor(page.width(), page.height(), storedWidth, storedHeight);
        if (shrink > 1) pixels = detail::normalise(open(shrink));
      }
      pixels = detail::resampled(pixels, storedWidth, storedHeight, reduce->Filter);
    }
    if (ImageError error = detail::materialise(pixels, pixels, progress))
      return error.Kind == ImageErrorKind::Other ? makeError(ImageErrorKind::Corrupt, error.Message)
                                                 : error;
    if (orientation != 1) {
      // Turned in memory: a sequential read cannot be turned while it streams.
      vips::VImage turned = upright(pixels, orientation);
      turned.remove(VIPS_META_ORIENTATION);
      if (ImageError error = detail::materialise(turned, pixels, {})) return error;
    }
    params.Kind = kind;
    params.Page = options.Page;
    params.ResampledOnLoad = reduce.has_value();
    image.impl().image = pixels;
    image.impl().loaded = true;
    image.readParams() = params;
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e, ImageErrorKind::Corrupt);
  }
}

ImageError readHeader(const QString& path, ReadParams& params) {
  return withOwnErrorWords([&] { return readHeaderOnce(path, params); });
}

ImageError loadImage(const QString& path, WorkImage& image, const LoadOptions& options,
                     const ProgressFn& progress) {
  return withOwnErrorWords([&] { return loadImageOnce(path, image, options, progress); });
}

}  // namespace talvenor::imaging
