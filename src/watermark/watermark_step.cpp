/*
 * Keeps the run's watermark layers in a layer manager and stamps them onto each working image.
 * PrepareWatermarkLayers adds a hidden image layer, a hidden text layer or both, and records their
 * indices. ProcWatermark checks the text against the size limits, places the layers for one
 * picture and makes them visible. It then renders only the area they touch into a transparent
 * overlay, composites that over the image and hides the layers again. RemoveWatermarkLayers
 * deletes the layers by their stored indices.
 */
#include "watermark_step.h"

#include <cmath>

#include <QPainter>

#include "image_layer.h"
#include "layer_manager.h"
#include "text_layer.h"
#include "utility.h"

namespace talvenor {

WatermarkStep::WatermarkStep() : m_manager(std::make_unique<TPBLayerManager>()) {}
WatermarkStep::~WatermarkStep() = default;

TPBLayerManager& WatermarkStep::layerManager() { return *m_manager; }

void WatermarkStep::PrepareWatermarkLayers(const TWatermarkInfo* info) {
  RemoveWatermarkLayers();  // a run that ended without clean-up leaves nothing behind
  if (info && info->IwmInfo) {
    m_imageLayer = m_manager->AddLayer(ltImage);
    // The cast assumes the entry added as ltImage holds a TPBImageLayer.
    auto* layer = static_cast<TPBImageLayer*>(m_manager->GetLayer(m_imageLayer)->Layer());
    layer->SetThumbSize(6000, 6000);
    layer->UpdateSrcFile(info->IwmInfo->ImageFileName);
    // Stays hidden until ProcWatermark shows it for one image.
    layer->SetVisible(false);
  }
  if (info && info->TwmInfo) {
    m_textLayer = m_manager->AddLayer(ltText);
    TPBLayer* layer = m_manager->GetLayer(m_textLayer)->Layer();
    layer->SetThumbSize(6000, 6000);
    layer->SetVisible(false);
  }
  m_manager->Deselection();
}

void WatermarkStep::RemoveWatermarkLayers() {
  // Text first: it was added last, so the image layer's index stays valid.
  if (m_textLayer != -1) m_manager->RemoveLayer(m_textLayer);
  if (m_imageLayer != -1) m_manager->RemoveLayer(m_imageLayer);
  // Resetting to -1 makes a repeated call remove nothing, such as the call at the start of
  // PrepareWatermarkLayers.
  m_textLayer = -1;
  m_imageLayer = -1;
}

// Checks the line count, then each line (the first line that is too long is reported), then the
// total. For example, 20 lines of 1500 characters pass the first two checks but total 30000, which
// is over 20000. An empty list passes.
QString CheckWatermarkText(const QStringList& lines) {
  if (lines.size() > kMaxWatermarkLines)
    return QStringLiteral("the watermark text is too long: %1 lines (at most %2)")
        .arg(lines.size())
        .arg(kMaxWatermarkLines);
  qsizetype total = 0;
  for (const QString& line : lines) {
    if (line.size() > kMaxWatermarkLineLength)
      return QStringLiteral("a line of the watermark text is too long: %1 characters (at most %2)")
          .arg(line.size())
          .arg(kMaxWatermarkLineLength);
    total += line.size();
  }
  if (total > kMaxWatermarkCharacters)
    return QStringLiteral("the watermark text is too long: %1 characters (at most %2)")
        .arg(total)
        .arg(kMaxWatermarkCharacters);
  return {};
}

QString CheckWatermarkText(const TTextInfo& info) {
  QString reason = CheckWatermarkText(info.Text);
  // Checks the typed Text first, then each per-source list, and stops at the first text with a
  // reason.
  for (std::size_t i = 0; reason.isEmpty() && i < info.WarterMarkList.size(); ++i)
    reason = CheckWatermarkText(info.WarterMarkList[i]);
  return reason;
}

imaging::ImageError WatermarkStep::ProcWatermark(TWatermarkInfo* info, int sourceIndex,
                                                 imaging::WorkImage& image, float blankX,
                                                 float blankY) {
  // Returns a default ImageError and leaves the layers untouched.
  if (!info || image.isEmpty()) return {};
  if (info->TwmInfo) {
    // Written before the check and before UpdateTextInfo receives the record.
    info->TwmInfo->TextInfo.Count = sourceIndex;
    // Laid out only when it can fit on a picture.
    const TTextInfo& text = info->TwmInfo->TextInfo;
    // The per-source text is checked only when the record is not IsPre and the index is in range;
    // otherwise the typed Text is checked. A rejected text returns before any layer is shown, so
    // the image stays as it was.
    const bool resolved = !text.IsPre && sourceIndex >= 0 &&
                          static_cast<std::size_t>(sourceIndex) < text.WarterMarkList.size();
    const QString reason = CheckWatermarkText(
        resolved ? text.WarterMarkList[static_cast<std::size_t>(sourceIndex)] : text.Text);
    if (!reason.isEmpty()) return {imaging::ImageErrorKind::Other, reason};
  }

  const auto w = static_cast<float>(image.width());
  const auto h = static_cast<float>(image.height());
  // The picture is centred inside the padding: w = 1000 and blankX = 0.2 give backW = 800 and
  // origin.X = 100.
  const float backW = w * (1 - blankX);
  const float backH = h * (1 - blankY);
  const PointF origin{w * blankX / 2, h * blankY / 2};

  TPBLayerObject* imageEntry = info->IwmInfo ? m_manager->GetLayer(m_imageLayer) : nullptr;
  TPBLayerObject* textEntry = info->TwmInfo ? m_manager->GetLayer(m_textLayer) : nullptr;

  if (imageEntry) {
    const TImageWatermarkInfo& iwm = *info->IwmInfo;
    TPBLayer* layer = imageEntry->Layer();
    layer->SetWrapMode(iwm.Mode);
    layer->SetOpacity(iwm.Opacity);
    // Manual mode sizes and aligns one copy inside the picture; other modes build a tiled unit
    // image with the gap.
    if (iwm.Mode == wmManual) {
      layer->Resize(amTopLeft, iwm.Scale, backW, backH);
      layer->Align(backW, backH, iwm.Align, origin);
    } else {
      layer->ResizeUnitImage(iwm.Scale, backW, backH);
      layer->SetUnitGap(iwm.Gap);
      layer->UpdateUnitImage();
    }
    layer->SetRotate(iwm.rotate);
    layer->SetVisible(true);
  }

  if (textEntry) {
    TTextWatermarkInfo& twm = *info->TwmInfo;
    auto* layer = static_cast<TPBTextLayer*>(textEntry->Layer());
    layer->SetWrapMode(twm.Mode);
    layer->UpdateShadowInfo(twm.Shadow ? &*twm.Shadow : nullptr);
    layer->UpdateTextInfo(twm.TextInfo);
    layer->SetOpacity(twm.Opacity);
    // The text is re-rendered at a resolution that follows the layer's new height.
    const auto refitFont = [layer] {
      const int lines = static_cast<int>(layer->Text().size());
      if (lines < 1) return;
      QFont font = layer->Font();
      // A layer height of 90 with 4 lines gives 22.5, which rounds half to even to 22; the size
      // never drops below 1, and a layer with no lines keeps its font.
      font.setPointSize(static_cast<int>(std::max<std::int64_t>(
          1, RoundHalfEven(static_cast<long double>(layer->Height()) / lines))));
      layer->SetFont(font);
    };
    if (twm.Mode == wmManual) {
      layer->Resize(amTopLeft, twm.Scale, backW, backH);
      refitFont();
      // Resized a second time after the font change, so alignment uses the size that follows the
      // refit.
      layer->Resize(amTopLeft, twm.Scale, backW, backH);
      layer->Align(backW, backH, twm.Align, origin);
    } else {
      layer->ResizeUnitImage(twm.Scale, backW, backH);
      refitFont();
      layer->SetUnitGap(twm.Gap);
      layer->UpdateUnitImage();
    }
    layer->SetRotate(twm.Rotate);
    layer->SetVisible(true);
  }

  imaging::ImageError result;
  if ((imageEntry || textEntry) && backW > 0 && backH > 0) {
    // Only the part of the picture the visible layers can touch is drawn and composited.
    const QRectF picture(origin.X, origin.Y, backW, backH);
    QRectF touched;
    for (TPBLayerObject* entry : {imageEntry, textEntry})
      if (entry) touched = touched.united(entry->Layer()->RenderBounds());
    // toAlignedRect rounds outward, so a touched area of (100, 10, 40.5, 20) becomes (100, 10, 41,
    // 20); the last intersection keeps the region inside the image.
    const QRect region = touched.intersected(picture).toAlignedRect().intersected(
        QRect(0, 0, image.width(), image.height()));
    if (!region.isEmpty()) {
      QImage overlay(region.size(), QImage::Format_RGBA8888_Premultiplied);
      // Pixels left transparent change nothing when the overlay is composited over the image.
      overlay.fill(Qt::transparent);
      {
        QPainter painter(&overlay);
        // The translation lets the manager draw in image coordinates onto an overlay that starts
        // at the region's corner; the clip keeps layers out of the padding.
        painter.translate(-region.x(), -region.y());
        painter.setClipRect(picture);
        m_manager->Render(painter, PointF{0, 0});
      }
      // The painter's scope has closed by here, so painting on the overlay is finished before it
      // is composited.
      result = imaging::compositeOver(image, overlay, region.x(), region.y());
    }
  }

  // Every path past the text check hides the layers again, including an empty region, so each call
  // starts with hidden layers.
  for (TPBLayerObject* entry : {imageEntry, textEntry})
    if (entry) entry->Layer()->SetVisible(false);
  return result;
}

}  // namespace talvenor
