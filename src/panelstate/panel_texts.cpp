/*
 * Supplies the fixed captions, list texts and size-field arithmetic shared by the option panels
 * and the GUI-free rules. The name lists are returned in selector index order, so an index stored
 * in PanelState maps to its entry here. SizeLimitsOf, ConvertSizeUnit and SizeFieldText keep the
 * by-size fields, in pixels, inches or millimetres, within the equivalent of 1 .. 9999 pixels.
 */
#include "panel_texts.h"

#include <algorithm>

namespace talvenor {

QString FormatName(TImageFormat format) {
  switch (format) {
    case ifJpg:
      return QStringLiteral("Jpeg");
    case ifBmp:
      return QStringLiteral("Bmp");
    case ifPng:
      return QStringLiteral("Png");
    case ifPdf:
      return QStringLiteral("Pdf");
    case ifTga:
      return QStringLiteral("Tga");
    case ifTiff:
      return QStringLiteral("Tiff");
    case ifGif:
      return QStringLiteral("Gif");
    case ifPsd:
      return QStringLiteral("Psd");
    default:
      // Formats outside the eight offered ones, such as ifPcx and ifIco, read as Other.
      return QStringLiteral("Other");
  }
}

QString FormatCaption(TImageFormat format) { return QStringLiteral("To ") + FormatName(format); }

QString FormatExtension(TImageFormat format) {
  switch (format) {
    case ifJpg:
      return QStringLiteral("jpg");
    case ifBmp:
      return QStringLiteral("bmp");
    case ifPng:
      return QStringLiteral("png");
    case ifPdf:
      return QStringLiteral("pdf");
    case ifTga:
      return QStringLiteral("tga");
    case ifTiff:
      // TIFF uses the extension tif, which differs from its FormatName text.
      return QStringLiteral("tif");
    case ifGif:
      return QStringLiteral("gif");
    case ifPsd:
      return QStringLiteral("psd");
    case ifPcx:
      return QStringLiteral("pcx");
    case ifIco:
      return QStringLiteral("ico");
  }
  // Reached for a value that no case names, which gives an empty extension.
  return {};
}

QStringList PdfPageSizeNames() {
  // The point sizes behind these entries are those of A3 and A4 (297 mm sides).
  return {QStringLiteral("A0 840 x 1189 mm"),     QStringLiteral("A1 594 x 840 mm"),
          QStringLiteral("A2 420 x 594 mm"),      QStringLiteral("A3 297 x 420 mm"),
          QStringLiteral("A4 210 x 297 mm"),      QStringLiteral("A5 148 x 210 mm"),
          QStringLiteral("A6 105 x 148 mm"),      QStringLiteral("B5 177 x 250 mm"),
          QStringLiteral("letter 8.5 x 11 inch"), QStringLiteral("Legal 8.5 x 14 inch"),
          QStringLiteral("ledger 17 x 11 inch"),  QStringLiteral("Tabloid 11 x 17 inch"),
          QStringLiteral("Tabloid 17 x 22 inch")};
}

QStringList SizeUnitNames() { return {"pixel", "inches", "mm"}; }
QStringList ResizeRuleNames() { return {"Fit", "Stretch", "Center", "Crop"}; }
QStringList ResizePolicyNames() { return {"Enlarge or reduce", "Only enlarge", "Only reduce"}; }
QStringList ResizeFilterNames() {
  return {"Nearest Neighbor (preserve hard edges)", "Bilinear",
          "Bicubic (best for smooth gradients)"};
}
QStringList BorderMethodNames() { return {"pixel", "percent"}; }
QStringList RenamePresetNames() { return {"Custom", "Original Name", "Original Name + Counter"}; }
QStringList CompressionNames(TImageFormat format) {
  // Only TGA gets RLE; every other format, TIFF included, gets the LZW pair.
  if (format == ifTga) return {"No Compression", "RLE Compression"};
  return {"No Compression", "LZW Compression"};
}
QStringList EffectNames() { return {"Original Photo", "Grayscale"}; }

SizeFieldLimits SizeLimitsOf(int unit, int resolution) {
  // The resolution is clamped first, so a resolution of 0 or below cannot divide by zero. At 300
  // dpi, inches span 1/300 .. 33.33 with 3 decimals and mm span 0.0847 .. 846.6 with 2.
  const double r = std::clamp(resolution, kResolutionMin, kResolutionMax);
  switch (unit) {
    case 1:
      return {1.0 / r, 9999.0 / r, 3};
    case 2:
      return {25.4 / r, 9999.0 * 25.4 / r, 2};
    default:
      // Pixels and any unknown unit use the plain 1 .. 9999 range with no decimals.
      return {1, 9999, 0};
  }
}

double ConvertSizeUnit(double value, int from, int to, int resolution) {
  // Units outside 0 .. 2 and resolutions of 0 or below return the value unchanged.
  if (from == to || resolution <= 0 || from < 0 || to < 0 || from > 2 || to > 2) return value;
  // To inches first, then to the new unit.
  double inches = value;
  // Inches (unit 1) need no first step. Example: 50.8 mm at 300 dpi is 50.8 / 25.4 = 2 inches,
  // then 2 * 300 = 600 pixels.
  if (from == 0)
    inches = value / resolution;
  else if (from == 2)
    inches = value / 25.4;
  if (to == 0) return inches * resolution;
  if (to == 2) return inches * 25.4;
  return inches;
}

QString SizeFieldText(double value, int unit) {
  // The decimals do not depend on the resolution, so the fixed 300 only picks the unit's entry;
  // for example, 3.4133 inches shows as 3.413.
  const int decimals = SizeLimitsOf(unit, 300).Decimals;
  return QString::number(value, 'f', decimals);
}

}  // namespace talvenor
