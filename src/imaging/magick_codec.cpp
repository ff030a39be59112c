// BMP, TGA, PSD, PCX and ICO through Magick++.
//
// The image is encoded into memory and written to the (temporary) path by us, so that nothing
// in the path is read as an ImageMagick option (brackets, colons).
//   BMP: version 3 header; colour modes 0 24-bit, 1 256 colours (RLE8 with Compression 1),
//        2 16 colours (4-bit), 3 black and white (1-bit); transparency blended on the background.
//   PCX: the same colour modes, run-length encoding with Compression 1. ImageMagick's PCX
//        writer has no 1-bit layout: black and white is dithered to two colours but stored in
//        RGB planes.
//   TGA: colour modes 0 RGBA, 1 RGB (alpha dropped, not blended), 2 256 colours; RLE when
//        Compressed > 0; transparency kept otherwise.
//   PSD: the pixels as they are (alpha kept), RLE; with alpha, the flattened picture is matted
//        onto white and the layer holds the pixels.
//   ICO: one entry per icon table entry, resampled to its square size; 32-bit entries are RGBA,
//        8-bit entries a 256-colour palette. Without a table: one 32-bit entry, the longer side
//        capped at 256.
#include <cmath>

#include <QFile>

#include <Magick++.h>

#include "local_files.h"
#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

Magick::Image magickFromRaster(const Raster& source) {
  const Raster raster = source.indexed ? expand(source) : source;
  const char* map = raster.bands == 1 ? "I" : raster.bands == 3 ? "RGB" : "RGBA";
  std::vector<std::uint8_t> data = raster.pixels;
  if (raster.bands == 2) {  // grey + alpha: no such map, widen to RGBA
    data.resize(std::size_t(raster.width) * raster.height * 4);
    for (std::size_t i = std::size_t(raster.width) * raster.height; i-- > 0;) {
      const std::uint8_t g = raster.pixels[i * 2], a = raster.pixels[i * 2 + 1];
      data[i * 4] = data[i * 4 + 1] = data[i * 4 + 2] = g;
      data[i * 4 + 3] = a;
    }
    map = "RGBA";
  }
  Magick::Image image(std::size_t(raster.width), std::size_t(raster.height), map, Magick::CharPixel,
                      data.data());
  image.quiet(true);
  if (source.indexed) {
    // The colours are already reduced: quantising to the palette size is lossless and turns
    // the image into a palette image, which is what selects the writers' palette layouts.
    if (source.indexBits == 1 && source.paletteSize() == 2 && source.palette[0] == 0 &&
        source.palette[4] == 255) {
      // Black and white: a two-entry grey palette, which every writer stores as 1 bit.
      // (A grey colour space would be turned back into direct RGB by the PCX writer.)
      image.quantizeColors(2);
      image.quantizeDither(false);
      image.quantize();
      image.type(Magick::PaletteType);
    } else {
      image.quantizeColors(std::size_t(std::max(2, source.paletteSize())));
      image.quantizeDither(false);
      image.quantize();
      image.type(source.transparentIndex >= 0 ? Magick::PaletteMatteType : Magick::PaletteType);
    }
  } else if (std::string(map) == "RGBA") {
    image.matte(true);
  }
  return image;
}

Raster rasterByDepthMode(const vips::VImage& pixels, int mode) {
  switch (mode) {
    case 0: {
      const vips::VImage grey = pixels.extract_band(0);
      vips::VImage rgb = pixels.bands() < 3 ? vips::VImage::bandjoin({grey, grey, grey}) : pixels;
      return directRaster(rgb);
    }
    case 1:
      return quantise(pixels, 256, true);
    case 2:
      return quantise(pixels, 16, false);
    case 3:
      return bilevel(pixels);
    default:
      return directRaster(pixels);
  }
}

void setResolution(Magick::Image& image, const WorkImage& source) {
  if (const auto resolution = outputResolution(source)) {
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(std::size_t(std::lround(resolution->x)),
                                   std::size_t(std::lround(resolution->y))));
  }
}

ImageError writeBlob(const Magick::Blob& blob, const QString& path) {
  return writeWholeFile(path, blob.data(), blob.length());
}

std::vector<IconEntry> iconEntries(const WorkImage& image) {
  std::vector<IconEntry> entries;
  for (const IconEntry& entry : image.writeParams().IconTable) {
    if (entry.Bits == 0 || entry.Size <= 0) break;
    entries.push_back(entry);
  }
  if (entries.empty())
    entries.push_back({32, std::min(256, std::max(image.width(), image.height()))});
  return entries;
}

}  // namespace

