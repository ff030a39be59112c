// Adapter-internal: a PDF document written page by page, one image per page.
//
// Each page's objects (its image stream, content stream and page dictionary) go to the file as
// the page arrives, and the page's pixels are released before the next one: memory stays that
// of one page whatever the page count. finish() writes the page tree, the document information
// and the cross-reference table. Every write is checked; a failure says so in the system's words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "writer_p.h"

namespace talvenor::imaging::detail {

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();  // closes the file; what was written stays for the caller to remove
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Creates (or empties) the file at `path` and writes the header. CannotCreate when refused.
  ImageError open(const QString& path);
  // Writes one page. An error before any of the page reached the file (Aborted, a page that
  // cannot be encoded) leaves the document as it was; a failed write leaves it broken().
  ImageError addPage(const WorkImage& image, const ProgressFn& progress);
  // Writes the rest of the document and closes the file.
  ImageError finish();
  int pages() const;
  bool broken() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace talvenor::imaging::detail
