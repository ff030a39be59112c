// Adapter-internal: a PDF document under construction (libharu), one image per page.
#pragma once

#include "writer_p.h"

namespace talvenor::imaging::detail {

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool valid() const { return m_doc != nullptr; }
  ImageError addPage(const WorkImage& image, const ProgressFn& progress);
  ImageError save(const QString& path);
  int pages() const { return m_pages; }

 private:
  ImageError failure(const QString& what);
  void* m_doc = nullptr;  // HPDF_Doc
  QString m_error;        // set by libharu's error handler
  int m_pages = 0;
};

}  // namespace talvenor::imaging::detail
