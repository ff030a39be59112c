/*
 * Converts between the panel state and the stored profile record, and builds the settings part of
 * a convert job from the panels. CreateProfile gets most records from the panel readers
 * (GetFormatInfo, GetResizeInfo, GetWatermarkInfo, GetBorderInfo) and then adjusts them so that
 * they can be stored. ApplyProfile writes them back into a PanelState. The watermark, resize and
 * border switches follow whether the profile holds each record, and the format panel is restored
 * last. JobSettingsFromPanels reads the panels for a job, and InOneDocument and OutputNamePattern
 * share the same three one-document checks.
 */
#include "panel_profile.h"

#include "panel_readers.h"
#include "panel_rules.h"
#include "picture_info_manager.h"
#include "profile_conversion.h"
#include "utility.h"

namespace talvenor {

namespace {

// 0xAARRGGBB -> 0x00BBGGRR
TColor colorOf(TGPColor c) {
  // Keeps red, green and blue and drops alpha, swapping the byte order. For example, 0x80FF8040
  // gives r=0xFF, g=0x80, b=0x40, so the result is 0x004080FF.
  const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r | (g << 8) | (b << 16);
}

// Treats every format whose enum value is at most ifPsd as one the format panel offers. For any
// other format, applyFormat leaves the format panel untouched.
bool offered(TImageFormat f) { return f <= ifPsd; }

// The format record stored for the format panel: what the window converts with, so that mini
// mode and talvenor-cli convert the profile to the same bytes as the window. The profile's own
// records (PDF, TIFF, GIF, and TGA's compression index) keep their panel fields.
TProfileFormatInfo profileFormatOf(const FormatPanelState& f) {
  // A PanelState with only the format panel filled is enough for GetFormatInfo, which reads
  // nothing but the format panel and the app name. The app name is passed empty here.
  PanelState panels;
  panels.Format = f;
  // Each std::get below matches the alternative that GetFormatInfo's switch returns for the same
  // format, so none of them can throw.
  const TFormatInfo converted = GetFormatInfo(panels, {});
  switch (f.Format) {
    case ifJpg:
      return std::get<TJpegInfo>(converted);
    case ifBmp:
      return std::get<TBmpInfo>(converted);
    case ifPng:
      return std::get<TPngInfo>(converted);
    case ifPdf:
      // PDF stores the panel's page-size index rather than the PageW/pageH that GetFormatInfo
      // derives from it.
      return TPdfProfileInfo{.PageSizeIdx = f.PdfPageSizeIdx,
                             .Compression = std::get<TPdfFormatInfo>(converted).Compression,
                             .InOneDoc = f.PdfInOneDoc};
    case ifTga:
      // TGA keeps the panel's compression index in ColorMode, with the other fields zeroed.
      // applyFormat reads it back as index 0 when it is zero and as index 1 otherwise.
      return TTgaInfo{.ColorMode = f.TgaCompressionIdx, .Compressed = 0, .AspectRatio = 0};
    case ifTiff: {
      // The compression is kept (5 LZW, 0 none) so that a restored profile compresses as saved.
      const auto& tiff = std::get<TTiffInfo>(converted);
      return TTiffProfileInfo{.Compression = tiff.Compression,
                              .InOneDoc = f.TiffInOneDoc,
                              .ColorMode = tiff.ColorMode,
                              .JpegQuality = tiff.JpegQuality,
                              .ZipLevel = tiff.ZipLevel,
                              .UpdateExifThumbnail = tiff.UpdateExifThumbnail,
                              .KeepIptc = tiff.KeepIptc};
    }
    // A frame field of "250" is stored as 250 here, while GetFormatInfo hands the job 25, in
    // hundredths.
    case ifGif:
      // The frame delay in milliseconds, also for a still GIF: the window writes it there too.
      return TGifInfo{.DelayTime = GifFrameMilliseconds(f.GifFrame),
                      .Animated = f.GifAnimated,
                      .Interlaced = f.GifInterlaced};
    case ifPsd:
      return std::get<TPsdInfo>(converted);
    // The empty alternative tells applyFormat that there is nothing to restore.
    default:
      return std::monostate{};
  }
}

// Restores only the fields the profile keeps. If the format is not offered or the record is empty,
// it returns before Format is changed. If the record holds a different alternative, the fields are
// skipped but Format is still set.
void applyFormat(const TProfile& profile, FormatPanelState& f) {
  if (!offered(profile.Format)) return;
  const TProfileFormatInfo& info = profile.FormatPointer;
  if (std::holds_alternative<std::monostate>(info)) return;
  switch (profile.Format) {
    case ifJpg:
      if (auto* j = std::get_if<TJpegInfo>(&info)) f.JpegQuality = j->Quality;
      break;
    case ifPng:
      if (auto* p = std::get_if<TPngInfo>(&info)) f.PngInterlaced = p->Interlaced;
      break;
    case ifPdf:
      if (auto* p = std::get_if<TPdfProfileInfo>(&info)) {
        SetPdfInOneDoc(f, p->InOneDoc);
        f.PdfPageSizeIdx = p->PageSizeIdx;
      }
      break;
    case ifTga:
      // Any non-zero ColorMode maps to index 1, the index that GetFormatInfo turns into Compressed
      // = 1.
      if (auto* t = std::get_if<TTgaInfo>(&info)) f.TgaCompressionIdx = t->ColorMode == 0 ? 0 : 1;
      break;
    case ifTiff:
      if (auto* t = std::get_if<TTiffProfileInfo>(&info)) {
        // Stored compression 5 (or any non-zero value) maps to index 1, which GetFormatInfo turns
        // back into 5.
        f.TiffCompressionIdx = t->Compression == 0 ? 0 : 1;
        SetTiffInOneDoc(f, t->InOneDoc);
      }
      break;
    case ifGif:
      if (auto* g = std::get_if<TGifInfo>(&info)) {
        f.GifInterlaced = g->Interlaced;
        SetGifAnimated(f, g->Animated);
        // The frame field is overwritten only for an animated GIF. The stored milliseconds go back
        // as text, so "250" round-trips.
        if (g->Animated) f.GifFrame = QString::number(g->DelayTime);
      }
      break;
    default:
      break;
  }
  f.Format = profile.Format;
}

}  // namespace

// Fields this function does not set keep the defaults from InitProfile.
TProfile CreateProfile(const PanelState& state, const QString& name) {
  TProfile p = InitProfile();
  p.Format = state.Format.Format;
  p.Name = name;
  p.FormatPointer = profileFormatOf(state.Format);
  // The resize record is stored only while the panel is switched on. ApplyProfile treats a missing
  // record as resize off.
  if (state.Resize.Enabled) {
    TResizeInfo resize = GetResizeInfo(state);
    // For an animated GIF, Width and Height hold the largest frame size of the current sources.
    // The profile must not carry that value.
    resize.Width = resize.Height = 0;
    // resizeActive reports false for PDF, so GetResizeInfo would return an empty record. Reading
    // the panel as JPG stores what the panel holds.
    if (state.Format.Format == ifPdf) {
      // The panel is kept while PDF disables it; store what it holds.
      PanelState enabled = state;
      enabled.Format.Format = ifJpg;
      resize = GetResizeInfo(enabled);
    }
    // Whole numbers only for pixels: 8.5 x 11 inches stays 8.5 x 11.
    if (auto* s = std::get_if<TBySizeInfo>(&resize.PInfo); s && s->Unit == 0) {
      // A pixel value of 640.4 is saved as 640. Units other than 0 keep their fractions.
      s->Width = static_cast<float>(RoundHalfEven(s->Width));
      s->Height = static_cast<float>(RoundHalfEven(s->Height));
    }
    p.SizePointer = resize;
  }
  // rawText is true, so the wildcards stay in the text and no source is read. The manager still
  // receives the counter and the flag.
  TPBPictureInfoManager pictureInfo;
  TWatermarkInfo wm = GetWatermarkInfo(state, true, {}, pictureInfo);
  if (wm.TwmInfo) {
    // Count would otherwise carry the selected index of the (empty) sources.
    wm.TwmInfo->TextInfo.Count = 0;
    // GetShadowInfo divides the panel blur by 10. Storing the raw panel value lets ApplyProfile
    // copy it straight back into ShadowBlur.
    if (wm.TwmInfo->Shadow)
      wm.TwmInfo->Shadow->Blur = static_cast<float>(state.TextWatermark.ShadowBlur);
  }
  p.WatermarkPointer = wm;
  // The correction is stored with raw panel values, not through GetCorrectionInfo, which scales
  // brightness and saturation. ApplyProfile copies these values back unchanged.
  TCorrectionInfo c;
  c.Brightness = state.Correction.Brightness;
  c.Contrast = state.Correction.Contrast;
  c.Saturation = state.Correction.Saturation;
  c.Grayscale = state.Correction.Grayscale;
  SetSharpenBlurFromSlider(c, state.Correction.BlurSharpen);
  p.CorrectionPointer = c;
  p.RenamePointer = TRenameInfo{.Index = state.Rename.Preset,
                                .Wild = state.Rename.Pattern,
                                .IsAdvance = state.Rename.Advanced};
  // GetBorderInfo always sets Mode to false. Setting Mode from Advanced lets ApplyProfile decide
  // whether the right, top and bottom widths were stored on their own.
  if (state.Border.Enabled) {
    TBorderInfo b = GetBorderInfo(state);
    b.ApplyBorder = true;
    b.Mode = state.Border.Advanced;
    p.BorderPointer = b;
  }
  return p;
}

// Both watermarks are switched off first, so a profile that lacks one leaves it disabled.
void ApplyProfile(const TProfile& profile, PanelState& state) {
  state.ImageWatermark.Enabled = false;
  state.TextWatermark.Enabled = false;
  if (profile.WatermarkPointer) {
    if (const auto& i = profile.WatermarkPointer->IwmInfo) {
      ImageWatermarkPanelState& s = state.ImageWatermark;
      s.ImageFileName = i->ImageFileName;
      s.Align = i->Align.ModeIdx;
      // The panel holds offsets as text, which OffsetOf parses back into numbers.
      s.OffsetX = QString::number(i->Align.OffsetX);
      s.OffsetY = QString::number(i->Align.OffsetY);
      s.Rotate = i->rotate;
      s.Scale = i->Scale;
      s.Opacity = i->Opacity;
      s.Enabled = true;
    }
    if (const auto& t = profile.WatermarkPointer->TwmInfo) {
      TextWatermarkPanelState& s = state.TextWatermark;
      const TTextInfo& ti = t->TextInfo;
      s.Text = ti.Text;
      s.FontName = ti.FontName;
      // colorOf reverses the opaque conversion done when reading the panel, dropping the alpha
      // byte.
      s.FontColor = colorOf(ti.FontColor);
      s.Bold = ti.FontStyle & FontStyleBold;
      s.Italic = ti.FontStyle & FontStyleItalic;
      s.Underline = ti.FontStyle & FontStyleUnderline;
      s.Strikeout = ti.FontStyle & FontStyleStrikeout;
      s.TextAlign = ti.FontAlign;
      s.EdgeEnabled = ti.EdgeEnable;
      // When the edge is off, the current edge colour and thickness are kept.
      if (ti.EdgeEnable) {
        s.EdgeColor = colorOf(ti.EdgeColor);
        s.EdgeThickness = static_cast<int>(RoundHalfEven(ti.EdgeThickness));
      }
      s.Align = t->Align.ModeIdx;
      s.OffsetX = QString::number(t->Align.OffsetX);
      s.OffsetY = QString::number(t->Align.OffsetY);
      s.Rotate = t->Rotate;
      s.Scale = t->Scale;
      s.Opacity = t->Opacity;
      s.Enabled = true;
      s.ShadowEnabled = t->Shadow.has_value();
      if (t->Shadow) {
        s.ShadowAngle = t->Shadow->Angle;
        s.ShadowDistance = t->Shadow->Distance;
        s.ShadowBlur = t->Shadow->Blur;
        s.ShadowOpacity = t->Shadow->Opacity;
        s.ShadowColor = t->Shadow->Color;
      }
    }
  }
  ResizePanelState& r = state.Resize;
  // If the payload does not match ResizeType, neither branch runs. The panel is then switched on
  // with its current sizes.
  r.Enabled = profile.SizePointer.has_value();
  if (profile.SizePointer) {
    if (auto* s = std::get_if<TBySizeInfo>(&profile.SizePointer->PInfo);
        s && profile.SizePointer->ResizeType == rtBySize) {
      r.Unit = s->Unit;
      r.Width = s->Width;
      r.Height = s->Height;
      r.Resolution = s->Resolution;
      r.Rule = s->Rule;
      // The background is taken only for rules 2 and 3, the same rules GetResizeInfo stores it
      // for.
      if (s->Rule == 2 || s->Rule == 3) r.Background = s->Background;
      r.Mode = s->Mode;
      r.Filter = s->Filter;
      r.Switch = s->Switch;
      r.ByPercent = false;
    } else if (auto* pc = std::get_if<TByPercentInfo>(&profile.SizePointer->PInfo);
               pc && profile.SizePointer->ResizeType == rtByPercent) {
      r.Percent = pc->Percent;
      r.PercentFilter = pc->Filter;
      r.ByPercent = true;
    }
  }
  if (const auto& c = profile.CorrectionPointer) {
    state.Correction.Brightness = c->Brightness;
    state.Correction.Contrast = c->Contrast;
    state.Correction.Saturation = c->Saturation;
    // The single slider value is recomputed from the record, which CreateProfile filled with
    // SetSharpenBlurFromSlider.
    state.Correction.BlurSharpen = SharpenBlurSliderOf(*c);
    state.Correction.Grayscale = c->Grayscale;
  }
  if (const auto& rn = profile.RenamePointer) {
    state.Rename.Preset = rn->Index;
    state.Rename.Pattern = rn->Wild;
    state.Rename.Advanced = rn->IsAdvance;
  }
  BorderPanelState& b = state.Border;
  b.Enabled = profile.BorderPointer.has_value();
  if (const auto& pb = profile.BorderPointer) {
    // BorderMethod 1 means percent, and every other value means pixels, mirroring GetBorderInfo.
    b.Method = pb->BorderMethod == 1 ? bmPercent : bmPixel;
    b.Left = pb->Left;
    b.Color = pb->Color;
    b.Advanced = pb->Mode;
    if (b.Advanced) {
      b.Right = pb->Right;
      b.Top = pb->Top;
      b.Bottom = pb->Bottom;
    } else {
      // In simple mode, the left width is used on all four sides.
      b.Right = b.Top = b.Bottom = b.Left;
    }
  }
  // The format panel is restored last, after every other panel.
  applyFormat(profile, state.Format);
}

bool InOneDocument(const FormatPanelState& f) {
  // A PDF with "in one doc" cleared, or a still GIF, gives false, so each source becomes its own
  // file.
  return (f.Format == ifPdf && f.PdfInOneDoc) || (f.Format == ifTiff && f.TiffInOneDoc) ||
         (f.Format == ifGif && f.GifAnimated);
}

QString OutputNamePattern(const PanelState& state) {
  const FormatPanelState& f = state.Format;
  // The same three cases as InOneDocument decide which file-name field replaces the rename
  // pattern.
  if (f.Format == ifPdf && f.PdfInOneDoc) return f.PdfFileName;
  if (f.Format == ifTiff && f.TiffInOneDoc) return f.TiffFileName;
  if (f.Format == ifGif && f.GifAnimated) return f.GifFileName;
  return state.Rename.Pattern;
}

TConvertInfo JobSettingsFromPanels(const PanelState& state, const PanelSources& sources,
                                   const QString& appName, TPBPictureInfoManager& pictureInfo) {
  TConvertInfo job;
  job.Format = state.Format.Format;
  job.DesFolder = state.Destination.Folder;
  // The preset index is copied even when EdtName holds a one-document file name.
  job.PreNameIdx = state.Rename.Preset;
  job.EdtName = OutputNamePattern(state);
  job.InOneDoc = InOneDocument(state.Format);
  job.ConvertMode = cmNormalMode;
  // Sources are listed in panel order, and ImageCount follows their number.
  for (const PanelSource& s : sources.Items) job.SrcFiles << s.Path;
  job.ImageCount = static_cast<std::int32_t>(job.SrcFiles.size());
  job.PFormatInfo = GetFormatInfo(state, appName);
  // Passing the sources lets GetResizeInfo compute the animated-GIF frame size.
  job.PSizeInfo = GetResizeInfo(state, sources);
  // rawText is false, so GetTextInfo resolves the wildcards for the selected source before the
  // text is replaced below.
  TWatermarkInfo wm = GetWatermarkInfo(state, false, sources, pictureInfo);
  if (wm.TwmInfo) {
    // Each source gets its own lines; the job's text stays as typed for the assembly.
    wm.TwmInfo->TextInfo.Text =
        IstextValid(state.TextWatermark.Text) ? state.TextWatermark.Text : QStringList{"Text"};
  }
  job.PWMInfo = wm;
  TCorrectionInfo c = GetCorrectionInfo(state);
  // IsPre is cleared for the job, which contrasts with the text info that GetTextInfo marks as
  // IsPre.
  c.IsPre = false;
  job.PCorrect = c;
  // The border is passed even when it is disabled. In that case its ApplyBorder is false.
  job.PBorder = GetBorderInfo(state);
  return job;
}

}  // namespace talvenor
