// The fixed texts and value limits of the option panels, shared by the pages and the GUI-free
// rules that compute what they show.
#pragma once

#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor {

// "Jpeg", "Bmp", "Png", "Pdf", "Tga", "Tiff", "Gif", "Psd" for the eight offered formats,
// "Other" for the rest.
QString FormatName(TImageFormat format);
// The format button's caption: "To " + FormatName.
QString FormatCaption(TImageFormat format);
// The eight formats the window offers, in button order.
inline constexpr TImageFormat kOfferedFormats[] = {ifJpg, ifBmp,  ifPng, ifPdf,
                                                   ifTga, ifTiff, ifGif, ifPsd};
// The lower-case output extension ("jpg", "tif", ...).
QString FormatExtension(TImageFormat format);

// The page-size selector of the PDF page, in index order (A4 is index 4).
QStringList PdfPageSizeNames();

QStringList SizeUnitNames();      // "pixel", "inches", "mm"
QStringList ResizeRuleNames();    // "Fit", "Stretch", "Center", "Crop"
QStringList ResizePolicyNames();  // "Enlarge or reduce", "Only enlarge", "Only reduce"
QStringList ResizeFilterNames();  // nearest, bilinear, bicubic
QStringList BorderMethodNames();  // "pixel", "percent"
QStringList RenamePresetNames();  // "Custom", "Original Name", "Original Name + Counter"
QStringList CompressionNames(TImageFormat format);  // TIFF: No/LZW, TGA: No/RLE
QStringList EffectNames();                          // "Original Photo", "Grayscale"

// ---- By-size fields -----------------------------------------------------------------------

// The limits of the width and height fields for a unit and resolution: the equivalent of
// 1 .. 9999 pixels, with the decimals the unit is shown with (0 for pixels).
struct SizeFieldLimits {
  double Minimum = 1;
  double Maximum = 9999;
  int Decimals = 0;
};
SizeFieldLimits SizeLimitsOf(int unit, int resolution);
// A width or height in `from` units expressed in `to` units at `resolution` dots per inch.
// The same unit, an unknown unit or a resolution of 0 give the value unchanged.
double ConvertSizeUnit(double value, int from, int to, int resolution);
// A size field's text as the field shows it.
QString SizeFieldText(double value, int unit);

inline constexpr int kResolutionMin = 75, kResolutionMax = 600;
inline constexpr int kPercentMin = 25, kPercentMax = 300;
inline constexpr int kBorderPixelMax = 2000, kBorderPercentMax = 50;

}  // namespace talvenor
