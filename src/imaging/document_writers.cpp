/*
 * Implements DocumentWriter. State holds the output kind, the temporary OutputFile and, for PDF or
 * TIFF, the open document object; addPage() sends each page to it, counts finished pages and keeps
 * a half-written failure in `broken`. commit() finishes the PDF or closes the TIFF, then publishes
 * the temporary, or discards it when no page was written or the document is broken. Error messages
 * name the final path instead of the temporary one.
 */
#include "document_writers.h"

#include <optional>

#include "pdf_codec.h"
#include "writer_p.h"

namespace talvenor::imaging {

using detail::makeError;

struct DocumentWriter::State {
  Kind kind;
  detail::OutputFile file;
  // Declared after `file`: closed before an uncommitted temporary is removed.
  std::unique_ptr<detail::PdfDocument> pdf;
  std::unique_ptr<detail::TiffPages> tiff;
  int pages = 0;
  // A page that failed half written (TIFF, GIF) leaves a document that must not be published.
  std::optional<ImageError> broken;
  State(Kind k, const QString& path) : kind(k), file(path) {}
};

DocumentWriter::DocumentWriter(Kind kind, const QString& finalPath)
    : m_state(std::make_unique<State>(kind, finalPath)) {}

DocumentWriter::~DocumentWriter() = default;  // OutputFile removes an uncommitted temporary

ImageError DocumentWriter::begin() {
  // Returns at once for TIFF/GIF and once the PDF is open, so addPage() can call it before every
  // page.
  if (m_state->kind != Kind::Pdf || m_state->pdf) return {};
  if (ImageError error = m_state->file.create()) return error;
  auto pdf = std::make_unique<detail::PdfDocument>();
  if (ImageError error = pdf->open(m_state->file.tempPath())) {
    // The temporary is removed and `pdf` stays null, so a later call starts over.
    m_state->file.discard();
    error.Message.replace(m_state->file.tempPath(), m_state->file.finalPath());
    return error;
  }
  m_state->pdf = std::move(pdf);
  return {};
}

ImageError DocumentWriter::addPage(const WorkImage& page, const ProgressFn& progress) {
  if (page.isEmpty()) return makeError(ImageErrorKind::Other, QStringLiteral("no image to write"));
  State& s = *m_state;
  // Once broken, every later page gets the same stored error and the file is left untouched.
  if (s.broken) return *s.broken;
  try {
    if (s.kind == Kind::Pdf) {
      if (ImageError error = begin()) return error;
      if (ImageError error = s.pdf->addPage(page, progress)) {
        error.Message.replace(s.file.tempPath(), s.file.finalPath());
        // The error is stored only when the PDF reports itself broken; otherwise earlier pages
        // stay valid and more may follow.
        if (s.pdf->broken()) s.broken = error;
        return error;
      }
      ++s.pages;
      return {};
    }
    if (s.kind == Kind::Gif)
      if (ImageError error = detail::checkSide(page, 65535, QStringLiteral("GIF"))) return error;
    // The first TIFF/GIF page creates the file; a failure leaves nothing, and the next page
    // tries again.
    const bool first = s.pages == 0;
    if (first) {
      if (ImageError error = s.file.create()) return error;
    }
    const std::string path = detail::localPath(s.file.tempPath());
    ImageError error;
    if (s.kind == Kind::Tiff) {
      if (!s.tiff) s.tiff = std::make_unique<detail::TiffPages>(path);
      error = s.tiff->add(page, progress);
    } else {
      error = detail::writeGifFrame(page, path, !first, true, progress);
    }
    if (error) {
      // The appender is dropped with the discarded temporary; pages stays 0, so the next page
      // creates the file afresh.
      if (first) {
        s.tiff.reset();
        s.file.discard();
      } else if (error.Kind != ImageErrorKind::Aborted) {
        s.broken = error;
      }
      error.Message.replace(QString::fromStdString(path), s.file.finalPath());
      return error;
    }
    ++s.pages;
    return {};
  } catch (const vips::VError& e) {
    return detail::fromVipsException(e);
  } catch (const std::exception& e) {
    return makeError(ImageErrorKind::Other, QString::fromLocal8Bit(e.what()));
  }
}

int DocumentWriter::pagesWritten() const { return m_state->pages; }

ImageError DocumentWriter::commit() {
  State& s = *m_state;
  if (s.pages == 0) {
    // A document without pages creates nothing and leaves an existing file alone.
    s.pdf.reset();
    s.tiff.reset();
    s.file.discard();
    return {};
  }
  if (s.broken) {
    s.file.discard();
    return *s.broken;
  }
  ImageError error;
  if (s.kind == Kind::Pdf) {
    error = s.pdf->finish();
    s.pdf.reset();
  } else if (s.tiff) {
    error = s.tiff->close();
    s.tiff.reset();
  }
  if (error) {
    error.Message.replace(s.file.tempPath(), s.file.finalPath());
    // A failed finish or close publishes nothing, so an existing final file stays as it was.
    s.file.discard();
    return error;
  }
  return s.file.commit();
}

}  // namespace talvenor::imaging