ImageError writeMagick(const WorkImage& image, const QString& path, const QString& format,
                       const ProgressFn& progress) {
  const TFormatInfo& record = image.writeParams().Format;
  vips::VImage pixels = image.impl().image;
  try {
    Magick::Blob blob;
    if (format == QLatin1String("ICO")) {
      if (ImageError error = materialise(pixels, pixels, progress)) return error;
      std::vector<Magick::Image> frames;
      std::vector<IconEntry> entries = iconEntries(image);
      // Readers pick the first entry of a list for display: 32-bit entries go first.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const IconEntry& a, const IconEntry& b) { return a.Bits > b.Bits; });
      for (const IconEntry& entry : entries) {
        vips::VImage sized = pixels.resize(
            double(entry.Size) / pixels.width(),
            vips::VImage::option()->set("vscale", double(entry.Size) / pixels.height()));
        sized = sized.cast(VIPS_FORMAT_UCHAR);
        if (sized.width() != entry.Size || sized.height() != entry.Size)
          sized = sized.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, entry.Size, entry.Size,
                                vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        Raster raster = entry.Bits <= 8 ? quantise(sized, 1 << std::clamp(entry.Bits, 1, 8), true)
                                        : directRaster(toRgba(sized));
        Magick::Image frame = magickFromRaster(raster);
        frame.magick("ICO");
        frames.push_back(frame);
      }
      Magick::writeImages(frames.begin(), frames.end(), &blob, true);
      return writeBlob(blob, path);
    }

    Raster raster;
    Magick::CompressionType compression = Magick::NoCompression;
    if (format == QLatin1String("BMP3") || format == QLatin1String("PCX")) {
      int mode = -1, code = 0;
      if (const auto* bmp = std::get_if<TBmpInfo>(&record))
        mode = bmp->ColorMode, code = bmp->Compression;
      if (const auto* pcx = std::get_if<TPcxInfo>(&record))
        mode = pcx->ColorMode, code = pcx->Compression;
      pixels = flattenOnto(pixels, image.background());
      if (ImageError error = materialise(pixels, pixels, progress)) return error;
      raster = rasterByDepthMode(pixels, mode);
      compression = code == 1 ? Magick::RLECompression : Magick::NoCompression;
    } else if (format == QLatin1String("TGA")) {
      if (ImageError error = materialise(pixels, pixels, progress)) return error;
      const auto* tga = std::get_if<TTgaInfo>(&record);
      const int mode = tga ? tga->ColorMode : -1;
      if (mode == 0)
        raster = directRaster(toRgba(pixels));
      else if (mode == 1) {
        vips::VImage rgb =
            pixels.has_alpha()
                ? pixels.extract_band(0, vips::VImage::option()->set("n", pixels.bands() - 1))
                : pixels;
        if (rgb.bands() == 1) rgb = vips::VImage::bandjoin({rgb, rgb, rgb});
        raster = directRaster(rgb);
      } else if (mode == 2)
        raster = quantise(pixels, 256, true);
      else
        raster = directRaster(pixels);
      compression = tga && tga->Compressed > 0 ? Magick::RLECompression : Magick::NoCompression;
    } else {  // PSD
      if (ImageError error = materialise(pixels, pixels, progress)) return error;
      raster = directRaster(pixels);
      compression = Magick::RLECompression;
      if (pixels.has_alpha()) {
        // The file's flattened picture is, as readers expect it, the picture matted onto white
        // with its transparency beside it; readers take the white out again. Unmatted colours
        // come back from that as wrapped-around values (rainbow rings in soft edges). The
        // layer keeps the pixels as they are.
        const vips::VImage alpha = pixels.extract_band(pixels.bands() - 1);
        const vips::VImage composite = flattenOnto(pixels, 0x00FFFFFF).bandjoin(alpha);
        Magick::Image flat = magickFromRaster(directRaster(composite));
        Magick::Image layer = magickFromRaster(raster);
        std::vector<Magick::Image> list = {flat, layer};
        for (Magick::Image& item : list) {
          setResolution(item, image);
          item.compressType(compression);
          item.magick("PSD");
        }
        Magick::writeImages(list.begin(), list.end(), &blob, true);
        return writeBlob(blob, path);
      }
    }
    Magick::Image out = magickFromRaster(raster);
    setResolution(out, image);
    out.compressType(compression);
    out.magick(format.toStdString());
    out.write(&blob);
    return writeBlob(blob, path);
  } catch (const Magick::Exception& e) {
    return makeError(ImageErrorKind::Other, QString::fromLocal8Bit(e.what()));
  }
}

ImageError readMagickCmyk(const QString& path, int page, vips::VImage& out) {
  QFile file;
  if (!OpenFile(file, path, QIODevice::ReadOnly))
    return makeError(ImageErrorKind::CannotOpen, QStringLiteral("cannot open %1").arg(path));
  const QByteArray bytes = file.readAll();
  try {
    Magick::Image image;
    image.quiet(true);
    image.subImage(std::size_t(page));
    image.subRange(1);
    image.read(Magick::Blob(bytes.constData(), std::size_t(bytes.size())));
    const bool alpha = image.matte();
    const int width = int(image.columns()), height = int(image.rows());
    const int bands = alpha ? 5 : 4;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * bands);
    image.write(0, 0, std::size_t(width), std::size_t(height), alpha ? "CMYKA" : "CMYK",
                Magick::CharPixel, pixels.data());
    vips::VImage cmyk =
        imageFromMemory(pixels.data(), width, height, bands)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
    const Magick::Blob icc = image.profile("ICC");
    if (icc.length() > 0)
      vips_image_set_blob_copy(cmyk.get_image(), VIPS_META_ICC_NAME, icc.data(), icc.length());
    out = cmyk;
    return {};
  } catch (const Magick::Exception& e) {
    return makeError(ImageErrorKind::Other, QString::fromLocal8Bit(e.what()));
  } catch (const vips::VError& e) {
    return fromVipsException(e);
  }
}

}  // namespace talvenor::imaging::detail
