/*
 * Translates between a job record (TConvertInfo, the values the engine reads) and a stored profile
 * (TProfile, the values the panels show). ProfileFromJob strips per-run data and uses helpers for
 * resize, watermark, correction and format. JobFromProfile reverses the brightness, saturation and
 * shadow-blur scalings and rebuilds the engine format records. Both directions go through the PDF
 * page-size table by index. ProfileFormatFromJob reuses the start values of DefaultFormatInfo, and
 * DropMissingWatermarkImage is applied afterwards to a job built from a profile.
 */
#include "profile_conversion.h"

#include <array>
#include <cmath>

#include <QFileInfo>

#include "utility.h"

namespace talvenor {

namespace {

// One row of the page-size table: width and height in points.
struct PageSize {
  std::int32_t Width;
  std::int32_t Height;
};

// The page-size selector of the PDF panel, in points.
constexpr std::array<PageSize, 13> kPdfPageSizes{{{2380, 3360},
                                                  {1684, 2380},
                                                  {1190, 1684},
                                                  {842, 1190},
                                                  {595, 842},
                                                  {421, 595},
                                                  {297, 421},
                                                  {501, 709},
                                                  {612, 792},
                                                  {612, 1008},
                                                  {1224, 792},
                                                  {792, 1224},
                                                  {1224, 1728}}};

// Document-info texts for mini-mode PDF jobs: Creator gets the first, and Author, KeyWords,
// Producer, Subject and Title get the second.
const QString kMiniModeCreator = QStringLiteral("Talvenor");
const QString kMiniModeDocumentInfo = QStringLiteral("Orvanth");

// Only by-size and by-percent resizes are kept; an absent resize or any other type makes the
// profile store resize as off.
std::optional<TResizeInfo> profileResize(const std::optional<TResizeInfo>& jobResize) {
  if (!jobResize || (jobResize->ResizeType != rtBySize && jobResize->ResizeType != rtByPercent))
    return std::nullopt;
  TResizeInfo resize;
  resize.ResizeType = jobResize->ResizeType;
  // The payload decides the branch; a type whose matching payload is absent falls through to off
  // below.
  if (const TBySizeInfo* bySize = jobResize->bySize()) {
    TBySizeInfo stored = *bySize;
    // Example: 640.5 x 641.5 pixels is stored as 640 x 642.
    if (bySize->Unit == 0) {  // whole numbers only for pixels
      stored.Width = static_cast<float>(RoundHalfEven(bySize->Width));
      stored.Height = static_cast<float>(RoundHalfEven(bySize->Height));
    }
    resize.PInfo = stored;
  } else if (const TByPercentInfo* byPercent = jobResize->byPercent()) {
    resize.PInfo = *byPercent;
  } else {
    // A by-size or by-percent type without its payload resizes nothing: store it as off.
    return std::nullopt;
  }
  return resize;
}

TWatermarkInfo profileWatermark(const TWatermarkInfo& job) {
  // Works on a copy, so the job's text list stays intact.
  TWatermarkInfo stored = job;
  if (stored.TwmInfo) {
    TTextInfo& text = stored.TwmInfo->TextInfo;
    text.WarterMarkList.clear();
    text.Count = 0;
    // The resolved per-source text is dropped and IsPre is set; JobFromProfile clears IsPre again.
    text.IsPre = true;
    // The panel's blur field shows ten times the value the engine draws with.
    if (stored.TwmInfo->Shadow)
      stored.TwmInfo->Shadow->Blur = static_cast<float>(
          RoundHalfEven(static_cast<long double>(stored.TwmInfo->Shadow->Blur) * 10));
  }
  return stored;
}

// Built field by field: Brightness and Saturation are unscaled, the other four are copied, and
// anything else keeps TCorrectionInfo's defaults. Example: Brightness 256 is stored as 50.
TCorrectionInfo profileCorrection(const TCorrectionInfo& job) {
  TCorrectionInfo stored;
  stored.Brightness = UnscaledPanelValue(job.Brightness);
  stored.Contrast = job.Contrast;
  stored.Saturation = UnscaledPanelValue(job.Saturation);
  stored.Blur = job.Blur;
  stored.Sharpen = job.Sharpen;
  stored.Grayscale = job.Grayscale;
  return stored;
}

}  // namespace

bool PdfPageSizeOfIndex(int index, std::int32_t& width, std::int32_t& height) {
  // The table has 13 rows, so valid indices are 0 .. 12.
  if (index < 0 || index >= static_cast<int>(kPdfPageSizes.size())) return false;
  width = kPdfPageSizes[static_cast<std::size_t>(index)].Width;
  height = kPdfPageSizes[static_cast<std::size_t>(index)].Height;
  return true;
}

int PdfPageSizeIndexOf(std::int32_t width, std::int32_t height) {
  // Exact match only; the first row that matches wins, so 595 x 843 gives -1.
  for (std::size_t i = 0; i < kPdfPageSizes.size(); ++i)
    if (kPdfPageSizes[i].Width == width && kPdfPageSizes[i].Height == height)
      return static_cast<int>(i);
  return -1;
}

void SetSharpenBlurFromSlider(TCorrectionInfo& correction, int slider) {
  // Example: -30 gives Sharpen 30; 25 gives Blur 2 (2.5 rounds to even); 35 gives Blur 4; 0 gives
  // both 0.
  if (slider < 0) {
    correction.Blur = 0;
    correction.Sharpen = -slider;
  } else {
    correction.Blur =
        static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(slider) / 10));
    correction.Sharpen = 0;
  }
}

