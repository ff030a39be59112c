// The rules between the option panels and inside them, on the panel state: what a choice of
// format enables elsewhere, the one-document switches, the conversion of the by-size fields
// between units and of the border values between pixels and percent.
//
// The pages apply these to their controls; the tests check them without a window.
#pragma once

#include "panel_state.h"

namespace talvenor {

// ---- Format -------------------------------------------------------------------------------

// "In one document" of PDF / TIFF and "Animated Gif": the file-name field becomes "Untitled"
// when checked and "None" when unchecked (the GIF frame field "100" / "None" as well). Setting
// the value the box already has changes nothing.
void SetPdfInOneDoc(FormatPanelState& format, bool checked);
void SetTiffInOneDoc(FormatPanelState& format, bool checked);
void SetGifAnimated(FormatPanelState& format, bool checked);
// The one-document box of a format (false for formats without one).
bool OneDocumentChecked(const FormatPanelState& format, TImageFormat which);

// What the chosen format allows on the other panels.
struct FormatEffects {
  bool ResizeEnabled = true;      // PDF disables the whole resize panel (its state is kept)
  bool SameFolderEnabled = true;  // a one-document output has one folder: the destination
  bool RenameEnabled = true;      // a one-document output is named by its own field
};
FormatEffects EffectsOf(const FormatPanelState& format);
// Unchecks "Save in the same folder as source" when the format does not allow it.
void ApplyFormatEffects(PanelState& state);

// ---- Resize -------------------------------------------------------------------------------

// Converts the width and height into `newUnit` (nothing while no unit is recorded, or for the
// same unit), clamps them into the new unit's limits and records the unit.
void ChangeSizeUnit(ResizePanelState& resize, int newUnit);
// Sets the resolution and clamps the size fields into the limits it gives.
void ChangeResolution(ResizePanelState& resize, int resolution);

// ---- Border -------------------------------------------------------------------------------

// The border setting with the method changed to `newMethod`, its values converted with the
// size the engine takes percentages of (baseWidth x baseHeight: GetBorderBaseSize of the current
// image). Without a current image (a base side of 0 or less) the values stay as they are and
// are reinterpreted; each result is clamped to the new method's maximum.
void ChangeBorderMethod(BorderPanelState& border, int newMethod, int baseWidth, int baseHeight);
// The simple sub-page's method change: its one width is converted with the base width and
// becomes all four sides.
void ChangeSimpleBorderMethod(BorderPanelState& border, int newMethod, int baseWidth);
// The maximum of a border value in a method: 2000 pixels or 50 percent.
int BorderMaximum(int method);

}  // namespace talvenor
