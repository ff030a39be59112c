/*
 * Turns the settings and a list of paths into a TConvertInfo the engine can run. CollectSources
 * expands folders into supported files, and the checks vet the name pattern and the destination
 * folder. GetOutputFileNames gives each source an output path: it asks the Prompter about clashes
 * within the list and with files on disk, and it moves any output that would land on another
 * source of the job. AssembleJob does this interactively, while BuildProfileJob names outputs
 * without asking, numbering past taken names. Both finish with fillPerSourceSettings, which needs
 * SrcFiles already set because it reads the sources' headers for the GIF frame size and the
 * watermark texts.
 */
#include "job_assembly.h"

#include <algorithm>
#include <cmath>

#include <QDir>

#include "engine_texts.h"
#include "file_collision.h"
#include "image_manager.h"
#include "image_operations.h"
#include "imaging.h"
#include "local_files.h"
#include "picture_info_manager.h"
#include "resize_manager.h"
#include "utility.h"

namespace talvenor {

namespace {

// Longest name + folder the naming allows, in characters.
constexpr int kPathLimit = 240;

QString formatExt(TImageFormat format) { return TPBImageManager::GetFormatExt(format); }

// The source's file name without folder and extension. Unlike BaseName, a name without any "."
// is its own stem ("README" stays "README"), so such sources still get an output name.
QString stemOf(const QString& path) {
  // Example: "photo.raw.jpg" gives "photo.raw", "README" gives "README", and ".hidden" gives the
  // empty string.
  const QString name = ExtractLastPart(path);
  const int dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

QString sourceFolder(const QString& source) {
  // A source given without any folder part is placed in "./", always with forward slashes and a
  // trailing slash.
  const QString folder = FolderOf(source);
  return IncludeTrailingSlash(
      QDir::fromNativeSeparators(folder.isEmpty() ? QStringLiteral(".") : folder));
}

// The picture information of a source, as the wildcards read it. A header that cannot be read
// gives the empty record (absent numbers -1, absent texts empty), so the wildcards and the
// counter still resolve for that source.
imaging::ReadParams paramsOf(const QString& source) {
  imaging::ReadParams params;
  // A non-zero result means the read failed, and whatever it left in params is replaced by the
  // empty record.
  if (imaging::readHeader(source, params)) params = imaging::ReadParams{};
  return params;
}

bool isClashChoice(int choice) {
  // Any other answer, such as cancel, makes the naming give up.
  return choice == mrOverwrite || choice == mrRename || choice == mrSkip;
}

const TResizeInfo* ptr(const std::optional<TResizeInfo>& v) { return v ? &*v : nullptr; }
const TBorderInfo* ptr(const std::optional<TBorderInfo>& v) { return v ? &*v : nullptr; }
const TCropInfo* ptr(const std::optional<TCropInfo>& v) { return v ? &*v : nullptr; }

// The animated-GIF frame size and the per-source watermark texts, shared by both job builders.
void fillPerSourceSettings(TConvertInfo& job) {
  // Only one-document GIFs need a common frame: a missing resize record is created, and its Width
  // and Height are overwritten with the largest size any source reaches.
  if (job.Format == ifGif && job.InOneDoc) {
    if (!job.PSizeInfo) job.PSizeInfo = TResizeInfo{};
    int width = 0, height = 0;
    GetGifMaxSize(width, height, job.SrcFiles, &*job.PSizeInfo, ptr(job.PBorder), ptr(job.PCrop),
                  job.PRotate ? &*job.PRotate : nullptr);
    job.PSizeInfo->Width = width;
    job.PSizeInfo->Height = height;
  }
  if (job.PWMInfo && job.PWMInfo->TwmInfo)
    FillWatermarkTexts(*job.PWMInfo->TwmInfo, job.SrcFiles, ptr(job.PSizeInfo), ptr(job.PBorder));
  // Both flags are cleared once the per-source data has been filled in.
  if (job.PCorrect) job.PCorrect->IsPre = false;
}

}  // namespace

// ---- Checks -----------------------------------------------------------------------------------

QString CheckRenamePattern(const QString& pattern, int preNameIdx) {
  // An empty pattern is refused only for custom naming; the other naming choices do not use it.
  if (pattern.isEmpty() && preNameIdx == rpCustom)
    return QStringLiteral("Please input valid output file name");
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  for (const QChar c : pattern)
    if (forbidden.contains(c))
      return QStringLiteral(
          "Output file name can not contain any of the following characters: \\/:*?\"<>|");
  return {};
}

QString CutEdtName(const QString& name, const QString& checkedFolder, const QString& desFolder) {
  // Example: checkedFolder 200 characters and a 50-character name exceed 240, so the name is cut
  // to 240 minus the length of desFolder, keeping at least one character. An empty checkedFolder
  // cuts only names longer than 240.
  if (name.size() <= kPathLimit - checkedFolder.size()) return name;
  return name.left(std::max<qsizetype>(1, kPathLimit - desFolder.size()));
}

DestinationState PrepareDestination(const QString& folder, bool create) {
  // Any result of CheckDestFolder other than 0, 1 or 2 is treated as a folder that does not exist
  // yet.
  switch (CheckDestFolder(folder)) {
    case 0:
      return DestinationState::Empty;
    case 1:
      return DestinationState::Ready;
    case 2:
      return DestinationState::AccessDenied;
    default:
      break;
  }
  if (!create) return DestinationState::Missing;
  if (!ForceFolders(folder.trimmed())) return DestinationState::CreateFailed;
  // A folder that was created but still cannot take a file is refused like any other.
  return CheckDestFolder(folder) == 1 ? DestinationState::Ready : DestinationState::AccessDenied;
}

QString DestinationMessage(DestinationState state) {
  switch (state) {
    case DestinationState::Ready:
      return {};
    case DestinationState::Empty:
      return QStringLiteral("The specified destination folder can't be empty.");
    case DestinationState::AccessDenied:
      return QStringLiteral(
          "Access is denied.\r\nWe recommend you change a directory to save image(s).");
    case DestinationState::Missing:
      // For a missing folder, the text returned is the question whether to create it.
      return kAskCreateFolder;
    case DestinationState::CreateFailed:
      return QStringLiteral(
          "Failed to create specified folder.\r\nWe recommend you change a directory to save "
          "image(s).");
  }
  return {};
}

// ---- Sources ----------------------------------------------------------------------------------

namespace {

// `folder` is absolute. Names are listed by bytes: a name that is not valid UTF-8 is
// found (and kept) like any other.
void scanFolder(const QString& folder, bool recursive, QStringList& out) {
  const QString prefix = IncludeTrailingSlash(folder);
  // Files come first, kept only with a supported extension, and then each subfolder in turn. This
  // puts a folder's own files before those of its subfolders.
  for (const QString& name : FolderEntryNames(folder, FolderEntries::Files))
    if (IsSupportedExt(name)) out << prefix + name;
  if (!recursive) return;
  // Symbolic links to folders are not followed: a link back to a parent would never end.
  for (const QString& name : FolderEntryNames(folder, FolderEntries::Folders))
    scanFolder(prefix + name, recursive, out);
}

}  // namespace

QStringList CollectSources(const QStringList& paths, bool recursive, QStringList* missing) {
  QStringList sources;
  // Paths keep their given order, and a file named directly is taken whatever its extension. A
  // path that is neither a folder nor a file is recorded as given, and only when missing is not
  // null.
  for (const QString& raw : paths) {
    const QString path = QDir::fromNativeSeparators(raw);
    const FileStatus status = StatPath(path);
    if (status.IsFolder) {
      scanFolder(AbsoluteFilePath(path), recursive, sources);
    } else if (status.Exists) {
      sources << AbsoluteFilePath(path);
    } else if (missing) {
      *missing << raw;
    }
  }
  return sources;
}

// ---- Naming -----------------------------------------------------------------------------------

QStringList GetOutputFileNames(const QStringList& sources, const TConvertInfo& job,
                               const NamingOptions& naming, Prompter& prompter) {
  const QString ext = u'.' + formatExt(job.Format).toLower();
  TPBPictureInfoManager pictureInfo;
  // The counter restarts on every call, so the first source of each naming gets the first counter
  // value.
  pictureInfo.ResetCounter();
  pictureInfo.SetFlag(PicFlag::Rename);
  const int counterId = pictureInfo.IndexOf(QStringLiteral("Counter"));

  // Where each source is on disk: an output must never replace another source of the job, which
  // may not have been read yet (sources run in list order, or all at once in parallel runs).
  QStringList canonicalSources;
  canonicalSources.reserve(sources.size());
  for (const QString& source : sources) canonicalSources << CanonicalFilePath(source);
  // A path that resolves to the empty canonical path never counts as a clash. The current source's
  // own index is excluded, so an output may still replace its own source.
  const auto replacesOtherSource = [&](qsizetype index, const QString& path) {
    if (path == kSkipEntry) return false;
    const QString target = CanonicalFilePath(path);
    if (target.isEmpty()) return false;
    for (qsizetype j = 0; j < canonicalSources.size(); ++j)
      if (j != index && canonicalSources[j] == target) return true;
    return false;
  };

  QStringList result;
  int choice = mrCancel;
  // Once an answer applies to all, it is reused for later clashes in the list and on disk without
  // asking again.
  bool applyAll = false;
  for (qsizetype index = 0; index < sources.size(); ++index) {
    const QString& source = sources[index];
    const QString folder = naming.SameFolderAsSource
                               ? sourceFolder(source)
                               : IncludeTrailingSlash(QDir::fromNativeSeparators(job.DesFolder));
    QString name;
    switch (job.PreNameIdx) {
      case rpOriginalName:
        name = stemOf(source);
        break;
      case rpOriginalNameCounter: {
        const imaging::ReadParams params = paramsOf(source);
        name = stemOf(source) + u'_' + pictureInfo.FindStringByWildcard(counterId, &params);
        break;
      }
      default: {
        const imaging::ReadParams params = paramsOf(source);
        name = pictureInfo.ReplaceWildCard(job.EdtName, &params, ptr(job.PSizeInfo),
                                           ptr(job.PBorder), source);
        // A pattern that resolves to nothing falls back to "image". The empty check below then
        // only catches the original-name choices, such as a source named ".jpg".
        if (name.isEmpty()) name = QStringLiteral("image");
        break;
      }
    }
    if (name.isEmpty()) {
      prompter.showMessage(
          Message{MessageKind::Error, kFileNameEmptyDot, mbYes, MessageId::FileNameEmpty});
      result << kSkipEntry;
      continue;
    }
    // Example: a folder of 235 characters leaves room for a 5-character name, and never less than
    // one character.
    const qsizetype limit = std::max<qsizetype>(1, kPathLimit - folder.size());
    if (name.size() > limit) name.truncate(limit);

    QString path = folder + name + ext;
    // A clash with an earlier output of this list is settled first, before the file on disk is
    // checked.
    if (result.contains(path)) {
      if (!applyAll) {
        const SameNameAnswer answer = prompter.askSameName(kTipExistsInList, path, true);
        choice = answer.Choice;
        applyAll = answer.ApplyToAll;
      }
      // Any answer that is not a clash choice ends the naming with an empty list, which
      // AssembleJob reads as cancelled.
      if (!isClashChoice(choice)) return {};
      ResolveFileCollision(true, choice, path, name, result, ext, folder, prompter);
    }
    // A skipped entry or a free path is taken without asking about the disk.
    if (path == kSkipEntry || !PathExists(path)) {
      result << path;
      continue;
    }
    if (!applyAll) {
      const SameNameAnswer answer = prompter.askSameName(texts::kFileExists, path, true);
      choice = answer.Choice;
      applyAll = answer.ApplyToAll;
    }
    if (!isClashChoice(choice)) return {};
    ResolveFileCollision(false, choice, path, name, result, ext, folder, prompter);
    // The resolution can settle on a path that is another source's file. In that case the output
    // gets a unique name numbered from 1, and the user is told which name it received.
    if (replacesOtherSource(index, path)) {
      const QString renamed = folder + MakeUniqueName(folder, ext, name, 1, result) + ext;
      prompter.showMessage(Message{MessageKind::Information, sourceKeptText(path, renamed), mbOK,
                                   MessageId::SourceKept});
      path = renamed;
    }
    result << path;
  }
  return result;
}

QString MiniModeFolder(const QString& firstSource) {
  return sourceFolder(firstSource) + QStringLiteral("Talvenor Converted/");
}

QString GetRenameString(const QString& folder, const QString& name, const QString& ext,
                        const QStringList& taken) {
  const QString dir = IncludeTrailingSlash(folder);
  // A candidate is free when it is neither on disk nor already given to an earlier output.
  // Example: with "Untitled.pdf" and "Untitled_1.pdf" taken, the loop returns "Untitled_2".
  const auto free = [&](const QString& candidate) {
    const QString full = dir + candidate + u'.' + ext;
    return !PathExists(full) && !taken.contains(full);
  };
  if (free(name)) return name;
  for (int n = 1;; ++n) {
    const QString candidate = name + u'_' + QString::number(n);
    if (free(candidate)) return candidate;
  }
}

QString GetRenamedFile(const QString& folder, const QString& name, const QString& ext,
                       const QStringList& taken) {
  return IncludeTrailingSlash(folder) + GetRenameString(folder, name, ext, taken) + u'.' + ext;
}

QString sourceKeptText(const QString& source, const QString& output) {
  return QStringLiteral(
             "\"%1\" is a source of this conversion and is kept; its output is saved as "
             "\"%2\".")
      .arg(source, output);
}

// ---- Sizes and watermark texts ----------------------------------------------------------------

void GetCropSize(int& width, int& height, const TCropInfo* crop) {
  if (!crop) return;
  if (crop->PCropAuto) {
    int sw = crop->PCropAuto->ScaleWidth;
    int sh = crop->PCropAuto->ScaleHeight;
    bool swap = false;
    // The ratio is turned to match the requested orientation. Example for coFit: a 4:3 ratio on a
    // 600 x 800 image swaps to 3:4, because the ratio is wide while the image is tall.
    switch (crop->PCropAuto->Orientation) {
      case coFit:
        swap = (sw > sh && width < height) || (sw < sh && width > height);
        break;
      case coHorizontal:
        swap = sw < sh;
        break;
      case coVertical:
        swap = sh < sw;
        break;
    }
    if (swap) std::swap(sw, sh);
    int fw = width, fh = height;
    FitInside(sw, sh, width, height, fw, fh);
    width = fw;
    height = fh;
  } else if (crop->PCropManual) {
    // Manual crops are percentages rounded half to even. Example: 1001 wide at 50 percent is
    // 500.5, which rounds to 500.
    width = static_cast<int>(
        RoundHalfEven(static_cast<long double>(width) * crop->PCropManual->Width / 100));
    height = static_cast<int>(
        RoundHalfEven(static_cast<long double>(height) * crop->PCropManual->Height / 100));
  }
}

void GetGifMaxSize(int& width, int& height, const QStringList& sources, const TResizeInfo* resize,
                   const TBorderInfo* border, const TCropInfo* crop,
                   const TRotateInfoList* rotate) {
  // Sources whose header cannot be read are left out. With none readable, both sides stay 0.
  width = 0;
  height = 0;
  for (const QString& source : sources) {
    imaging::ReadParams params;
    if (imaging::readHeader(source, params)) continue;
    int w = 0, h = 0;
    ResizeGeometry().GetTargertSize(resize, border, params, w, h);
    // The rotation comes before the crop in the pipeline; a quarter turn exchanges the sides.
    const float angle = rotate ? GetRotation(*rotate, source) : 0.0f;
    // Any angle that does not round to a multiple of 180 swaps the sides, so 90 and 45 swap and
    // 180 does not. A non-finite angle is ignored.
    if (std::isfinite(angle) && RoundHalfEven(angle) % 180 != 0) std::swap(w, h);
    GetCropSize(w, h, crop);
    // The largest width and the largest height may come from different sources.
    width = std::max(width, w);
    height = std::max(height, h);
  }
}

void FillWatermarkTexts(TTextWatermarkInfo& text, const QStringList& sources,
                        const TResizeInfo* resize, const TBorderInfo* border) {
  TPBPictureInfoManager pictureInfo;
  pictureInfo.SetFlag(PicFlag::WarterMark);
  // The counter starts at 0, and each source gets one text in source order, so entry i belongs to
  // source i.
  pictureInfo.SetCounter(0);
  text.TextInfo.WarterMarkList.clear();
  text.TextInfo.WarterMarkList.reserve(sources.size());
  for (const QString& source : sources) {
    const imaging::ReadParams params = paramsOf(source);
    text.TextInfo.WarterMarkList.push_back(
        pictureInfo.ReplaceWildcardByList(text.TextInfo.Text, &params, resize, border, source));
  }
  text.TextInfo.IsPre = false;
}

// ---- Whole jobs -------------------------------------------------------------------------------

AssembledJob AssembleJob(const TConvertInfo& settings, const QStringList& sources,
                         const NamingOptions& naming, Prompter& prompter) {
  AssembledJob out;
  TConvertInfo& job = out.Job;
  job = settings;
  job.DesFolder = QDir::fromNativeSeparators(settings.DesFolder);
  job.SrcFiles = sources;
  job.ImageCount = static_cast<std::int32_t>(sources.size());
  job.DesFiles.clear();
  // When outputs go beside their sources, the fit is measured against an empty folder, but the cut
  // still uses DesFolder.
  job.EdtName = CutEdtName(settings.EdtName, naming.SameFolderAsSource ? QString() : job.DesFolder,
                           job.DesFolder);
  // Only per-file jobs get output names. A one-document job keeps DesFiles empty and is never
  // marked cancelled here.
  if (!job.InOneDoc) {
    job.DesFiles = GetOutputFileNames(sources, job, naming, prompter);
    // An empty name list for an empty source list is not a cancellation.
    out.Cancelled = job.DesFiles.isEmpty() && !sources.isEmpty();
  }
  fillPerSourceSettings(job);
  return out;
}

TConvertInfo BuildProfileJob(const TConvertInfo& settings, const QStringList& sources,
                             const QString& desFolder) {
  TConvertInfo job = settings;
  // An empty desFolder means the "Talvenor Converted" folder beside the first source. With no
  // sources, the folder stays empty.
  job.DesFolder = desFolder.isEmpty()
                      ? (sources.isEmpty() ? QString() : MiniModeFolder(sources.first()))
                      : IncludeTrailingSlash(QDir::fromNativeSeparators(desFolder));
  job.SrcFiles = sources;
  job.ImageCount = static_cast<std::int32_t>(sources.size());
  job.DesFiles.clear();
  const QString ext = formatExt(job.Format);
  if (job.InOneDoc) {
    // The document is called Untitled, numbered past existing files. Each per-file output is
    // numbered past files on disk and past the names given earlier in this loop, so no prompt is
    // needed.
    job.EdtName = GetRenameString(job.DesFolder, QStringLiteral("Untitled"), ext);
  } else {
    for (const QString& source : sources)
      job.DesFiles << GetRenamedFile(job.DesFolder, stemOf(source), ext, job.DesFiles);
  }
  fillPerSourceSettings(job);
  return job;
}

}  // namespace talvenor
