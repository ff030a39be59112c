// TIFF pages through libtiff. A multi-page file stays open while its pages are added, each page
// one more directory written and linked behind the last (libtiff remembers where the last one
// is), so the file is complete after every page and adding a page costs the same at page 1,000
// as at page 1. (Reopening the file for each page walked every directory before it.)
//
// Compression codes of the TIFF format record (the numbering the job uses):
//   0 none, 1 CCITT modified Huffman (1D), 2 CCITT G3 1D, 3 CCITT G3 2D, 4 CCITT G4,
//   5 LZW, 6 old-style JPEG, 7 JPEG, 8 PackBits, 9 ZIP (Adobe deflate, level ZipLevel),
//   10 Deflate (the older deflate tag, default level).
// Codes 1-4 exist for black-and-white pages only: a colour or grey page written with them is
// first reduced to black and white with the 8x8 ordered dither. Old-style JPEG (6) can no longer
// be written by any current library; it is written as JPEG (7) with JpegQuality. JPEG pages
// have no palette: palette and black-and-white colour modes are expanded to RGB under code 6/7.
// A job with a TIFF record gets transparency blended onto the background; without a record the
// page keeps its alpha band as an unassociated extra sample.
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include <QString>

#include <tiffio.h>

#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

thread_local QString t_tiffError;

void tiffErrorHandler(const char* module, const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  t_tiffError = module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module),
                                                      QString::fromLocal8Bit(text))
                       : QString::fromLocal8Bit(text);
}

void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(&tiffErrorHandler);
    TIFFSetWarningHandler(nullptr);
  });
}

ImageError tiffFailure(const QString& what) {
  const QString reason =
      withSystemReason(t_tiffError.isEmpty() ? what : what + QStringLiteral(": ") + t_tiffError);
  t_tiffError.clear();
  return makeError(ImageErrorKind::Other, reason);
}

// One row packed for the given bit depth; for 1-bit rows 1 is black (min-is-white).
void packRow(const Raster& raster, int y, std::vector<std::uint8_t>& out) {
  const std::uint8_t* src =
      raster.pixels.data() + std::size_t(y) * raster.width * (raster.indexed ? 1 : raster.bands);
  if (!raster.indexed || raster.indexBits == 8) {
    const std::size_t n = std::size_t(raster.width) * (raster.indexed ? 1 : raster.bands);
    out.assign(src, src + n);
    return;
  }
  const int bits = raster.indexBits;
  out.assign((std::size_t(raster.width) * bits + 7) / 8, 0);
  for (int x = 0; x < raster.width; ++x) {
    std::uint8_t v = src[x];
    if (bits == 1) {
      const bool black = raster.palette[std::size_t(v) * 4] < 128;
      if (black) out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    } else {
      out[x >> 1] |= std::uint8_t((x & 1) ? (v & 0x0F) : (v << 4));
    }
  }
}

}  // namespace

namespace {

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A page ready for the file: its samples in the layout the compression needs.
struct PreparedPage {
  Raster raster;
  int code = 0;  // compression code of the record
  int jpegQuality = 75;
  int zipLevel = 6;
  std::optional<Resolution> resolution;
};

ImageError preparePage(const WorkImage& image, const ProgressFn& progress, PreparedPage& page) {
  const auto* info = std::get_if<TTiffInfo>(&image.writeParams().Format);
  const int code = info ? info->Compression : 0;
  const int mode = info ? info->ColorMode : -1;

  vips::VImage pixels = image.impl().image;
  if (info) pixels = flattenOnto(pixels, image.background());
  if (ImageError error = materialise(pixels, pixels, progress)) return error;

  const bool fax = code >= 1 && code <= 4;
  const bool jpeg = code == 6 || code == 7;
  Raster raster;
  if (fax || mode == 3) {
    raster = bilevel(pixels);
  } else if (mode == 1 || mode == 2) {
    raster = quantise(pixels, mode == 1 ? 256 : 16, mode == 1);
  } else if (mode == 0 && pixels.bands() < 3) {
    vips::VImage grey = pixels.extract_band(0);
    raster = directRaster(vips::VImage::bandjoin({grey, grey, grey}));
  } else {
    raster = directRaster(pixels);
  }
  if (jpeg) {
    if (raster.indexed) raster = expand(raster);
    if (raster.bands == 2 || raster.bands == 4) {
      raster = directRaster(flattenOnto(
          imageFromMemory(raster.pixels.data(), raster.width, raster.height, raster.bands),
          image.background()));
    }
  }
  page.raster = std::move(raster);
  page.code = code;
  if (info) {
    page.jpegQuality = info->JpegQuality;
    page.zipLevel = info->ZipLevel;
  }
  page.resolution = outputResolution(image);
  return {};
}

// Writes the page as the open file's next directory. The pixels are already computed: the rows
// go out without a cancellation point, so a page is never left half written by a Cancel.
ImageError writeDirectory(TIFF* tif, const PreparedPage& page, bool later) {
  const Raster& raster = page.raster;
  const int code = page.code;
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, later ? FILETYPE_PAGE : 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(raster.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(raster.height));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);

