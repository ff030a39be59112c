/*
 * Applies the panel rules to PanelState values in place. The one-document switches reset their
 * file-name fields, EffectsOf derives what the chosen format enables, and ApplyFormatEffects
 * enforces that on the destination. The resize and border changes convert their values and then
 * clamp them into the limits from panel_texts. Each change function records the new unit or method
 * itself, so the caller passes the old state and the requested value.
 */
#include "panel_rules.h"

#include <algorithm>

#include "panel_texts.h"
#include "utility.h"

namespace talvenor {

namespace {

// Field texts the one-document switches write: a checked box gives kUntitled, an unchecked one
// kNone.
const QString kUntitled = QStringLiteral("Untitled");
const QString kNone = QStringLiteral("None");

double roundHalfEven(double v) { return static_cast<double>(RoundHalfEven(v)); }

}  // namespace

void SetPdfInOneDoc(FormatPanelState& f, bool checked) {
  // The early return keeps an already typed file name when the box is set to the value it already
  // has.
  if (f.PdfInOneDoc == checked) return;
  f.PdfInOneDoc = checked;
  f.PdfFileName = checked ? kUntitled : kNone;
}

void SetTiffInOneDoc(FormatPanelState& f, bool checked) {
  if (f.TiffInOneDoc == checked) return;
  f.TiffInOneDoc = checked;
  f.TiffFileName = checked ? kUntitled : kNone;
}

void SetGifAnimated(FormatPanelState& f, bool checked) {
  if (f.GifAnimated == checked) return;
  f.GifAnimated = checked;
  f.GifFileName = checked ? kUntitled : kNone;
  // The frame field follows the box too, so GifFrameMilliseconds reads 100 right after the box is
  // checked.
  f.GifFrame = checked ? QStringLiteral("100") : kNone;
}

bool OneDocumentChecked(const FormatPanelState& f, TImageFormat which) {
  switch (which) {
    case ifPdf:
      return f.PdfInOneDoc;
    case ifTiff:
      return f.TiffInOneDoc;
    case ifGif:
      return f.GifAnimated;
    default:
      return false;
  }
}

FormatEffects EffectsOf(const FormatPanelState& f) {
  FormatEffects e;
  // Only PDF disables resizing. The one-document box is looked up for the chosen format, so a
  // checked TIFF box has no effect while the format is PDF.
  e.ResizeEnabled = f.Format != ifPdf;
  const bool oneDoc = OneDocumentChecked(f, f.Format);
  e.SameFolderEnabled = !oneDoc;
  e.RenameEnabled = !oneDoc;
  return e;
}

void ApplyFormatEffects(PanelState& state) {
  // This only ever unchecks; leaving a one-document format does not check the box again.
  if (!EffectsOf(state.Format).SameFolderEnabled) state.Destination.SameFolder = false;
}

void ChangeSizeUnit(ResizePanelState& r, int newUnit) {
  // Unit -1 means no unit was recorded, so the values are taken as already being in newUnit; they
  // are still clamped below. Example: 1024 pixels at 300 dpi become 1024 / 300 = 3.413 inches,
  // inside 1/300 .. 33.33.
  if (r.Unit >= 0 && r.Unit != newUnit) {
    r.Width = ConvertSizeUnit(r.Width, r.Unit, newUnit, r.Resolution);
    r.Height = ConvertSizeUnit(r.Height, r.Unit, newUnit, r.Resolution);
  }
  r.Unit = newUnit;
  const SizeFieldLimits l = SizeLimitsOf(newUnit, r.Resolution);
  r.Width = std::clamp(r.Width, l.Minimum, l.Maximum);
  r.Height = std::clamp(r.Height, l.Minimum, l.Maximum);
}

void ChangeResolution(ResizePanelState& r, int resolution) {
  r.Resolution = std::clamp(resolution, kResolutionMin, kResolutionMax);
  // A missing unit counts as pixels for the limits, and unlike ChangeSizeUnit this does not record
  // a unit.
  const SizeFieldLimits l = SizeLimitsOf(r.Unit < 0 ? 0 : r.Unit, r.Resolution);
  r.Width = std::clamp(r.Width, l.Minimum, l.Maximum);
  r.Height = std::clamp(r.Height, l.Minimum, l.Maximum);
}

int BorderMaximum(int method) { return method == bmPercent ? kBorderPercentMax : kBorderPixelMax; }

void ChangeBorderMethod(BorderPanelState& b, int newMethod, int baseWidth, int baseHeight) {
  if (b.Method != newMethod) {
    // One percent of each base side: percent = pixels / w100 and pixels = w100 * percent. Example:
    // a base width of 800 gives w100 = 8, so a 20-pixel left side becomes 2.5, which rounds half
    // to even to 2 percent.
    const double w100 = baseWidth / 100.0, h100 = baseHeight / 100.0;
    if (newMethod == bmPercent) {
      // A base side of 0 or less skips the conversion, so there is no division by zero; the value
      // is then only reinterpreted in the new method.
      if (w100 > 0) {
        b.Left = roundHalfEven(b.Left / w100);
        b.Right = roundHalfEven(b.Right / w100);
      }
      if (h100 > 0) {
        b.Top = roundHalfEven(b.Top / h100);
        b.Bottom = roundHalfEven(b.Bottom / h100);
      }
    } else {
      if (w100 > 0) {
        b.Left = roundHalfEven(w100 * b.Left);
        b.Right = roundHalfEven(w100 * b.Right);
      }
      if (h100 > 0) {
        b.Top = roundHalfEven(h100 * b.Top);
        b.Bottom = roundHalfEven(h100 * b.Bottom);
      }
    }
    b.Method = newMethod;
  }
  // Clamping runs even when the method is unchanged, so a call with the same method still pulls
  // every side into 0 .. maximum.
  const double max = BorderMaximum(newMethod);
  for (double* v : {&b.Left, &b.Right, &b.Top, &b.Bottom}) *v = std::clamp(*v, 0.0, max);
}

void ChangeSimpleBorderMethod(BorderPanelState& b, int newMethod, int baseWidth) {
  // All four sides take Left before the change. Top and Bottom are also converted with baseWidth,
  // so they end up with the same value as Left.
  b.Right = b.Top = b.Bottom = b.Left;
  ChangeBorderMethod(b, newMethod, baseWidth, baseWidth);
}

}  // namespace talvenor
