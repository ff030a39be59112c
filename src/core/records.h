// Job, settings, profile and format records shared by every module.
//
// These are plain values: the records carry no behaviour. Optional sub-records are held by
// std::optional (an empty optional is the "nil" of the record descriptions: the operation is off).
// A job is built by its creator (the window, mini mode, the command-line tool) and handed to the
// engine by reference; the engine only reads it, except for the few fields it is allowed to
// update (dropping missing sources, TextInfo.Count, the icon SizeMask, releasing DesFiles).
//
// Units: sizes in pixels unless a field says otherwise; angles in degrees. TColor is 0x00BBGGRR,
// TGPColor is 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

namespace talvenor {

using TColor = std::uint32_t;    // 0x00BBGGRR
using TGPColor = std::uint32_t;  // 0xAARRGGBB
// Font style bits: bold 1, italic 2, underline 4, strike-out 8.
using TGPFontStyle = std::int32_t;
constexpr TGPFontStyle FontStyleBold = 1;
constexpr TGPFontStyle FontStyleItalic = 2;
constexpr TGPFontStyle FontStyleUnderline = 4;
constexpr TGPFontStyle FontStyleStrikeout = 8;

// Enumerations keep their declared order: the numeric values are stored in profiles.
enum TImageFormat : std::uint8_t {
  ifJpg,
  ifBmp,
  ifPng,
  ifPdf,
  ifTga,
  ifTiff,
  ifGif,
  ifPsd,
  ifPcx,
  ifIco
};
enum TResizeType : std::uint8_t { rtBySize = 0, rtByPercent = 1, rtNone = 255 };
enum TAlignMode : std::uint8_t {
  amTopLeft,
  amTopCenter,
  amTopRight,
  amCenterLeft,
  amCenter,
  amCenterRight,
  amButtomLeft,
  amButtomCenter,
  amButtomRight
};
enum TStringAlign : std::uint8_t { saLeft, saCenter, saRight };
enum ConvertMode : std::uint8_t { cmMiniMode, cmNormalMode };
enum TWrapMode : std::uint8_t { wmManual, wmTile };
enum TCropOrientation : std::uint8_t { coFit, coHorizontal, coVertical };
enum TLayerType : std::uint8_t { ltNone, ltImage, ltText };
enum TAddImagesMode : std::uint8_t { mdAddSelected, mdAddFolder };
enum TRemoveImagesMode : std::uint8_t { mdRemoveSelected, mdRemoveAll };
enum TSortMode : std::uint8_t { smByName, smByDateModified, smByType, smBySize };
enum TSortType : std::uint8_t { stAscend, stDescend };
enum TManagerStatus : std::uint8_t { msIdle, msLoad, msConvert };
// Metadata removed from the outputs that carry metadata (JPEG, TIFF), on top of what the format
// record keeps: the GPS position only, or every block (EXIF, XMP, IPTC).
enum TMetadataStrip : std::uint8_t { mdsGps, mdsAll };

// ---- Resize -------------------------------------------------------------------------------

struct TBySizeInfo {
  float Width = 0;  // in the unit of Unit
  float Height = 0;
  std::uint8_t Unit = 0;        // 0 pixel, 1 inches, 2 mm
  std::int32_t Resolution = 0;  // dots per inch for inches and mm
  std::uint8_t Rule = 0;        // 0 Fit, 1 Stretch, 2 Center, 3 Crop
  bool Switch = false;          // switch width and height to match the long side
  std::uint8_t Mode = 0;        // 0 enlarge or reduce, 1 only enlarge, 2 only reduce
  std::int32_t Filter = 0;      // 0 nearest, 1 bilinear, 2 bicubic
  TColor Background = 0;        // canvas colour of the Center rule
  bool operator==(const TBySizeInfo&) const = default;
};

struct TByPercentInfo {
  std::int32_t Percent = 100;
  std::int32_t Filter = 0;
  bool operator==(const TByPercentInfo&) const = default;
};

// std::monostate is the nil payload (no resize).
using TResizePayload = std::variant<std::monostate, TBySizeInfo, TByPercentInfo>;

struct TResizeInfo {
  TResizeType ResizeType = rtNone;
  TResizePayload PInfo;
  std::int32_t Width = 0;  // common frame size of an animated GIF, filled by the job's creator
  std::int32_t Height = 0;

