// The preview cache: reduced copies ("previews") of the source images around the part of the
// image list the user is looking at, so that the large preview and the redrawing of rotated
// thumbnails do not decode full-size files each time.
//
// An entry is a file name (compared exactly, case-sensitive). Registering an entry costs nothing;
// the file is decoded on the first request for its preview, reduced to fit the box (aspect ratio
// kept, never enlarged) and kept in memory, together with the image's full size. Before that
// both sizes read as 0. A window of list entries around a centre index stays cached
// (PreviewCenterChange); entries that leave it are dropped.
//
// Sizes in pixels. A file that cannot be decoded yields no preview: GetPreview leaves its target
// as it was and the size queries report scale 1.0 and size 0 x 0. Used on the GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "imaging.h"
#include "work_image.h"

namespace talvenor {

class TPBPreviewmanager {
 public:
  // Box 600 x 600, 10 entries before and 20 after the centre, nearest-neighbour filter.
  TPBPreviewmanager();

  // Box size, the entries kept before (front) and after (back) the centre, and the filter of the
  // exact reduction to the box.
  void Initialize(int thumbWidth, int thumbHeight, int front, int back,
                  imaging::ResampleFilter resampleFilter);

  void CreatePreview(const QString& fileName);  // registers the file unless it is registered
  void RemovePreview(const QString& fileName);  // drops the file's entry if present
  void RemoveAllPreview();

  // Keeps list entries idx - front .. idx + back (those that exist) registered and drops the
  // entries of every other file of `list`; entries whose files are not in the list stay.
  // idx may be -1 (nothing at the centre).
  void PreviewCenterChange(int idx, const QStringList& list);

  // The file's preview for the large preview view. Registered files are decoded on first use
  // and reduced to the box; others are loaded now and reduced when larger than the box (not
  // cached). False, leaving `view` unchanged, when the file is missing or cannot be decoded.
  bool GetPreview(const QString& fileName, imaging::WorkImage& view);
  // For a plain picture: the file loaded and scaled to fit the box, enlarged when smaller.
  // False, leaving `view` unchanged, when the file cannot be decoded.
  bool GetPreview(const QString& fileName, QImage& view);

  static bool IsNeededToFit(int iw, int ih, int viewW, int viewH);  // iw > viewW or ih > viewH
  // The same test with the file's full size (read from the file when the cache has no size yet).
  bool IsNeededToFit(const QString& fileName, int viewW, int viewH);

  // Full-size width / preview width (1.0 when the image fits the box or cannot be read).
  float GetImageScale(const QString& fileName);
  // The size the file's preview has or would have; 0 x 0 when the file cannot be read.
  void GetImageThumbSize(const QString& fileName, int& thumbWidth, int& thumbHeight);

  // Index of the entry with that file name (the last one), or -1.
  int IndexOfPreview(const QString& fileName) const;
  bool PreviewExists(const QString& fileName) const { return IndexOfPreview(fileName) >= 0; }

  // State, for the window and for tests.
  int thumbWidth() const { return m_thumbWidth; }
  int thumbHeight() const { return m_thumbHeight; }
  int front() const { return FFront; }
  int back() const { return FBack; }
  QStringList cachedFiles() const;                // registered files, in registration order
  bool isDecoded(const QString& fileName) const;  // the entry holds its preview

 private:
  struct Entry {
    QString FileName;
    std::optional<imaging::WorkImage> Preview;
    int FullWidth = 0;  // 0 until decoded
    int FullHeight = 0;
  };

  Entry* entryOf(const QString& fileName);
  bool decode(Entry& entry);
  // Full size of a file from the cache when known, else from its header; false when unreadable.
  bool fullSizeOf(const QString& fileName, int& width, int& height);
  // The box-fitted size of w x h; unchanged when it already fits.
  void reducedSize(int w, int h, int& rw, int& rh) const;
  // Loads the file reduced to rw x rh with shrink-on-load and an exact resample.
  imaging::ImageError loadReduced(const QString& fileName, int fullW, int fullH, int rw, int rh,
                                  imaging::WorkImage& out) const;

  int FFront = 10;
  int FBack = 20;
  int m_thumbWidth = 600;
  int m_thumbHeight = 600;
  imaging::ResampleFilter m_filter = imaging::ResampleFilter::Nearest;
  std::vector<Entry> m_entries;
};

}  // namespace talvenor
