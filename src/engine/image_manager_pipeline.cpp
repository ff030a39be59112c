// The per-image pipeline: ProcessImage and the padding fractions of steps 1 and 3.
#include "image_manager.h"

#include "image_operations.h"
#include "resize_manager.h"

namespace talvenor {

namespace {
template <typename T>
const T* ptr(const std::optional<T>& value) {
  return value ? &*value : nullptr;
}
// (target - size) / target as the fraction of the canvas that is padding; 0 without a target.
float paddingFraction(int target, int size, float current) {
  if (target == 0) return current;
  return static_cast<float>(static_cast<long double>(target - size) / target);
}
}  // namespace

imaging::ImageError TPBImageManager::ProcResample(const TConvertInfo& job) {
  FBlankScale = {};
  const TResizeInfo* resize = ptr(job.PSizeInfo);
  if (imaging::ImageError err = ResizeGeometry().ResampleImage(resize, FIevt)) return err;
  const imaging::ReadParams& rp = FIevt.readParams();
  int tw = 0, th = 0;
  ResizeGeometry().GetResizeSize(rp.OriginalWidth, rp.OriginalHeight, resize, tw, th);
  FBlankScale.x = paddingFraction(tw, FIevt.width(), FBlankScale.x);
  FBlankScale.y = paddingFraction(th, FIevt.height(), FBlankScale.y);
  return {};
}

imaging::ImageError TPBImageManager::ProcBorder(const TConvertInfo& job) {
  FBlankScale = {};
  const int w0 = FIevt.width(), h0 = FIevt.height();
  if (imaging::ImageError err = FBorder.ApplyBorder(FIevt, ptr(job.PBorder))) return err;
  const int w1 = FIevt.width(), h1 = FIevt.height();
  // The border is picture, not padding: the target grows by what the border added.
  const imaging::ReadParams& rp = FIevt.readParams();
  int tw = 0, th = 0;
  ResizeGeometry().GetResizeSize(rp.OriginalWidth, rp.OriginalHeight, ptr(job.PSizeInfo), tw, th);
  tw += w1 - w0;
  th += h1 - h0;
  FBlankScale.x = paddingFraction(tw, w1, FBlankScale.x);
  FBlankScale.y = paddingFraction(th, h1, FBlankScale.y);
  return {};
}

imaging::ImageError TPBImageManager::ProcessImage(std::uint8_t mask, int index, TConvertInfo& job) {
  if (mask & psResample)
    if (imaging::ImageError err = ProcResample(job)) return err;
  if (mask & psCorrection)
    if (imaging::ImageError err = ProcCorrection(ptr(job.PCorrect), FIevt)) return err;
  if (mask & psBorder)
    if (imaging::ImageError err = ProcBorder(job)) return err;
  // Pages that are not resampled (PDF documents) are not padded either: measured against the
  // resize target they would get a negative padding, and the watermarks would be placed
  // outside the picture.
  if (!(mask & psResample)) FBlankScale = {};
  if (mask & psResize)
    if (imaging::ImageError err =
            ResizeGeometry().ResizeImage(ptr(job.PSizeInfo), ptr(job.PBorder), FIevt))
      return err;
  if (mask & psRotate) {
    const QString src = index >= 0 && index < job.SrcFiles.size() ? job.SrcFiles[index] : QString();
    if (imaging::ImageError err =
            ProcRotate(src, ptr(job.PRotate), FIevt, FBlankScale.x, FBlankScale.y))
      return err;
  }
  if (mask & psWatermark) {
    TWatermarkInfo* wm = job.PWMInfo ? &*job.PWMInfo : nullptr;
    if (imaging::ImageError err =
            FWatermark.ProcWatermark(wm, index, FIevt, FBlankScale.x, FBlankScale.y))
      return err;
  }
  if (mask & psCrop)
    if (imaging::ImageError err = ProcCrop(ptr(job.PCrop), FIevt)) return err;
  if (mask & psFormat) ProcFormat(job);
  return {};
}

}  // namespace talvenor
