// PDF pages through libharu.
//
// Page size: PageW x pageH points of the page's TPdfFormatInfo (595 x 842 without a record).
// The image keeps its proportions, is scaled to the largest size that fits the page (FitInside)
// and is drawn at the page's top-left corner; transparency is blended onto the background.
// Compression codes of the record and what the page image gets:
//   4 (JPEG)            the pixels encoded as JPEG (quality 90), passed through untouched;
//   2, 3 (G4, G3 fax)   CCITT G4 when the page is black and white (grey levels 0 and 255 only),
//                       Flate otherwise;
//   0, 1, 5 and others  Flate (lossless).
// Document information (Title, Author, Subject, Keywords, Creator, Producer) comes from the
// record and is stored as single-byte (Latin-1) text; the last page's record wins.
#include "pdf_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <hpdf.h>
#include <jpeglib.h>

#include "utility.h"

namespace talvenor::imaging::detail {

namespace {

// libharu's error numbers in words; the number stays for the rare ones.
QString hpdfErrorText(HPDF_STATUS error, HPDF_STATUS detail) {
  switch (error) {
    case HPDF_FAILD_TO_ALLOC_MEM:
      return QStringLiteral("out of memory");
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
      return detail ? QString::fromLocal8Bit(std::strerror(int(detail)))
                    : QStringLiteral("file input/output error");
    case HPDF_INVALID_IMAGE:
      return QStringLiteral("invalid page image");
    case HPDF_INVALID_JPEG_DATA:
      return QStringLiteral("invalid JPEG data for the page");
    case HPDF_PAGE_INVALID_SIZE:
      return QStringLiteral("page size out of range");
    case HPDF_ZLIB_ERROR:
      return QStringLiteral("compression (zlib) failed");
    default:
      break;
  }
  return QStringLiteral("PDF library error 0x%1 (detail %2)")
      .arg(uint(error), 4, 16, QLatin1Char('0'))
      .arg(uint(detail));
}

void hpdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* self = static_cast<QString*>(data);
  // The first error tells what went wrong; later ones follow from it.
  if (self->isEmpty()) *self = hpdfErrorText(error, detail);
}

struct JpegSink {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void jpegSinkError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegSink*>(cinfo->err)->jump, 1);
}