int SharpenBlurSliderOf(const TCorrectionInfo& correction) {
  // Blur wins when both are positive. A round trip is not exact: slider 25 becomes Blur 2 and then
  // slider 20.
  if (correction.Blur > 0) return 10 * correction.Blur;
  if (correction.Sharpen > 0) return -correction.Sharpen;
  return 0;
}

std::int32_t ScaledPanelValue(std::int32_t panelValue) {
  // Example: 50 gives 256, 1 gives 5, and 100 gives 512.
  if (panelValue <= 0) return panelValue;
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(panelValue) * 5.12L));
}

std::int32_t UnscaledPanelValue(std::int32_t engineValue) {
  if (engineValue <= 0) return engineValue;
  // round(v * 5.12) never lands on a half, so dividing back and rounding recovers v exactly.
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(engineValue) / 5.12L));
}

TProfileFormatInfo ProfileFormatFromJob(const TConvertInfo& job) {
  // One branch per alternative of the job's format record; each builds the profile record the
  // panels would store.
  struct Visitor {
    const TConvertInfo& job;
    TProfileFormatInfo operator()(std::monostate) const { return std::monostate{}; }
    // The records the window converts with (its start values, DefaultFormatInfo) with the fields
    // its format panel sets, so that the profile converts as the job did wherever it is used.
    TProfileFormatInfo operator()(const TJpegInfo& jpeg) const {
      // Only Quality comes from the job; Dpi and the EXIF/IPTC flags take the panel defaults.
      auto stored = std::get<TJpegInfo>(DefaultFormatInfo(ifJpg));
      stored.Quality = jpeg.Quality;
      return stored;
    }
    TProfileFormatInfo operator()(const TBmpInfo&) const {
      return std::get<TBmpInfo>(DefaultFormatInfo(ifBmp));
    }
    TProfileFormatInfo operator()(const TPngInfo& png) const {
      // As the window converts: the source's colour mode, compression 5 (not plain RGBA).
      TPngInfo stored;
      stored.ColorMode = -1;
      stored.Compression = 5;
      stored.Filter = 0;
      // Only Interlaced comes from the job; colour mode, compression and filter are fixed.
      stored.Interlaced = png.Interlaced;
      return stored;
    }
    TProfileFormatInfo operator()(const TPdfFormatInfo& pdf) const {
      TPdfProfileInfo stored;
      // Example: 595 x 842 gives index 4; 600 x 800 gives -1, which falls back to 4.
      const int index = PdfPageSizeIndexOf(pdf.PageW, pdf.pageH);
      stored.PageSizeIdx = index >= 0 ? index : 4;  // A4 when the job's page is not offered
      stored.Compression = pdf.Compression;
      // TProfile has no InOneDoc of its own, so the flag rides in the format record and
      // JobFromProfile reads it back.
      stored.InOneDoc = job.InOneDoc;
      return stored;
    }
    TProfileFormatInfo operator()(const TTgaInfo& tga) const {
      TTgaInfo stored;
      // Any Compressed above 0 is stored as selector index 1 in ColorMode; Compressed and
      // AspectRatio are zeroed.
      stored.ColorMode = tga.Compressed > 0 ? 1 : 0;  // the compression selector's index
      stored.Compressed = 0;
      stored.AspectRatio = 0;
      return stored;
    }
    TProfileFormatInfo operator()(const TTiffInfo& tiff) const {
      const auto window = std::get<TTiffInfo>(DefaultFormatInfo(ifTiff));
      TTiffProfileInfo stored;
      // Any compression other than 5 is stored as 0.
      stored.Compression = tiff.Compression == 5 ? 5 : 0;  // the selector: LZW or none
      stored.InOneDoc = job.InOneDoc;
      // Every TIFF setting except compression comes from the panel defaults, not from the job.
      stored.ColorMode = window.ColorMode;
      stored.JpegQuality = window.JpegQuality;
      stored.ZipLevel = window.ZipLevel;
      stored.UpdateExifThumbnail = window.UpdateExifThumbnail;
      stored.KeepIptc = window.KeepIptc;
      return stored;
    }
    TProfileFormatInfo operator()(const TGifInfo& gif) const {
      TGifInfo stored;
      // Folding InOneDoc into Animated lets JobFromProfile rebuild InOneDoc from Animated alone.
      // Example: a delay of 10 is stored as 100.
      stored.Animated = gif.Animated || job.InOneDoc;
      stored.Interlaced = gif.Interlaced;
      stored.DelayTime = gif.DelayTime * 10;  // milliseconds; a still GIF carries it too
      return stored;
    }
    TProfileFormatInfo operator()(const TPsdInfo&) const {
      return std::get<TPsdInfo>(DefaultFormatInfo(ifPsd));
    }
    // PCX and ICO have no panel, so their records are copied as they are.
    TProfileFormatInfo operator()(const TPcxInfo& pcx) const { return pcx; }
    TProfileFormatInfo operator()(const TIcoInfo& ico) const { return ico; }
  };
  return std::visit(Visitor{job}, job.PFormatInfo);
}

