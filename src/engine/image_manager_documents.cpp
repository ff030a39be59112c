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

  // Name the document and settle a clash with an existing file.
  QString path = IncludeTrailingSlash(Info.DesFolder) + Info.EdtName + ext;
  if (QFileInfo::exists(path)) {
    const SameNameAnswer answer = prompter()->askSameName(texts::kFileExists, path, false);
    if (answer.Choice != mrRename && answer.Choice != mrOverwrite) return;
    QString name = Info.EdtName;
    ResolveFileCollision(false, answer.Choice, path, name, {}, ext, Info.DesFolder, *prompter());
  }
  if (path.isEmpty() || path == kSkipEntry) return;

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

  enum class Page { Added, FailedFirst, EndRun, Cancelled };
  const auto addPage = [&](int s) {
    if (const imaging::ImageError err = ProcessImage(mask, s, Info)) {
      m_lastError = err.Message;
      return Page::EndRun;
    }
    if (kind == DocumentWriter::Kind::Gif) {
      FitCanvasToFrame(Info.PSizeInfo ? &*Info.PSizeInfo : nullptr);
    }
    const int before = writer.pagesWritten();
    FStatus = msConvert;
    const imaging::ImageError err = writer.addPage(FIevt, ioProgress);
    FStatus = msIdle;
    if (err.ok()) return Page::Added;
    if (err.Kind == ImageErrorKind::Aborted) return Page::Cancelled;
    if (kind != DocumentWriter::Kind::Pdf && before == 0) {
      // The document could not be started; the next page tries again.
      if (err.Kind == ImageErrorKind::CannotCreate)
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
      ReportWriteFailure(s, Info.SrcFiles[s], err);
      return Page::FailedFirst;
    }
    m_lastError = err.Message.isEmpty() ? texts::kCannotCreate + path : err.Message;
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
      continue;
    }
    if (CancelledInWindow()) break;  // cancelled during the last events: abort before reading
    if (!m_normalMode) SetMiniLabel(src);

    const imaging::FileKind fileKind = imaging::detectFileKind(src);
    bool cancelled = false;
    // Every page of a multi-page or animated source (see ConvertFiles).
    if (fileKind == imaging::FileKind::Tiff || fileKind == imaging::FileKind::Gif ||
        imaging::pageCount(src) > 1) {
      const int pages = imaging::pageCount(src);
      if (pages <= 0)
        ReportLoadFailure(index, src,
                          {imaging::ImageErrorKind::Other, QStringLiteral("no readable page")});
      for (int p = 0; p < pages && !ended && !cancelled; ++p) {
        const imaging::ImageError err = LoadSource(src, p, false);
        if (err.Kind == ImageErrorKind::Aborted) cancelled = true;
        if (!err.ok()) {
          ReportLoadFailure(index, src, err);
          continue;
        }
        if (!CheckOutputSize(Info)) {
          ended = true;
          break;
        }
        const Page page = addPage(index);
        if (page == Page::EndRun) ended = true;
        if (page == Page::Cancelled) cancelled = true;
      }
    } else {
      const imaging::ImageError err = LoadSource(src, 0, false);
      if (err.Kind == ImageErrorKind::Aborted) cancelled = true;
      else if (!err.ok()) {
        ReportLoadFailure(index, src, err);
        continue;
      }
      else if (!CheckOutputSize(Info)) ended = true;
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
  if (reachedEnd) result.Converted = 1;

  // Keep the pages written so far; a document without a page is not left behind.
  if (writer.pagesWritten() > 0) {
    if (const imaging::ImageError err = writer.commit()) {
      if (err.Kind == ImageErrorKind::CannotCreate)
        ShowNotice(MessageId::CannotCreate, texts::kCannotCreate + path);
      m_lastError = err.Message.isEmpty() ? texts::kCannotCreate + path : err.Message;
      result.Converted = 0;
    }
  }

  if (m_windowOpen) {
    if (sink->isCancelled()) result.Total = 0;
    sink->end();
    m_windowOpen = false;
  }
}

}  // namespace talvenor
