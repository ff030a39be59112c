// Geometric operations of the pipeline on the working image: exact resampling, canvas resize,
// rotation and crop. Each replaces the image's pixels by a new (lazy) vips image; nothing is
// computed until the image is written or converted.
#include <cmath>

#include <vips/vips8>

#include "imaging_p.h"

namespace talvenor::imaging {

using detail::makeError;
using vips::VImage;

namespace {

ImageError requireImage(const WorkImage& image) {
  if (image.isEmpty()) return makeError(ImageErrorKind::Other, QStringLiteral("no image loaded"));
  return {};
}

VipsCompassDirection direction(HAlign h, VAlign v) {
  static const VipsCompassDirection table[3][3] = {
      {VIPS_COMPASS_DIRECTION_NORTH_WEST, VIPS_COMPASS_DIRECTION_NORTH,
       VIPS_COMPASS_DIRECTION_NORTH_EAST},
      {VIPS_COMPASS_DIRECTION_WEST, VIPS_COMPASS_DIRECTION_CENTRE, VIPS_COMPASS_DIRECTION_EAST},
      {VIPS_COMPASS_DIRECTION_SOUTH_WEST, VIPS_COMPASS_DIRECTION_SOUTH,
       VIPS_COMPASS_DIRECTION_SOUTH_EAST}};
  return table[int(v)][int(h)];
}

// Interpolating operations mix colours with their neighbours; with alpha they must work on
// premultiplied samples or transparent pixels bleed their (meaningless) colour into the edges.
template <typename Op>
VImage withPremultipliedAlpha(const VImage& in, Op op) {
  if (!in.has_alpha()) return op(in).cast(VIPS_FORMAT_UCHAR);
  VImage out = op(in.premultiply()).unpremultiply();
  return out.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
}

// A grey picture that gets a coloured fill (border, canvas, corners) becomes a colour picture
// first: the colour asked for must not turn into its grey value.
VImage colourFor(const VImage& in, TColor fill) {
  const int r = fill & 0xFF, g = (fill >> 8) & 0xFF, b = (fill >> 16) & 0xFF;
  if (in.bands() >= 3 || (r == g && g == b)) return in;
  return in.colourspace(VIPS_INTERPRETATION_sRGB);
}

}  // namespace

namespace detail {

VImage resampled(const VImage& in, int width, int height, ResampleFilter filter) {
  const VipsKernel kernel = filter == ResampleFilter::Nearest    ? VIPS_KERNEL_NEAREST
                            : filter == ResampleFilter::Bilinear ? VIPS_KERNEL_LINEAR
                                                                 : VIPS_KERNEL_CUBIC;
  const double hscale = double(width) / in.width();
  const double vscale = double(height) / in.height();
  auto op = [&](const VImage& src) {
    return src.resize(hscale, VImage::option()->set("vscale", vscale)->set("kernel", kernel));
  };
  VImage out = filter == ResampleFilter::Nearest ? op(in) : withPremultipliedAlpha(in, op);
  // libvips rounds the scaled size; guard the exact size the caller asked for.
  if (out.width() != width || out.height() != height)
    out = out.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height,
                      VImage::option()->set("extend", VIPS_EXTEND_COPY));
  return out;
}

}  // namespace detail

ImageError resample(WorkImage& image, int width, int height, ResampleFilter filter) {
  if (ImageError error = requireImage(image)) return error;
  if (width <= 0 || height <= 0)
    return makeError(ImageErrorKind::Other,
                     QStringLiteral("invalid size %1 x %2").arg(width).arg(height));
  VImage in = image.impl().image;
  if (width == in.width() && height == in.height()) return {};
  try {
    image.impl().image = detail::resampled(in, width, height, filter);
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

ImageError resizeCanvas(WorkImage& image, int width, int height, HAlign h, VAlign v, TColor fill) {
  if (ImageError error = requireImage(image)) return error;
  if (width <= 0 || height <= 0)
    return makeError(ImageErrorKind::Other,
                     QStringLiteral("invalid size %1 x %2").arg(width).arg(height));
  try {
    VImage in = colourFor(image.impl().image, fill);
    image.impl().image =
        in.gravity(direction(h, v), width, height,
                   VImage::option()
                       ->set("extend", VIPS_EXTEND_BACKGROUND)
                       ->set("background", detail::colorToVector(fill, in.bands())));
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

ImageError rotate(WorkImage& image, double degrees, TColor fill) {
  if (ImageError error = requireImage(image)) return error;
  double angle = std::fmod(degrees, 360.0);
  if (angle < 0) angle += 360.0;
  try {
    VImage in = image.impl().image;
    // Right angles are exact transpositions; libvips' fixed angles turn clockwise.
    if (angle == 0) return {};
    if (angle == 90) {
      image.impl().image = in.rot(VIPS_ANGLE_D270);
      return {};
    }
    if (angle == 180) {
      image.impl().image = in.rot(VIPS_ANGLE_D180);
      return {};
    }
    if (angle == 270) {
      image.impl().image = in.rot(VIPS_ANGLE_D90);
      return {};
    }
    // Corners get the fill colour at full alpha; the interpolation runs on premultiplied
    // samples, so the fill must be premultiplied too (it is opaque: unchanged).
    in = colourFor(in, fill);
    const std::vector<double> background = detail::colorToVector(fill, in.bands());
    auto op = [&](const VImage& src) {
      return src.rotate(-angle,
                        VImage::option()
                            ->set("background", background)
                            ->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
    };
    image.impl().image = withPremultipliedAlpha(in, op);
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

ImageError crop(WorkImage& image, int x, int y, int width, int height) {
  if (ImageError error = requireImage(image)) return error;
  VImage in = image.impl().image;
  // Clip the rectangle to the image: a crop never invents pixels.
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(in.width(), x + width), bottom = std::min(in.height(), y + height);
  if (right <= left || bottom <= top)
    return makeError(ImageErrorKind::Other, QStringLiteral("crop rectangle outside the image"));
  try {
    image.impl().image = in.extract_area(left, top, right - left, bottom - top);
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  }
}

}  // namespace talvenor::imaging
