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
    case ifPdf:
      ConvertToDocument(DocumentWriter::Kind::Pdf, Info, result);
      break;
    case ifTiff:
      ConvertToDocument(DocumentWriter::Kind::Tiff, Info, result);
      break;
    case ifGif:
      ConvertToDocument(DocumentWriter::Kind::Gif, Info, result);
      break;
    default:
      break;
  }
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
    case DocumentWriter::Kind::Pdf:
      return QStringLiteral(".pdf");
    case DocumentWriter::Kind::Tiff:
      return QStringLiteral(".tif");
    case DocumentWriter::Kind::Gif:
      return QStringLiteral(".gif");
  }
  return {};
}
}  // namespace

void TPBImageManager::ConvertToDocument(DocumentWriter::Kind kind, TConvertInfo& Info,
                                        TConvertReturnInfo& result) {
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
  const ProgressWindowScope window(*this, static_cast<int>(Info.SrcFiles.size()));
  sink->processEvents();
  FWatermark.PrepareWatermarkLayers(Info.PWMInfo ? &*Info.PWMInfo : nullptr);

  DocumentWriter writer(kind, path);
  const auto ioProgress = [this](int per) { return IOProgress(per); };

  // How each source went; the ones with a page in the document (their Outputs name it) are
  // settled by the commit.
  std::vector<SourceReport> pending;
  PageLoop loop;
  loop.steps = kind == DocumentWriter::Kind::Pdf ? kPdfSteps : kAllSteps;
  loop.sourceEnded = [&](SourceReport&& report) { pending.push_back(std::move(report)); };
  loop.write = [&](int index, const QString& src, const QString&, int, SourceReport& report) {
    const auto failure = [&](SourceOutcome outcome, const QString& reason) {
      if (report.Outcome == SourceOutcome::Converted && report.Reason.isEmpty()) {
        report.Outcome = outcome;
        report.Reason = reason;
      }
    };
    if (kind == DocumentWriter::Kind::Gif)
      FitCanvasToFrame(Info.PSizeInfo ? &*Info.PSizeInfo : nullptr);
    const int before = writer.pagesWritten();
    imaging::ImageError err;
    {
      const ConvertStatusScope status(*this);
      err = writer.addPage(FIevt, ioProgress);
    }
    if (err.ok()) {
      if (report.Outputs.isEmpty()) report.Outputs << path;
      return PageWrite::Written;
    }
    if (err.Kind == ImageErrorKind::Aborted) {
      failure(SourceOutcome::Cancelled, QStringLiteral("the run was cancelled"));
      return PageWrite::Cancelled;
    }
    if (kind != DocumentWriter::Kind::Pdf && before == 0) {
      // The document could not be started; the next page tries again.
      if (err.Kind == ImageErrorKind::CannotCreate) {
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
        failure(SourceOutcome::CannotCreate, texts::kCannotCreate + path);
      } else {
        failure(SourceOutcome::WriteFailed, QStringLiteral("write failed: ") + err.Message);
      }
      ReportWriteFailure(index, src, err);
      return PageWrite::Skipped;
    }
    m_lastError = err.Message.isEmpty() ? texts::kCannotCreate + path : err.Message;
    failure(SourceOutcome::WriteFailed, m_lastError);
    return PageWrite::EndRun;
  };

  bool started = true;
  if (kind == DocumentWriter::Kind::Pdf) {
    if (const imaging::ImageError err = writer.begin()) {
      if (err.Kind == ImageErrorKind::CannotCreate) {
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
        reportAll(SourceOutcome::CannotCreate, texts::kCannotCreate + path);
      } else {
        m_lastError = err.Message;
        reportAll(SourceOutcome::WriteFailed, QStringLiteral("write failed: ") + err.Message);
      }
      started = false;
    }
  }
  // The run counts as one image once its sources were worked through or it was cancelled.
  if (started && RunPageLoop(Info, loop).end != RunEnd::Ended) result.Converted = 1;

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
      result.Converted = 0;
    } else {
      committed = true;
    }
  }
  // What each source gave: a page in the finished document, or why not.
  for (SourceReport& report : pending) {
    if (!report.Outputs.isEmpty()) {
      if (committed) {
        report.Outcome = SourceOutcome::Converted;
        report.Outputs = QStringList(path);
      } else {
        report.Outputs.clear();
        report.Outcome = lost.Outcome;
        report.Reason = lost.Reason;
      }
    } else if (report.Outcome == SourceOutcome::Converted) {
      report.Outcome = SourceOutcome::Failed;
      report.Reason = QStringLiteral("no page of it was written");
    }
    ReportSource(report);
  }
  if (m_windowOpen && sink->isCancelled()) result.Total = 0;
}

}  // namespace talvenor
