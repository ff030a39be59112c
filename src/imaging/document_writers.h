// Multi-page outputs: a PDF document, a multi-page TIFF file or an animated GIF, written one
// page at a time.
//
// Each page is written with that page's own write parameters (TPdfFormatInfo page size,
// compression and document information; TTiffInfo compression and colour mode; TGifInfo delay
// and interlacing, WriteParams::GifDisposal). TIFF pages are appended to the file with one
// open/write/close cycle each and GIF frames are appended behind the previous frame, so the
// temporary file is a complete document after every page. PDF pages go to the file as they
// come and commit() adds the page tree and the cross-reference table. No writer keeps a page
// in memory after addPage(): memory stays that of one page whatever the page count.
// PDF pages: the page size of the page's record in points (default 595 x 842), the image
// scaled with FitInside to the page and drawn at its top-left corner; see pdf_codec.cpp for the
// compression mapping.
//
// Errors: CannotCreate when the destination folder refuses the temporary file, Aborted when
// the progress callback stopped a page (the document keeps its earlier pages), Other for
// library failures. Nothing throws.
#pragma once

#include <memory>

#include <QString>

#include "imaging.h"

namespace talvenor::imaging {

// One multi-page output file. Pages go to disk one at a time under a temporary name in the
// destination folder; commit() renames it over the final path, so an existing file is replaced
// only once the new document is complete, and a document that got no page creates nothing. A
// page that failed while being written (a full disk) spoils the document: commit() then returns
// that error and publishes nothing.
class DocumentWriter {
 public:
  enum class Kind { Pdf, Tiff, Gif };
  DocumentWriter(Kind kind, const QString& finalPath);
  ~DocumentWriter();  // without commit(): removes the temporary file
  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;

  ImageError begin();  // PDF: creates the document (CannotCreate when refused); TIFF/GIF: nothing
  ImageError addPage(const WorkImage& page,
                     const ProgressFn& progress = {});  // uses page.writeParams()
  int pagesWritten() const;
  ImageError commit();  // PDF: closes it; then renames into place (nothing for 0 TIFF/GIF pages)

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace talvenor::imaging
