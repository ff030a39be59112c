/*
 * Runs the pixel-changing steps of the per-image pipeline on a WorkImage (colour correction,
 * rotation by a stored angle, crop), dims a preview bitmap outside a crop region, and keeps the
 * per-file rotation list. ProcRotate reads its angle through GetRotation, and ProcCrop takes its
 * rectangle from CropRectangle, which callers can also use alone. Every rotation-list function
 * finds entries through IndexOfRotation, whose "not found" answer is the entry count. A nullptr
 * setting or an empty image leaves the image step with nothing to do.
 */
#include "image_operations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "adjust.h"
#include "utility.h"

namespace talvenor {

namespace {

constexpr int kConversionBlurWidth = 600;  // a conversion blurs a copy of this width
constexpr int kSharpenNeighbourhood = 4;

// The product is formed in 64 bits so that a large percentage cannot overflow int, and halves
// round to even: 50 % of 5 is 2.5, giving 2, and 25 % of 1001 is 250.25, giving 250.
std::int64_t PercentOf(int size, std::int32_t percent) {
  return RoundHalfEven(static_cast<long double>(std::int64_t{size} * percent) / 100);
}

}  // namespace

// ---- Colour correction --------------------------------------------------------------------

imaging::ImageError ProcCorrection(const TCorrectionInfo* Correct, imaging::WorkImage& image) {
  if (!Correct || image.isEmpty()) return {};
  // Work on a copy so that a failure half-way leaves the image as it was.
  imaging::WorkImage copy = image;
  if (Correct->Grayscale) {
    if (auto err = imaging::toGrey(copy)) return err;
  }
  if (Correct->Brightness != 0 || Correct->Contrast != 0 || Correct->Saturation != 0) {
    if (auto err = imaging::adjustBrightnessContrastSaturation(
            copy, Correct->Brightness, Correct->Contrast, Correct->Saturation))
      return err;
  }
  if (Correct->Blur > 0) {
    if (Correct->IsPre) {
      if (auto err = imaging::blur(copy, Correct->Blur)) return err;
    } else {
      // A conversion blurs at a fixed working width, so the look of a blur setting does not
      // depend on the size of the source.
      const int w = copy.width(), h = copy.height();
      // Keeps the aspect ratio at the working width: 1200 x 900 becomes 600 x 450. A very wide
      // 10000 x 5 gives 0.3, which rounds to 0 and is raised to 1.
      const int smallHeight = static_cast<int>(std::max<std::int64_t>(
          1, RoundHalfEven(static_cast<long double>(h) * kConversionBlurWidth / w)));
      if (auto err = imaging::resampleNoFilter(copy, kConversionBlurWidth, smallHeight)) return err;
      if (auto err = imaging::blur(copy, Correct->Blur)) return err;
      // Returning to the saved w x h means the blur changes the look but never the output size.
      if (auto err = imaging::resampleNoFilter(copy, w, h)) return err;
    }
  }
  if (Correct->Sharpen > 0) {
    if (auto err = imaging::sharpen(copy, Correct->Sharpen, kSharpenNeighbourhood)) return err;
  }
  // The image is replaced only after every step has succeeded.
  image = std::move(copy);
  return {};
}

// ---- Rotation -----------------------------------------------------------------------------

imaging::ImageError ProcRotate(const QString& srcFile, const TRotateInfoList* list,
                               imaging::WorkImage& image, float& blankX, float& blankY) {
  const float angle = list ? GetRotation(*list, srcFile) : 0.0f;
  // A damaged list entry (infinite or not a number) cannot be a rotation.
  if (angle == 0.0f || !std::isfinite(angle)) return {};
  // The remainder keeps the sign, so -90 exchanges the sides too.
  if (RoundHalfEven(angle) % 180 != 0) std::swap(blankX, blankY);
  // The fractions are exchanged before this check, so they follow the stored angle even when there
  // are no pixels. For example, 90 and 270 exchange them, while 180 does not.
  if (image.isEmpty()) return {};
  // The corners uncovered by the turn are filled with the image's own background colour.
  return imaging::rotate(image, angle, image.background());
}

// ---- Crop ---------------------------------------------------------------------------------

bool CropRectangle(const TCropInfo* PCrop, int width, int height, int& x, int& y, int& w, int& h) {
  if (!PCrop || width <= 0 || height <= 0) return false;
  std::int64_t x0 = 0, y0 = 0, cw = 0, ch = 0;
  if (PCrop->PCropAuto) {
    const TCropAutoInfo& a = *PCrop->PCropAuto;
    int rw = a.ScaleWidth, rh = a.ScaleHeight;
    if (rw <= 0 || rh <= 0) return false;
    switch (a.Orientation) {
      case coFit:
        // A 3:2 ratio on a 600 x 800 portrait image becomes 2:3. A square image keeps the ratio as
        // given.
        if ((width > height && rw < rh) || (width < height && rw > rh)) std::swap(rw, rh);
        break;
      case coHorizontal:
        if (rw < rh) std::swap(rw, rh);
        break;
      case coVertical:
        if (rw > rh) std::swap(rw, rh);
        break;
    }
    int fw = width, fh = height;
    FitInside(rw, rh, width, height, fw, fh);
    cw = fw;
    ch = fh;
    // Integer division puts an odd leftover pixel on the right or bottom: width 801 with fw 600
    // gives x0 100, leaving 101 on the right.
    x0 = (width - fw) / 2;
    y0 = (height - fh) / 2;
  } else if (PCrop->PCropManual) {
    const TCropManualInfo& m = *PCrop->PCropManual;
    // Left 10 and Width 50 on a 1000-pixel-wide image give x0 100 and cw 500.
    x0 = PercentOf(width, m.Left);
    y0 = PercentOf(height, m.Top);
    cw = PercentOf(width, m.Width);
    ch = PercentOf(height, m.Height);
  } else {
    return false;
  }
  // Percentages reaching beyond the image keep only the part inside it.
  const std::int64_t left = std::max<std::int64_t>(x0, 0);
  const std::int64_t top = std::max<std::int64_t>(y0, 0);
  // x0 + cw is summed in 64 bits, so huge percentages cannot wrap before the clamp.
  const std::int64_t right = std::min<std::int64_t>(x0 + cw, width);
  const std::int64_t bottom = std::min<std::int64_t>(y0 + ch, height);
  if (right <= left || bottom <= top) return false;
  x = static_cast<int>(left);
  y = static_cast<int>(top);
  w = static_cast<int>(right - left);
  h = static_cast<int>(bottom - top);
  return true;
}

imaging::ImageError ProcCrop(const TCropInfo* PCrop, imaging::WorkImage& image) {
  if (image.isEmpty()) return {};
  int x = 0, y = 0, w = 0, h = 0;
  if (!CropRectangle(PCrop, image.width(), image.height(), x, y, w, h)) return {};
  // A rectangle covering the whole image skips the crop call.
  if (x == 0 && y == 0 && w == image.width() && h == image.height()) return {};
  return imaging::crop(image, x, y, w, h);
}

void DrawCropRegion(const QRectF& Region, QImage* Bmp) {
  if (!Bmp || Bmp->isNull()) return;
  // Indexed and mono images cannot be painted on.
  if (Bmp->format() == QImage::Format_Indexed8 || Bmp->format() == QImage::Format_Mono ||
      Bmp->format() == QImage::Format_MonoLSB)
    *Bmp = Bmp->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(Bmp);
  const QRectF whole(0, 0, Bmp->width(), Bmp->height());
  QPainterPath outside;
  outside.addRect(whole);
  QPainterPath inside;
  inside.addRect(Region);
  // Clipping to the whole image minus Region keeps the fill outside the region. The painter's
  // default source-over mode blends the translucent grey over the existing pixels.
  painter.setClipPath(outside.subtracted(inside));
  painter.fillRect(whole, QColor(100, 100, 100, 128));
}

// ---- Rotation list ------------------------------------------------------------------------

int IndexOfRotation(const TRotateInfoList& List, const QString& Path) {
  const auto& entries = List.InfoList;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].FileName == Path) return static_cast<int>(i);
  // Callers compare the result with InfoList.size() to tell "absent" from a real index.
  return static_cast<int>(entries.size());
}

