// TResizeGeometry: turns a resize setting into pixel sizes and applies it to the working image.
//
// For a source of Ow x Oh pixels:
//   GetResizeSize   - the output frame (what the finished picture measures before any border);
//   GetResampleSize - the size the pixels themselves are resampled to (Center fits inside the
//                     frame, Crop covers it);
//   GetTargertSize  - the finished output size including the border.
// Numbers follow the house rules: ratios are doubles multiplied in long double (80-bit extended)
// before truncation, "round" is RoundHalfEven.
//
// Image steps. ResampleImage (pipeline step 1) and ResizeImage (step 4, the canvas of the Center
// rule) change the working image and return the imaging adapter's error, which the caller treats
// as fatal for the run. Neither changes anything when the setting asks for no change.
//
// Stateless: every member is const and keeps nothing, so any thread may use any instance (the
// parallel runner's workers use ResizeGeometry()).
#pragma once

#include <cstdint>

#include "imaging.h"
#include "records.h"

namespace talvenor {

class TResizeGeometry {
 public:
  // Output frame of an Ow x Oh source. Info nullptr or without payload: (Ow, Oh).
  void GetResizeSize(int Ow, int Oh, const TResizeInfo* Info, int& Width, int& Height) const;
  // Size the pixels are resampled to: the frame, fitted inside it (Center) or covering it (Crop).
  void GetResampleSize(int Ow, int Oh, const TResizeInfo* Info, int& Width, int& Height) const;
  // The Ow x Oh aspect ratio scaled to cover Iw x Ih (may fall one pixel short through the
  // truncation). Ow or Oh 0: W and H are left unchanged.
  void FitCrop(int Ow, int Oh, int Iw, int Ih, int& W, int& H) const;
  // Finished output size of the source described by Params (its OriginalWidth/Height), with the
  // resize PRs and the border Pb (either may be nullptr).
  void GetTargertSize(const TResizeInfo* PRs, const TBorderInfo* Pb,
                      const imaging::ReadParams& Params, int& Tw, int& Th) const;

  // ---- Image steps ----------------------------------------------------------------------

  // Pipeline step 1: resamples the image to GetResampleSize of its current size with the
  // setting's filter; for the Crop rule also cuts the overflow to the frame, centred. An image
  // the reader already reduced (ReadParams::ResampledOnLoad) counts with its stored size.
  imaging::ImageError ResampleImage(const TResizeInfo* Info, imaging::WorkImage& image) const;
  // Pipeline step 4: for the Center rule, centres the image (border included) on a canvas of the
  // frame size plus the border, filled with the setting's Background. Leaves the image's
  // background colour white afterwards.
  imaging::ImageError ResizeImage(const TResizeInfo* Info, const TBorderInfo* BorderInfo,
                                  imaging::WorkImage& image) const;
};

// A geometry for any thread.
const TResizeGeometry& ResizeGeometry();

// The resampling filter of a Filter code (0 nearest, 1 bilinear, 2 bicubic; others bilinear).
imaging::ResampleFilter ResampleFilterOf(std::int32_t filterCode);

}  // namespace talvenor
