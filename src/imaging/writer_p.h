// Adapter-internal: the pieces the writers share — the temporary output file, pixel layouts
// after a colour-mode conversion, and one encoder per codec library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <vips/vips8>

#include "imaging_p.h"

namespace talvenor::imaging::detail {

// A file written under a temporary name in the destination folder and renamed over the final
// path by commit(). Destroying it without commit() removes the temporary file, so a failed or
// cancelled write never leaves a partial file and never touches an existing one.
class OutputFile {
 public:
  explicit OutputFile(QString finalPath);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the (empty) temporary file. CannotCreate when the folder is missing or refuses it,
  // or when the final path is a folder or a read-only file.
  ImageError create();
  ImageError commit();  // renames into place; CannotCreate when that fails
  void discard();       // removes the temporary file now
  const QString& tempPath() const { return m_temp; }
  const QString& finalPath() const { return m_final; }
  bool exists() const { return !m_temp.isEmpty(); }

 private:
  QString m_final;
  QString m_temp;
  int m_slot = -1;  // its entry among the temporaries a signal handler removes
};

// Pixels ready for an encoder: either direct samples (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA) or
// palette indices with their palette (RGBA entries).
struct Raster {
  int width = 0;
  int height = 0;
  int bands = 3;                     // direct samples per pixel
  std::vector<std::uint8_t> pixels;  // direct: width*height*bands; indexed: width*height
  bool indexed = false;
  int indexBits = 8;                  // 1, 4 or 8 when indexed
  std::vector<std::uint8_t> palette;  // RGBA quadruples when indexed
  int transparentIndex = -1;          // indexed: entry standing for transparency, -1 none

  int paletteSize() const { return int(palette.size() / 4); }
};

// Colour-mode column of a format: BMP, TIFF and PCX use the first, PNG and TGA the second.
enum class ColorModeColumn { Depth, Alpha };

// The output resolution in dots per inch: the job's resolution when set, else the source's;
// nullopt when neither is known (the writer's default applies).
struct Resolution {
  double x = 0;
  double y = 0;
};
std::optional<Resolution> outputResolution(const WorkImage& image);

// RGBA samples of any image (grey repeated, opaque alpha added when missing).
vips::VImage toRgba(const vips::VImage& in);
// Direct pixels of a vips image (1-4 bands, 8-bit).
Raster directRaster(const vips::VImage& in);
// Palette of at most `colors` entries (libimagequant), no dithering for 16 colours or fewer.
Raster quantise(const vips::VImage& in, int colors, bool dither);
// Black and white by an 8x8 ordered (Bayer) dither of the luminance; index 0 black, 1 white.
Raster bilevel(const vips::VImage& in);
// Expands a palette raster to direct RGB(A) samples.
Raster expand(const Raster& in);

// Reports row progress of a hand-written encoder; false when the caller asked to stop.
class RowProgress {
 public:
  RowProgress(const ProgressFn& progress, int rows) : m_progress(progress), m_rows(rows) {}
  bool row(int y);

 private:
  const ProgressFn& m_progress;
  int m_rows;
  int m_last = -1;
};

// Takes encoded bytes as they come; false when they could not be kept (errno says why).
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// What a JPEG encoding is asked for; the defaults are libjpeg's with quality 90.
struct JpegParams {
  int Quality = 90;   // 1-100
  int Smoothing = 0;  // 0-100
  bool OptimalHuffman = false;
  bool Progressive = false;
  std::optional<Resolution> Density;  // a JFIF density in dots per inch; none: libjpeg's 1:1
};
// The adapter's one JPEG encoder (libjpeg). `samples` are packed 8-bit rows of grey (bands 1)
// or RGB (bands 3). Other when libjpeg or the sink fails (the sink's failure with the system's
// words), Aborted when `progress` asked to stop (the sink then got part of the stream).
ImageError encodeJpeg(const std::uint8_t* samples, int width, int height, int bands,
                      const JpegParams& params, const ByteSink& sink,
                      const ProgressFn& progress = {});

// Encoders. Each writes one file at `path` (a temporary name) and reports library failures as
// ImageErrorKind::Other, cancellation as Aborted.
ImageError writeTiffFile(const WorkImage& image, const std::string& path,
                         const ProgressFn& progress);
// A multi-page TIFF file at `path`, kept open while pages are added; the first page creates it.
// Each page is on disk, linked behind the one before, once add() returns; an error before its
// rows (Aborted, a page that cannot be prepared) writes nothing of it.
class TiffPages {
 public:
  explicit TiffPages(std::string path);
  ~TiffPages();  // closes the file
  TiffPages(const TiffPages&) = delete;
  TiffPages& operator=(const TiffPages&) = delete;
  ImageError add(const WorkImage& image, const ProgressFn& progress);
  ImageError close();

 private:
  struct Handle;
  std::string m_path;
  std::unique_ptr<Handle> m_handle;
  int m_pages = 0;
};
ImageError writeGifFrame(const WorkImage& image, const std::string& path, bool append, bool loop,
                         const ProgressFn& progress);
ImageError writeMagick(const WorkImage& image, const QString& path, const QString& format,
                       const ProgressFn& progress);
ImageError writePdfFile(const WorkImage& image, const QString& path, const ProgressFn& progress);
// The metadata rule of JPEG and TIFF outputs, applied to a finished file. The file is rewritten
// only once the new contents are complete in memory: metadata that cannot be encoded (a damaged
// block) leaves the file as it was and comes back as Other; a failed write of the file comes
// back as WriteFailed.
enum class MetadataResult { Written, Dropped, WriteFailed };
MetadataResult applyMetadata(const WorkImage& image, const QString& path, bool isTiff,
                             QString* reason);

// Writes `size` bytes to `path` (created or truncated), checking every write and the close; a
// failure removes nothing and says why in the system's words.
ImageError writeWholeFile(const QString& path, const void* data, std::size_t size);
// Refuses a picture whose longer side exceeds maxSide (0: any size), naming the format.
ImageError checkSide(const WorkImage& image, int maxSide, const QString& format);
// A library's message with the system's words for errno appended when the system refused a
// write (a full disk, a file-size limit, an I/O error): the libraries' own words do not say so.
QString withSystemReason(const QString& message);
// "cannot write NAME: the system's words for errno".
ImageError writeFailure(const QString& name, int error);

}  // namespace talvenor::imaging::detail
