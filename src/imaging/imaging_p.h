// Adapter-internal helpers shared by the readers, the operations and the writers of src/imaging.
// Nothing here is visible outside the folder.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include <vips/vips8>

#include "imaging.h"
#include "work_image_p.h"

namespace talvenor::imaging::detail {

// The path in the file system's 8-bit encoding, for C libraries.
std::string localPath(const QString& path);

// Memory that GLib or libvips allocated and hands over (error texts, encoded buffers, pixels).
struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
using GMemory = std::unique_ptr<void, GFreeDeleter>;
using GText = std::unique_ptr<char, GFreeDeleter>;

ImageError makeError(ImageErrorKind kind, const QString& message);
// libvips keeps one error buffer for the whole process. Every read or clear of it in this folder
// goes through these helpers, under this lock, so one thread's clearing cannot wipe the words
// another thread is about to report (see withOwnErrorWords in the reader).
std::recursive_mutex& vipsErrorLock();
// Takes (and clears) libvips' error buffer; `fallback` when it is empty.
QString takeVipsError(const QString& fallback = {});
// Forgets what libvips' error buffer holds (an expected failure that is handled).
void discardVipsError();
// Turns an exception of a library into an error of the given kind.
ImageError fromVipsException(const vips::VError& error,
                             ImageErrorKind kind = ImageErrorKind::Other);

// Converts any image to 8-bit sRGB or grey, with the alpha band kept when it has one.
vips::VImage normalise(vips::VImage in);

// `in` resampled to exactly width x height with the filter (lazy; interpolating filters work on
// premultiplied alpha). The operation behind resample() and the reader's LoadResample.
vips::VImage resampled(const vips::VImage& in, int width, int height, ResampleFilter filter);

// Evaluates `in` into memory. Reports progress through `progress` and stops the evaluation when
// it returns false (error kind Aborted). The result no longer depends on the source file.
ImageError materialise(const vips::VImage& in, vips::VImage& out, const ProgressFn& progress);

// Attaches a progress callback to an image for the duration of one evaluation (a save).
// While attached, a false answer of the callback sets the image's kill flag.
class VipsProgress {
 public:
  VipsProgress(const vips::VImage& image, const ProgressFn& progress);
  ~VipsProgress();
  VipsProgress(const VipsProgress&) = delete;
  VipsProgress& operator=(const VipsProgress&) = delete;
  bool aborted() const { return m_aborted; }

 private:
  static void onEval(VipsImage* image, ::VipsProgress* progress, void* self);
  VipsImage* m_image = nullptr;
  ProgressFn m_progress;
  gulong m_handler = 0;
  bool m_aborted = false;
};

// A vips image from pixels in memory; the data is copied.
vips::VImage imageFromMemory(const void* data, int width, int height, int bands);

// An RGB(A) triple from a TColor (0x00BBGGRR).
std::vector<double> colorToVector(TColor color, int bands);

// Blends any alpha onto the colour `background` and drops the alpha band.
vips::VImage flattenOnto(const vips::VImage& in, TColor background);

// Pixels of an image as a tightly packed 8-bit buffer (row-major, bands interleaved).
std::vector<std::uint8_t> packedPixels(const vips::VImage& in);

// Multi-page TIFF files with many pages, read page by page in time proportional to the pages:
// longTiffPages gives the page count of such a file (0 for other files and for files with
// few pages, which libvips reads), readLongTiffPage one page as 8-bit grey or sRGB (with alpha
// when the file has it). The open file is kept per thread until another file is read or
// closeLongTiff is called.
int longTiffPages(const std::string& path);
ImageError readLongTiffPage(const std::string& path, int page, vips::VImage& out,
                            ReadParams& params);
void closeLongTiff();

// Animated GIF files with many frames, read frame by frame in time proportional to the frames
// and without libvips' cap of 4,097 frames: longGifFrames gives the frame count of such a file
// (0 for other files and for files with few frames, which libvips reads), readLongGifFrame one
// frame as composed on the screen (RGBA). The open file and its screen are kept per thread
// while the frames are read in order, until another file is read or closeLongGif is called.
int longGifFrames(const std::string& path);
ImageError readLongGifFrame(const std::string& path, int frame, vips::VImage& out,
                            ReadParams& params);
void closeLongGif();

// Page `page` of a CMYK file that libvips reads through ImageMagick (PSD, ...), decoded by
// Magick++ itself: as CMYK (with alpha when the file has one) and its colour profile, ready for
// normalise(). libvips' ImageMagick loader loses the black channel of such files.
ImageError readMagickCmyk(const QString& path, int page, vips::VImage& out);

// Frame `page` of a GIF composed as browsers show it, for the files libvips would show wrongly
// (an area given back to the background without a transparent colour): true with `out` (RGBA)
// or `error` set; false when libvips' own reading is right for the file.
bool readGifFrameIfNeeded(const QString& path, int page, vips::VImage& out, ImageError& error);

// The size and modification time (nanoseconds) of a file, to see whether a file held open
// between calls is still the one on disk; false when it cannot be looked at.
bool fileStamp(const std::string& path, qint64& size, qint64& modified);

// Whether libvips frees its run-time compiled code through our guarded vips_vector_free().
bool compiledLoopFreesGuarded();

}  // namespace talvenor::imaging::detail
