/*
 * Keeps a list of registered files, each decoded on demand into a box-fitted copy stored with the
 * image's full size. PreviewCenterChange moves the registered window over the image list.
 * GetPreview decodes through decode and loadReduced, which pick a shrink-on-load factor and then
 * resample exactly to the size reducedSize gives. Size queries go through fullSizeOf, which
 * prefers the cached size and otherwise reads only the header. A failed decode leaves the entry
 * registered and undecoded, so the next request tries again.
 */
#include "preview_manager.h"

#include <algorithm>

#include "local_files.h"
#include "utility.h"

namespace talvenor {

TPBPreviewmanager::TPBPreviewmanager() = default;

void TPBPreviewmanager::Initialize(int thumbWidth, int thumbHeight, int front, int back,
                                   imaging::ResampleFilter resampleFilter) {
  m_thumbWidth = thumbWidth;
  m_thumbHeight = thumbHeight;
  FFront = front;
  FBack = back;
  m_filter = resampleFilter;
}

int TPBPreviewmanager::IndexOfPreview(const QString& fileName) const {
  // Searches from the end, so the latest registration wins; CreatePreview refuses duplicates, so
  // normally there is only one match.
  for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i)
    if (m_entries[static_cast<std::size_t>(i)].FileName == fileName) return i;
  return -1;
}

TPBPreviewmanager::Entry* TPBPreviewmanager::entryOf(const QString& fileName) {
  const int i = IndexOfPreview(fileName);
  return i < 0 ? nullptr : &m_entries[static_cast<std::size_t>(i)];
}

void TPBPreviewmanager::CreatePreview(const QString& fileName) {
  if (PreviewExists(fileName)) return;
  Entry entry;
  entry.FileName = fileName;
  m_entries.push_back(std::move(entry));
}

void TPBPreviewmanager::RemovePreview(const QString& fileName) {
  const int i = IndexOfPreview(fileName);
  if (i >= 0) m_entries.erase(m_entries.begin() + i);
}

void TPBPreviewmanager::RemoveAllPreview() { m_entries.clear(); }

void TPBPreviewmanager::PreviewCenterChange(int idx, const QStringList& list) {
  const int n = static_cast<int>(list.size());
  const int first = idx - FFront;  // first list index of the window
  const int last = idx + FBack;    // last list index of the window
  // Example: idx 5, front 2, back 3 and 10 files give the window 3..8, so files 0..2 and 9 are
  // dropped and files 3..8 are registered. Removal runs before registration, so a name listed both
  // outside and inside the window ends up registered. With idx -1 and the defaults, the window is
  // -11..19, clipped to 0..19.
  for (int i = 0; i < std::min(first, n); ++i) RemovePreview(list[i]);
  for (int i = std::max(last + 1, 0); i < n; ++i) RemovePreview(list[i]);
  for (int i = std::max(first, 0); i <= last && i < n; ++i) CreatePreview(list[i]);
}

void TPBPreviewmanager::reducedSize(int w, int h, int& rw, int& rh) const {
  rw = w;
  rh = h;
  if (IsNeededToFit(w, h, m_thumbWidth, m_thumbHeight))
    FitInside(w, h, m_thumbWidth, m_thumbHeight, rw, rh);
}

imaging::ImageError TPBPreviewmanager::loadReduced(const QString& fileName, int fullW, int fullH,
                                                   int rw, int rh, imaging::WorkImage& out) const {
  imaging::LoadOptions options;
  // Shrink-on-load (JPEG decodes at 1/2, 1/4 or 1/8 directly): the largest factor that still
  // leaves at least the target size, so the exact resample below only ever reduces.
  for (const int shrink : {8, 4, 2}) {
    // Integer division decides. For 4000 x 3000 reduced to 600 x 450, 8 fails (500 < 600) and 4 is
    // taken (1000 x 750). A target larger than half the source on either side leaves Shrink unset.
    if (fullW / shrink >= rw && fullH / shrink >= rh) {
      options.Shrink = shrink;
      break;
    }
  }
  imaging::WorkImage image;
  if (imaging::ImageError error = imaging::loadImage(fileName, image, options)) return error;
  if (image.width() != rw || image.height() != rh) {
    if (imaging::ImageError error = imaging::resample(image, rw, rh, m_filter)) return error;
    // The resample is evaluated lazily from the full decoded image; settle it into memory so
    // the cache holds only the reduced pixels and never repeats the work.
    const QImage settled = imaging::toQImage(image);
    if (settled.isNull())
      return {imaging::ImageErrorKind::Other, QStringLiteral("cannot reduce %1").arg(fileName)};
    if (imaging::ImageError error = imaging::fromQImage(image, settled)) return error;
  }
  out = std::move(image);
  // A default ImageError means success; callers test the returned error as a condition.
  return {};
}

