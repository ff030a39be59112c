// The preview picture of the selected image: a reduced copy (at most 800 x 800 pixels, from the
// preview cache) run through the same steps a conversion runs - resample, colour correction,
// border, the canvas of the Center rule and the file's rotation - at preview size, together with
// what the window needs to draw watermark layers over it exactly where a conversion puts them:
// the blank shares of the Center canvas, the display zoom and the image box.
//
// Units: pixels; the zoom in percent (view pixels per 100 picture pixels); the rotation in degrees
// counter-clockwise; blank shares as fractions of the picture's width and height. GUI-free; the
// functions keep no state. A source that cannot be read gives a null PreviewImage and a message.
#pragma once

#include <optional>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include "imaging.h"
#include "records.h"

namespace talvenor {

class TPBPreviewmanager;

// The largest preview (FPreviewWidth x FPreviewHeight).
inline constexpr int kPreviewMaxWidth = 800;
inline constexpr int kPreviewMaxHeight = 800;

// What the preview shows: the records the panels give (nullopt = that step is off) and the
// current file's accumulated rotation.
struct PreviewSettings {
  std::optional<TResizeInfo> Resize;
  std::optional<TCorrectionInfo> Correction;
  std::optional<TBorderInfo> Border;
  float Rotation = 0;
};

struct PreviewImage {
  QImage Picture;       // the finished preview without watermarks, ARGB32 premultiplied
  float BlankX = 0;     // share of the width that is Center canvas, before rotation
  float BlankY = 0;     // share of the height
  bool Fitted = false;  // shown fitted into the view (the output is larger than the view)
  double Zoom = 100;    // display size of the picture in percent of its pixels
  float Rotation = 0;   // the rotation the picture was built with
  int OutputWidth = 0;  // the output's size (resize and border, before rotation)
  int OutputHeight = 0;
  int SourceWidth = 0;  // the full-size source
  int SourceHeight = 0;

  bool isNull() const { return Picture.isNull(); }
  // The picture as the view shows it: its size at the zoom, centred in a view of `view`.
  QRectF pictureRect(QSizeF view) const;
  // The part of the picture that is the image itself (the Center canvas left out, its shares
  // exchanged when the rotation turns the picture on its side), centred in the view. The
  // watermark layers live in this box; empty for a null preview.
  QRectF imageBox(QSizeF view) const;
};

// Steps 4 and 5 of a preview rebuild: `reduced` is the cached reduction of a sourceWidth x
// sourceHeight file, `view` the size of the window's preview area. Returns a null image (and the
// adapter's message in `error`) when an imaging step fails.
PreviewImage BuildPreviewImage(const imaging::WorkImage& reduced, int sourceWidth, int sourceHeight,
                               const PreviewSettings& settings, QSize view,
                               QString* error = nullptr);

// The whole rebuild for one file: its reduction from the cache (decoded on first use), its full
// size (`sourceWidth` x `sourceHeight` when the list knows it, else read from the file's header),
// then BuildPreviewImage. A null image with the reason in `error` when the file is missing or
// cannot be decoded.
PreviewImage BuildPreview(TPBPreviewmanager& previews, const QString& fileName, int sourceWidth,
                          int sourceHeight, const PreviewSettings& settings, QSize view,
                          QString* error = nullptr);

// The output's size turned by `degrees`: sides exchanged for quarter turns, the bounding box of
// the turned rectangle otherwise.
QSizeF RotatedSize(double width, double height, double degrees);

// True when a rotation of `degrees` (rounded half to even) exchanges the blank shares, as the
// conversion's rotation step does.
bool RotationExchangesSides(double degrees);

}  // namespace talvenor