  std::vector<std::uint16_t> red, green, blue;
  if (raster.indexed && raster.indexBits == 1) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  } else if (raster.indexed) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, raster.indexBits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    const std::size_t entries = std::size_t(1) << raster.indexBits;
    red.assign(entries, 0);
    green.assign(entries, 0);
    blue.assign(entries, 0);
    for (int i = 0; i < raster.paletteSize() && std::size_t(i) < entries; ++i) {
      red[i] = std::uint16_t(raster.palette[i * 4] * 257);
      green[i] = std::uint16_t(raster.palette[i * 4 + 1] * 257);
      blue[i] = std::uint16_t(raster.palette[i * 4 + 2] * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  } else {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, raster.bands);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 raster.bands >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (raster.bands == 2 || raster.bands == 4) {
      const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
  }

  switch (code) {
    case 1:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
      break;
    case 2:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
      break;
    case 3:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
      break;
    case 4:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      break;
    case 5:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      break;
    case 6:
    case 7:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(page.jpegQuality, 1, 100));
      if (raster.bands == 3) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      }
      break;
    case 8:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
      break;
    case 9:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      TIFFSetField(tif, TIFFTAG_ZIPQUALITY, std::clamp(page.zipLevel, 1, 9));
      break;
    case 10:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
      break;
    default:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
      break;
  }
  if (page.resolution) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.resolution->x));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.resolution->y));
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

  std::vector<std::uint8_t> row;
  for (int y = 0; y < raster.height; ++y) {
    packRow(raster, y, row);
    if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0)
      return tiffFailure(QStringLiteral("cannot write the TIFF page"));
  }
  if (!TIFFWriteDirectory(tif))
    return tiffFailure(QStringLiteral("cannot write the TIFF directory"));
  return {};
}

}  // namespace

ImageError writeTiffFile(const WorkImage& image, const std::string& path,
                         const ProgressFn& progress) {
  TiffPages file(path);
  if (ImageError error = file.add(image, progress)) return error;
  return file.close();
}

struct TiffPages::Handle {
  std::unique_ptr<TIFF, TiffCloser> tif;
};

TiffPages::TiffPages(std::string path)
    : m_path(std::move(path)), m_handle(std::make_unique<Handle>()) {}

TiffPages::~TiffPages() = default;

ImageError TiffPages::add(const WorkImage& image, const ProgressFn& progress) {
  installHandlers();
  PreparedPage page;
  if (ImageError error = preparePage(image, progress, page)) return error;
  if (!m_handle->tif) {
    m_handle->tif.reset(TIFFOpen(m_path.c_str(), "w"));
    if (!m_handle->tif) return tiffFailure(QStringLiteral("cannot open the TIFF file"));
  }
  if (ImageError error = writeDirectory(m_handle->tif.get(), page, m_pages > 0)) return error;
  ++m_pages;
  return {};
}

ImageError TiffPages::close() {
  // Every page's rows and directory went to the file when it was written: closing writes
  // nothing more.
  m_handle->tif.reset();
  return {};
}

}  // namespace talvenor::imaging::detail

// ---- Pages of long multi-page files ------------------------------------------------------------
//
// libvips counts every directory of a TIFF file each time it opens one, and walks to page n from
// the first: reading all pages of an n-page file one by one costs n^2 directory reads. Files with
// many pages are therefore read here: the directories are counted once per file and thread, the
// file stays open while its pages are read, and each next page is one step on.

