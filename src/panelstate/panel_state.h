// PanelState: everything the option panels of the main window hold, as plain values.
//
// The window's pages write their controls into this value and fill their controls from it; the
// readers (panel_readers.h), the task-list summaries (task_summary.h) and the profile
// conversions (panel_profile.h) work on it alone, so what they compute can be checked without a
// window. Values are kept the way the controls show them: the size fields in their unit, the
// brightness unscaled, the GIF frame field as its text, offsets as typed.
//
// Start values are those of a freshly started window.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor {

// Units of the by-size fields (the unit selector's index).
enum SizeUnit : int { suPixel = 0, suInches = 1, suMm = 2 };
// Border methods (the method selectors' index).
enum BorderMethodIndex : int { bmPixel = 0, bmPercent = 1 };

constexpr TColor kColorBlack = 0x000000;
constexpr TColor kColorWhite = 0xFFFFFF;

struct FormatPanelState {
  TImageFormat Format = ifJpg;
  int JpegQuality = 80;  // 1 .. 100
  bool PngInterlaced = false;
  int PdfPageSizeIdx = 4;  // A4; -1: no selection
  bool PdfInOneDoc = false;
  QString PdfFileName = QStringLiteral("None");
  int TiffCompressionIdx = 1;  // 0 "No Compression", 1 "LZW Compression"
  bool TiffInOneDoc = false;
  QString TiffFileName = QStringLiteral("None");
  int TgaCompressionIdx = 1;  // 0 "No Compression", 1 "RLE Compression"
  bool GifAnimated = false;
  bool GifInterlaced = false;
  QString GifFileName = QStringLiteral("None");
  QString GifFrame = QStringLiteral("None");  // frame delay in ms as typed, "None" when off
  bool operator==(const FormatPanelState&) const = default;
};

struct ResizePanelState {
  bool Enabled = false;    // "Enable"
  bool ByPercent = false;  // the percent sub-page is shown
  int SizePresetIdx = 0;   // 0 "Custom"
  double Width = 1024;     // in Unit
  double Height = 768;
  int Unit = suPixel;    // -1: none recorded yet
  int Resolution = 300;  // 75 .. 600
  int Rule = 0;          // 0 Fit, 1 Stretch, 2 Center, 3 Crop; -1 none
  TColor Background = kColorWhite;
  int Mode = 0;    // policy; -1 none
  int Filter = 1;  // 0 nearest, 1 bilinear, 2 bicubic; -1 none
  bool Switch = false;
  bool Advanced = false;     // "<< Simple" shown: the advanced controls are visible
  int PercentPresetIdx = 0;  // 0 "Custom"
  double Percent = 100;      // 25 .. 300
  int PercentFilter = 1;     // -1 none
  bool operator==(const ResizePanelState&) const = default;
};

struct ImageWatermarkPanelState {
  bool Enabled = false;
  QString ImageFileName;
  TAlignMode Align = amCenter;
  QString OffsetX = QStringLiteral("0");  // as typed, -100 .. 100
  QString OffsetY = QStringLiteral("0");
  float Rotate = 0;  // 0 .. 360
  int Opacity = 85;  // 0 .. 100
  float Scale = 1;   // set by dragging in the preview
  bool operator==(const ImageWatermarkPanelState&) const = default;
};

struct TextWatermarkPanelState {
  bool Enabled = false;
  QStringList Text{QStringLiteral("Text")};  // lines as typed, wildcards unresolved
  QString FontName = QStringLiteral("Arial");
  TColor FontColor = kColorBlack;
  bool Bold = false, Italic = false, Underline = false, Strikeout = false;
  TStringAlign TextAlign = saLeft;
  bool EdgeEnabled = true;
  TColor EdgeColor = kColorWhite;
  int EdgeThickness = 40;  // 0 .. 100
  bool ShadowEnabled = false;
  TColor ShadowColor = kColorBlack;
  double ShadowDistance = 5;  // 0 .. 100
  double ShadowBlur = 40;     // 0 .. 100, as the field shows it
  double ShadowAngle = 45;    // 0 .. 360
  double ShadowOpacity = 85;  // 0 .. 100
  TAlignMode Align = amCenter;
  QString OffsetX = QStringLiteral("0");
  QString OffsetY = QStringLiteral("0");
  float Rotate = 0;
  int Opacity = 85;
  float Scale = 1;
  bool operator==(const TextWatermarkPanelState&) const = default;
};

struct CorrectionPanelState {
  int Brightness = 0;  // each -100 .. 100
  int Contrast = 0;
  int Saturation = 0;
  int BlurSharpen = 0;     // positive blurs, negative sharpens
  bool Grayscale = false;  // effect "Grayscale"
  bool operator==(const CorrectionPanelState&) const = default;
};

// The simple sub-page shows Left as its width and Method as its method: both sub-pages hold one
// setting, the simple one with four equal sides.
struct BorderPanelState {
  bool Enabled = false;
  bool Advanced = false;  // the advanced sub-page is shown
  TColor Color = kColorBlack;
  int Method = bmPercent;
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const BorderPanelState&) const = default;
};

struct RenamePanelState {
  int Preset = 1;  // 0 "Custom", 1 "Original Name", 2 "Original Name + Counter"
  QString Pattern = QStringLiteral("{Original_Name}");
  bool Advanced = false;  // "<< Simple" shown: the pattern field is visible
  bool operator==(const RenamePanelState&) const = default;
};

struct DestinationPanelState {
  QString Folder;             // the destination text
  QStringList RecentFolders;  // most recent first
  bool SameFolder = false;    // "Save in the same folder as source"
  bool operator==(const DestinationPanelState&) const = default;
};

struct PanelState {
  FormatPanelState Format;
  ResizePanelState Resize;
  ImageWatermarkPanelState ImageWatermark;
  TextWatermarkPanelState TextWatermark;
  CorrectionPanelState Correction;
  BorderPanelState Border;
  RenamePanelState Rename;
  DestinationPanelState Destination;
  bool operator==(const PanelState&) const = default;
};

// One entry of the image list as the readers need it: the path, the full size the list
// recorded (0 x 0 when unknown: the file's header is read) and the accumulated rotation in
// degrees, counter-clockwise.
struct PanelSource {
  QString Path;
  int Width = 0;
  int Height = 0;
  float Rotation = 0;
};

// What the readers see of the image list: its entries and the selected one (-1 none).
struct PanelSources {
  std::vector<PanelSource> Items;
  int Selected = -1;
  const PanelSource* selected() const {
    return Selected >= 0 && Selected < static_cast<int>(Items.size())
               ? &Items[static_cast<std::size_t>(Selected)]
               : nullptr;
  }
};

}  // namespace talvenor