// The pixels as an in-memory JPEG; empty on failure.
std::vector<std::uint8_t> encodeJpeg(const Raster& raster, int quality) {
  jpeg_compress_struct cinfo;
  JpegSink errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegSinkError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(raster.width);
  cinfo.image_height = JDIMENSION(raster.height);
  cinfo.input_components = raster.bands;
  cinfo.in_color_space = raster.bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t(raster.width) * raster.bands;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(raster.pixels.data() + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Black and white pages: every pixel pure black or pure white (grey or RGB).
bool isBilevel(const Raster& raster) {
  if (raster.bands != 1 && raster.bands != 3) return false;
  for (std::size_t i = 0; i < raster.pixels.size(); i += std::size_t(raster.bands)) {
    const std::uint8_t v = raster.pixels[i];
    if (v != 0 && v != 255) return false;
    if (raster.bands == 3 && (raster.pixels[i + 1] != v || raster.pixels[i + 2] != v)) return false;
  }
  return true;
}

}  // namespace

PdfDocument::PdfDocument() {
  m_doc = HPDF_New(&hpdfErrorHandler, &m_error);
  if (m_doc) HPDF_SetCompressionMode(static_cast<HPDF_Doc>(m_doc), HPDF_COMP_ALL);
}

PdfDocument::~PdfDocument() {
  if (m_doc) HPDF_Free(static_cast<HPDF_Doc>(m_doc));
}

ImageError PdfDocument::failure(const QString& what) {
  const QString reason = m_error.isEmpty() ? what : what + QStringLiteral(": ") + m_error;
  m_error.clear();
  if (m_doc) HPDF_ResetError(static_cast<HPDF_Doc>(m_doc));
  return makeError(ImageErrorKind::Other, reason);
}

ImageError PdfDocument::addPage(const WorkImage& image, const ProgressFn& progress) {
  if (!m_doc) return failure(QStringLiteral("cannot create the PDF document"));
  auto doc = static_cast<HPDF_Doc>(m_doc);
  TPdfFormatInfo settings;
  if (const auto* info = std::get_if<TPdfFormatInfo>(&image.writeParams().Format)) settings = *info;

  vips::VImage pixels = flattenOnto(image.impl().image, image.background());
  if (ImageError error = materialise(pixels, pixels, progress)) return error;
  const Raster raster = directRaster(pixels);
  const HPDF_ColorSpace space = raster.bands == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB;

  HPDF_Image pdfImage = nullptr;
  if (settings.Compression == 4) {
    const std::vector<std::uint8_t> jpeg = encodeJpeg(raster, 90);
    if (jpeg.empty()) return failure(QStringLiteral("cannot encode the page as JPEG"));
    pdfImage = HPDF_LoadJpegImageFromMem(doc, jpeg.data(), HPDF_UINT(jpeg.size()));
  } else if ((settings.Compression == 2 || settings.Compression == 3) && isBilevel(raster)) {
    const int lineBytes = (raster.width + 7) / 8;
    std::vector<std::uint8_t> bits(std::size_t(lineBytes) * raster.height, 0);
    for (int y = 0; y < raster.height; ++y)
      for (int x = 0; x < raster.width; ++x)
        // The fax coder takes 0 for white and 1 for black; with BlackIs1 false a reader
        // decodes its black runs to 0 samples. Bits the other way round show a negative.
        if (raster.pixels[(std::size_t(y) * raster.width + x) * raster.bands] == 0)
          bits[std::size_t(y) * lineBytes + (x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
    pdfImage = HPDF_Image_LoadRaw1BitImageFromMem(doc, bits.data(), HPDF_UINT(raster.width),
                                                  HPDF_UINT(raster.height), HPDF_UINT(lineBytes),
                                                  HPDF_FALSE, HPDF_TRUE);
  } else {
    pdfImage = HPDF_LoadRawImageFromMem(doc, raster.pixels.data(), HPDF_UINT(raster.width),
                                        HPDF_UINT(raster.height), space, 8);
  }
  if (!pdfImage) return failure(QStringLiteral("cannot add the page image"));

  HPDF_Page page = HPDF_AddPage(doc);
  if (!page) return failure(QStringLiteral("cannot add a page"));
  // libharu takes page sides of 3 to 14400 points and draws nothing sound outside them.
  const int pageW = std::clamp(settings.PageW, 3, 14400);
  const int pageH = std::clamp(settings.pageH, 3, 14400);
  HPDF_Page_SetWidth(page, HPDF_REAL(pageW));
  HPDF_Page_SetHeight(page, HPDF_REAL(pageH));
  int fw = raster.width, fh = raster.height;
  FitInside(raster.width, raster.height, pageW, pageH, fw, fh);
  // PDF's origin is the bottom-left corner: the top-left placement starts at pageH - fh.
  HPDF_Page_DrawImage(page, pdfImage, 0, HPDF_REAL(pageH - fh), HPDF_REAL(fw), HPDF_REAL(fh));

  const struct {
    HPDF_InfoType type;
    const QString& text;
  } info[] = {{HPDF_INFO_TITLE, settings.Title},     {HPDF_INFO_AUTHOR, settings.Author},
              {HPDF_INFO_SUBJECT, settings.Subject}, {HPDF_INFO_KEYWORDS, settings.KeyWords},
              {HPDF_INFO_CREATOR, settings.Creator}, {HPDF_INFO_PRODUCER, settings.Producer}};
  for (const auto& field : info)
    if (!field.text.isEmpty()) HPDF_SetInfoAttr(doc, field.type, field.text.toLatin1().constData());
  if (!m_error.isEmpty()) return failure(QStringLiteral("cannot write the page"));
  ++m_pages;
  return {};
}

ImageError PdfDocument::save(const QString& path) {
  if (!m_doc) return failure(QStringLiteral("cannot create the PDF document"));
  // The document goes to a memory stream and then to the file with every write checked:
  // libharu's own file output does not report a failed final flush.
  auto doc = static_cast<HPDF_Doc>(m_doc);
  if (HPDF_SaveToStream(doc) != HPDF_OK)
    return failure(QStringLiteral("cannot write the PDF file"));
  std::vector<HPDF_BYTE> bytes(HPDF_GetStreamSize(doc));
  HPDF_ResetStream(doc);
  HPDF_UINT32 size = HPDF_UINT32(bytes.size());
  const HPDF_STATUS read = HPDF_ReadFromStream(doc, bytes.data(), &size);
  if ((read != HPDF_OK && read != HPDF_STREAM_EOF) || size != bytes.size())
    return failure(QStringLiteral("cannot write the PDF file"));
  return writeWholeFile(path, bytes.data(), bytes.size());
}

ImageError writePdfFile(const WorkImage& image, const QString& path, const ProgressFn& progress) {
  PdfDocument document;
  if (ImageError error = document.addPage(image, progress)) return error;
  return document.save(path);
}

}  // namespace talvenor::imaging::detail
