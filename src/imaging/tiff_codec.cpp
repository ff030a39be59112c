// TIFF pages through libtiff, one page per open/write/close cycle, so a multi-page file is
// complete after every page.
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
#include <cstring>
#include <mutex>

#include <QString>

#include <tiffio.h>

#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

thread_local QString t_tiffError;

void tiffErrorHandler(const char* module, const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  t_tiffError = module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(text))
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
  const QString reason = t_tiffError.isEmpty() ? what : what + QStringLiteral(": ") + t_tiffError;
  t_tiffError.clear();
  return makeError(ImageErrorKind::Other, reason);
}

// One row packed for the given bit depth; for 1-bit rows 1 is black (min-is-white).
void packRow(const Raster& raster, int y, std::vector<std::uint8_t>& out) {
  const std::uint8_t* src = raster.pixels.data() + std::size_t(y) * raster.width * (raster.indexed ? 1 : raster.bands);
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

ImageError writeTiffPage(const WorkImage& image, const std::string& path, bool append,
                         const ProgressFn& progress) {
  installHandlers();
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
      raster = directRaster(flattenOnto(imageFromMemory(raster.pixels.data(), raster.width,
                                                        raster.height, raster.bands),
                                        image.background()));
    }
  }

  TIFF* tif = TIFFOpen(path.c_str(), append ? "a" : "w");
  if (!tif) return tiffFailure(QStringLiteral("cannot open the TIFF file"));

  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, append ? FILETYPE_PAGE : 0);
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
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, raster.bands >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (raster.bands == 2 || raster.bands == 4) {
      const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
  }

  switch (code) {
    case 1: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE); break;
    case 2:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
      break;
    case 3:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
      break;
    case 4: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4); break;
    case 5: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW); break;
    case 6:
    case 7:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(info->JpegQuality, 1, 100));
      if (raster.bands == 3) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      }
      break;
    case 8: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS); break;
    case 9:
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      TIFFSetField(tif, TIFFTAG_ZIPQUALITY, std::clamp(info->ZipLevel, 1, 9));
      break;
    case 10: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE); break;
    default: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE); break;
  }
  if (const auto resolution = outputResolution(image)) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(resolution->x));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(resolution->y));
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

  // The pixels are already computed: the rows go out without a cancellation point, so an
  // appended page is never left half written.
  std::vector<std::uint8_t> row;
  for (int y = 0; y < raster.height; ++y) {
    packRow(raster, y, row);
    if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0) {
      TIFFClose(tif);
      return tiffFailure(QStringLiteral("cannot write the TIFF page"));
    }
  }
  if (!TIFFWriteDirectory(tif)) {
    TIFFClose(tif);
    return tiffFailure(QStringLiteral("cannot write the TIFF directory"));
  }
  TIFFClose(tif);
  return {};
}

}  // namespace talvenor::imaging::detail
