#include "resize_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "utility.h"

namespace talvenor {

namespace {

constexpr TColor kWhite = 0x00FFFFFF;

// A rounded size as an int; absurd requests saturate instead of wrapping round to small or
// negative sizes that would slip past the output-size check.
int RoundToInt(long double value) {
  if (std::isnan(value)) return 0;
  const std::int64_t r = RoundHalfEven(std::clamp<long double>(value, INT_MIN, INT_MAX));
  return static_cast<int>(r);
}

// The border that the Center canvas and the target size add: pixel sums, or per-side rounded
// percentages of the resample size with the factor held as a 32-bit float.
// A size sum kept within int: huge border values from a job or a profile stay huge (and are
// refused by the size checks) instead of wrapping around.
int saturated(qint64 value) {
  return static_cast<int>(
      std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void AddBorder(const TBorderInfo* border, int rw, int rh, int& w, int& h) {
  if (!border || !border->ApplyBorder) return;
  if (border->BorderMethod == 1) {
    const float s = static_cast<float>(rw) / 100;
    const float t = static_cast<float>(rh) / 100;
    auto side = [](std::int32_t percent, float factor) -> qint64 {
      return RoundToInt(static_cast<long double>(std::max(percent, 0)) *
                        static_cast<long double>(factor));
    };
    w = saturated(qint64(w) + side(border->Left, s) + side(border->Right, s));
    h = saturated(qint64(h) + side(border->Top, t) + side(border->Bottom, t));
  } else {
    w = saturated(qint64(w) + std::max(border->Left, 0) + std::max(border->Right, 0));
    h = saturated(qint64(h) + std::max(border->Top, 0) + std::max(border->Bottom, 0));
  }
}

std::int32_t FilterCodeOf(const TResizeInfo& info) {
  if (const TBySizeInfo* s = info.bySize()) return s->Filter;
  if (const TByPercentInfo* p = info.byPercent()) return p->Filter;
  return 1;
}

bool HasPayload(const TResizeInfo* info) { return info && (info->bySize() || info->byPercent()); }

}  // namespace

imaging::ResampleFilter ResampleFilterOf(std::int32_t filterCode) {
  switch (filterCode) {
    case 0:
      return imaging::ResampleFilter::Nearest;
    case 2:
      return imaging::ResampleFilter::Bicubic;
    default:
      return imaging::ResampleFilter::Bilinear;
  }
}

const TResizeGeometry& ResizeGeometry() {
  static const TResizeGeometry geometry;
  return geometry;
}

// ---- Geometry -----------------------------------------------------------------------------

void TResizeGeometry::GetResizeSize(int Ow, int Oh, const TResizeInfo* Info, int& Width,
                                    int& Height) const {
  if (!HasPayload(Info)) {
    Width = Ow;
    Height = Oh;
    return;
  }
  if (const TByPercentInfo* p = Info->byPercent()) {
    // The product is whole, so an exact half can only come from the division by 100.
    Width = RoundToInt(static_cast<long double>(std::int64_t{p->Percent} * Ow) / 100);
    Height = RoundToInt(static_cast<long double>(std::int64_t{p->Percent} * Oh) / 100);
    return;
  }
  const TBySizeInfo& s = *Info->bySize();
  const long double res = s.Resolution;
  switch (s.Unit) {
    case 1:
      Width = RoundToInt(res * s.Width);
      Height = RoundToInt(res * s.Height);
      break;
    case 2:
      Width = RoundToInt(res * s.Width / 25.4L);
      Height = RoundToInt(res * s.Height / 25.4L);
      break;
    default:  // pixels; an unknown unit is read as pixels rather than leaving the size unset
      Width = RoundToInt(s.Width);
      Height = RoundToInt(s.Height);
      break;
  }
  if (s.Switch && ((Oh < Ow && Height > Width) || (Oh > Ow && Height < Width)))
    std::swap(Width, Height);
  if (s.Rule == 0) {
    const int w = Width, h = Height;
    FitInside(Ow, Oh, w, h, Width, Height);
  }
  if (s.Mode == 1) {
    if (Width < Ow || Height < Oh) {
      Width = Ow;
      Height = Oh;
    }
  } else if (s.Mode == 2) {
    if (Width > Ow || Height > Oh) {
      Width = Ow;
      Height = Oh;
    }
  }
}

void TResizeGeometry::GetResampleSize(int Ow, int Oh, const TResizeInfo* Info, int& Width,
                                      int& Height) const {
  GetResizeSize(Ow, Oh, Info, Width, Height);
  if (!HasPayload(Info)) return;
  if (const TBySizeInfo* s = Info->bySize()) {
    const int w = Width, h = Height;
    if (s->Rule == 2)
      FitInside(Ow, Oh, w, h, Width, Height);
    else if (s->Rule == 3)
      FitCrop(Ow, Oh, w, h, Width, Height);
  }
}

void TResizeGeometry::FitCrop(int Ow, int Oh, int Iw, int Ih, int& W, int& H) const {
  if (Ow == 0 || Oh == 0) return;
  const long double rw = static_cast<long double>(Iw) / Ow;
  const long double rh = static_cast<long double>(Ih) / Oh;
  const double r = static_cast<double>(rw > rh ? rw : rh);
  W = static_cast<int>(static_cast<long double>(r) * Ow);
  H = static_cast<int>(static_cast<long double>(r) * Oh);
  if (W == 0) W = 1;
  if (H == 0) H = 1;
}

void TResizeGeometry::GetTargertSize(const TResizeInfo* PRs, const TBorderInfo* Pb,
                                     const imaging::ReadParams& Params, int& Tw, int& Th) const {
  const int ow = Params.OriginalWidth, oh = Params.OriginalHeight;
  int w = ow, h = oh, rw = ow, rh = oh;
  if (PRs) {
    GetResizeSize(ow, oh, PRs, w, h);
    GetResampleSize(ow, oh, PRs, rw, rh);
    // The Crop rule cuts the cover to the frame before the border is added, so a percentage
    // border is taken of the frame, not of the cover: otherwise the check would warn about
    // sizes that are never written.
    const TBySizeInfo* s = PRs->bySize();
    if (s && s->Rule == 3) {
      rw = w;
      rh = h;
    }
  }
  AddBorder(Pb, rw, rh, w, h);
  Tw = w;
  Th = h;
}

// ---- Image steps --------------------------------------------------------------------------

imaging::ImageError TResizeGeometry::ResampleImage(const TResizeInfo* Info,
                                                   imaging::WorkImage& image) const {
  if (!HasPayload(Info) || image.isEmpty()) return {};
  // Sizes come from the image as loaded. When the reader reduced it while decoding, that is
  // the page's stored size: the bitmap is already (close to) the resample size, and computing
  // from it would give other output sizes than a full decode.
  const imaging::ReadParams& read = image.readParams();
  const bool reduced = read.ResampledOnLoad && read.OriginalWidth > 0 && read.OriginalHeight > 0;
  const int ow = reduced ? read.OriginalWidth : image.width();
  const int oh = reduced ? read.OriginalHeight : image.height();
  int w = ow, h = oh;
  GetResampleSize(ow, oh, Info, w, h);
  if (w != image.width() || h != image.height()) {
    // A percentage can round a side to 0; the image keeps at least one pixel.
    if (auto err = imaging::resample(image, std::max(w, 1), std::max(h, 1),
                                     ResampleFilterOf(FilterCodeOf(*Info))))
      return err;
  }
  const TBySizeInfo* s = Info->bySize();
  if (s && s->Rule == 3) {
    // Cut the overflow even when the cover size equals the source (a frame of the source's
    // width but a smaller height, say): otherwise the frame would never be applied.
    int fw = ow, fh = oh;
    GetResizeSize(ow, oh, Info, fw, fh);
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
    if (fw != image.width() || fh != image.height())
      return imaging::resizeCanvas(image, fw, fh, imaging::HAlign::Center, imaging::VAlign::Center,
                                   image.background());
  }
  return {};
}

imaging::ImageError TResizeGeometry::ResizeImage(const TResizeInfo* Info,
                                                 const TBorderInfo* BorderInfo,
                                                 imaging::WorkImage& image) const {
  if (!HasPayload(Info) || image.isEmpty()) return {};
  const TBySizeInfo* s = Info->bySize();
  if (!s || (s->Rule != 2 && s->Rule != 3)) return {};
  const int ow = image.readParams().OriginalWidth, oh = image.readParams().OriginalHeight;
  int w = ow, h = oh;
  GetResizeSize(ow, oh, Info, w, h);
  if ((w == ow && h == oh) || s->Rule == 3) return {};

  image.setBackground(s->Background);
  int rw = ow, rh = oh;
  GetResampleSize(ow, oh, Info, rw, rh);
  AddBorder(BorderInfo, rw, rh, w, h);
  const imaging::ImageError err =
      imaging::resizeCanvas(image, std::max(w, 1), std::max(h, 1), imaging::HAlign::Center,
                            imaging::VAlign::Center, s->Background);
  image.setBackground(kWhite);
  return err;
}

}  // namespace talvenor
