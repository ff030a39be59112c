// TPBResizeManager: turns a resize setting into pixel sizes, applies it to the working image,
// and keeps the resize presets loaded from the per-user preset folder.
//
// Geometry. For a source of Ow x Oh pixels:
//   GetResizeSize   - the output frame (what the finished picture measures before any border);
//   GetResampleSize - the size the pixels themselves are resampled to (Center fits inside the
//                     frame, Crop covers it);
//   GetTargertSize  - the finished output size including the border.
// Numbers follow the house rules: ratios are doubles multiplied in long double (80-bit extended)
// before truncation, "round" is RoundHalfEven. All geometry is stateless and const: it works on
// any instance, with or without presets.
//
// Image steps. ResampleImage (pipeline step 1) and ResizeImage (step 4, the canvas of the Center
// rule) change the working image and return the imaging adapter's error, which the caller treats
// as fatal for the run. Neither changes anything when the setting asks for no change.
//
// Presets. The manager owns every TResizePreset it loads for its whole life; GetPercentPreset and
// GetSizePreset lend them out (nullptr for an index out of range). Percent presets are kept in
// ascending Percent order (equal percentages in file order), size presets in loading order.
//
// Not thread-safe: GUI thread only, like everything that uses it.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "imaging.h"
#include "records.h"

namespace talvenor {

// A named resize setting shown in the resize panel's preset boxes.
struct TResizePreset {
  QString Name;
  TResizeInfo Info;
};
using PResizePreset = const TResizePreset*;

class TPBResizeManager {
 public:
  TPBResizeManager();
  ~TPBResizeManager();
  TPBResizeManager(const TPBResizeManager&) = delete;
  TPBResizeManager& operator=(const TPBResizeManager&) = delete;

  // ---- Geometry (stateless) -------------------------------------------------------------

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

  // ---- Presets --------------------------------------------------------------------------

  // Makes PresetPath (created with its parents when missing) the preset folder; a folder that
  // cannot be created leaves the previous one.
  void Init(const QString& PresetPath);
  // Does nothing; the window calls it on close.
  void Shutdown();
  // Appends the presets of every "*.xml" file of the preset folder (folder listing order).
  // Returns false with a message at the first file that is not well-formed XML or holds a
  // numeric attribute that is not an integer; presets read before it stay, later files are not
  // read. Without a preset folder nothing is scanned.
  bool LoadResizePreset(QString* errorMessage = nullptr);

  int PercentPresetCount() const { return static_cast<int>(FPercentPresets.size()); }
  int SizePresetCount() const { return static_cast<int>(FSizePersets.size()); }
  PResizePreset GetPercentPreset(int Index) const;
  PResizePreset GetSizePreset(int Index) const;
  QString PresetPath() const { return FPresetPath; }  // ends with "/", or empty

 private:
  QString FPresetPath;
  std::vector<std::unique_ptr<TResizePreset>> FPercentPresets;
  std::vector<std::unique_ptr<TResizePreset>> FSizePersets;
};

// The process-wide manager shared by the engine, the preview, the panels and the wildcards.
// Created on first use; lives until the process ends. Mini mode makes its own instance instead.
TPBResizeManager& ResizeManager();

// The resampling filter of a Filter code (0 nearest, 1 bilinear, 2 bicubic; others bilinear).
imaging::ResampleFilter ResampleFilterOf(std::int32_t filterCode);

}  // namespace talvenor