  const TBySizeInfo* bySize() const {
    return ResizeType == rtBySize ? std::get_if<TBySizeInfo>(&PInfo) : nullptr;
  }
  const TByPercentInfo* byPercent() const {
    return ResizeType == rtByPercent ? std::get_if<TByPercentInfo>(&PInfo) : nullptr;
  }
  bool operator==(const TResizeInfo&) const = default;
};

// ---- Watermarks ---------------------------------------------------------------------------

struct TTextInfo {
  QStringList Text;  // lines as typed, wildcards unresolved (preview)
  bool EdgeEnable = false;
  float EdgeThickness = 0;
  TGPColor EdgeColor = 0xFF000000;
  QString FontName = QStringLiteral("Arial");
  TGPColor FontColor = 0xFFFFFFFF;
  TGPFontStyle FontStyle = 0;
  TStringAlign FontAlign = saLeft;
  std::int32_t Count = 0;  // index of the source being converted; set by the engine
  bool IsPre = false;      // true: draw Text (preview); false: draw WarterMarkList[Count]
  std::vector<QStringList> WarterMarkList;  // resolved lines per source index
  bool operator==(const TTextInfo&) const = default;
};

struct TShadowInfo {
  std::int32_t Angle = 0;  // degrees
  std::int32_t Distance = 0;
  std::int32_t Opacity = 0;
  float Blur = 0;
  TColor Color = 0;
  bool operator==(const TShadowInfo&) const = default;
};

struct TAlignInfo {
  TAlignMode ModeIdx = amTopLeft;
  std::int32_t OffsetX = 0;  // percent of the image width
  std::int32_t OffsetY = 0;  // percent of the image height
  bool operator==(const TAlignInfo&) const = default;
};

struct TTextWatermarkInfo {
  TTextInfo TextInfo;
  std::optional<TShadowInfo> Shadow;
  TAlignInfo Align;
  TWrapMode Mode = wmManual;
  float Scale = 1;
  float Rotate = 0;  // degrees
  std::int32_t Gap = 0;
  std::int32_t Opacity = 100;  // percent
  bool operator==(const TTextWatermarkInfo&) const = default;
};

struct TImageWatermarkInfo {
  QString ImageFileName;
  std::optional<TShadowInfo> Shadow;
  TAlignInfo Align;
  TWrapMode Mode = wmManual;
  float Scale = 1;
  float rotate = 0;  // degrees
  std::int32_t Gap = 0;
  std::int32_t Opacity = 100;  // percent
  bool operator==(const TImageWatermarkInfo&) const = default;
};

struct TWatermarkInfo {
  std::optional<TTextWatermarkInfo> TwmInfo;
  std::optional<TImageWatermarkInfo> IwmInfo;
  bool operator==(const TWatermarkInfo&) const = default;
};

// ---- Correction, crop, border, rotation, rename ------------------------------------------

struct TCorrectionInfo {
  std::int32_t Brightness = 0;  // -100 .. 512
  std::int32_t Contrast = 0;    // -100 .. 100
  std::int32_t Saturation = 0;  // -100 .. 512
  std::int32_t Blur = 0;        // 0 .. 10
  std::int32_t Sharpen = 0;     // 0 .. 100
  bool Grayscale = false;
  bool IsPre = false;
  bool operator==(const TCorrectionInfo&) const = default;
};

struct TCropAutoInfo {
  std::int32_t RatioIdx = 0;
  std::int32_t ScaleWidth = 0;
  std::int32_t ScaleHeight = 0;
  TCropOrientation Orientation = coFit;
  bool operator==(const TCropAutoInfo&) const = default;
};

struct TCropManualInfo {
  std::int32_t Top = 0;      // percent of the image height
  std::int32_t Left = 0;     // percent of the image width
  std::int32_t Width = 100;  // percent of the image width
  std::int32_t Height = 100;
  bool operator==(const TCropManualInfo&) const = default;
};

struct TCropInfo {
  std::optional<TCropAutoInfo> PCropAuto;  // set: automatic crop (PCropManual ignored)
  std::optional<TCropManualInfo> PCropManual;
  bool operator==(const TCropInfo&) const = default;
};

struct TBorderInfo {
  std::int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;  // pixels, or percent with BorderMethod 1
  TColor Color = 0;
  std::int32_t BorderMethod = 0;  // 0 pixels, 1 percent
  bool ApplyBorder = false;
  bool Mode = false;
  bool operator==(const TBorderInfo&) const = default;
};

struct TRotateInfo {
  QString FileName;
  float Rotate = 0;  // accumulated degrees, positive counter-clockwise
  bool operator==(const TRotateInfo&) const = default;
};

struct TRotateInfoList {
  std::vector<TRotateInfo> InfoList;  // at most one entry per path, compared exactly
  bool operator==(const TRotateInfoList&) const = default;
};

struct TRenameInfo {
  std::int32_t Index = 0;  // 0 custom pattern, 1 source name, 2 source name + counter
  QString Wild;
  bool IsAdvance = false;
  bool operator==(const TRenameInfo&) const = default;
};

// ---- Output formats -----------------------------------------------------------------------

struct TJpegInfo {
  std::int32_t Quality = 75;
  std::int32_t Dpi = 300;
  std::int32_t Smooth = 0;
  bool OptimalHuffman = false;
  bool Progressive = false;
  bool UpdateExifThumbnail = false;
  bool KeepIptc = false;
  bool operator==(const TJpegInfo&) const = default;
};
struct TBmpInfo {
  std::int32_t ColorMode = -1;
  std::int32_t Compression = 0;  // 0 none, 1 run-length
  bool operator==(const TBmpInfo&) const = default;
};
struct TPngInfo {
  std::int32_t ColorMode = -1;
  std::int32_t Compression = 6;  // deflate level 0 .. 9
  std::int32_t Filter = 0;       // 0 none, 1 sub, 2 Paeth
  bool Interlaced = false;
  bool operator==(const TPngInfo&) const = default;
};
struct TPdfFormatInfo {
  std::int32_t Compression = 2;
  std::int32_t PageW = 595;
  std::int32_t pageH = 842;
  QString Author, Creator, KeyWords, Producer, Subject, Title;
  bool operator==(const TPdfFormatInfo&) const = default;
};
struct TTgaInfo {
  std::int32_t ColorMode = -1;
  std::int32_t Compressed = 0;  // > 0 run-length
  double AspectRatio = 1.0;
  bool operator==(const TTgaInfo&) const = default;
};
struct TTiffInfo {
  std::int32_t Compression = 0;
  std::int32_t ColorMode = -1;
  std::int32_t JpegQuality = 75;
  std::int32_t ZipLevel = 6;
  bool UpdateExifThumbnail = false;
  bool KeepIptc = false;
  bool operator==(const TTiffInfo&) const = default;
};
struct TGifInfo {
  std::int32_t DelayTime = 0;  // 1/100 s
  bool Animated = false;
  bool Interlaced = false;
  bool operator==(const TGifInfo&) const = default;
};
struct TPsdInfo {
  std::int32_t ColorMode = -1;
  bool operator==(const TPsdInfo&) const = default;
};
struct TPcxInfo {
  std::int32_t Compression = 0;
  std::int32_t ColorMode = -1;
  bool operator==(const TPcxInfo&) const = default;
};
struct TIcoInfo {
  bool IncludeLowColor = false;
  bool AutoSizes = false;
  std::uint8_t SizeMask = 0;
  bool operator==(const TIcoInfo&) const = default;
};

// The format record of a job; std::monostate is nil (no format parameters).
using TFormatInfo = std::variant<std::monostate, TJpegInfo, TBmpInfo, TPngInfo, TPdfFormatInfo,
                                 TTgaInfo, TTiffInfo, TGifInfo, TPsdInfo, TPcxInfo, TIcoInfo>;

// ---- The job ------------------------------------------------------------------------------

struct TConvertInfo {
  QString ProgramName;
  QString DesFolder;
  QString EdtName;
  std::int32_t ImageCount = 0;
  TImageFormat Format = ifJpg;
  QStringList SrcFiles;
  QStringList DesFiles;  // per-file: one path per source, or "skip"; one-document: empty
  TFormatInfo PFormatInfo;
  std::optional<TResizeInfo> PSizeInfo;
  std::optional<TRotateInfoList> PRotate;
  std::optional<TWatermarkInfo> PWMInfo;
  std::optional<TCorrectionInfo> PCorrect;
  std::optional<TBorderInfo> PBorder;
  std::optional<TCropInfo> PCrop;
  std::int32_t PreNameIdx = 0;
  std::int32_t sufNameIdx = 0;
  bool InOneDoc = false;
  ::talvenor::ConvertMode ConvertMode = cmNormalMode;
  // Absent: the format record alone decides what metadata the outputs keep.
  std::optional<TMetadataStrip> StripMetadata;
  // Progress and lbl_FileName of the original record are replaced by the progress interface
  // the engine reports to (see engine/progress.h).
};

struct TConvertReturnInfo {
  std::int32_t Converted = 0;
  std::int32_t Total = 0;
};

struct TAddImageInfo {
  TAddImagesMode Mode = mdAddSelected;
  QStringList ImageFiles;
  QString Dir;
  bool Recursive = false;
};

struct TProgramInfo {
  QString AppName, AppVerName, VersionInfo, VersionBuild, AppCopyright, AppPublisher, AppHelpURL,
      AppPublisherURL, AppSupportURL, AppUpdatesURL, SupportMail, FeedbackURL, DownloadFAQUR, FAQUR;
};

// The literal destination that means "write nothing for this source".
inline const QString kSkipEntry = QStringLiteral("skip");

}  // namespace talvenor
