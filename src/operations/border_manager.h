// TPBBorderManager: adds a solid-colour border around the working image by growing its canvas
// on each side. Holds no state.
//
// ApplyBorder (pipeline step 3) reads widths in pixels or, with BorderMethod 1, in percent of the
// current image size (each side rounded half to even from a long double factor W / 100).
// PreviewBorder takes the four widths as pixels, for the preview that has already scaled them.
// Negative widths count as 0. The image's background colour is the same afterwards as before.
// Errors are the imaging adapter's and end a conversion.
#pragma once

#include "imaging.h"
#include "records.h"

namespace talvenor {

class TPBBorderManager {
 public:
  // Nothing happens when info is nullptr or info->ApplyBorder is false.
  imaging::ImageError ApplyBorder(imaging::WorkImage& image, const TBorderInfo* info) const;
  // Widths taken as pixels; ApplyBorder and BorderMethod are not looked at. nullptr does nothing.
  imaging::ImageError PreviewBorder(imaging::WorkImage& image, const TBorderInfo* info) const;

  // The four widths in pixels ApplyBorder adds to an image of width x height: left, right, top,
  // bottom (all 0 when the border is off).
  struct Widths {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
  };
  static Widths BorderWidths(const TBorderInfo* info, int width, int height);
};

}  // namespace talvenor
