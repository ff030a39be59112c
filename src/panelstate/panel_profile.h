// The panel state as a profile and as the settings of a job.
//
// CreateProfile stores the panels the way a profile keeps them; ApplyProfile fills a panel
// state from a stored profile (settings the profile leaves nil are switched off, everything it
// does not store keeps its current value). JobSettingsFromPanels gives the settings part of the
// convert command's job; job assembly (AssembleJob) adds the sources, the output names, the
// animated-GIF frame size and the per-source watermark texts.
#pragma once

#include <QString>

#include "panel_state.h"
#include "profile_records.h"
#include "records.h"

namespace talvenor {

class TPBPictureInfoManager;

TProfile CreateProfile(const PanelState& state, const QString& name);
void ApplyProfile(const TProfile& profile, PanelState& state);

// Whether the chosen format gathers everything into one document ("In one document" of PDF or
// TIFF, "Animated Gif").
bool InOneDocument(const FormatPanelState& format);
// The output name pattern of the job: the rename pattern, or the one-document file name.
QString OutputNamePattern(const PanelState& state);

// Format, PFormatInfo, PSizeInfo, PWMInfo (text resolved for the selected image), PCorrect
// (IsPre false), PBorder, PreNameIdx, EdtName, DesFolder, InOneDoc and ConvertMode of the
// convert command's job; SrcFiles and ImageCount from `sources`.
TConvertInfo JobSettingsFromPanels(const PanelState& state, const PanelSources& sources,
                                   const QString& appName, TPBPictureInfoManager& pictureInfo);

}  // namespace talvenor
