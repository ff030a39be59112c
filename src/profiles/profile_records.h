// Profile records: a named, stored copy of the option panels.
//
// A profile carries the same kinds of settings records as a job (records.h), with two format
// records of its own (PDF and TIFF keep the panel choices, not the writer parameters) and a few
// values held as the panels show them rather than as the engine wants them (see
// profile_conversion.h for the conversions). Plain values: an empty optional is a nil pointer of
// the profile and switches the corresponding setting off.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "records.h"

namespace talvenor {

// The PDF panel as a profile keeps it.
struct TPdfProfileInfo {
  std::int32_t PageSizeIdx = 0;  // index of the page-size selector (see PdfPageSizeOfIndex)
  std::int32_t Compression = 0;
  bool InOneDoc = false;  // "In one document"
  bool operator==(const TPdfProfileInfo&) const = default;
};

// The TIFF panel as a profile keeps it.
struct TTiffProfileInfo {
  std::int32_t Compression = 0;
  bool InOneDoc = false;  // "In one document"
  std::int32_t ColorMode = 0;
  std::int32_t JpegQuality = 80;
  std::int32_t ZipLevel = 0;
  bool UpdateExifThumbnail = true;
  bool KeepIptc = true;
  bool operator==(const TTiffProfileInfo&) const = default;
};

// The format record of a profile; std::monostate is nil. The window stores the records of JPEG
// to PSD; PCX and ICO records are kept as well so that a profile made from a job loses nothing.
using TProfileFormatInfo =
    std::variant<std::monostate, TJpegInfo, TBmpInfo, TPngInfo, TPdfProfileInfo, TTgaInfo,
                 TTiffProfileInfo, TGifInfo, TPsdInfo, TPcxInfo, TIcoInfo>;

struct TProfile {
  TImageFormat Format = ifJpg;
  QString Name;
  QString Category;
  QString Description;
  TProfileFormatInfo FormatPointer;
  std::optional<TResizeInfo> SizePointer;            // by-size Width/Height whole numbers
  std::optional<TWatermarkInfo> WatermarkPointer;    // text unresolved, shadow Blur 0 .. 100
  std::optional<TCorrectionInfo> CorrectionPointer;  // Brightness/Saturation unscaled
  std::optional<TRenameInfo> RenamePointer;
  std::optional<TBorderInfo> BorderPointer;
  std::optional<TCropInfo> CropPointer;
  bool operator==(const TProfile&) const = default;
};

// A fresh profile with every setting nil.
inline TProfile InitProfile() { return TProfile{}; }

// What the profile store hands out: a new list of copies, sorted by name case-insensitively.
// The caller owns the list and may keep any entry.
struct TProfileList {
  std::vector<TProfile> List;
  int Count() const { return static_cast<int>(List.size()); }
};

}  // namespace talvenor