bool TPBPreviewmanager::decode(Entry& entry) {
  if (entry.Preview) return true;
  imaging::ReadParams header;
  if (imaging::readHeader(entry.FileName, header)) return false;
  const int fullW = header.OriginalWidth;
  const int fullH = header.OriginalHeight;
  if (fullW <= 0 || fullH <= 0) return false;
  int rw = 0, rh = 0;
  reducedSize(fullW, fullH, rw, rh);
  imaging::WorkImage preview;
  if (loadReduced(entry.FileName, fullW, fullH, rw, rh, preview)) return false;
  // The full size is stored only on success. After a failure, FullWidth stays 0 and Preview stays
  // empty, so fullSizeOf falls back to the header and the next GetPreview retries the decode.
  entry.Preview = std::move(preview);
  entry.FullWidth = fullW;
  entry.FullHeight = fullH;
  return true;
}

bool TPBPreviewmanager::GetPreview(const QString& fileName, imaging::WorkImage& view) {
  if (Entry* entry = entryOf(fileName)) {
    if (!decode(*entry)) return false;
    view = *entry->Preview;
    return true;
  }
  // Unregistered files are loaded and reduced for this call only; nothing is added to m_entries.
  if (!IsFilePath(fileName)) return false;
  imaging::ReadParams header;
  if (imaging::readHeader(fileName, header) || header.OriginalWidth <= 0 ||
      header.OriginalHeight <= 0)
    return false;
  int rw = 0, rh = 0;
  reducedSize(header.OriginalWidth, header.OriginalHeight, rw, rh);
  imaging::WorkImage image;
  if (loadReduced(fileName, header.OriginalWidth, header.OriginalHeight, rw, rh, image))
    return false;
  view = std::move(image);
  return true;
}

bool TPBPreviewmanager::GetPreview(const QString& fileName, QImage& view) {
  imaging::ReadParams header;
  if (imaging::readHeader(fileName, header) || header.OriginalWidth <= 0 ||
      header.OriginalHeight <= 0)
    return false;
  int rw = 0, rh = 0;
  // Unlike reducedSize, FitInside runs here even when the image is smaller than the box, so a
  // small picture is enlarged. loadReduced then picks no shrink factor, and the resample enlarges.
  FitInside(header.OriginalWidth, header.OriginalHeight, m_thumbWidth, m_thumbHeight, rw, rh);
  imaging::WorkImage image;
  if (loadReduced(fileName, header.OriginalWidth, header.OriginalHeight, rw, rh, image))
    return false;
  QImage result = imaging::toQImage(image);
  if (result.isNull()) return false;
  view = std::move(result);
  return true;
}

bool TPBPreviewmanager::IsNeededToFit(int iw, int ih, int viewW, int viewH) {
  return iw > viewW || ih > viewH;
}

bool TPBPreviewmanager::fullSizeOf(const QString& fileName, int& width, int& height) {
  if (const Entry* entry = entryOf(fileName);
      entry && entry->FullWidth > 0 && entry->FullHeight > 0) {
    width = entry->FullWidth;
    height = entry->FullHeight;
    return true;
  }
  // Not decoded yet: the header gives the full size without decoding pixels.
  if (!IsFilePath(fileName)) return false;
  imaging::ReadParams header;
  if (imaging::readHeader(fileName, header) || header.OriginalWidth <= 0 ||
      header.OriginalHeight <= 0)
    return false;
  width = header.OriginalWidth;
  height = header.OriginalHeight;
  return true;
}

bool TPBPreviewmanager::IsNeededToFit(const QString& fileName, int viewW, int viewH) {
  int w = 0, h = 0;
  if (!fullSizeOf(fileName, w, h)) return false;
  return IsNeededToFit(w, h, viewW, viewH);
}

float TPBPreviewmanager::GetImageScale(const QString& fileName) {
  int w = 0, h = 0;
  if (!fullSizeOf(fileName, w, h) || !IsNeededToFit(w, h, m_thumbWidth, m_thumbHeight)) return 1.0f;
  int fw = 0, fh = 0;
  FitInside(w, h, m_thumbWidth, m_thumbHeight, fw, fh);
  // Example: 4000 x 3000 in a 600 x 600 box fits to 600 wide, giving 4000 / 600, about 6.67. The
  // zero check guards the division.
  return fw != 0 ? static_cast<float>(w) / static_cast<float>(fw) : 1.0f;
}

void TPBPreviewmanager::GetImageThumbSize(const QString& fileName, int& thumbWidth,
                                          int& thumbHeight) {
  // Zeroed first, so an unreadable file reports 0 x 0.
  thumbWidth = 0;
  thumbHeight = 0;
  int w = 0, h = 0;
  if (!fullSizeOf(fileName, w, h)) return;
  reducedSize(w, h, thumbWidth, thumbHeight);
}

QStringList TPBPreviewmanager::cachedFiles() const {
  QStringList files;
  for (const Entry& e : m_entries) files << e.FileName;
  return files;
}

bool TPBPreviewmanager::isDecoded(const QString& fileName) const {
  const int i = IndexOfPreview(fileName);
  return i >= 0 && m_entries[static_cast<std::size_t>(i)].Preview.has_value();
}

}  // namespace talvenor
