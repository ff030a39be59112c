// The imaging adapter: reading by content, page access, the geometric operations of the pipeline,
// the bridge to QImage for drawing, and writing by extension.
//
// Only src/imaging includes libvips, libtiff, giflib, libimagequant, zlib, LibRaw, exiv2 or
// Magick++ headers. Every failure comes back as an ImageError; nothing throws across this border.
// Call initialize() once after the QGuiApplication/QCoreApplication exists and before any other
// function; shutdown() at the end of the process.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QString>

#include "work_image.h"

namespace talvenor::imaging {

// What went wrong, for callers that act on it (skip a source, ask, end the run, report).
enum class ImageErrorKind {
  None,
  CannotOpen,    // missing, unreadable, no permission
  Corrupt,       // a reader gave up on the content: damaged or truncated
  Unsupported,   // no reader knows the content
  TooLarge,      // a page with more pixels than may be decoded (see loadImage)
  CannotCreate,  // the output file (or its temporary) cannot be created
  Aborted,       // the progress callback asked to stop
  Other          // any other failure: a page that does not exist, a failed write, ...
};

// The most pixels one decoded page, and one output, may hold in memory: 2^28 (16384 x 16384,
// 1 GiB with four bands). A file a few bytes long can claim 60000 x 60000 pixels in its header,
// and a border or an enlargement can ask for as many.
constexpr qint64 kMaxDecodedPixels = qint64(1) << 28;

struct ImageError {
  ImageErrorKind Kind = ImageErrorKind::None;
  QString Message;  // the library's own words, for logs and the command-line tool
  bool ok() const { return Kind == ImageErrorKind::None; }
  explicit operator bool() const { return !ok(); }  // true when there is an error
};

// Progress of a read or write in percent; return false to abort the operation.
using ProgressFn = std::function<bool(int percent)>;

bool initialize(const char* argv0);
void shutdown();

// Threads of the imaging libraries. setThreadsPerOperation sets how many threads one libvips
// evaluation may use (process-wide; 0 restores the default of one per core) and returns the
// previous value: N threads converting at once should share the cores. threadShutdown frees
// libvips' per-thread buffers; every thread other than the main one that used the adapter calls
// it before it ends.
int setThreadsPerOperation(int threads);
void threadShutdown();

// Whether libvips runs its inner loops as code compiled at run time (faster); off only when the
// guard that makes it safe with several conversions at once is not in place.
bool usesCompiledLoops();

// Outputs are written under hidden temporary names (".NAME.talvenor-XXXXXX.part") in their
// folder. removeTemporaryFiles removes those being written right now; it is async-signal-safe,
// for a program's SIGINT/SIGTERM/SIGHUP handler. Temporaries of this naming left by a killed
// run and older than a day are removed when a later run first writes into their folder.
void removeTemporaryFiles() noexcept;

// ---- Reading ------------------------------------------------------------------------------

FileKind detectFileKind(const QString& path);  // by content, never by extension
// Pages of a TIFF or PDF, frames of a GIF or animated WebP, images of a HEIF sequence; 1 for
// other files, 0 on error.
int pageCount(const QString& path);

enum class ResampleFilter { Nearest, Bilinear, Bicubic };

// A reduction the reader applies while it decodes: exactly Width x Height with Filter, as
// resample() would do on the fully decoded page, but without ever holding the full-size pixels.
// The file streams into the resample, and a JPEG is decoded at 1/2, 1/4 or 1/8 scale when that
// still leaves at least twice the target size in both directions (bilinear and bicubic only;
// the pixels then differ slightly from a full decode, the size never does).
struct LoadResample {
  int Width = 0;
  int Height = 0;
  ResampleFilter Filter = ResampleFilter::Bilinear;
};
// Called with the stored size of the page being loaded; nullopt leaves the pixels at that size.
using LoadResampleFn = std::function<std::optional<LoadResample>(int width, int height)>;

// The JPEG shrink-on-load factor (8, 4, 2 or 1) for a width x height file that is to be reduced
// to targetWidth x targetHeight: the largest whose decoded size still holds at least twice the
// target in each direction.
int loadShrinkFactor(int width, int height, int targetWidth, int targetHeight);

struct LoadOptions {
  int Page = 0;
  bool RawCameraWhiteBalance = true;   // camera raw: use the camera's white balance
  bool RawQuickInterpolation = false;  // camera raw: false = AHD
  int Shrink = 1;  // shrink-on-load hint (1, 2, 4, 8); exact sizes are not promised
  // A reduction done while loading (not for camera raw, and only when both sides shrink or stay);
  // ReadParams::ResampledOnLoad tells whether it was applied. Ignored when Shrink > 1.
  LoadResampleFn Resample;
};

// Loads page Page of the file into image (pixels and read parameters).
ImageError loadImage(const QString& path, WorkImage& image, const LoadOptions& options = {},
                     const ProgressFn& progress = {});

// Reads the read parameters (size, resolution, EXIF fields, pages) without decoding pixels.
ImageError readHeader(const QString& path, ReadParams& params);

// ---- Geometry -----------------------------------------------------------------------------

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

ImageError resample(WorkImage& image, int width, int height, ResampleFilter filter);
// Resizes the canvas, keeping the pixels at the alignment; new area is `fill` at full alpha.
// A smaller canvas cuts the image.
ImageError resizeCanvas(WorkImage& image, int width, int height, HAlign h, VAlign v, TColor fill);
// Rotates counter-clockwise by `degrees`; the canvas grows to hold the result, corners `fill`.
ImageError rotate(WorkImage& image, double degrees, TColor fill);
ImageError crop(WorkImage& image, int x, int y, int width, int height);

// ---- Drawing bridge -----------------------------------------------------------------------

// The image as QImage::Format_RGBA8888_Premultiplied (opaque when the image has no alpha).
QImage toQImage(const WorkImage& image);
// Replaces the pixels by those of a QImage (any format); keeps read and write parameters.
ImageError fromQImage(WorkImage& image, const QImage& source);
// Draws `overlay` (premultiplied RGBA) over the image with its top-left corner at (x, y).
ImageError compositeOver(WorkImage& image, const QImage& overlay, int x, int y);

// ---- Writing ------------------------------------------------------------------------------

// Writes the image in the format named by the extension of path (jpg, jpeg, bmp, png, pdf,
// tga, tif, tiff, gif, psd, pcx, ico) with the image's write parameters. The data goes to a
// temporary file in the destination folder that is renamed over `path` only when complete:
// a failed or aborted write leaves no partial file and never destroys an existing file.
ImageError saveImage(const WorkImage& image, const QString& path, const ProgressFn& progress = {});

}  // namespace talvenor::imaging