TProfile ProfileFromJob(const TConvertInfo& job, const QString& name) {
  // Fields not set below (Category, Description, CropPointer) keep what InitProfile gives.
  TProfile profile = InitProfile();
  profile.Format = job.Format;
  profile.Name = name;
  profile.FormatPointer = ProfileFormatFromJob(job);
  profile.SizePointer = profileResize(job.PSizeInfo);
  if (job.PWMInfo) profile.WatermarkPointer = profileWatermark(*job.PWMInfo);
  if (job.PCorrect) profile.CorrectionPointer = profileCorrection(*job.PCorrect);
  TRenameInfo rename;
  rename.Index = job.PreNameIdx;
  rename.Wild = job.EdtName;
  // IsAdvance is always stored as false.
  rename.IsAdvance = false;
  profile.RenamePointer = rename;
  // A border that is present but not applied is not stored.
  if (job.PBorder && job.PBorder->ApplyBorder) {
    TBorderInfo border = *job.PBorder;
    border.ApplyBorder = true;
    profile.BorderPointer = border;
  }
  return profile;
}

TConvertInfo JobFromProfile(const TProfile& profile) {
  TConvertInfo job;
  job.Format = profile.Format;
  job.ConvertMode = cmMiniMode;
  // Stays false unless the PDF, TIFF or GIF branch below sets it.
  job.InOneDoc = false;
  job.PSizeInfo = profile.SizePointer;
  job.PWMInfo = profile.WatermarkPointer;
  job.PBorder = profile.BorderPointer;
  // Crop and rotate are always cleared, whatever the profile holds.
  job.PCrop = std::nullopt;
  job.PRotate = std::nullopt;

  if (profile.CorrectionPointer) {
    TCorrectionInfo correction = *profile.CorrectionPointer;
    // Example: a stored 50 becomes 256.
    correction.Brightness = ScaledPanelValue(correction.Brightness);
    correction.Saturation = ScaledPanelValue(correction.Saturation);
    correction.IsPre = false;
    job.PCorrect = correction;
  }

  if (job.PWMInfo && job.PWMInfo->TwmInfo) {
    TTextWatermarkInfo& text = *job.PWMInfo->TwmInfo;
    text.TextInfo.IsPre = false;
    text.TextInfo.WarterMarkList.clear();
    text.TextInfo.Count = 0;
    // Blur is a float, so a stored 4 comes back as 0.4; a job blur of 0.35 makes that round trip
    // as 0.4.
    if (text.Shadow) text.Shadow->Blur = text.Shadow->Blur / 10;
  }

  struct Visitor {
    TConvertInfo& job;
    void operator()(std::monostate) const { job.PFormatInfo = std::monostate{}; }
    void operator()(const TPdfProfileInfo& stored) const {
      TPdfFormatInfo pdf;
      pdf.Compression = stored.Compression;
      // The return value is ignored: an index outside 0 .. 12 leaves PageW and pageH at
      // TPdfFormatInfo's defaults.
      PdfPageSizeOfIndex(stored.PageSizeIdx, pdf.PageW, pdf.pageH);
      pdf.Creator = kMiniModeCreator;
      pdf.Author = pdf.KeyWords = pdf.Producer = pdf.Subject = pdf.Title = kMiniModeDocumentInfo;
      job.PFormatInfo = pdf;
      job.InOneDoc = stored.InOneDoc;
    }
    void operator()(const TTiffProfileInfo& stored) const {
      TTiffInfo tiff;
      tiff.Compression = stored.Compression;
      tiff.ColorMode = stored.ColorMode;
      tiff.JpegQuality = stored.JpegQuality;
      tiff.ZipLevel = stored.ZipLevel;
      tiff.UpdateExifThumbnail = stored.UpdateExifThumbnail;
      tiff.KeepIptc = stored.KeepIptc;
      job.PFormatInfo = tiff;
      job.InOneDoc = stored.InOneDoc;
    }
    void operator()(const TGifInfo& stored) const {
      TGifInfo gif;
      // Example: 125 ms gives 12, and 9 ms gives 0.
      gif.DelayTime = stored.DelayTime / 10;  // milliseconds to 1/100 s, remainder dropped
      gif.Interlaced = stored.Interlaced;
      gif.Animated = stored.Animated;
      job.PFormatInfo = gif;
      job.InOneDoc = stored.Animated;
      // An animated GIF with no resize gets an rtNone record, so the caller always finds one to
      // fill with the common frame size.
      if (stored.Animated && !job.PSizeInfo) {
        TResizeInfo frame;
        frame.ResizeType = rtNone;
        job.PSizeInfo = frame;
      }
    }
    void operator()(const TTgaInfo& stored) const {
      // The profile keeps the compression selector's index in ColorMode; handing that record
      // over as it is would drop the compression and misread the index as a colour mode.
      TTgaInfo tga;
      // ColorMode -1 and AspectRatio 1.0 are fixed here; only the compression comes from the
      // profile.
      tga.ColorMode = -1;
      tga.Compressed = stored.ColorMode > 0 ? 1 : 0;
      tga.AspectRatio = 1.0;
      job.PFormatInfo = tga;
    }
    // These records are stored in the same shape the job uses, so they pass through unchanged.
    void operator()(const TJpegInfo& stored) const { job.PFormatInfo = stored; }
    void operator()(const TBmpInfo& stored) const { job.PFormatInfo = stored; }
    void operator()(const TPngInfo& stored) const { job.PFormatInfo = stored; }
    void operator()(const TPsdInfo& stored) const { job.PFormatInfo = stored; }
    void operator()(const TPcxInfo& stored) const { job.PFormatInfo = stored; }
    void operator()(const TIcoInfo& stored) const { job.PFormatInfo = stored; }
  };
  std::visit(Visitor{job}, profile.FormatPointer);
  return job;
}

