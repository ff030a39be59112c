// Colour operations of the imaging adapter: grey, brightness/contrast/saturation, blur, sharpen,
// and resampling without a filter. They work on 8-bit sRGB or grey images and keep the band
// layout. An alpha band is carried through unchanged, except by blur, which blurs premultiplied
// samples (alpha included) so that the colour of transparent pixels does not bleed. An empty
// image is left alone. Every value is computed in float and saturates at 0 and 255 (rounded to
// nearest) on the way back to 8 bits. Library failures come back as ImageError (kind Other).
//
// Formulas, v a channel value 0..255, Y = 0.299 R + 0.587 G + 0.114 B (Rec. 601 luma):
//
//   toGrey:        R = G = B = Y; the band count stays (an RGB image stays RGB).
//   brightness b (-100..512; a positive panel value arrives multiplied by 5.12):
//                  v' = v + 255 * b / 100 for b < 0,  v' = v + 255 * b / 512 for b > 0
//                  (-100 gives black, 512 white).
//   contrast c (-100..100), about the mid grey 127.5:
//                  v' = 127.5 + (v - 127.5) * k,  k = 1 + c / 100 for c < 0 (-100: flat grey),
//                  k = 1 + 3 c / 100 for c > 0 (100: four times the contrast).
//   saturation s (-100..512; positive arrives multiplied by 5.12), about the pixel's luma:
//                  v' = Y + (v - Y) * k,  k = 1 + s / 100 for s < 0 (-100: grey),
//                  k = 1 + 2 s / 512 for s > 0 (512: three times the saturation).
//   adjustBrightnessContrastSaturation applies brightness, then contrast, then saturation,
//   in one pass without intermediate rounding.
//   blur r (radius in pixels, 0..10): Gaussian of sigma r / 2, kernel cut where the weight falls
//                  below 0.05 of the centre, i.e. about 1.2 r pixels each side (so a radius of
//                  1 still blurs).
//   sharpen a (amount 0..100), n (neighbourhood in pixels): unsharp mask on the colour bands
//                  v' = v + 2 a / 100 * (v - G(v)),  G = the Gaussian above with sigma n / 2.
//   resampleNoFilter: every output pixel copies the nearest source pixel (no interpolation).
//
// Each operation is monotonic in its parameter: a larger brightness never darkens a pixel, a
// larger saturation never moves a channel towards the luma, and so on.
#pragma once

#include "imaging.h"

namespace talvenor::imaging {

ImageError toGrey(WorkImage& image);
ImageError adjustBrightnessContrastSaturation(WorkImage& image, int brightness, int contrast,
                                              int saturation);
ImageError blur(WorkImage& image, int radius);
ImageError sharpen(WorkImage& image, int amount, int neighbourhood);
// Exactly width x height (each at least 1), nearest pixel.
ImageError resampleNoFilter(WorkImage& image, int width, int height);

}  // namespace talvenor::imaging