void AddRotation(TRotateInfoList& List, const QString& Path, float Degrees) {
  const int index = IndexOfRotation(List, Path);
  if (index == static_cast<int>(List.InfoList.size())) {
    List.InfoList.push_back(TRotateInfo{Path, Degrees});
    return;
  }
  TRotateInfo& entry = List.InfoList[static_cast<std::size_t>(index)];
  // The sum is taken in long double. 270 + 180 = 450 becomes 90. Sums below 360, negative ones
  // included, are kept unrounded: 90 + -180 stays -90.
  const long double sum = static_cast<long double>(entry.Rotate) + Degrees;
  entry.Rotate =
      sum >= 360 ? static_cast<float>(RoundHalfEven(sum) % 360) : static_cast<float>(sum);
}

float GetRotation(const TRotateInfoList& List, const QString& Path) {
  const int index = IndexOfRotation(List, Path);
  // An absent file reads as 0, which ProcRotate treats as no rotation.
  if (index == static_cast<int>(List.InfoList.size())) return 0;
  return List.InfoList[static_cast<std::size_t>(index)].Rotate;
}

void RemoveRotation(TRotateInfoList& List, const QString& Path) {
  const int index = IndexOfRotation(List, Path);
  // A path with no entry leaves the list unchanged.
  if (index < static_cast<int>(List.InfoList.size()))
    List.InfoList.erase(List.InfoList.begin() + index);
}

void ClearRotations(TRotateInfoList& List) { List.InfoList.clear(); }

}  // namespace talvenor
