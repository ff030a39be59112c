// One-document runs: all sources into one PDF, multi-page TIFF or animated GIF.
//
// The document is written to a temporary file by the DocumentWriter and renamed into place when
// the run ends, so an existing document chosen for Overwrite is replaced only by a finished one
// and never lost to a run that produced no page.
#include "image_manager.h"

#include <QFileInfo>

#include "document_writers.h"
#include "engine_texts.h"
#include "file_collision.h"
#include "utility.h"

namespace talvenor {

using imaging::DocumentWriter;
using imaging::ImageErrorKind;

void TPBImageManager::ConvertInOneDocument(TConvertInfo& Info, TConvertReturnInfo& result) {
  if (Info.EdtName.isEmpty()) {
    prompter()->showMessage(
        Message{MessageKind::Warning, texts::kFileNameEmpty, mbOK, MessageId::FileNameEmpty});
    return;
  }
  switch (Info.Format) {
    case ifPdf: ConvertToPdfDocument(Info, result); break;
    case ifTiff: ConvertToTiffDocument(Info, result); break;
    case ifGif: ConvertToAnimatedGif(Info, result); break;
    default: break;
  }
}

void TPBImageManager::ConvertToPdfDocument(TConvertInfo& Info, TConvertReturnInfo& result) {
  ConvertToDocument(static_cast<int>(DocumentWriter::Kind::Pdf), Info, result);
}
void TPBImageManager::ConvertToTiffDocument(TConvertInfo& Info, TConvertReturnInfo& result) {
  ConvertToDocument(static_cast<int>(DocumentWriter::Kind::Tiff), Info, result);
}
void TPBImageManager::ConvertToAnimatedGif(TConvertInfo& Info, TConvertReturnInfo& result) {
  ConvertToDocument(static_cast<int>(DocumentWriter::Kind::Gif), Info, result);
}

void TPBImageManager::FitCanvasToFrame(const TResizeInfo* PSizeInfo) {
  if (!PSizeInfo || PSizeInfo->Width == 0 || PSizeInfo->Height == 0) return;
  FIevt.setBackground(0x00FFFFFF);
  imaging::resizeCanvas(FIevt, PSizeInfo->Width, PSizeInfo->Height, imaging::HAlign::Center,
                        imaging::VAlign::Center, 0x00FFFFFF);
}

namespace {
QString documentExt(DocumentWriter::Kind kind) {
  switch (kind) {
    case DocumentWriter::Kind::Pdf: return QStringLiteral(".pdf");
    case DocumentWriter::Kind::Tiff: return QStringLiteral(".tif");
    case DocumentWriter::Kind::Gif: return QStringLiteral(".gif");
  }
  return {};
}
}  // namespace

void TPBImageManager::ConvertToDocument(int kindValue, TConvertInfo& Info,
                                        TConvertReturnInfo& result) {
  const auto kind = static_cast<DocumentWriter::Kind>(kindValue);
  const QString ext = documentExt(kind);
  result = {};

  // Every source ends the same way when the run writes no document at all.
  const auto reportAll = [&](SourceOutcome outcome, const QString& reason) {
    for (qsizetype s = 0; s < Info.SrcFiles.size(); ++s)
      ReportSource({JobIndex(s), Info.SrcFiles[s], {}, outcome, reason});
  };

  // Name the document and settle a clash with an existing file.
  QString path = IncludeTrailingSlash(Info.DesFolder) + Info.EdtName + ext;
  if (QFileInfo::exists(path)) {
    const SameNameAnswer answer = prompter()->askSameName(texts::kFileExists, path, false);
    if (answer.Choice != mrRename && answer.Choice != mrOverwrite) {
      reportAll(answer.Choice == mrSkip ? SourceOutcome::Skipped : SourceOutcome::Cancelled,
                answer.Choice == mrSkip ? QStringLiteral("the document exists: ") + path
                                        : QStringLiteral("the run was cancelled"));
      return;
    }
    QString name = Info.EdtName;
    ResolveFileCollision(false, answer.Choice, path, name, {}, ext, Info.DesFolder, *prompter());
  }
  if (path.isEmpty() || path == kSkipEntry) {
    reportAll(SourceOutcome::Skipped, QStringLiteral("the document exists"));
    return;
  }

  result.Total = 1;
  ProgressSink* sink = progressSink();
  if (m_normalMode) {
    sink->begin(static_cast<int>(Info.SrcFiles.size()), texts::kConverting);
    m_windowOpen = true;
  }
  sink->processEvents();
  FWatermark.PrepareWatermarkLayers(Info.PWMInfo ? &*Info.PWMInfo : nullptr);

  DocumentWriter writer(kind, path);
  const std::uint8_t mask = kind == DocumentWriter::Kind::Pdf ? kPdfSteps : kAllSteps;
  const auto ioProgress = [this](int per) { return IOProgress(per); };

  // How each source went; the ones with a page in the document are settled by the commit.
  struct Pending {
    SourceReport Report;
    bool InDocument = false;
  };
  std::vector<Pending> pending;
  const auto failure = [&](SourceOutcome outcome, const QString& reason) {
    SourceReport& r = pending.back().Report;
    if (r.Outcome == SourceOutcome::Converted && r.Reason.isEmpty()) {
      r.Outcome = outcome;
      r.Reason = reason;
    }
  };
  const auto loadFailed = [&](int index, const QString& src, const imaging::ImageError& err) {
    ReportLoadFailure(index, src, err);
    failure(OutcomeOf(err), err.Kind == ImageErrorKind::Aborted
                                ? QStringLiteral("the run was cancelled")
                                : LoadFailureReason(err));
  };

  enum class Page { Added, FailedFirst, EndRun, Cancelled };
  const auto addPage = [&](int s) {
    if (const imaging::ImageError err = ProcessImage(mask, s, Info)) {
      m_lastError = err.Message;
      failure(SourceOutcome::Failed, m_lastError);
      return Page::EndRun;
    }
    if (kind == DocumentWriter::Kind::Gif) {
      FitCanvasToFrame(Info.PSizeInfo ? &*Info.PSizeInfo : nullptr);
    }
    const int before = writer.pagesWritten();
    FStatus = msConvert;
    const imaging::ImageError err = writer.addPage(FIevt, ioProgress);
    FStatus = msIdle;
    if (err.ok()) {
      pending.back().InDocument = true;
      return Page::Added;
    }
    if (err.Kind == ImageErrorKind::Aborted) {
      failure(SourceOutcome::Cancelled, QStringLiteral("the run was cancelled"));
      return Page::Cancelled;
    }
    if (kind != DocumentWriter::Kind::Pdf && before == 0) {
      // The document could not be started; the next page tries again.
      if (err.Kind == ImageErrorKind::CannotCreate) {
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
        failure(SourceOutcome::CannotCreate, texts::kCannotCreate + path);
      } else {
        failure(SourceOutcome::WriteFailed, QStringLiteral("write failed: ") + err.Message);
      }
      ReportWriteFailure(s, Info.SrcFiles[s], err);
      return Page::FailedFirst;
    }
    m_lastError = err.Message.isEmpty() ? texts::kCannotCreate + path : err.Message;
    failure(SourceOutcome::WriteFailed, m_lastError);
    return Page::EndRun;
  };

  bool reachedEnd = false;  // the loop ran through, or was left by a cancel
  bool ended = false;       // the run ends without counting
  if (kind == DocumentWriter::Kind::Pdf) {
    if (const imaging::ImageError err = writer.begin()) {
      if (err.Kind == ImageErrorKind::CannotCreate)
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
      else
        m_lastError = err.Message;
      ended = true;
    }
  }

  for (qsizetype s = 0; s < Info.SrcFiles.size() && !ended; ++s) {
    const QString src = Info.SrcFiles[s];
    const int index = static_cast<int>(s);
    if (!QFileInfo::exists(src)) {
      if (!ContinueAfterMissingSource()) ended = true;
      ReportSource({JobIndex(s), src, {}, SourceOutcome::Missing, QStringLiteral("no such file")});
      continue;
    }
    if (CancelledInWindow()) break;  // cancelled during the last events: abort before reading
    pending.push_back({SourceReport{JobIndex(s), src, {}, SourceOutcome::Converted, {}}});
    if (!m_normalMode) SetMiniLabel(src);

    const imaging::FileKind fileKind = imaging::detectFileKind(src);
    bool cancelled = false;
    // Every page of a multi-page or animated source (see ConvertFiles).
    if (fileKind == imaging::FileKind::Tiff || fileKind == imaging::FileKind::Gif ||
        imaging::pageCount(src) > 1) {
      const int pages = imaging::pageCount(src);
      if (pages <= 0)
        loadFailed(index, src, {ImageErrorKind::Corrupt, QStringLiteral("no readable page")});
      for (int p = 0; p < pages && !ended && !cancelled; ++p) {
        const imaging::ImageError err = LoadSource(src, p, false);
        if (err.Kind == ImageErrorKind::Aborted) cancelled = true;
        if (!err.ok()) {
          loadFailed(index, src, err);
          continue;
        }
        if (!CheckOutputSize(Info)) {
          failure(SourceOutcome::Cancelled, QStringLiteral("the output would be too large"));
          ended = true;
          break;
        }
        const Page page = addPage(index);
        if (page == Page::EndRun) ended = true;
        if (page == Page::Cancelled) cancelled = true;
      }
    } else {
      const imaging::ImageError err = LoadSource(src, 0, false);
      if (err.Kind == ImageErrorKind::Aborted) {
        loadFailed(index, src, err);
        cancelled = true;
      } else if (!err.ok()) {
        loadFailed(index, src, err);
        continue;
      } else if (!CheckOutputSize(Info)) {
        failure(SourceOutcome::Cancelled, QStringLiteral("the output would be too large"));
        ended = true;
      }
      else {
        const Page page = addPage(index);
        if (page == Page::EndRun) ended = true;
        if (page == Page::Cancelled) cancelled = true;
        if (page == Page::FailedFirst) continue;
      }
    }
    if (ended) break;
    if (cancelled) break;

    bool stepCancelled = false;
    StepProgress(stepCancelled);
    if (stepCancelled) break;
    sink->processEvents();
  }
  reachedEnd = !ended;

  // Keep the pages written so far; a document without a page is not left behind.
  bool committed = false;
  SourceReport lost{-1, {}, {}, SourceOutcome::WriteFailed, {}};
  if (writer.pagesWritten() > 0) {
    if (const imaging::ImageError err = writer.commit()) {
      if (err.Kind == ImageErrorKind::CannotCreate) {
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
        lost.Outcome = SourceOutcome::CannotCreate;
      }
      m_lastError = err.Message.isEmpty() ? texts::kCannotCreate + path : err.Message;
      lost.Reason = m_lastError;
    } else {
      committed = true;
    }
  }
  // One image once the sources were worked through (the caller's Total), unless the finished
  // document could not be put in place; what each source gave is in its report.
  if (reachedEnd && (committed || writer.pagesWritten() == 0)) result.Converted = 1;
  for (Pending& p : pending) {
    if (p.InDocument) {
      if (committed) {
        p.Report.Outcome = SourceOutcome::Converted;
        p.Report.Outputs = QStringList(path);
      } else {
        p.Report.Outcome = lost.Outcome;
        p.Report.Reason = lost.Reason;
      }
    } else if (p.Report.Outcome == SourceOutcome::Converted) {
      p.Report.Outcome = SourceOutcome::Failed;
      p.Report.Reason = QStringLiteral("no page of it was written");
    }
    ReportSource(p.Report);
  }

  if (m_windowOpen) {
    if (sink->isCancelled()) result.Total = 0;
    sink->end();
    m_windowOpen = false;
  }
}

}  // namespace talvenor