namespace talvenor::imaging::detail {

namespace {

constexpr int kManyPages = 64;

struct LongTiff {
  std::string path;
  qint64 size = -1;
  qint64 modified = 0;
  std::unique_ptr<TIFF, TiffCloser> tif;
  std::vector<toff_t> offsets;  // one per page
  int current = -1;             // the directory the open file is at
  LongTiff() = default;
  LongTiff(const LongTiff&) = delete;
  LongTiff& operator=(const LongTiff&) = delete;
  ~LongTiff() { close(); }
  void close() {
    tif.reset();
    offsets.clear();
    path.clear();
    current = -1;
  }
};

thread_local LongTiff t_longTiff;

}  // namespace

int longTiffPages(const std::string& path) {
  installHandlers();
  LongTiff& cache = t_longTiff;
  qint64 size = 0, modified = 0;
  if (!detail::fileStamp(path, size, modified)) return 0;
  if (cache.tif && cache.path == path && cache.size == size && cache.modified == modified)
    return int(cache.offsets.size());
  cache.close();
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path.c_str(), "r"));
  if (!tif) {
    t_tiffError.clear();
    return 0;
  }
  std::vector<toff_t> offsets;
  do {
    offsets.push_back(TIFFCurrentDirOffset(tif.get()));
  } while (TIFFReadDirectory(tif.get()));
  t_tiffError.clear();
  if (int(offsets.size()) < kManyPages) return 0;
  cache.path = path;
  cache.size = size;
  cache.modified = modified;
  cache.tif = std::move(tif);
  cache.offsets = std::move(offsets);
  cache.current = int(cache.offsets.size()) - 1;
  return int(cache.offsets.size());
}

void closeLongTiff() { t_longTiff.close(); }

ImageError readLongTiffPage(const std::string& path, int page, vips::VImage& out,
                            ReadParams& params) {
  if (longTiffPages(path) <= page || page < 0)
    return makeError(ImageErrorKind::Other, QStringLiteral("page %1 does not exist").arg(page));
  // The pages are read in order: the next directory is one step on. (A jump by offset makes
  // libtiff walk the file from its start to learn the directory's number.)
  LongTiff& cache = t_longTiff;
  TIFF* tif = cache.tif.get();
  const bool there = page == cache.current ||
                     (page == cache.current + 1 ? TIFFReadDirectory(tif) != 0
                                                : TIFFSetDirectory(tif, tdir_t(page)) != 0);
  if (!there) {
    cache.close();
    return tiffFailure(QStringLiteral("cannot read page %1").arg(page));
  }
  cache.current = page;
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0)
    return tiffFailure(QStringLiteral("page %1 has no pixels").arg(page));
  if (qint64(width) * height > kMaxDecodedPixels)
    return makeError(
        ImageErrorKind::Other,
        QStringLiteral("page %1: %2 x %3 pixels is too large to decode (at most %4 pixels)")
            .arg(page)
            .arg(width)
            .arg(height)
            .arg(kMaxDecodedPixels));
  std::uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_RGB, extra = 0,
                unit = RESUNIT_INCH;
  std::uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);

  // The RGBA interface decodes every photometric and bit depth; the bytes of each pixel are
  // R, G, B, A in memory.
  std::vector<std::uint32_t> rgba(std::size_t(width) * height);
  if (!TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
    return tiffFailure(QStringLiteral("cannot read page %1").arg(page));
  vips::VImage pixels = vips::VImage::new_from_memory(rgba.data(), rgba.size() * 4, int(width),
                                                      int(height), 4, VIPS_FORMAT_UCHAR);
  const bool grey = samples - extra <= 1 && photometric != PHOTOMETRIC_PALETTE;
  const bool alpha = extra > 0;
  if (grey)
    pixels =
        alpha ? pixels.extract_band(0).bandjoin(pixels.extract_band(3)) : pixels.extract_band(0);
  else if (!alpha)
    pixels = pixels.extract_band(0, vips::VImage::option()->set("n", 3));
  pixels = pixels.copy(vips::VImage::option()->set(
      "interpretation", grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
  out = pixels.copy_memory();  // the page owns its pixels; the buffer above goes

  params.Loader = QStringLiteral("tiffload");
  params.PageCount = int(t_longTiff.offsets.size());
  params.OriginalWidth = int(width);
  params.OriginalHeight = int(height);
  params.SamplesPerPixel = samples;
  params.BitsPerSample = bits;
  float xres = 0, yres = 0;
  const bool stated = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0;
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  params.DpiX = stated && unit != RESUNIT_NONE ? std::round(xres * perInch * 100) / 100 : -1;
  params.DpiY = stated && unit != RESUNIT_NONE && yres > 0 ? std::round(yres * perInch * 100) / 100
                                                           : params.DpiX;
  params.GifDelay = -1;
  params.Exif.clear();
  params.Iptc.clear();
  params.Xmp.clear();
  params.ExifModel.clear();
  params.ExifSoftware.clear();
  params.ExifDateTimeOriginal.clear();
  params.ExifExposureTime = params.ExifFNumber = params.ExifFocalLength = -1;
  return {};
}

}  // namespace talvenor::imaging::detail
