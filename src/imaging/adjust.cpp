// Colour operations on libvips; the formulas are in adjust.h.
//
// libvips (through GLib) comes before any Qt header: Qt's "signals" keyword macro would break
// GLib's headers.
#include <vips/vips8>

#include "adjust.h"

#include <algorithm>
#include <vector>

#include "imaging_p.h"
#include "work_image_p.h"

namespace talvenor::imaging {

namespace {

using vips::VImage;

// Minimum amplitude at which a Gaussian mask is cut, relative to its centre: with sigma r / 2
// the mask reaches about 1.2 r pixels each side, so even a radius of 1 blurs.
constexpr double kMinAmplitude = 0.05;

ImageError failure(const vips::VError& e) {
  detail::discardVipsError();
  return ImageError{ImageErrorKind::Other, QString::fromUtf8(e.what()).trimmed()};
}

bool hasAlphaBand(const VImage& in) { return in.bands() == 2 || in.bands() == 4; }

// The colour bands and, when present, the alpha band of an 8-bit image.
struct Split {
  VImage colour;
  VImage alpha;
  bool hasAlpha = false;
};

Split split(const VImage& in) {
  Split s;
  s.hasAlpha = hasAlphaBand(in);
  s.colour = s.hasAlpha ? in.extract_band(0, VImage::option()->set("n", in.bands() - 1)) : in;
  if (s.hasAlpha) s.alpha = in.extract_band(in.bands() - 1);
  return s;
}

// Rounds a float image to the nearest 8-bit value; the cast saturates at 0 and 255.
VImage toUchar(const VImage& f) { return f.rint().cast(VIPS_FORMAT_UCHAR); }

VImage join(const VImage& colour, const Split& s, VipsInterpretation interpretation) {
  VImage out = s.hasAlpha ? colour.bandjoin(s.alpha) : colour;
  return out.copy(VImage::option()->set("interpretation", interpretation));
}

VImage luma(const VImage& rgb) {
  return rgb.extract_band(0).linear(0.299, 0) + rgb.extract_band(1).linear(0.587, 0) +
         rgb.extract_band(2).linear(0.114, 0);
}

VImage gaussian(const VImage& f, double sigma) {
  return f.gaussblur(
      sigma,
      VImage::option()->set("min_ampl", kMinAmplitude)->set("precision", VIPS_PRECISION_FLOAT));
}

template <typename Op>
ImageError apply(WorkImage& image, Op op) {
  if (!image.impl().loaded) return {};
  try {
    image.impl().image = op(image.impl().image);
    return {};
  } catch (const vips::VError& e) {
    return failure(e);
  }
}

}  // namespace

ImageError toGrey(WorkImage& image) {
  return apply(image, [](const VImage& in) {
    const Split s = split(in);
    if (s.colour.bands() < 3) return in;
    const VImage y = toUchar(luma(s.colour.cast(VIPS_FORMAT_FLOAT)));
    return join(VImage::bandjoin(std::vector<VImage>{y, y, y}), s, in.interpretation());
  });
}

ImageError adjustBrightnessContrastSaturation(WorkImage& image, int brightness, int contrast,
                                              int saturation) {
  if (brightness == 0 && contrast == 0 && saturation == 0) return {};
  return apply(image, [=](const VImage& in) {
    const Split s = split(in);
    VImage f = s.colour.cast(VIPS_FORMAT_FLOAT);
    if (brightness != 0) {
      const double offset = brightness < 0 ? 255.0 * brightness / 100 : 255.0 * brightness / 512;
      f = f.linear(1.0, offset);
    }
    if (contrast != 0) {
      const double c = std::clamp(contrast, -100, 100);
      const double k = c < 0 ? 1 + c / 100 : 1 + 3 * c / 100;
      f = f.linear(k, 127.5 * (1 - k));
    }
    if (saturation != 0 && f.bands() >= 3) {
      const double k =
          saturation < 0 ? 1 + std::max(saturation, -100) / 100.0 : 1 + 2.0 * saturation / 512;
      f = f.linear(k, 0) + luma(f).linear(1 - k, 0);
    }
    return join(toUchar(f), s, in.interpretation());
  });
}

ImageError blur(WorkImage& image, int radius) {
  if (radius <= 0) return {};
  return apply(image, [=](const VImage& in) {
    const double sigma = radius / 2.0;
    if (!hasAlphaBand(in)) {
      return toUchar(gaussian(in.cast(VIPS_FORMAT_FLOAT), sigma))
          .copy(VImage::option()->set("interpretation", in.interpretation()));
    }
    // Blur premultiplied samples so that the colour of transparent pixels does not bleed in.
    const VImage blurred = gaussian(in.premultiply(), sigma).unpremultiply();
    return toUchar(blurred).copy(VImage::option()->set("interpretation", in.interpretation()));
  });
}

ImageError sharpen(WorkImage& image, int amount, int neighbourhood) {
  if (amount <= 0 || neighbourhood <= 0) return {};
  return apply(image, [=](const VImage& in) {
    const Split s = split(in);
    const VImage f = s.colour.cast(VIPS_FORMAT_FLOAT);
    const double gain = 2.0 * amount / 100;
    const VImage detail = f - gaussian(f, neighbourhood / 2.0);
    return join(toUchar(f + detail.linear(gain, 0)), s, in.interpretation());
  });
}

ImageError resampleNoFilter(WorkImage& image, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  return apply(image, [=](const VImage& in) {
    if (in.width() == width && in.height() == height) return in;
    VImage out = in.resize(static_cast<double>(width) / in.width(),
                           VImage::option()
                               ->set("vscale", static_cast<double>(height) / in.height())
                               ->set("kernel", VIPS_KERNEL_NEAREST));
    // libvips rounds the scaled size; make it exactly the size asked for.
    if (out.width() != width || out.height() != height)
      out = out.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height,
                        VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
  });
}

}  // namespace talvenor::imaging
