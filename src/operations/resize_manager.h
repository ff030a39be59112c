// TPBResizeManager: the resize geometry (TResizeGeometry, resize_geometry.h) together with the
// resize presets loaded from the per-user preset folder.
//
// Presets. The manager owns every TResizePreset it loads for its whole life; GetPercentPreset and
// GetSizePreset lend them out (nullptr for an index out of range). Percent presets are kept in
// ascending Percent order (equal percentages in file order), size presets in loading order.
//
// The presets are not thread-safe: GUI thread only. The geometry it inherits is stateless and may
// be used from any thread (better through ResizeGeometry(), which has no presets at all).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "records.h"
#include "resize_geometry.h"

namespace talvenor {

// A named resize setting shown in the resize panel's preset boxes.
struct TResizePreset {
  QString Name;
  TResizeInfo Info;
};
using PResizePreset = const TResizePreset*;

class TPBResizeManager : public TResizeGeometry {
 public:
  TPBResizeManager();
  ~TPBResizeManager();
  TPBResizeManager(const TPBResizeManager&) = delete;
  TPBResizeManager& operator=(const TPBResizeManager&) = delete;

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

}  // namespace talvenor
