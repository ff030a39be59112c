#include "preview_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QFileInfo>

#include "border_manager.h"
#include "image_operations.h"
#include "preview_manager.h"
#include "resize_manager.h"
#include "utility.h"

namespace talvenor {

namespace {

constexpr TColor kWhite = 0x00FFFFFF;

int roundI(long double v) { return static_cast<int>(RoundHalfEven(v)); }

imaging::ImageError resampleTo(imaging::WorkImage& image, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (image.width() == w && image.height() == h) return {};
  return imaging::resample(image, w, h, imaging::ResampleFilter::Bilinear);
}

// The border in preview pixels: the widths the conversion adds to the image it has after the
// resample step (rw x rh at full size), scaled to the preview's wp x hp.
TPBBorderManager::Widths previewBorder(const TBorderInfo& border, int rw, int rh, int wp, int hp) {
  TPBBorderManager::Widths b = TPBBorderManager::BorderWidths(&border, rw, rh);
  const long double fx = wp > 0 && rw > 0 ? static_cast<long double>(rw) / wp : 1;
  const long double fy = hp > 0 && rh > 0 ? static_cast<long double>(rh) / hp : 1;
  b.Left = roundI(b.Left / fx);
  b.Right = roundI(b.Right / fx);
  b.Top = roundI(b.Top / fy);
  b.Bottom = roundI(b.Bottom / fy);
  return b;
}

}  // namespace

bool RotationExchangesSides(double degrees) {
  if (!std::isfinite(degrees)) return false;
  return RoundHalfEven(static_cast<long double>(degrees)) % 180 != 0;
}

QSizeF RotatedSize(double width, double height, double degrees) {
  if (!std::isfinite(degrees)) return {width, height};
  const auto whole = RoundHalfEven(static_cast<long double>(degrees));
  if (static_cast<long double>(whole) == degrees && whole % 90 == 0)
    return whole % 180 == 0 ? QSizeF(width, height) : QSizeF(height, width);
  const double t = degrees * std::numbers::pi / 180;
  const double c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
  return {width * c + height * s, width * s + height * c};
}

QRectF PreviewImage::pictureRect(QSizeF view) const {
  if (isNull()) return {};
  const double w = Picture.width() * Zoom / 100;
  const double h = Picture.height() * Zoom / 100;
  return {(view.width() - w) / 2, (view.height() - h) / 2, w, h};
}

QRectF PreviewImage::imageBox(QSizeF view) const {
  if (isNull()) return {};
  float bx = BlankX, by = BlankY;
  if (RotationExchangesSides(Rotation)) std::swap(bx, by);
  const double w = Picture.width() * Zoom / 100 * (1 - bx);
  const double h = Picture.height() * Zoom / 100 * (1 - by);
  return {(view.width() - w) / 2, (view.height() - h) / 2, w, h};
}

PreviewImage BuildPreviewImage(const imaging::WorkImage& reduced, int sourceWidth, int sourceHeight,
                               const PreviewSettings& settings, QSize view, QString* error) {
  PreviewImage out;
  if (reduced.isEmpty() || sourceWidth <= 0 || sourceHeight <= 0) {
    if (error) *error = QStringLiteral("no picture to preview");
    return out;
  }
  const TPBResizeManager& rm = ResizeManager();
  const TResizeInfo* resize = settings.Resize ? &*settings.Resize : nullptr;
  const TBorderInfo* border =
      settings.Border && settings.Border->ApplyBorder ? &*settings.Border : nullptr;
  const TBySizeInfo* bySize = resize ? resize->bySize() : nullptr;
  const TByPercentInfo* byPercent = resize ? resize->byPercent() : nullptr;
  const bool center = bySize && bySize->Rule == 2;
  const bool crop = bySize && bySize->Rule == 3;
  const double angle = std::isfinite(settings.Rotation) ? settings.Rotation : 0.0;

  out.SourceWidth = sourceWidth;
  out.SourceHeight = sourceHeight;
  out.Rotation = static_cast<float>(angle);
  {
    imaging::ReadParams source;
    source.OriginalWidth = sourceWidth;
    source.OriginalHeight = sourceHeight;
    rm.GetTargertSize(resize, border, source, out.OutputWidth, out.OutputHeight);
  }
  // Fitted when the output as it will be written (turned) does not fit into the view.
  const QSizeF turnedOutput = RotatedSize(out.OutputWidth, out.OutputHeight, angle);
  out.Fitted = turnedOutput.width() > view.width() || turnedOutput.height() > view.height();

  imaging::WorkImage p = reduced;
  p.setBackground(kWhite);
  const auto fail = [&](const imaging::ImageError& e) {
    if (error) *error = e.Message;
    return PreviewImage{};
  };

  // Step 4: the frame (W, H) and the picture inside it (W2, H2) at preview size.
  int frameW = sourceWidth, frameH = sourceHeight, W = sourceWidth, H = sourceHeight;
  int W2 = sourceWidth, H2 = sourceHeight;
  rm.GetResizeSize(sourceWidth, sourceHeight, resize, frameW, frameH);
  rm.GetResampleSize(sourceWidth, sourceHeight, resize, W2, H2);
  W = frameW;
  H = frameH;
  if (W > kPreviewMaxWidth || H > kPreviewMaxHeight) {
    const int w = W, h = H;
    FitInside(w, h, kPreviewMaxWidth, kPreviewMaxHeight, W, H);
  }
  // The size the conversion's picture has after its resample step (the Crop rule cuts it to
  // the frame): a percentage border is taken of it.
  int stepW = W2, stepH = H2;
  if (crop) {
    stepW = frameW;
    stepH = frameH;
  }
  if (byPercent) {
    const int w = W2, h = H2;
    FitInside(w, h, W, H, W2, H2);
    if (!out.Fitted)
      if (auto e = resampleTo(p, W2, H2)) return fail(e);
  } else if (crop) {
    const int w = W2, h = H2;
    rm.FitCrop(w, h, W, H, W2, H2);
    if (auto e = resampleTo(p, W2, H2)) return fail(e);
    if (p.width() != W || p.height() != H)
      if (auto e = imaging::resizeCanvas(p, std::max(W, 1), std::max(H, 1), imaging::HAlign::Center,
                                         imaging::VAlign::Center, p.background()))
        return fail(e);
    W2 = W;
    H2 = H;
  } else if (bySize) {
    const int w = W2, h = H2;
    FitInside(w, h, W, H, W2, H2);
    if (auto e = resampleTo(p, W2, H2)) return fail(e);
  }

  // Step 5.1: colour correction; a sharpen radius shrinks with the picture.
  if (settings.Correction) {
    TCorrectionInfo correct = *settings.Correction;
    const long double c = p.width() > 0 ? static_cast<long double>(frameW) / p.width() : 0;
    if (c > 0) correct.Sharpen = roundI(correct.Sharpen / c);
    correct.IsPre = true;
    if (auto e = ProcCorrection(&correct, p)) return fail(e);
  }
  // Step 5.2: the border, scaled to the preview.
  TPBBorderManager::Widths b;
  if (border) {
    b = previewBorder(*border, stepW, stepH, p.width(), p.height());
    if (b.Left || b.Right || b.Top || b.Bottom) {
      TBorderInfo pixels = *border;
      pixels.Left = b.Left;
      pixels.Right = b.Right;
      pixels.Top = b.Top;
      pixels.Bottom = b.Bottom;
      if (auto e = TPBBorderManager().PreviewBorder(p, &pixels)) return fail(e);
    }
  }
  // Step 5.3: the canvas of the Center rule.
  if (center) {
    const int cw = std::max(W + b.Left + b.Right, 1), ch = std::max(H + b.Top + b.Bottom, 1);
    if (p.width() != cw || p.height() != ch) {
      if (auto e = imaging::resizeCanvas(p, cw, ch, imaging::HAlign::Center,
                                         imaging::VAlign::Center, bySize->Background))
        return fail(e);
    }
    p.setBackground(kWhite);
  }
  // The display scale is taken before the rotation: a turned picture is shown at the same
  // scale as an upright one.
  const int uprightWidth = p.width();
  // Step 5.4: the file's rotation.
  if (angle != 0)
    if (auto e = imaging::rotate(p, angle, p.background())) return fail(e);

  QImage picture = imaging::toQImage(p);
  if (picture.isNull())
    return fail({imaging::ImageErrorKind::Other, QStringLiteral("cannot draw")});
  out.Picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

  // Step 5.5: fitted into the view, or shown at the output's size.
  if (out.Fitted) {
    const double zx = static_cast<double>(view.width()) / out.Picture.width();
    const double zy = static_cast<double>(view.height()) / out.Picture.height();
    out.Zoom = std::max(std::min(zx, zy), 0.0) * 100;
  } else {
    out.Zoom = uprightWidth > 0 ? static_cast<double>(out.OutputWidth) / uprightWidth * 100 : 100;
  }
  // Step 5.6: the blank shares of the Center canvas (the border counts as picture).
  W += b.Left + b.Right;
  H += b.Top + b.Bottom;
  W2 += b.Left + b.Right;
  H2 += b.Top + b.Bottom;
  if (center) {
    if (W2 < W) out.BlankX = static_cast<float>(static_cast<long double>(W - W2) / W);
    if (H2 < H) out.BlankY = static_cast<float>(static_cast<long double>(H - H2) / H);
  }
  return out;
}

PreviewImage BuildPreview(TPBPreviewmanager& previews, const QString& fileName, int sourceWidth,
                          int sourceHeight, const PreviewSettings& settings, QSize view,
                          QString* error) {
  if (!QFileInfo(fileName).isFile()) {
    if (error) *error = QStringLiteral("the file does not exist");
    return {};
  }
  // Until the list has read the size, the header gives it.
  if (sourceWidth <= 0 || sourceHeight <= 0) {
    imaging::ReadParams header;
    if (imaging::ImageError e = imaging::readHeader(fileName, header)) {
      if (error) *error = e.Message;
      return {};
    }
    sourceWidth = header.OriginalWidth;
    sourceHeight = header.OriginalHeight;
  }
  imaging::WorkImage reduced;
  if (!previews.GetPreview(fileName, reduced)) {
    if (error) *error = QStringLiteral("the file cannot be decoded");
    return {};
  }
  return BuildPreviewImage(reduced, sourceWidth, sourceHeight, settings, view, error);
}

}  // namespace talvenor
