// PDF documents written page by page.
//
// Page size: PageW x pageH points of the page's TPdfFormatInfo (595 x 842 without a record),
// each side held within 3 to 14,400 points (what PDF readers accept). The image keeps its
// proportions, is scaled to the largest size that fits the page (FitInside) and is drawn at the
// page's top-left corner; transparency is blended onto the background.
// Compression codes of the record and what the page image gets:
//   4 (JPEG)            the pixels encoded as JPEG (quality 90, the adapter's JPEG encoder);
//   2, 3 (G4, G3 fax)   CCITT G4 (libtiff's fax coder) when the page is black and white (grey
//                       levels 0 and 255 only), Flate otherwise;
//   0, 1, 5 and others  Flate (zlib, lossless).
// Document information (Title, Author, Subject, Keywords, Creator, Producer) comes from the
// pages' records, a later page's non-empty field replacing an earlier one; text outside ASCII is
// stored as UTF-16.
//
// Layout of the file: objects 1 (catalogue), 2 (page tree) and 3 (information) are written last;
// each page adds four objects in a row: its image, the image stream's length (known only once
// the stream is written), its content stream and its page dictionary. Only the objects' offsets
// are kept from page to page.
#include "pdf_codec.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <tiffio.h>
#include <zlib.h>

#include "utility.h"

namespace talvenor::imaging::detail {

namespace {

// The output file: buffered writes, each checked; after the first failure nothing more is
// written and the system's error number is kept.
class CheckedFile {
 public:
  CheckedFile() = default;
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;
  ~CheckedFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  bool open(const std::string& path) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) m_error = errno;
    return m_fd >= 0;
  }
  bool write(const void* data, std::size_t size) {
    if (m_error) return false;
    m_position += size;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_buffer.size() + size > kBuffer && !flush()) return false;
    if (size >= kBuffer) return writeOut(bytes, size);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
  }
  bool write(const std::string& text) { return write(text.data(), text.size()); }
  bool flush() {
    if (m_error) return false;
    const bool ok = writeOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
  }
  bool close() {
    const bool flushed = flush();
    const int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && !m_error) m_error = errno;
    return flushed && !m_error;
  }
  std::uint64_t position() const { return m_position; }
  int error() const { return m_error; }

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;

  bool writeOut(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(m_fd, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_error = n < 0 ? errno : ENOSPC;
        return false;
      }
      bytes += n;
      size -= std::size_t(n);
    }
    return true;
  }

  int m_fd = -1;
  int m_error = 0;
  std::uint64_t m_position = 0;
  std::vector<std::uint8_t> m_buffer;
};

