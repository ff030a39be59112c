#include "border_manager.h"

#include <algorithm>

#include "utility.h"

namespace talvenor {

namespace {

constexpr qint64 kMaxBorderedSide = 1 << 30;

// A border width kept within int however large the record's value.
int SaturatedSide(long double value) {
  return static_cast<int>(std::clamp<long double>(value, 0, kMaxBorderedSide));
}

// One side of a percent border: the factor size / 100 is kept in long double before the
// multiplication, so 5 % of 10 pixels is exactly 0.5 and rounds to 0.
int PercentSide(std::int32_t percent, int size) {
  const long double factor = static_cast<long double>(size) / 100;
  return SaturatedSide(RoundHalfEven(factor * std::max(percent, 0)));
}

imaging::ImageError GrowCanvas(imaging::WorkImage& image, const TPBBorderManager::Widths& b,
                               TColor color) {
  if (image.isEmpty()) return {};
  const TColor previous = image.background();
  image.setBackground(color);
  const int w = image.width(), h = image.height();
  // The canvas never grows past what one image may hold: huge widths from a job or a profile
  // are refused here rather than overflow.
  const qint64 nw = qint64(w) + b.Left + b.Right, nh = qint64(h) + b.Top + b.Bottom;
  if (nw > kMaxBorderedSide || nh > kMaxBorderedSide || nw * nh > imaging::kMaxDecodedPixels)
    return {
        imaging::ImageErrorKind::Other,
        QStringLiteral("the border makes the picture too large: %1 x %2 pixels").arg(nw).arg(nh)};
  imaging::ImageError err;
  // New columns on the left and rows at the top first, then on the right and at the bottom.
  if (b.Left > 0 || b.Top > 0)
    err = imaging::resizeCanvas(image, w + b.Left, h + b.Top, imaging::HAlign::Right,
                                imaging::VAlign::Bottom, color);
  if (!err && (b.Right > 0 || b.Bottom > 0))
    err = imaging::resizeCanvas(image, w + b.Left + b.Right, h + b.Top + b.Bottom,
                                imaging::HAlign::Left, imaging::VAlign::Top, color);
  image.setBackground(previous);
  return err;
}

}  // namespace

TPBBorderManager::Widths TPBBorderManager::BorderWidths(const TBorderInfo* info, int width,
                                                        int height) {
  Widths b;
  if (!info || !info->ApplyBorder) return b;
  if (info->BorderMethod == 1) {
    b.Left = PercentSide(info->Left, width);
    b.Right = PercentSide(info->Right, width);
    b.Top = PercentSide(info->Top, height);
    b.Bottom = PercentSide(info->Bottom, height);
  } else {
    b.Left = std::max(info->Left, 0);
    b.Right = std::max(info->Right, 0);
    b.Top = std::max(info->Top, 0);
    b.Bottom = std::max(info->Bottom, 0);
  }
  return b;
}

imaging::ImageError TPBBorderManager::ApplyBorder(imaging::WorkImage& image,
                                                  const TBorderInfo* info) const {
  if (!info || !info->ApplyBorder || image.isEmpty()) return {};
  return GrowCanvas(image, BorderWidths(info, image.width(), image.height()), info->Color);
}

imaging::ImageError TPBBorderManager::PreviewBorder(imaging::WorkImage& image,
                                                    const TBorderInfo* info) const {
  if (!info) return {};
  const Widths b{std::max(info->Left, 0), std::max(info->Right, 0), std::max(info->Top, 0),
                 std::max(info->Bottom, 0)};
  return GrowCanvas(image, b, info->Color);
}

}  // namespace talvenor
