// The one libjpeg encoder of the adapter: JPEG files (writer.cpp) and the JPEG pages of PDF
// documents (pdf_codec.cpp) both encode here.
//
// libjpeg reports errors through a callback that must not return: it jumps back to encodeJpeg,
// which then destroys the compressor (the holder below) and says what failed. The encoded bytes
// go to the caller's sink in pieces of kChunk bytes; a sink that refuses them stops the encoding
// with libjpeg's own "write error", to which withSystemReason adds the system's words (a full
// disk).
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

// Hands the encoded bytes to a ByteSink through a buffer of kChunk bytes.
struct Destination {
  jpeg_destination_mgr base;
  const ByteSink* sink;
  JOCTET buffer[kChunk];
};

void initDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->base.next_output_byte = dest->buffer;
  dest->base.free_in_buffer = kChunk;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  if (!(*dest->sink)(dest->buffer, kChunk)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->base.next_output_byte = dest->buffer;
  dest->base.free_in_buffer = kChunk;
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  const std::size_t size = kChunk - dest->base.free_in_buffer;
  if (size > 0 && !(*dest->sink)(dest->buffer, size)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The compressor, destroyed on every way out of encodeJpeg (jpeg_destroy_compress accepts a
// compressor that was never created as long as its memory manager is null).
struct Compressor {
  jpeg_compress_struct cinfo{};
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() { jpeg_destroy_compress(&cinfo); }
};

}  // namespace

ImageError encodeJpeg(const std::uint8_t* samples, int width, int height, int bands,
                      const JpegParams& params, const ByteSink& sink, const ProgressFn& progress) {
  if (bands != 1 && bands != 3)
    return makeError(ImageErrorKind::Other, QStringLiteral("JPEG takes grey or RGB pixels"));
  Compressor compressor;
  jpeg_compress_struct& cinfo = compressor.cinfo;
  ErrorManager errors;
  const auto destination = std::make_unique<Destination>();
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = errorExit;
  if (setjmp(errors.jump))
    return makeError(ImageErrorKind::Other, withSystemReason(QString::fromLatin1(errors.message)));
  jpeg_create_compress(&cinfo);
  destination->base.init_destination = initDestination;
  destination->base.empty_output_buffer = emptyOutputBuffer;
  destination->base.term_destination = termDestination;
  destination->sink = &sink;
  cinfo.dest = &destination->base;
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = bands;
  cinfo.in_color_space = bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(params.Quality, 1, 100), TRUE);
  cinfo.smoothing_factor = std::clamp(params.Smoothing, 0, 100);
  cinfo.optimize_coding = params.OptimalHuffman ? TRUE : FALSE;
  if (params.Progressive) jpeg_simple_progression(&cinfo);
  if (params.Density) {
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = UINT16(std::clamp(std::lround(params.Density->x), 1L, 65535L));
    cinfo.Y_density = UINT16(std::clamp(std::lround(params.Density->y), 1L, 65535L));
  }
  jpeg_start_compress(&cinfo, TRUE);
  RowProgress rows(progress, height);
  const std::size_t stride = std::size_t(width) * bands;
  while (cinfo.next_scanline < cinfo.image_height) {
    if (!rows.row(int(cinfo.next_scanline))) {
      jpeg_abort_compress(&cinfo);
      return makeError(ImageErrorKind::Aborted, QStringLiteral("cancelled"));
    }
    JSAMPROW row = const_cast<JSAMPROW>(samples + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return {};
}

}  // namespace talvenor::imaging::detail