std::string format(const char* pattern, auto... values) {
  char text[512];  // more than any one line of the file needs
  const int n = std::snprintf(text, sizeof text, pattern, values...);
  return std::string(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

// A text string of the document information: literal when ASCII, else UTF-16 with its mark.
std::string pdfText(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
  std::string out;
  if (ascii) {
    out = "(";
    for (const QChar c : text) {
      const char ch = char(c.unicode());
      if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
      out += ch;
    }
    return out + ")";
  }
  out = "<FEFF";
  for (const QChar c : text) out += format("%04X", unsigned(c.unicode()));
  return out + ">";
}

// Black and white pages: every pixel pure black or pure white (grey or RGB).
bool isBilevel(const std::uint8_t* samples, std::size_t count, int bands) {
  if (bands != 1 && bands != 3) return false;
  for (std::size_t i = 0; i < count; i += std::size_t(bands)) {
    const std::uint8_t v = samples[i];
    if (v != 0 && v != 255) return false;
    if (bands == 3 && (samples[i + 1] != v || samples[i + 2] != v)) return false;
  }
  return true;
}

// ---- CCITT G4 through libtiff's fax coder, in memory ----------------------------------------

struct MemoryTiff {
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;
};

tmsize_t memoryRead(thandle_t handle, void* data, tmsize_t size) {
  auto* file = static_cast<MemoryTiff*>(handle);
  const std::uint64_t available =
      file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
  const std::size_t n = std::size_t(std::min<std::uint64_t>(available, std::uint64_t(size)));
  std::memcpy(data, file->bytes.data() + file->position, n);
  file->position += n;
  return tmsize_t(n);
}

tmsize_t memoryWrite(thandle_t handle, void* data, tmsize_t size) {
  auto* file = static_cast<MemoryTiff*>(handle);
  const std::uint64_t end = file->position + std::uint64_t(size);
  if (end > file->bytes.size()) file->bytes.resize(std::size_t(end));
  std::memcpy(file->bytes.data() + file->position, data, std::size_t(size));
  file->position = end;
  return size;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryTiff*>(handle);
  const std::uint64_t base = whence == SEEK_CUR   ? file->position
                             : whence == SEEK_END ? file->bytes.size()
                                                  : 0;
  file->position = base + offset;
  return file->position;
}

int memoryClose(thandle_t) { return 0; }
toff_t memorySize(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->bytes.size(); }
int memoryMap(thandle_t, void**, toff_t*) { return 0; }
void memoryUnmap(thandle_t, void*, toff_t) {}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openMemoryTiff(MemoryTiff& file, const char* mode) {
  file.position = 0;
  return TiffHandle(TIFFClientOpen("page", mode, &file, memoryRead, memoryWrite, memorySeek,
                                   memoryClose, memorySize, memoryMap, memoryUnmap));
}

// The page's black pixels as a CCITT G4 stream (white runs are 0 bits); empty on failure.
std::vector<std::uint8_t> encodeG4(const std::uint8_t* samples, int width, int height, int bands) {
  MemoryTiff file;
  {
    TiffHandle tif = openMemoryTiff(file, "w");
    if (!tif) return {};
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif.get(), TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));  // one strip
    const std::size_t lineBytes = (std::size_t(width) + 7) / 8;
    std::vector<std::uint8_t> line(lineBytes);
    for (int y = 0; y < height; ++y) {
      std::fill(line.begin(), line.end(), 0);
      const std::uint8_t* row = samples + std::size_t(y) * width * bands;
      for (int x = 0; x < width; ++x)
        if (row[std::size_t(x) * bands] == 0) line[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      if (TIFFWriteScanline(tif.get(), line.data(), std::uint32_t(y), 0) < 0) return {};
    }
    if (!TIFFWriteDirectory(tif.get())) return {};
  }
  TiffHandle tif = openMemoryTiff(file, "r");
  if (!tif) return {};
  std::uint64_t* counts = nullptr;
  if (!TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts) return {};
  std::vector<std::uint8_t> strip(static_cast<std::size_t>(counts[0]));
  if (TIFFReadRawStrip(tif.get(), 0, strip.data(), tmsize_t(strip.size())) !=
      tmsize_t(strip.size()))
    return {};
  return strip;
}

// ---- Flate through zlib, straight to the file -----------------------------------------------

struct Deflater {
  z_stream stream{};
  bool ready = false;
  Deflater() { ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
};

// Compresses the rows into the file; false when zlib or the file failed.
bool writeDeflated(CheckedFile& file, const std::uint8_t* samples, std::size_t size) {
  Deflater deflater;
  if (!deflater.ready) return false;
  std::vector<std::uint8_t> out(64 * 1024);
  z_stream& z = deflater.stream;
  // zlib takes at most 4 GiB at once: feed the pixels in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t piece = std::min(size, kPiece);
    z.next_in = const_cast<Bytef*>(samples);
    z.avail_in = uInt(piece);
    samples += piece;
    size -= piece;
    flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) return false;
      if (!file.write(out.data(), out.size() - z.avail_out)) return false;
    } while (z.avail_out == 0);
    if (flush == Z_FINISH && status != Z_STREAM_END) return false;
  } while (flush != Z_FINISH);
  return true;
}

}  // namespace

struct PdfDocument::State {
  CheckedFile file;
  QString path;
  bool opened = false;
  bool broken = false;
  std::vector<std::uint64_t> offsets{0, 0, 0, 0};  // by object number; 1-3 written last
  std::vector<int> pageObjects;
  TPdfFormatInfo info;  // the document information gathered from the pages

