/*
 * Reads the panel state into the records the converter uses: resize, border, correction, watermark
 * and format. Output sizes are built in layers. GetSourceSize gives the source size. GetOutputSize
 * applies resize and border through ResizeManager. GetRotatedOutputSize swaps the sides for
 * quarter turns, and GetGifMaxSize takes the maxima that GetResizeInfo stores for animated GIFs.
 * Watermark text passes through GetTextInfo, which asks TPBPictureInfoManager to replace wildcards
 * for the selected source unless raw text is requested. Negative panel indexes fall back to
 * defaults, and fractional values are rounded with RoundHalfEven.
 */
#include "panel_readers.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>

#include "imaging.h"
#include "job_assembly.h"
#include "picture_info_manager.h"
#include "profile_conversion.h"
#include "resize_manager.h"
#include "utility.h"

namespace talvenor {

namespace {

// Rounds through RoundHalfEven at long double precision before narrowing to int.
int roundInt(double v) { return static_cast<int>(RoundHalfEven(static_cast<long double>(v))); }

// The opaque GDI+ colour of a TColor (0x00BBGGRR -> 0xFFRRGGBB).
TGPColor opaque(TColor c) {
  // For example, 0x004080FF gives r=0xFF, g=0x80, b=0x40, so the result is 0xFFFF8040. colorOf in
  // the profile code reverses this.
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Because of this check, GetResizeInfo leaves the resize empty for PDF.
bool resizeActive(const PanelState& state) {
  // PDF disables the resize panel; its state is kept for when another format is chosen.
  return state.Resize.Enabled && state.Format.Format != ifPdf;
}

// A null pointer, rtNone or an empty payload all count as no resize, so ResizeManager is never
// asked to scale by nothing.
bool hasPayload(const TResizeInfo* resize) {
  return resize && resize->ResizeType != rtNone &&
         !std::holds_alternative<std::monostate>(resize->PInfo);
}

// Rotations of 90, -90 or 270 swap the sides, while 0 and 180 do not. NaN and infinity count as
// unrotated.
bool turnedSideways(float rotation) {
  return std::isfinite(rotation) && RoundHalfEven(rotation) % 180 != 0;
}

imaging::ReadParams paramsOf(const QString& path) {
  imaging::ReadParams params;
  // A true result from readHeader is treated as a failed read, and any partly filled values are
  // replaced by defaults.
  if (imaging::readHeader(path, params)) params = imaging::ReadParams{};
  return params;
}

TAlignInfo alignOf(TAlignMode mode, const QString& x, const QString& y) {
  // Offset text that does not parse becomes 0.
  return TAlignInfo{.ModeIdx = mode, .OffsetX = OffsetOf(x), .OffsetY = OffsetOf(y)};
}

}  // namespace

// ---- Resize and sizes ---------------------------------------------------------------------

TResizeInfo GetResizeInfo(const PanelState& state, const PanelSources& sources) {
  TResizeInfo info;
  const ResizePanelState& r = state.Resize;
  // When resize is inactive, the record keeps its default type and empty payload.
  if (resizeActive(state)) {
    if (r.ByPercent) {
      info.ResizeType = rtByPercent;
      // A negative filter index, meaning none was chosen, falls back to filter 1.
      info.PInfo = TByPercentInfo{.Percent = roundInt(r.Percent),
                                  .Filter = r.PercentFilter < 0 ? 1 : r.PercentFilter};
    } else {
      info.ResizeType = rtBySize;
      // Negative rule, unit and mode indexes fall back to 0. The background is kept only for rules
      // 2 and 3 and is 0 otherwise.
      const int rule = r.Rule < 0 ? 0 : r.Rule;
      info.PInfo = TBySizeInfo{
          .Width = static_cast<float>(r.Width),
          .Height = static_cast<float>(r.Height),
          .Unit = static_cast<std::uint8_t>(r.Unit < 0 ? 0 : r.Unit),
          .Resolution = r.Resolution,
          .Rule = static_cast<std::uint8_t>(rule),
          .Switch = r.Switch,
          .Mode = static_cast<std::uint8_t>(r.Mode < 0 ? 0 : r.Mode),
          .Filter = r.Filter < 0 ? 1 : r.Filter,
          .Background = (rule == 2 || rule == 3) ? r.Background : 0,
      };
    }
  }
  // The frame size is computed with the record built so far, so every frame is measured after this
  // resize. It is computed even when resize is inactive.
  if (state.Format.Format == ifGif && state.Format.GifAnimated) {
    int w = 0, h = 0;
    GetGifMaxSize(state, sources, &info, w, h);
    info.Width = w;
    info.Height = h;
  }
  return info;
}

bool GetSourceSize(const PanelSource& source, int& width, int& height) {
  width = source.Width;
  height = source.Height;
  // The header is read only when the cached size lacks a side. If the read fails, both sides
  // become 0 and the result is false.
  if (width == 0 || height == 0) {
    imaging::ReadParams params;
    if (imaging::readHeader(source.Path, params)) {
      width = height = 0;
    } else {
      width = params.OriginalWidth;
      height = params.OriginalHeight;
    }
  }
  return width > 0 && height > 0;
}

void GetBorderBaseSize(int width, int height, const TResizeInfo* resize, int& baseWidth,
                       int& baseHeight) {
  baseWidth = width;
  baseHeight = height;
  // Without a resize payload, the border is measured against the source size.
  if (!hasPayload(resize)) return;
  const TBySizeInfo* bySize = resize->bySize();
  // The Crop rule cuts the cover to the frame before the border is added.
  if (bySize && bySize->Rule == 3)
    ResizeManager().GetResizeSize(width, height, resize, baseWidth, baseHeight);
  else
    ResizeManager().GetResampleSize(width, height, resize, baseWidth, baseHeight);
}

void GetOutputSize(const PanelState& state, const PanelSource& source, const TResizeInfo* resize,
                   int& width, int& height) {
  imaging::ReadParams params;
  // Only OriginalWidth and OriginalHeight of params are filled. An unreadable source leaves them
  // at 0.
  GetSourceSize(source, params.OriginalWidth, params.OriginalHeight);
  const TBorderInfo border = GetBorderInfo(state);
  // The border takes part only when its panel is enabled.
  ResizeManager().GetTargertSize(hasPayload(resize) ? resize : nullptr,
                                 border.ApplyBorder ? &border : nullptr, params, width, height);
}

void GetRotatedOutputSize(const PanelState& state, const PanelSource& source,
                          const TResizeInfo* resize, int& width, int& height) {
  GetOutputSize(state, source, resize, width, height);
  if (turnedSideways(source.Rotation)) std::swap(width, height);
}

void GetGifMaxSize(const PanelState& state, const PanelSources& sources, const TResizeInfo* resize,
                   int& width, int& height) {
  // The maxima are taken per side, so they can come from different sources. For example, 800x600
  // and a rotated 900x600 give 800x900. No sources give 0x0.
  width = 0;
  height = 0;
  for (const PanelSource& source : sources.Items) {
    int w = 0, h = 0;
    GetRotatedOutputSize(state, source, resize, w, h);
    width = std::max(width, w);
    height = std::max(height, h);
  }
}

// ---- Watermarks ---------------------------------------------------------------------------

bool IstextValid(const QStringList& text) {
  // Only a list with at least one non-empty line counts. {"", ""} is invalid, and callers then use
  // "Text".
  return std::any_of(text.begin(), text.end(), [](const QString& line) { return !line.isEmpty(); });
}

bool FontFamilyOffers(const QString& family, TGPFontStyle style) {
  // Underline and strike-out are drawn for every family.
  const bool wantBold = style & FontStyleBold, wantItalic = style & FontStyleItalic;
  // A family that the font database does not know is assumed to offer every style.
  if (!QFontDatabase::hasFamily(family)) return true;
  const QStringList styles = QFontDatabase::styles(family);
  for (const QString& s : styles) {
    const bool bold = QFontDatabase::bold(family, s);
    const bool italic = QFontDatabase::italic(family, s);
    // Bold and italic must both match. Asking for bold alone needs a face that is bold and not
    // italic.
    if (bold == wantBold && italic == wantItalic) return true;
  }
  return false;
}

TGPFontStyle BuildFontStyle(const TextWatermarkPanelState& text, const FontStyleOffer& offers) {
  const QString& family = text.FontName.isEmpty() ? QStringLiteral("Arial") : text.FontName;
  static constexpr TGPFontStyle kOrder[] = {FontStyleBold, FontStyleItalic, FontStyleUnderline,
                                            FontStyleStrikeout};
  TGPFontStyle style = 0;
  // When the family has a regular face, this loop stops at once and style stays 0. Otherwise it
  // adds single styles the family offers until the combination is offered. For a bold-only family,
  // style becomes Bold.
  for (TGPFontStyle s : kOrder) {
    if (offers(family, style)) break;
    if (offers(family, s)) style |= s;
  }
  const bool pressed[] = {text.Bold, text.Italic, text.Underline, text.Strikeout};
  // Each pressed button is checked on its own, not combined with the styles already set.
  for (int i = 0; i < 4; ++i)
    if (pressed[i] && offers(family, kOrder[i])) style |= kOrder[i];
  return style;
}

TTextInfo GetTextInfo(const PanelState& state, bool rawText, const PanelSources& sources,
                      TPBPictureInfoManager& pictureInfo, const FontStyleOffer& offers) {
  const TextWatermarkPanelState& t = state.TextWatermark;
  TTextInfo info;
  const QStringList lines = IstextValid(t.Text) ? t.Text : QStringList{QStringLiteral("Text")};
  // A selection of -1 is clamped to 0 for the counter, while Count below keeps the raw value.
  pictureInfo.SetCounter(std::max(sources.Selected, 0));
  pictureInfo.SetFlag(PicFlag::WarterMark);
  const PanelSource* selected = sources.selected();
  // Without a selected source, the wildcards are left unresolved, just as for raw text.
  if (rawText || !selected) {
    info.Text = lines;
  } else {
    // Resize and border are read as for the job, so that size wildcards see the output size.
    const TResizeInfo resize = GetResizeInfo(state, sources);
    const TBorderInfo border = GetBorderInfo(state);
    const imaging::ReadParams params = paramsOf(selected->Path);
    info.Text = pictureInfo.ReplaceWildcardByList(lines, &params, &resize, &border, selected->Path);
  }
  info.EdgeEnable = t.EdgeEnabled;
  info.EdgeThickness = static_cast<float>(t.EdgeThickness);
  info.EdgeColor = opaque(t.EdgeColor);
  // An empty font name falls back to "Arial", the same family BuildFontStyle checks.
  info.FontName = t.FontName.isEmpty() ? QStringLiteral("Arial") : t.FontName;
  info.FontStyle = BuildFontStyle(t, offers);
  info.FontAlign = t.TextAlign;
  info.FontColor = opaque(t.FontColor);
  info.IsPre = true;
  info.Count = sources.Selected;
  return info;
}

std::optional<TShadowInfo> GetShadowInfo(const PanelState& state) {
  const TextWatermarkPanelState& t = state.TextWatermark;
  if (!t.ShadowEnabled) return std::nullopt;
  // Angle, distance and opacity are rounded to whole numbers. The blur is the panel value divided
  // by 10.
  return TShadowInfo{.Angle = roundInt(t.ShadowAngle),
                     .Distance = roundInt(t.ShadowDistance),
                     .Opacity = roundInt(t.ShadowOpacity),
                     .Blur = static_cast<float>(t.ShadowBlur / 10),
                     .Color = t.ShadowColor};
}

TWatermarkInfo GetWatermarkInfo(const PanelState& state, bool rawText, const PanelSources& sources,
                                TPBPictureInfoManager& pictureInfo, const FontStyleOffer& offers) {
  TWatermarkInfo info;
  const ImageWatermarkPanelState& i = state.ImageWatermark;
  // Each watermark is present only while its panel is enabled. Both use manual mode and a gap of
  // 0, and the image watermark never has a shadow.
  if (i.Enabled) {
    info.IwmInfo = TImageWatermarkInfo{.ImageFileName = i.ImageFileName,
                                       .Shadow = std::nullopt,
                                       .Align = alignOf(i.Align, i.OffsetX, i.OffsetY),
                                       .Mode = wmManual,
                                       .Scale = i.Scale,
                                       .rotate = i.Rotate,
                                       .Gap = 0,
                                       .Opacity = i.Opacity};
  }
  const TextWatermarkPanelState& t = state.TextWatermark;
  if (t.Enabled) {
    info.TwmInfo =
        TTextWatermarkInfo{.TextInfo = GetTextInfo(state, rawText, sources, pictureInfo, offers),
                           .Shadow = GetShadowInfo(state),
                           .Align = alignOf(t.Align, t.OffsetX, t.OffsetY),
                           .Mode = wmManual,
                           .Scale = t.Scale,
                           .Rotate = t.Rotate,
                           .Gap = 0,
                           .Opacity = t.Opacity};
  }
  return info;
}

void FillWatermarkTexts(const PanelState& state, const PanelSources& sources,
                        TTextWatermarkInfo& text) {
  // A disabled text watermark leaves the text untouched.
  if (!state.TextWatermark.Enabled) return;
  text.TextInfo.Text =
      IstextValid(state.TextWatermark.Text) ? state.TextWatermark.Text : QStringList{"Text"};
  QStringList paths;
  for (const PanelSource& s : sources.Items) paths << s.Path;
  const TResizeInfo resize = GetResizeInfo(state, sources);
  const TBorderInfo border = GetBorderInfo(state);
  ::talvenor::FillWatermarkTexts(text, paths, &resize, &border);
}

// ---- Border, correction, format -----------------------------------------------------------

TBorderInfo GetBorderInfo(const PanelState& state) {
  const BorderPanelState& b = state.Border;
  // Mode is always false here. CreateProfile overrides it from the panel's Advanced switch.
  return TBorderInfo{.Left = roundInt(b.Left),
                     .Right = roundInt(b.Right),
                     .Top = roundInt(b.Top),
                     .Bottom = roundInt(b.Bottom),
                     .Color = b.Color,
                     .BorderMethod = b.Method == bmPercent ? 1 : 0,
                     .ApplyBorder = b.Enabled,
                     .Mode = false};
}

TCorrectionInfo GetCorrectionInfo(const PanelState& state) {
  const CorrectionPanelState& c = state.Correction;
  TCorrectionInfo info;
  // Brightness and saturation go through ScaledPanelValue, while contrast is passed unchanged.
  info.Brightness = ScaledPanelValue(c.Brightness);
  info.Contrast = c.Contrast;
  info.Saturation = ScaledPanelValue(c.Saturation);
  info.Grayscale = c.Grayscale;
  SetSharpenBlurFromSlider(info, c.BlurSharpen);
  return info;
}

int GifFrameMilliseconds(const QString& frameField) {
  bool ok = false;
  const int ms = frameField.trimmed().toInt(&ok);
  // " 250 " gives 250, while "abc" or "-5" gives the default of 100.
  return ok && ms >= 0 ? ms : 100;
}

int OffsetOf(const QString& text) {
  bool ok = false;
  // Negative offsets are allowed. Text that does not parse gives 0.
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

bool GetPdfPageSize(const PanelState& state, std::int32_t& width, std::int32_t& height) {
  // The result is false whenever PdfPageSizeOfIndex reports failure for the index.
  return PdfPageSizeOfIndex(state.Format.PdfPageSizeIdx, width, height);
}

TFormatInfo GetFormatInfo(const PanelState& state, const QString& appName) {
  const FormatPanelState& f = state.Format;
  // Settings with no control in the format panel are fixed here. Several formats use ColorMode -1.
  switch (f.Format) {
    case ifJpg:
      return TJpegInfo{.Quality = f.JpegQuality,
                       .Dpi = 300,
                       .Smooth = 0,
                       .OptimalHuffman = false,
                       .Progressive = false,
                       .UpdateExifThumbnail = true,
                       .KeepIptc = true};
    case ifBmp:
      return TBmpInfo{.ColorMode = -1, .Compression = 0};
    case ifPng:
      return TPngInfo{
          .ColorMode = -1, .Compression = 5, .Filter = 0, .Interlaced = f.PngInterlaced};
    case ifPdf: {
      TPdfFormatInfo pdf;
      // The PDF compression is always 2, and the page size comes from the panel's page-size index.
      pdf.Compression = 2;
      GetPdfPageSize(state, pdf.PageW, pdf.pageH);
      pdf.Creator = appName;
      return pdf;
    }
    case ifTga:
      return TTgaInfo{
          .ColorMode = -1, .Compressed = f.TgaCompressionIdx == 1 ? 1 : 0, .AspectRatio = 1.0};
    case ifTiff:
      // Index 1 gives compression 5, and any other index gives 0.
      return TTiffInfo{.Compression = f.TiffCompressionIdx == 1 ? 5 : 0,
                       .ColorMode = -1,
                       .JpegQuality = 80,
                       .ZipLevel = 1,
                       .UpdateExifThumbnail = true,
                       .KeepIptc = true};
    // The delay is given in hundredths of a second: a frame field of "250" milliseconds becomes
    // 25.
    case ifGif:
      // The animation itself is the job's InOneDoc.
      return TGifInfo{.DelayTime = GifFrameMilliseconds(f.GifFrame) / 10,
                      .Animated = false,
                      .Interlaced = f.GifInterlaced};
    case ifPsd:
      return TPsdInfo{.ColorMode = -1};
    default:
      return std::monostate{};
  }
}

}  // namespace talvenor
