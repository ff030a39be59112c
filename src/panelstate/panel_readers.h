// The panel readers: the settings records a job, the preview, the task list and the
// output-information line are built from, computed from a PanelState.
//
// Every reader returns a fresh value owned by the caller and leaves the state untouched (a
// text field without any non-empty line reads as the single line "Text" without being reset).
// Fields the panels do not set are zero, empty or nil. Rounding is half to even.
//
// Sizes of list images: a PanelSource with a recorded size of 0 x 0 is measured by reading its
// file's header; a file that cannot be read counts as 0 x 0.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "panel_state.h"
#include "records.h"

namespace talvenor {

class TPBPictureInfoManager;

// Resize settings. Resize off, or the resize panel disabled because the format is PDF:
// ResizeType 255 without payload. An animated GIF gets Width/Height := GetGifMaxSize over
// `sources` (both 0 without sources).
TResizeInfo GetResizeInfo(const PanelState& state, const PanelSources& sources = {});

// The output size of one list image after resize (`resize`, nullptr or without payload: none)
// and the border of the panels, as the engine computes it. Rotation is not applied.
void GetOutputSize(const PanelState& state, const PanelSource& source, const TResizeInfo* resize,
                   int& width, int& height);
// GetOutputSize with the sides exchanged when the source's rotation, rounded, is not a multiple
// of 180 (what the file will measure).
void GetRotatedOutputSize(const PanelState& state, const PanelSource& source,
                          const TResizeInfo* resize, int& width, int& height);
// The largest rotated output width and height over all sources (0 x 0 without sources): the
// common canvas of an animation, large enough for every frame, turned ones included.
void GetGifMaxSize(const PanelState& state, const PanelSources& sources, const TResizeInfo* resize,
                   int& width, int& height);

// The full size of a list image: as the list recorded it, else read from the file's header.
// False (0 x 0) when neither gives one.
bool GetSourceSize(const PanelSource& source, int& width, int& height);

// The size the engine takes border percentages of, for a `width` x `height` source: the
// resampled size (the frame for the Crop rule), or the source size without resizing.
void GetBorderBaseSize(int width, int height, const TResizeInfo* resize, int& baseWidth,
                       int& baseHeight);

// True when at least one line of the text is not empty.
bool IstextValid(const QStringList& text);

// Whether a font family offers a style (bits of TGPFontStyle; 0 = regular). The default asks
// the font database; tests pass their own.
using FontStyleOffer = std::function<bool(const QString& family, TGPFontStyle style)>;
bool FontFamilyOffers(const QString& family, TGPFontStyle style);
// The style set of the text watermark: the smallest set the family offers (adding bold, italic,
// underline, strike-out in turn), then each pressed style button the family offers.
TGPFontStyle BuildFontStyle(const TextWatermarkPanelState& text,
                            const FontStyleOffer& offers = FontFamilyOffers);

// Text and font of the text watermark. With rawText the lines are as typed; without, their
// wildcards are resolved for the selected list image by `pictureInfo` (its counter set to the
// selected index, flag WarterMark). Count = the selected index, IsPre true.
TTextInfo GetTextInfo(const PanelState& state, bool rawText, const PanelSources& sources,
                      TPBPictureInfoManager& pictureInfo,
                      const FontStyleOffer& offers = FontFamilyOffers);
// The text shadow, or nothing while its box is unchecked.
std::optional<TShadowInfo> GetShadowInfo(const PanelState& state);
// Both watermarks; an unchecked "Enable" leaves its part empty.
TWatermarkInfo GetWatermarkInfo(const PanelState& state, bool rawText, const PanelSources& sources,
                                TPBPictureInfoManager& pictureInfo,
                                const FontStyleOffer& offers = FontFamilyOffers);
// One resolved list of lines per list image into text.TextInfo.WarterMarkList (counter from 0),
// then IsPre false. Nothing happens while the text watermark is off.
void FillWatermarkTexts(const PanelState& state, const PanelSources& sources,
                        TTextWatermarkInfo& text);

TBorderInfo GetBorderInfo(const PanelState& state);
TCorrectionInfo GetCorrectionInfo(const PanelState& state);
// The format record of the chosen format; `appName` becomes the PDF creator.
TFormatInfo GetFormatInfo(const PanelState& state, const QString& appName);
// The page size in points of the page-size selector; false (both untouched) without selection.
bool GetPdfPageSize(const PanelState& state, std::int32_t& width, std::int32_t& height);

// The frame delay in milliseconds of the GIF frame field: its number, 100 when it is not one.
int GifFrameMilliseconds(const QString& frameField);

// The offset text of an anchor field as a whole number, 0 when it is not one.
int OffsetOf(const QString& text);

}  // namespace talvenor