  void beginObject(int number) {
    if (std::size_t(number) >= offsets.size()) offsets.resize(std::size_t(number) + 1);
    offsets[std::size_t(number)] = file.position();
    file.write(format("%d 0 obj\n", number));
  }
  ImageError writeFailed() {
    broken = true;
    return writeFailure(path, file.error() ? file.error() : EIO);
  }
};

PdfDocument::PdfDocument() : m_state(std::make_unique<State>()) {}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pages() const { return int(m_state->pageObjects.size()); }

bool PdfDocument::broken() const { return m_state->broken; }

ImageError PdfDocument::open(const QString& path) {
  State& s = *m_state;
  s.path = path;
  if (!s.file.open(localPath(path)))
    return makeError(ImageErrorKind::CannotCreate,
                     QStringLiteral("cannot create %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(s.file.error()))));
  s.opened = true;
  // The second line's bytes above 127 tell transfer programs that the file is binary.
  if (!s.file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return s.writeFailed();
  return {};
}

ImageError PdfDocument::addPage(const WorkImage& image, const ProgressFn& progress) {
  State& s = *m_state;
  if (!s.opened || s.broken)
    return makeError(ImageErrorKind::Other, QStringLiteral("the PDF document is not open"));
  TPdfFormatInfo settings;
  if (const auto* info = std::get_if<TPdfFormatInfo>(&image.writeParams().Format)) settings = *info;

  vips::VImage pixels = flattenOnto(image.impl().image, image.background());
  if (ImageError error = materialise(pixels, pixels, progress)) return error;
  const auto* samples = static_cast<const std::uint8_t*>(pixels.data());
  if (!samples) return makeError(ImageErrorKind::Other, takeVipsError(QStringLiteral("no pixels")));
  const int width = pixels.width(), height = pixels.height(), bands = pixels.bands();
  if (bands != 1 && bands != 3)
    return makeError(ImageErrorKind::Other, QStringLiteral("unexpected pixels for a PDF page"));
  const std::size_t bytes = std::size_t(width) * height * bands;
  const char* space = bands == 1 ? "/DeviceGray" : "/DeviceRGB";

  // What can fail without a write is settled before the page's first byte.
  std::vector<std::uint8_t> fax;
  if ((settings.Compression == 2 || settings.Compression == 3) &&
      isBilevel(samples, bytes, bands)) {
    fax = encodeG4(samples, width, height, bands);
    if (fax.empty())
      return makeError(ImageErrorKind::Other, QStringLiteral("cannot encode the page for fax"));
  }
  const bool jpeg = settings.Compression == 4 && fax.empty();

  const int imageObject = 4 + 4 * pages();
  const int lengthObject = imageObject + 1, contentObject = imageObject + 2,
            pageObject = imageObject + 3;
  s.beginObject(imageObject);
  std::string dictionary =
      format("<< /Type /XObject /Subtype /Image /Width %d /Height %d ", width, height);
  if (!fax.empty())
    dictionary += format(
        "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
        "/DecodeParms << /K -1 /Columns %d /Rows %d /BlackIs1 false >> ",
        width, height);
  else
    dictionary += format("/ColorSpace %s /BitsPerComponent 8 /Filter /%s ", space,
                         jpeg ? "DCTDecode" : "FlateDecode");
  dictionary += format("/Length %d 0 R >>\nstream\n", lengthObject);
  if (!s.file.write(dictionary)) return s.writeFailed();
  const std::uint64_t streamStart = s.file.position();
  if (!fax.empty()) {
    if (!s.file.write(fax.data(), fax.size())) return s.writeFailed();
  } else if (jpeg) {
    const ByteSink sink = [&s](const std::uint8_t* data, std::size_t size) {
      return s.file.write(data, size);
    };
    if (ImageError error = encodeJpeg(samples, width, height, bands, JpegParams{}, sink)) {
      s.broken = true;
      if (s.file.error()) return s.writeFailed();
      error.Message = QStringLiteral("cannot encode the page as JPEG: ") + error.Message;
      return error;
    }
  } else if (!writeDeflated(s.file, samples, bytes)) {
    if (s.file.error()) return s.writeFailed();
    s.broken = true;
    return makeError(ImageErrorKind::Other, QStringLiteral("cannot compress the page (zlib)"));
  }
  const std::uint64_t streamLength = s.file.position() - streamStart;
  s.file.write("\nendstream\nendobj\n");
  s.beginObject(lengthObject);
  s.file.write(format("%llu\nendobj\n", static_cast<unsigned long long>(streamLength)));

  // Page sides of 3 to 14,400 points: what PDF readers accept (PDF's implementation limits).
  const int pageW = std::clamp(settings.PageW, 3, 14400);
  const int pageH = std::clamp(settings.pageH, 3, 14400);
  int fw = width, fh = height;
  FitInside(width, height, pageW, pageH, fw, fh);
  // PDF's origin is the bottom-left corner: the top-left placement starts at pageH - fh.
  const std::string content = format("q %d 0 0 %d 0 %d cm /Im1 Do Q\n", fw, fh, pageH - fh);
  s.beginObject(contentObject);
  s.file.write(format("<< /Length %zu >>\nstream\n", content.size()));
  s.file.write(content);
  s.file.write("endstream\nendobj\n");
  s.beginObject(pageObject);
  s.file.write(
      format("<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 %d %d ] /Resources << /XObject << "
             "/Im1 %d 0 R >> /ProcSet [/PDF /ImageB /ImageC] >> /Contents %d 0 R >>\nendobj\n",
             pageW, pageH, imageObject, contentObject));
  if (s.file.error()) return s.writeFailed();

  for (const auto& [field, text] : {std::pair{&TPdfFormatInfo::Title, &settings.Title},
                                    {&TPdfFormatInfo::Author, &settings.Author},
                                    {&TPdfFormatInfo::Subject, &settings.Subject},
                                    {&TPdfFormatInfo::KeyWords, &settings.KeyWords},
                                    {&TPdfFormatInfo::Creator, &settings.Creator},
                                    {&TPdfFormatInfo::Producer, &settings.Producer}})
    if (!text->isEmpty()) s.info.*field = *text;
  s.pageObjects.push_back(pageObject);
  return {};
}

ImageError PdfDocument::finish() {
  State& s = *m_state;
  if (!s.opened || s.broken)
    return makeError(ImageErrorKind::Other, QStringLiteral("the PDF document is not complete"));
  s.beginObject(1);
  s.file.write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  s.beginObject(2);
  s.file.write("<< /Type /Pages /Kids [");
  for (const int page : s.pageObjects) s.file.write(format(" %d 0 R", page));
  s.file.write(format(" ] /Count %d >>\nendobj\n", pages()));
  s.beginObject(3);
  std::string info = "<<";
  for (const auto& [key, text] : {std::pair{"Title", &s.info.Title},
                                  {"Author", &s.info.Author},
                                  {"Subject", &s.info.Subject},
                                  {"Keywords", &s.info.KeyWords},
                                  {"Creator", &s.info.Creator},
                                  {"Producer", &s.info.Producer}})
    if (!text->isEmpty()) info += std::string(" /") + key + " " + pdfText(*text);
  s.file.write(info + " >>\nendobj\n");

  // The cross-reference table: one 20-byte line per object.
  const std::uint64_t xref = s.file.position();
  s.file.write(format("xref\n0 %zu\n0000000000 65535 f \n", s.offsets.size()));
  for (std::size_t n = 1; n < s.offsets.size(); ++n)
    s.file.write(format("%010llu 00000 n \n", static_cast<unsigned long long>(s.offsets[n])));
  s.file.write(
      format("trailer\n<< /Size %zu /Root 1 0 R /Info 3 0 R >>\nstartxref\n%llu\n%%%%EOF\n",
             s.offsets.size(), static_cast<unsigned long long>(xref)));
  if (!s.file.close()) return s.writeFailed();
  s.opened = false;
  return {};
}

ImageError writePdfFile(const WorkImage& image, const QString& path, const ProgressFn& progress) {
  PdfDocument document;
  if (ImageError error = document.open(path)) return error;
  if (ImageError error = document.addPage(image, progress)) return error;
  return document.finish();
}

}  // namespace talvenor::imaging::detail
