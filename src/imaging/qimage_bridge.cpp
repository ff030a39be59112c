// The bridge between the working image and QImage, on which watermarks are drawn.
//
// QImage::Format_RGBA8888_Premultiplied has the byte order R, G, B, A in memory, the same as a
// 4-band vips image, so rows are copied as they are (bytesPerLine is padded, hence row by row).
#include <algorithm>
#include <cstring>

#include <vips/vips8>

#include "imaging_p.h"

namespace talvenor::imaging {

using detail::makeError;
using vips::VImage;

namespace {

VImage toRgba(const VImage& in) {
  VImage rgb = in;
  if (rgb.bands() < 3) {
    // Grey (with or without alpha) to sRGB by repeating the grey band.
    VImage grey = rgb.extract_band(0);
    rgb = VImage::bandjoin({grey, grey, grey});
    if (in.has_alpha()) rgb = rgb.bandjoin(in.extract_band(in.bands() - 1));
  }
  if (!rgb.has_alpha() || rgb.bands() == 3) rgb = rgb.bandjoin_const({255});
  return rgb.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

QImage toQImage(const WorkImage& image) {
  if (image.isEmpty()) return {};
  try {
    VImage rgba = toRgba(image.impl().image);
    if (image.hasAlpha())
      rgba = rgba.premultiply().round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
    const std::vector<std::uint8_t> pixels = detail::packedPixels(rgba);
    QImage out(rgba.width(), rgba.height(), QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return {};
    const std::size_t row = std::size_t(rgba.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y)
      std::memcpy(out.scanLine(y), pixels.data() + row * y, row);
    return out;
  } catch (const vips::VError&) {
    detail::discardVipsError();
    return {};
  }
}

ImageError fromQImage(WorkImage& image, const QImage& source) {
  if (source.isNull()) return makeError(ImageErrorKind::Other, QStringLiteral("empty QImage"));
  const QImage src = source.format() == QImage::Format_RGBA8888_Premultiplied
                         ? source
                         : source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const int w = src.width(), h = src.height();
  const std::size_t row = std::size_t(w) * 4;
  std::vector<std::uint8_t> pixels(row * h);
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const uchar* line = src.constScanLine(y);
    std::memcpy(pixels.data() + row * y, line, row);
    for (int x = 0; opaque && x < w; ++x) opaque = line[x * 4 + 3] == 255;
  }
  try {
    VImage rgba = detail::imageFromMemory(pixels.data(), w, h, 4);
    VImage out;
    if (opaque)
      out = rgba.extract_band(0, VImage::option()->set("n", 3));
    else
      out = rgba.unpremultiply().round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
    image.impl().image = out.copy_memory();
    image.impl().loaded = true;
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

ImageError compositeOver(WorkImage& image, const QImage& overlay, int x, int y) {
  if (image.isEmpty()) return makeError(ImageErrorKind::Other, QStringLiteral("no image loaded"));
  if (overlay.isNull()) return {};
  const QImage src = overlay.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const std::size_t row = std::size_t(src.width()) * 4;
  std::vector<std::uint8_t> pixels(row * src.height());
  for (int r = 0; r < src.height(); ++r)
    std::memcpy(pixels.data() + row * r, src.constScanLine(r), row);
  try {
    VImage base = image.impl().image;
    const bool baseAlpha = base.has_alpha();
    VImage top = detail::imageFromMemory(pixels.data(), src.width(), src.height(), 4);
    VImage rgbBase = base.bands() < 3 ? toRgba(base) : base;
    if (base.bands() < 3 && !baseAlpha)
      rgbBase = rgbBase.extract_band(0, VImage::option()->set("n", 3));
    // composite2 expects unpremultiplied input and premultiplies itself.
    top = top.unpremultiply().cast(VIPS_FORMAT_UCHAR);
    // Only the area under the overlay is blended (a watermark covers a small part of the
    // picture); the rest of the image passes through untouched.
    const int left = std::max(0, x), up = std::max(0, y);
    const int right = std::min(rgbBase.width(), x + src.width());
    const int bottom = std::min(rgbBase.height(), y + src.height());
    VImage out = rgbBase;
    if (right > left && bottom > up) {
      VImage area = rgbBase.extract_area(left, up, right - left, bottom - up);
      VImage blended = area.composite2(top, VIPS_BLEND_MODE_OVER,
                                       VImage::option()->set("x", x - left)->set("y", y - up));
      blended = blended.cast(VIPS_FORMAT_UCHAR);
      // composite2 always adds alpha: an opaque image stays opaque.
      if (!baseAlpha) blended = blended.extract_band(0, VImage::option()->set("n", 3));
      if (!baseAlpha && rgbBase.bands() > 3)
        out = rgbBase.extract_band(0, VImage::option()->set("n", 3));
      out = out.insert(blended, left, up);
    }
    image.impl().image =
        out.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

}  // namespace talvenor::imaging
