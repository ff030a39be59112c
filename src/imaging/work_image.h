// The working image of a conversion and what the reader recorded about its source.
//
// WorkImage holds the current pixels (a libvips image, hidden behind Impl so that no imaging
// library header leaks out of src/imaging) together with the read parameters of the source and
// the write parameters the format step chose. Pixels are 8 bits per sample, sRGB or grey, with an
// optional alpha band. One WorkImage is reused for every source of a run; assigning a new image
// releases the previous pixels.
//
// Errors: operations of the imaging adapter report library failures as ImageError values
// (imaging.h); they never throw across the module border.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "records.h"

namespace talvenor::imaging {

enum class FileKind { Tiff, Gif, CameraRaw, Other, Unknown };

// What the reader recorded about the source. Sizes are those stored in the file, before any
// processing. Absent numbers are -1, absent texts empty.
struct ReadParams {
  FileKind Kind = FileKind::Unknown;
  QString Loader;  // name of the decoder that read the file (for messages)
  int OriginalWidth = 0;
  int OriginalHeight = 0;
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  double DpiX = -1;  // dots per inch, -1 when the file gives none
  double DpiY = -1;
  int PageCount = 1;  // pages of a TIFF, frames of a GIF, 1 otherwise
  int Page = 0;       // the page that was loaded
  int GifDelay = -1;  // frame delay in 1/100 s when the source is a GIF
  // The reader already reduced the pixels as LoadOptions::Resample asked: the bitmap is smaller
  // than OriginalWidth x OriginalHeight, which stay the page's stored size.
  bool ResampledOnLoad = false;
  // EXIF fields
  QString ExifModel;
  QString ExifSoftware;
  QString ExifDateTimeOriginal;  // as stored: "YYYY:MM:DD HH:MM:SS"
  double ExifExposureTime = -1;  // seconds
  double ExifFNumber = -1;
  double ExifFocalLength = -1;  // millimetres
  // Raw metadata blocks carried to writers that keep metadata (empty when absent).
  QByteArray Exif;
  QByteArray Iptc;
  QByteArray Xmp;
};

// Metadata handling of the JPEG and TIFF writers.
struct MetadataRule {
  bool KeepIptc = true;
  bool KeepExif = true;  // false: EXIF, XMP, document name and description cleared
  bool RegenerateExifThumbnail = false;
  bool StripGps = false;  // the GPS position (EXIF GPS block, XMP exif:GPS) left out
};

// One entry of the icon table: bit count and square size; Bits 0 ends the table.
struct IconEntry {
  int Bits = 0;
  int Size = 0;
  bool operator==(const IconEntry&) const = default;
};

// Writer parameters chosen by the format step. A job without a format record leaves Format
// as std::monostate: the writer uses its defaults and keeps the source's resolution.
struct WriteParams {
  TFormatInfo Format;
  std::optional<double> Dpi;  // set by a by-size resize with a positive resolution
  MetadataRule Metadata;
  std::vector<IconEntry> IconTable;  // at most 16 entries
  int GifDisposal = 0;               // 0 unspecified, 3 restore previous
};

class WorkImage {
 public:
  WorkImage();
  ~WorkImage();
  WorkImage(const WorkImage& other);
  WorkImage& operator=(const WorkImage& other);
  WorkImage(WorkImage&&) noexcept;
  WorkImage& operator=(WorkImage&&) noexcept;

  bool isEmpty() const;
  int width() const;
  int height() const;
  int bands() const;
  bool hasAlpha() const;
  void clear();  // releases the pixels; parameters stay

  ReadParams& readParams() { return m_read; }
  const ReadParams& readParams() const { return m_read; }
  WriteParams& writeParams() { return m_write; }
  const WriteParams& writeParams() const { return m_write; }

  // Background colour used to fill new canvas and to blend transparency (white by default).
  TColor background() const { return m_background; }
  void setBackground(TColor color) { m_background = color; }

  // Adapter-internal access to the pixels (defined in work_image_p.h).
  struct Impl;
  Impl& impl() { return *m_impl; }
  const Impl& impl() const { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
  ReadParams m_read;
  WriteParams m_write;
  TColor m_background = 0x00FFFFFF;
};

}  // namespace talvenor::imaging
