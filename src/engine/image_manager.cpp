// The batch driver: ConvertImages, the missing-source check, the per-file run and the
// output-size check.
#include "image_manager.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include <QFileInfo>

#include "deal_str.h"
#include "engine_texts.h"
#include "file_collision.h"
#include "job_assembly.h"
#include "local_files.h"
#include "resize_manager.h"
#include "scripted_interaction.h"
#include "utility.h"

namespace talvenor {

TPBImageManager::TPBImageManager(Prompter* prompter, ProgressSink* progress)
    : m_prompter(prompter),
      m_progress(progress),
      m_fallback(std::make_unique<ScriptedInteraction>()) {
  FIevt.setBackground(0x00FFFFFF);
}

TPBImageManager::~TPBImageManager() = default;

void TPBImageManager::setPrompter(Prompter* prompter) { m_prompter = prompter; }
void TPBImageManager::setProgressSink(ProgressSink* progress) { m_progress = progress; }

Prompter* TPBImageManager::prompter() const { return m_prompter ? m_prompter : m_fallback.get(); }
ProgressSink* TPBImageManager::progressSink() const {
  return m_progress ? m_progress : m_fallback.get();
}

bool TPBImageManager::Initialize(const QString& SkinName) {
  SetSkinName(SkinName);
  return true;
}

void TPBImageManager::SetSkinName(const QString& Value) {
  // The windows load the skin themselves; only an existing file is worth passing on.
  if (!Value.isEmpty() && QFileInfo(Value).isFile()) FSkinName = Value;
}

TConvertReturnInfo TPBImageManager::ConvertImages(TConvertInfo& Info) {
  TConvertReturnInfo result;
  m_lastError.clear();
  m_skipAll = false;
  m_windowOpen = false;
  m_runNames.clear();
  m_pageChoice.reset();
  m_normalMode = Info.ConvertMode != cmMiniMode;
  m_jobIndex.resize(static_cast<std::size_t>(Info.SrcFiles.size()));
  std::iota(m_jobIndex.begin(), m_jobIndex.end(), 0);

  // A watermark text beyond what a picture can hold ends the run before anything is laid out.
  if (Info.PWMInfo && Info.PWMInfo->TwmInfo) {
    m_lastError = CheckWatermarkText(Info.PWMInfo->TwmInfo->TextInfo);
    if (!m_lastError.isEmpty()) return result;
  }
  CheckSourceFiles(Info);
  if (Info.SrcFiles.isEmpty()) return result;

  if (Info.InOneDoc)
    ConvertInOneDocument(Info, result);
  else
    ConvertFiles(Info, result);

  FWatermark.RemoveWatermarkLayers();
  FBlankScale = {};
  FStatus = msIdle;
  return result;
}

void TPBImageManager::CheckSourceFiles(TConvertInfo& Info) {
  std::vector<QStringList>* marks = nullptr;
  if (Info.PWMInfo && Info.PWMInfo->TwmInfo)
    marks = &Info.PWMInfo->TwmInfo->TextInfo.WarterMarkList;

  for (qsizetype i = Info.SrcFiles.size() - 1; i >= 0; --i) {
    if (PathExists(Info.SrcFiles[i])) continue;
    if (!m_skipAll) {
      const int answer =
          prompter()->showMessage(Message{MessageKind::Error, texts::kSourceMissingBeforeRun,
                                          mbOK | mbCancel, MessageId::SourceMissingBeforeRun});
      if (answer != mrOk) {
        for (qsizetype k = 0; k < Info.SrcFiles.size(); ++k)
          ReportSource({JobIndex(k),
                        Info.SrcFiles[k],
                        {},
                        SourceOutcome::Cancelled,
                        QStringLiteral("the run was cancelled")});
        Info.SrcFiles.clear();
        Info.DesFiles.clear();
        return;
      }
      m_skipAll = true;
    }
    ReportSource({JobIndex(i),
                  Info.SrcFiles[i],
                  {},
                  SourceOutcome::Missing,
                  QStringLiteral("no such file")});
    Info.SrcFiles.removeAt(i);
    m_jobIndex.erase(m_jobIndex.begin() + i);
    if (i < Info.DesFiles.size()) Info.DesFiles.removeAt(i);
    // The resolved watermark lines are paired with the sources by index as well; without this
    // every later source would be stamped with its predecessor's text.
    if (marks && i < static_cast<qsizetype>(marks->size())) marks->erase(marks->begin() + i);
  }
}

bool TPBImageManager::ContinueAfterMissingSource() {
  if (m_skipAll) return true;
  const int answer =
      prompter()->showMessage(Message{MessageKind::Warning, texts::kSourceMissingDuringRun,
                                      mbYes | mbNo, MessageId::SourceMissingDuringRun});
  if (answer != mrYes) return false;
  m_skipAll = true;
  return true;
}

void TPBImageManager::ShowNotice(MessageId id, const QString& text) {
  prompter()->showMessage(Message{MessageKind::Error, text, mbOK, id});
}

namespace {
// A reason in plain words: what went wrong, then the library's own message.
QString withDetail(const QString& what, const QString& detail) {
  return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}
}  // namespace

SourceOutcome TPBImageManager::OutcomeOf(const imaging::ImageError& err) {
  using imaging::ImageErrorKind;
  switch (err.Kind) {
    case ImageErrorKind::None:
      return SourceOutcome::Converted;
    case ImageErrorKind::CannotOpen:
      return SourceOutcome::CannotOpen;
    case ImageErrorKind::Corrupt:
      return SourceOutcome::Corrupt;
    case ImageErrorKind::Unsupported:
      return SourceOutcome::Unsupported;
    case ImageErrorKind::TooLarge:
      return SourceOutcome::TooLarge;
    case ImageErrorKind::CannotCreate:
      return SourceOutcome::CannotCreate;
    case ImageErrorKind::Aborted:
      return SourceOutcome::Cancelled;
    case ImageErrorKind::Other:
      break;
  }
  return SourceOutcome::Failed;
}

QString TPBImageManager::LoadFailureReason(const imaging::ImageError& err) {
  using imaging::ImageErrorKind;
  switch (err.Kind) {
    case ImageErrorKind::Unsupported:
    case ImageErrorKind::CannotOpen:
      return err.Message;  // says so itself, with the file
    case ImageErrorKind::TooLarge:
      return withDetail(QStringLiteral("image too large to decode"), err.Message);
    default:
      return withDetail(QStringLiteral("corrupt or truncated image"), err.Message);
  }
}

int TPBImageManager::JobIndex(qsizetype i) const {
  return i >= 0 && i < static_cast<qsizetype>(m_jobIndex.size()) ? m_jobIndex[std::size_t(i)]
                                                                 : static_cast<int>(i);
}

void TPBImageManager::ReportSource(SourceReport report) { progressSink()->sourceDone(report); }

void TPBImageManager::ReportLoadFailure(int index, const QString& src,
                                        const imaging::ImageError& err) {
  using imaging::ImageErrorKind;
  if (err.ok() || err.Kind == ImageErrorKind::CannotOpen || err.Kind == ImageErrorKind::Aborted)
    return;
  progressSink()->sourceFailed(JobIndex(index), src, LoadFailureReason(err));
}

void TPBImageManager::ReportWriteFailure(int index, const QString& src,
                                         const imaging::ImageError& err) {
  using imaging::ImageErrorKind;
  if (err.ok() || err.Kind == ImageErrorKind::CannotCreate || err.Kind == ImageErrorKind::Aborted)
    return;
  progressSink()->sourceFailed(JobIndex(index), src,
                               withDetail(QStringLiteral("write failed"), err.Message));
}

bool TPBImageManager::CancelledInWindow() const {
  // Mini mode has no progress window of the engine's, but its own window's Cancel stops the run
  // the same way (no half-written output left behind).
  return (m_windowOpen || !m_normalMode) && progressSink()->isCancelled();
}

bool TPBImageManager::IOProgress(int percent) {
  Q_UNUSED(percent);
  progressSink()->processEvents();
  return !CancelledInWindow();
}

void TPBImageManager::SetMiniLabel(const QString& src) {
  ProgressSink* sink = progressSink();
  sink->setMiniLabel(DealStr(
      texts::kConvertingLabel + src, [sink](const QString& s) { return sink->textWidth(s); },
      sink->miniLabelWidth()));
}

void TPBImageManager::StepProgress(bool& cancelled) {
  ProgressSink* sink = progressSink();
  if (m_normalMode) {
    sink->step(1);
    cancelled = sink->isCancelled();
  } else {
    sink->miniStep();
    cancelled = sink->isCancelled();
  }
}

namespace {
// The resample of pipeline step 1, as the reader can do it while decoding: the size comes from
// the page's stored size exactly as ResampleImage computes it, so the output sizes never depend
// on whether the reader reduced the pixels.
std::optional<imaging::LoadResample> ResampleOnLoad(const TResizeInfo& resize, int width,
                                                    int height) {
  int w = width, h = height;
  ResizeGeometry().GetResampleSize(width, height, &resize, w, h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == width && h == height) return std::nullopt;
  std::int32_t filter = 1;
  if (const TBySizeInfo* s = resize.bySize())
    filter = s->Filter;
  else if (const TByPercentInfo* p = resize.byPercent())
    filter = p->Filter;
  else
    return std::nullopt;
  return imaging::LoadResample{w, h, ResampleFilterOf(filter)};
}
}  // namespace

imaging::ImageError TPBImageManager::LoadSource(const QString& src, int page, bool rawOptions,
                                                const TResizeInfo* resample) {
  imaging::LoadOptions options;
  options.Page = page;
  if (resample)
    options.Resample = [resample](int width, int height) {
      return ResampleOnLoad(*resample, width, height);
    };
  if (rawOptions) {
    options.RawCameraWhiteBalance = true;
    options.RawQuickInterpolation = false;
  } else {
    // Without the per-file run's raw settings the reader keeps its own defaults.
    options.RawCameraWhiteBalance = false;
    options.RawQuickInterpolation = true;
  }
  const imaging::ImageError err =
      imaging::loadImage(src, FIevt, options, [this](int per) { return IOProgress(per); });
  FIevt.writeParams() = imaging::WriteParams{};
  if (err.Kind == imaging::ImageErrorKind::CannotOpen)
    ShowNotice(MessageId::CannotOpen, texts::kCannotOpen + src);
  return err;
}

TPBImageManager::SizeCheck TPBImageManager::CheckOutputSize(const TConvertInfo& Info,
                                                            QString* reason) {
  // Every output is checked, with or without a resize: a border alone can make it huge.
  int tw = 0, th = 0;
  ResizeGeometry().GetTargertSize(Info.PSizeInfo ? &*Info.PSizeInfo : nullptr,
                                  Info.PBorder ? &*Info.PBorder : nullptr, FIevt.readParams(), tw,
                                  th);
  if (tw <= kMaxOutputSide && th <= kMaxOutputSide) return SizeCheck::Ok;
  // What no image may hold is refused without asking, like a source too large to decode.
  if (qint64(tw) * th > imaging::kMaxDecodedPixels) {
    if (reason)
      *reason = QStringLiteral("output too large: %1 x %2 pixels (at most %3 pixels)")
                    .arg(tw)
                    .arg(th)
                    .arg(imaging::kMaxDecodedPixels);
    return SizeCheck::Refused;
  }
  return prompter()->showMessage(Message{MessageKind::Warning, texts::kSizeExceeded,
                                         mbOK | mbCancel, MessageId::SizeExceeded}) == mrOk
             ? SizeCheck::Ok
             : SizeCheck::EndRun;
}

QString TPBImageManager::PageFileName(const QStringList& destinations, int index, int page) {
  const QString des = destinations[index];
  if (page == 0 && !PathExists(des)) return des;
  const QString ext = ExtensionOf(des);
  const QString folder = FolderOf(des);
  QString name = (ext.isEmpty() ? ExtractLastPart(des) : BaseName(des)) + QLatin1Char('(') +
                 QString::number(page) + QLatin1Char(')');
  QString path = folder + QLatin1Char('/') + name + ext;

  // Every output of the run keeps its name; pages named earlier keep theirs. (A page name is
  // never its own source's destination.)
  if (m_runNames.isEmpty())
    for (const QString& d : destinations)
      if (d != kSkipEntry) m_runNames.insert(d);
  const bool inList = m_runNames.contains(path);
  if (inList || PathExists(path)) {
    int choice = m_pageChoice.value_or(mrNone);
    if (!m_pageChoice) {
      const SameNameAnswer answer =
          prompter()->askSameName(inList ? kTipExistsInList : texts::kFileExists, path, true);
      choice = answer.Choice;
      if (answer.ApplyToAll) m_pageChoice = choice;
    }
    if (choice != mrRename && choice != mrOverwrite && choice != mrSkip) return {};
    ResolveFileCollision(inList, choice, path, name, m_runNames.values(), ext, folder, *prompter());
  }
  if (!path.isEmpty() && path != kSkipEntry) m_runNames.insert(path);
  return path;
}

TPBImageManager::ProgressWindowScope::ProgressWindowScope(TPBImageManager& owner, int count)
    : m_owner(owner) {
  if (!m_owner.m_normalMode) return;
  m_owner.progressSink()->begin(count, texts::kConverting);
  m_owner.m_windowOpen = true;
}

TPBImageManager::ProgressWindowScope::~ProgressWindowScope() {
  if (!m_owner.m_windowOpen) return;
  m_owner.progressSink()->end();
  m_owner.m_windowOpen = false;
}

TPBImageManager::LoopResult TPBImageManager::RunPageLoop(TConvertInfo& Info, const PageLoop& loop) {
  LoopResult result;
  ProgressSink* sink = progressSink();
  const qsizetype count = loop.destinations ? loop.destinations->size() : Info.SrcFiles.size();

  // How the source on hand ends: what it wrote, and the first thing that went wrong.
  SourceReport report;
  const auto failure = [&](SourceOutcome outcome, const QString& reason) {
    if (report.Outcome == SourceOutcome::Converted && report.Reason.isEmpty()) {
      report.Outcome = outcome;
      report.Reason = reason;
    }
  };
  const auto sourceEnded = [&](SourceReport&& ended) {
    if (loop.sourceEnded)
      loop.sourceEnded(std::move(ended));
    else
      ReportSource(std::move(ended));
  };
  // Ends the source on hand: a multi-page source that wrote a page is converted, whatever its
  // other pages did.
  const auto endSource = [&] {
    if (!report.Outputs.isEmpty()) report.Outcome = SourceOutcome::Converted;
    sourceEnded(std::move(report));
  };
  const auto loadFailed = [&](int index, const QString& src, const imaging::ImageError& err) {
    ReportLoadFailure(index, src, err);
    failure(OutcomeOf(err), err.Kind == imaging::ImageErrorKind::Aborted
                                ? QStringLiteral("the run was cancelled")
                                : LoadFailureReason(err));
  };

  // What became of one loaded page: written, skipped, or the run's end.
  const auto runPage = [&](int index, const QString& src, const QString& des, int page) {
    QString tooLarge;
    switch (CheckOutputSize(Info, &tooLarge)) {
      case SizeCheck::Ok:
        break;
      case SizeCheck::Refused:  // the job asks for what no image can be: the run ends
        m_lastError = tooLarge;
        failure(SourceOutcome::Failed, tooLarge);
        return PageWrite::EndRun;
      case SizeCheck::EndRun:
        failure(
            SourceOutcome::Cancelled,
            QStringLiteral("the output would be larger than %1 x %1 pixels").arg(kMaxOutputSide));
        return PageWrite::EndRun;
    }
    if (const imaging::ImageError err = ProcessImage(loop.steps, index, Info)) {
      m_lastError = err.Message.isEmpty() ? QStringLiteral("image processing failed") : err.Message;
      failure(SourceOutcome::Failed, m_lastError);
      return PageWrite::EndRun;
    }
    return loop.write(index, src, des, page, report);
  };

  for (qsizetype i = 0; i < count; ++i) {
    QString des;
    if (loop.destinations) {
      des = (*loop.destinations)[i];
      if (des == kSkipEntry) {
        if (i < Info.SrcFiles.size())
          sourceEnded({JobIndex(i), Info.SrcFiles[i], {}, SourceOutcome::Skipped, {}});
        continue;
      }
      if (i >= Info.SrcFiles.size()) break;  // more destinations than sources: nothing to pair
    }
    const QString src = Info.SrcFiles[i];
    const int index = static_cast<int>(i);
    report = SourceReport{JobIndex(i), src, {}, SourceOutcome::Converted, {}};

    if (!PathExists(src)) {
      const bool goOn = ContinueAfterMissingSource();
      sourceEnded({report.Index, src, {}, SourceOutcome::Missing, QStringLiteral("no such file")});
      if (!goOn) return {RunEnd::Ended, result.sourcesWritten};
      continue;
    }
    // A Cancel pressed while the previous source finished aborts this read before it starts.
    if (CancelledInWindow()) return {RunEnd::Cancelled, result.sourcesWritten};
    if (!m_normalMode) SetMiniLabel(src);

    // Every page of a multi-page or animated source: TIFF, GIF, and the WebP, PDF and HEIF
    // files the reader finds several pages in.
    const imaging::FileKind kind = imaging::detectFileKind(src);
    const int pageCount = imaging::pageCount(src);
    const bool multiPage =
        kind == imaging::FileKind::Tiff || kind == imaging::FileKind::Gif || pageCount > 1;
    const int pages = multiPage ? pageCount : 1;
    if (pages <= 0)
      loadFailed(index, src,
                 {imaging::ImageErrorKind::Corrupt, QStringLiteral("no readable page")});
    const bool raw = loop.rawSettings && kind == imaging::FileKind::CameraRaw;
    bool written = false;
    for (int p = 0; p < pages; ++p) {
      const imaging::ImageError err = LoadSource(src, multiPage ? p : 0, raw, loop.resampleOnLoad);
      if (!err.ok()) loadFailed(index, src, err);
      if (err.Kind == imaging::ImageErrorKind::Aborted) {
        endSource();
        return {RunEnd::Cancelled, result.sourcesWritten};
      }
      if (!err.ok()) continue;
      switch (runPage(index, src, des, multiPage ? p : -1)) {
        case PageWrite::Written:
          written = true;
          break;
        case PageWrite::Skipped:
          break;
        case PageWrite::EndRun:
          endSource();
          return {RunEnd::Ended, result.sourcesWritten};
        case PageWrite::Cancelled:
          failure(SourceOutcome::Cancelled, QStringLiteral("the run was cancelled"));
          endSource();
          return {RunEnd::Cancelled, result.sourcesWritten};
      }
    }
    endSource();
    if (!written) continue;

    // The source is on disk: it counts even when a Cancel arrives with its progress step.
    ++result.sourcesWritten;
    bool cancelled = false;
    StepProgress(cancelled);
    if (cancelled) return {RunEnd::Cancelled, result.sourcesWritten};
    sink->processEvents();
  }
  return result;
}

void TPBImageManager::ConvertFiles(TConvertInfo& Info, TConvertReturnInfo& result) {
  if (Info.DesFiles.isEmpty()) return;
  result.Total = Info.ImageCount;
  const ProgressWindowScope window(*this, static_cast<int>(Info.DesFiles.size()));
  progressSink()->processEvents();
  FWatermark.PrepareWatermarkLayers(Info.PWMInfo ? &*Info.PWMInfo : nullptr);

  const auto ioProgress = [this](int per) { return IOProgress(per); };
  PageLoop loop;
  loop.destinations = &Info.DesFiles;
  // Every source runs the whole pipeline, whose first step is the resample: the reader may do
  // it while decoding.
  loop.resampleOnLoad = Info.PSizeInfo ? &*Info.PSizeInfo : nullptr;
  loop.rawSettings = true;
  // A file that cannot be created is reported under the source's destination, also for the
  // page files derived from it.
  loop.write = [&](int index, const QString& src, const QString& des, int page,
                   SourceReport& report) {
    const auto failure = [&](SourceOutcome outcome, const QString& reason) {
      if (report.Outcome == SourceOutcome::Converted && report.Reason.isEmpty()) {
        report.Outcome = outcome;
        report.Reason = reason;
      }
    };
    const QString target = page < 0 ? des : PageFileName(Info.DesFiles, index, page);
    if (target.isEmpty()) {
      failure(SourceOutcome::Cancelled, QStringLiteral("the run was cancelled"));
      return PageWrite::EndRun;
    }
    if (target == kSkipEntry) {
      failure(SourceOutcome::Skipped, {});
      return PageWrite::Skipped;
    }
    imaging::ImageError err;
    {
      const ConvertStatusScope status(*this);
      err = imaging::saveImage(FIevt, target, ioProgress);
    }
    if (err.ok()) report.Outputs << target;
    if (err.Kind == imaging::ImageErrorKind::CannotCreate) {
      ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + des);
      failure(SourceOutcome::CannotCreate, texts::kCannotCreate + des);
    } else if (err.Kind == imaging::ImageErrorKind::Aborted) {
      failure(SourceOutcome::Cancelled, QStringLiteral("the run was cancelled"));
    } else if (!err.ok()) {
      failure(SourceOutcome::WriteFailed, withDetail(QStringLiteral("write failed"), err.Message));
    }
    ReportWriteFailure(index, src, err);
    if (err.Kind == imaging::ImageErrorKind::Aborted) return PageWrite::Cancelled;
    return err.ok() ? PageWrite::Written : PageWrite::Skipped;
  };
  result.Converted = RunPageLoop(Info, loop).sourcesWritten;
  Info.DesFiles.clear();
}

}  // namespace talvenor
