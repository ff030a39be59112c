// The task list's summaries and hints, the rename preview and the output-information line,
// computed from the panel state. Line breaks inside summaries are a single "\r".
#pragma once

#include <array>

#include <QString>

#include "panel_state.h"
#include "records.h"

namespace talvenor {

class TPBPictureInfoManager;

// The entries of the task list after its header: Formats, Resize, Watermark, Rename,
// Corrections, Border (list index = entry + 1).
enum class TaskEntry : int { Formats = 0, Resize, Watermark, Rename, Corrections, Border };
inline constexpr int kTaskEntryCount = 6;
QString TaskTitle(TaskEntry entry);

// Icon of a summary: whether the task is on (the active picture) or off.
struct TaskSummary {
  QString Caption;  // short text under the title
  QString Digest;   // the full text, shown as the entry's hint
  bool Active = true;
  bool operator==(const TaskSummary&) const = default;
};

TaskSummary UpdateFormatSummary(const PanelState& state);
TaskSummary UpdateResizeSummary(const PanelState& state);
TaskSummary UpdateWatermarkSummary(const PanelState& state);
TaskSummary UpdateRenameSummary(const PanelState& state);
TaskSummary UpdateCorrectionSummary(const PanelState& state);
TaskSummary UpdateBorderSummary(const PanelState& state);
// All six, in entry order.
std::array<TaskSummary, kTaskEntryCount> UpdateTaskSummary(const PanelState& state);

QString GetCorrectionDigest(const CorrectionPanelState& correction);
QString GetCorrectionCaption(const CorrectionPanelState& correction);

// A colour as the border summary writes it: "clBlack", "clWhite", ... for the standard colours,
// else "$" and eight hexadecimal digits of the value.
QString ColorToString(TColor color);

// ---- Rename -------------------------------------------------------------------------------

// The pattern a preset writes into the pattern field (empty for "Custom": it leaves it).
QString RenamePresetPattern(int preset);
// The preset after the pattern changed: "Custom" (0) when the pattern is not the preset's own.
int RenamePresetForPattern(int preset, const QString& pattern);
// The preview label under the preset: pattern + "." + extension, shortened to 40.
QString RenamePreviewText(const PanelState& state);

// ---- Output information --------------------------------------------------------------------

// The output name of the selected list image ("" without a selection): by the rename preset,
// with the extension of the chosen format.
QString GetOutputFileName(const PanelState& state, const PanelSources& sources,
                          TPBPictureInfoManager& pictureInfo);
// "Output file name: NAME | Output image size: W x H pixel" for the selected image (sides
// exchanged for a file turned by 90 degrees); empty without a selection.
QString OutputInfoText(const PanelState& state, const PanelSources& sources,
                       TPBPictureInfoManager& pictureInfo);

}  // namespace talvenor