// Returns empty when there is no image watermark or its path is an existing regular file.
QString DropMissingWatermarkImage(TConvertInfo& job) {
  if (!job.PWMInfo || !job.PWMInfo->IwmInfo) return {};
  const QString path = job.PWMInfo->IwmInfo->ImageFileName;
  if (QFileInfo(path).isFile()) return {};
  job.PWMInfo->IwmInfo.reset();
  // The watermark is dropped as a whole only when no text part is left.
  if (!job.PWMInfo->TwmInfo) job.PWMInfo.reset();
  // An empty path is returned as two quote characters, so an empty result still means nothing was
  // dropped.
  return path.isEmpty() ? QStringLiteral("\"\"") : path;
}

QString MissingWatermarkImageText(const QString& path) {
  // The lines are joined with CR LF.
  return QStringLiteral("The watermark image of the profile does not exist:\r\n") + path +
         QStringLiteral("\r\nThe image watermark is turned off.");
}

// Formats without a case, such as PCX and ICO, give monostate.
TFormatInfo DefaultFormatInfo(TImageFormat format) {
  switch (format) {
    case ifJpg: {
      TJpegInfo jpeg;
      jpeg.Quality = 80;
      jpeg.Dpi = 300;
      jpeg.UpdateExifThumbnail = true;
      jpeg.KeepIptc = true;
      return jpeg;
    }
    case ifBmp:
      return TBmpInfo{.ColorMode = -1, .Compression = 0};
    case ifPng:
      return TPngInfo{.ColorMode = -1, .Compression = 5};
    case ifPdf: {
      TPdfFormatInfo pdf;
      // Uses table index 4 so the default and the selector agree.
      PdfPageSizeOfIndex(4, pdf.PageW, pdf.pageH);  // A4
      pdf.Creator = QStringLiteral("Talvenor");
      return pdf;
    }
    case ifTga:
      return TTgaInfo{};
    case ifTiff:
      return TTiffInfo{
          .JpegQuality = 80, .ZipLevel = 1, .UpdateExifThumbnail = true, .KeepIptc = true};
    case ifGif:
      return TGifInfo{.DelayTime = 10};
    case ifPsd:
      return TPsdInfo{};
    default:
      return std::monostate{};
  }
}

}  // namespace talvenor
