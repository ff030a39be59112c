// Conversions between profile records and job records.
//
// A profile keeps some values the way the option panels show them (unscaled brightness, the
// shadow blur field, the frame delay in milliseconds, panel indices for the PDF page size and
// the TGA compression); a job carries what the engine reads. These pure functions translate in
// both directions. They never fail: values outside a table are carried over unchanged or fall
// back to the record's defaults, as each function says.
#pragma once

#include <cstdint>

#include <QString>

#include "profile_records.h"
#include "records.h"

namespace talvenor {

// PDF page sizes in points by page-size selector index (0 .. 12). An index outside the table
// returns false and leaves width and height untouched.
bool PdfPageSizeOfIndex(int index, std::int32_t& width, std::int32_t& height);
// The selector index whose page size is exactly width x height, or -1.
int PdfPageSizeIndexOf(std::int32_t width, std::int32_t height);

// The sharpen/blur slider (-100 .. 100) and the correction record: v < 0 gives Sharpen -v and
// Blur 0; v >= 0 gives Blur round(v / 10) (half to even) and Sharpen 0.
void SetSharpenBlurFromSlider(TCorrectionInfo& correction, int slider);
// The slider position a stored record restores: 10 x Blur, or -Sharpen, or 0.
int SharpenBlurSliderOf(const TCorrectionInfo& correction);

// A positive panel value of brightness or saturation as the engine reads it: round(v x 5.12).
// Zero and negative values are returned unchanged.
std::int32_t ScaledPanelValue(std::int32_t panelValue);
// The inverse: the panel value (-100 .. 100) whose scaled value is `engineValue`.
std::int32_t UnscaledPanelValue(std::int32_t engineValue);

// The format record a profile stores for a job's format record, as the window fills it from the
// same panel state: the record the window converts with, so that the profile converts to the
// same bytes in the window, in mini mode and in talvenor-cli. A job without a format record
// gives nil.
TProfileFormatInfo ProfileFormatFromJob(const TConvertInfo& job);

// A profile named `name` holding the settings of a job the way the window stores its panels:
// resize only when it is on (by-size sizes rounded to whole pixels), watermarks with the text
// unresolved and the shadow blur as the panel field shows it, correction unscaled, rename from
// PreNameIdx and EdtName, border only when applied, no crop.
TProfile ProfileFromJob(const TConvertInfo& job, const QString& name);

// The settings part of a job built from a stored profile (Format, PFormatInfo, PSizeInfo,
// PWMInfo, PCorrect, PBorder, InOneDoc; PCrop and PRotate nil; ConvertMode cmMiniMode).
// Sources, destination and names are the caller's. Left for the caller as well:
//  - a text watermark's WarterMarkList (one resolved entry per source; IsPre is already false);
//  - an animated GIF's common frame size: PSizeInfo is then always present (ResizeType 255 when
//    the profile has no resize) and its Width/Height wait for the largest output size.
// Brightness and saturation are scaled like the window's reader does (positive values only).
// A TGA profile record holds the compression selector in ColorMode; the job gets it back as
// Compressed with the colour depth kept.
TConvertInfo JobFromProfile(const TProfile& profile);

// A profile's image watermark whose picture no longer exists: JobFromProfile's job loses the
// image watermark (everything else stays) and the picture's path is returned, for the caller to
// say so once (MissingWatermarkImageText); empty when there was nothing to drop.
QString DropMissingWatermarkImage(TConvertInfo& job);
// "The watermark image of the profile does not exist:", the path, and that it is turned off.
QString MissingWatermarkImageText(const QString& path);

// The format record the option panels give for `format` with their start values: JPEG quality
// 80 at 300 dpi keeping EXIF and IPTC, PNG deflate 5, an A4 PDF created by "Talvenor", TIFF JPEG
// quality 80 and zip level 1 keeping EXIF and IPTC, a GIF frame delay of 10 (not animated), the
// writers' own defaults for BMP, TGA and PSD; nil for PCX and ICO, which have no panel.
TFormatInfo DefaultFormatInfo(TImageFormat format);

}  // namespace talvenor
