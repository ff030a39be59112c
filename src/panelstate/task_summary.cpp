/*
 * Builds the task list's six summaries, the rename helpers and the output-information line from a
 * PanelState. Each Update*Summary returns a caption, a longer digest and whether the task is
 * active, and UpdateTaskSummary gathers them in TaskEntry order. The output line combines
 * GetResizeInfo and GetRotatedOutputSize from the readers with GetOutputFileName.
 * GetOutputFileName prepares the TPBPictureInfoManager (counter reset, set to the selected index,
 * rename flag) before it resolves any wildcard.
 */
#include "task_summary.h"

#include <cstdlib>

#include "imaging.h"
#include "panel_readers.h"
#include "panel_texts.h"
#include "picture_info_manager.h"
#include "utility.h"

namespace talvenor {

namespace {

const QString kNone = QStringLiteral("None");
// Lines of captions and digests are joined with a carriage return.
const QString kBreak = QStringLiteral("\r");

bool resizeActive(const PanelState& state) {
  // PDF disables the resize panel, so its Enabled box is ignored there, matching EffectsOf.
  return state.Resize.Enabled && state.Format.Format != ifPdf;
}

// One entry of the correction summary.
struct CorrectionEntry {
  QString Name;
  int Value = 0;
  int Weight = 1;  // blur/sharpen counts as two
};

// Entries come in a fixed order and only for non-zero settings. Blur and sharpen share one field:
// its sign picks the entry and its magnitude gives the value.
std::vector<CorrectionEntry> correctionEntries(const CorrectionPanelState& c) {
  std::vector<CorrectionEntry> entries;
  if (c.Brightness != 0) entries.push_back({"Brightness", c.Brightness});
  if (c.Contrast != 0) entries.push_back({"Contrast", c.Contrast});
  if (c.Saturation != 0) entries.push_back({"Saturation", c.Saturation});
  if (c.BlurSharpen > 0) entries.push_back({"Blur", c.BlurSharpen, 2});
  if (c.BlurSharpen < 0) entries.push_back({"Sharpen", -c.BlurSharpen, 2});
  if (c.Grayscale) entries.push_back({"Effect", 0});
  return entries;
}

QString entryText(const CorrectionEntry& e) {
  // Grayscale has no value, so its fixed text replaces the Name: Value form.
  if (e.Name == QLatin1String("Effect")) return QStringLiteral("Effect: GrayScale");
  return e.Name + QStringLiteral(": ") + QString::number(e.Value);
}

}  // namespace

QString TaskTitle(TaskEntry entry) {
  static const char* const kTitles[] = {"Formats", "Resize",      "Watermark",
                                        "Rename",  "Corrections", "Border"};
  // The entry's numeric value indexes the title table, so TaskEntry order must match the table.
  return QString::fromLatin1(kTitles[static_cast<int>(entry)]);
}

TaskSummary UpdateFormatSummary(const PanelState& state) {
  const QString caption = FormatCaption(state.Format.Format);
  return {caption, caption, true};
}

TaskSummary UpdateResizeSummary(const PanelState& state) {
  // An inactive resize shows None in both the caption and the digest.
  if (!resizeActive(state)) return {kNone, kNone, false};
  const ResizePanelState& r = state.Resize;
  QString text;
  if (r.ByPercent) {
    // For example, a Percent of 150.5 shows as 150%, since rounding is half to even.
    text = QString::number(RoundHalfEven(r.Percent)) + QStringLiteral("%");
  } else {
    static const char* const kUnits[] = {" pixel", " inches", " mm"};
    // A missing unit shows as pixels. Example: 1024 x 768 pixels gives the digest 1024 X 768
    // pixel, and the caption is that text passed through ShortenText with 20.
    const int unit = r.Unit < 0 ? 0 : r.Unit;
    text = SizeFieldText(r.Width, unit) + QStringLiteral(" X ") + SizeFieldText(r.Height, unit) +
           QString::fromLatin1(kUnits[unit]);
  }
  return {ShortenText(text, 20), text, true};
}

TaskSummary UpdateWatermarkSummary(const PanelState& state) {
  const bool image = state.ImageWatermark.Enabled, text = state.TextWatermark.Enabled;
  if (!image && !text) return {kNone, kNone, false};
  QString s = image ? QStringLiteral("Image") : QString();
  // Both watermarks enabled give Image, Text; one alone gives its own name.
  if (text) s += image ? QStringLiteral(", Text") : QStringLiteral("Text");
  return {s, s, true};
}

TaskSummary UpdateRenameSummary(const PanelState& state) {
  const QString ext = FormatExtension(state.Format.Format);
  QString pattern = state.Rename.Pattern;
  // Presets 1 and 2 show their fixed pattern whatever the Pattern field holds, while Custom (0)
  // shows the field. For example, preset 2 with JPEG gives {Original_Name}_{Counter}.jpg.
  if (state.Rename.Preset == 1) pattern = QStringLiteral("{Original_Name}");
  if (state.Rename.Preset == 2) pattern = QStringLiteral("{Original_Name}_{Counter}");
  const QString text = pattern + QStringLiteral(".") + ext;
  return {ShortenText(text, 18), text, true};
}

QString GetCorrectionDigest(const CorrectionPanelState& correction) {
  const auto entries = correctionEntries(correction);
  if (entries.empty()) return kNone;
  QStringList lines;
  for (const auto& e : entries) lines << entryText(e);
  // The digest lists every entry, one per line.
  return lines.join(kBreak);
}

QString GetCorrectionCaption(const CorrectionPanelState& correction) {
  const auto entries = correctionEntries(correction);
  if (entries.empty()) return kNone;
  QStringList lines;
  int weight = 0;
  for (const auto& e : entries) {
    // A caption holds a weight of at most 2: two single entries, or one blur/sharpen entry. If a
    // further entry would exceed that, the caption becomes the first entry plus a line of dots.
    // Example: Brightness 10 and Blur 5 weigh 1 + 2 > 2, so the caption is Brightness: 10 followed
    // by dots.
    if (weight + e.Weight > 2) {
      // A further entry would follow: the first one and a line of dots.
      return entryText(entries.front()) + kBreak + QStringLiteral("......");
    }
    weight += e.Weight;
    lines << entryText(e);
  }
  return lines.join(kBreak);
}

TaskSummary UpdateCorrectionSummary(const PanelState& state) {
  const QString caption = GetCorrectionCaption(state.Correction);
  // The task is active exactly when some correction is set, since the caption is None only when
  // there are no entries.
  return {caption, GetCorrectionDigest(state.Correction), caption != kNone};
}

QString ColorToString(TColor color) {
  struct Named {
    TColor Value;
    const char* Name;
  };
  static constexpr Named kNames[] = {
      {0x000000, "clBlack"}, {0x000080, "clMaroon"},     {0x008000, "clGreen"},
      {0x008080, "clOlive"}, {0x800000, "clNavy"},       {0x800080, "clPurple"},
      {0x808000, "clTeal"},  {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
      {0x0000FF, "clRed"},   {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
      {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
      {0xFFFFFF, "clWhite"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
      {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"}};
  // A color matching a table entry gets that entry's name. Any other color becomes $ plus eight
  // upper-case hex digits, so 0x123456 gives $00123456.
  for (const Named& n : kNames)
    if (n.Value == color) return QString::fromLatin1(n.Name);
  return QStringLiteral("$") + QStringLiteral("%1").arg(color, 8, 16, QChar('0')).toUpper();
}

TaskSummary UpdateBorderSummary(const PanelState& state) {
  const BorderPanelState& b = state.Border;
  if (!b.Enabled) return {kNone, kNone, false};
  // Percent values get their suffix without a space, pixel values with one.
  const QString u = b.Method == bmPercent ? QStringLiteral("%") : QStringLiteral(" pixel");
  const QString color = ColorToString(b.Color);
  auto side = [&](const char* name, double v) {
    return QString::fromLatin1(name) + QStringLiteral(": ") + QString::number(RoundHalfEven(v)) + u;
  };
  const QString digest = QStringLiteral("Color: ") + color + kBreak + side("Left", b.Left) +
                         kBreak + side("Right", b.Right) + kBreak + side("Top", b.Top) + kBreak +
                         side("Bottom", b.Bottom);
  // The caption shows only the color and a line of dots; the four sides, rounded half to even,
  // appear only in the digest.
  return {QStringLiteral("Color : ") + color + kBreak + QStringLiteral("....."), digest, true};
}

std::array<TaskSummary, kTaskEntryCount> UpdateTaskSummary(const PanelState& state) {
  return {UpdateFormatSummary(state), UpdateResizeSummary(state),     UpdateWatermarkSummary(state),
          UpdateRenameSummary(state), UpdateCorrectionSummary(state), UpdateBorderSummary(state)};
}

// ---- Rename -------------------------------------------------------------------------------

QString RenamePresetPattern(int preset) {
  // Only presets 1 and 2 have a fixed pattern; any other preset gives an empty text.
  if (preset == 1) return QStringLiteral("{Original_Name}");
  if (preset == 2) return QStringLiteral("{Original_Name}_{Counter}");
  return {};
}

int RenamePresetForPattern(int preset, const QString& pattern) {
  // A pattern edited away from its preset's fixed text turns the preset into Custom (0); a Custom
  // or unknown preset is returned as given.
  if ((preset == 1 || preset == 2) && pattern != RenamePresetPattern(preset)) return 0;
  return preset;
}

QString RenamePreviewText(const PanelState& state) {
  // Unlike UpdateRenameSummary, this shows the Pattern field as it stands rather than the preset's
  // fixed pattern.
  return ShortenText(
      state.Rename.Pattern + QStringLiteral(".") + FormatExtension(state.Format.Format), 40);
}

// ---- Output information --------------------------------------------------------------------

QString GetOutputFileName(const PanelState& state, const PanelSources& sources,
                          TPBPictureInfoManager& pictureInfo) {
  const PanelSource* selected = sources.selected();
  // Without a selected list image the name is empty, and so is OutputInfoText's line.
  if (!selected) return {};
  const QString ext = QStringLiteral(".") + FormatExtension(state.Format.Format);
  // The counter is reset and then set to the selected index before anything is resolved, so the
  // Counter wildcard gives that image's position in the list.
  pictureInfo.ResetCounter();
  pictureInfo.SetCounter(sources.Selected);
  pictureInfo.SetFlag(PicFlag::Rename);
  QString name;
  switch (state.Rename.Preset) {
    case 1:
      // Original Name: the base name of the source path, followed by the new extension.
      name = BaseName(selected->Path);
      break;
    case 2: {
      imaging::ReadParams params;
      if (imaging::readHeader(selected->Path, params)) params = imaging::ReadParams{};
      name =
          BaseName(selected->Path) + QStringLiteral("_") +
          pictureInfo.FindStringByWildcard(pictureInfo.IndexOf(QStringLiteral("Counter")), &params);
      break;
    }
    default: {
      imaging::ReadParams params;
      if (imaging::readHeader(selected->Path, params)) params = imaging::ReadParams{};
      // Custom: the whole pattern goes through ReplaceWildCard with the resize and border records.
      // The resize record is read without sources, so an animated GIF's width and height stay 0
      // here.
      const TResizeInfo resize = GetResizeInfo(state);
      const TBorderInfo border = GetBorderInfo(state);
      name = pictureInfo.ReplaceWildCard(state.Rename.Pattern, &params, &resize, &border,
                                         selected->Path);
      break;
    }
  }
  return name + ext;
}

QString OutputInfoText(const PanelState& state, const PanelSources& sources,
                       TPBPictureInfoManager& pictureInfo) {
  const PanelSource* selected = sources.selected();
  if (!selected) return {};
  // The size is the selected image's rotated output after resize and border, so a quarter-turned
  // image shows its sides exchanged.
  const TResizeInfo resize = GetResizeInfo(state);
  int w = 0, h = 0;
  GetRotatedOutputSize(state, *selected, &resize, w, h);
  // The file name is cut by ShortenText with 50 before it is placed in the line.
  return QStringLiteral("Output file name: ") +
         ShortenText(GetOutputFileName(state, sources, pictureInfo), 50) +
         QStringLiteral(" | Output image size: ") + QString::number(w) + QStringLiteral(" x ") +
         QString::number(h) + QStringLiteral(" pixel");
}

}  // namespace talvenor
