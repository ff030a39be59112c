// The watermark step of a conversion run.
//
// A WatermarkStep owns the run's hidden layers (at most one image layer and one text layer) and
// draws them onto each output image. The engine calls PrepareWatermarkLayers once before the
// first image of a run, ProcWatermark once per image (after rotation, before crop) and
// RemoveWatermarkLayers once at the end of the run, also when the run ends early.
//
// Units: the padding fractions are shares of the canvas width and height (0 = no padding);
// layer geometry is in pixels of the working image. Errors of the imaging adapter while
// drawing are returned; an unreadable watermark picture simply draws nothing.
#pragma once

#include <memory>

#include "imaging.h"
#include "records.h"
#include "work_image.h"

namespace talvenor {

class TPBLayerManager;

// The most text a watermark may hold: more lines than a 9999-pixel picture can show legibly
// only cost time and memory to lay out.
constexpr int kMaxWatermarkLines = 1000;
constexpr int kMaxWatermarkLineLength = 2000;   // characters in one line
constexpr int kMaxWatermarkCharacters = 20000;  // characters in all lines together

// Why `lines` cannot be a watermark text, or empty when they can.
QString CheckWatermarkText(const QStringList& lines);
// The same for every text of a text watermark record (as typed, and resolved per source).
QString CheckWatermarkText(const TTextInfo& info);

// The watermark step of a conversion run: the run's hidden layers and their drawing onto the
// working image.
class WatermarkStep {
 public:
  WatermarkStep();
  ~WatermarkStep();
  WatermarkStep(const WatermarkStep&) = delete;
  WatermarkStep& operator=(const WatermarkStep&) = delete;

  // Once per run, before the first image; `info` may be null (no watermarks). Layers left over
  // from an earlier run that was not closed with RemoveWatermarkLayers are removed first.
  void PrepareWatermarkLayers(const TWatermarkInfo* info);
  // Once per run, at its end: removes the layers this step added (text first, then image).
  void RemoveWatermarkLayers();
  // Places and draws the visible layers for source `sourceIndex` on `image`, clipped to the
  // picture rectangle given by the padding fractions blankX/blankY; sets TextInfo.Count of the
  // text watermark. A null `info` draws nothing. Returns the adapter's error, if any.
  imaging::ImageError ProcWatermark(TWatermarkInfo* info, int sourceIndex,
                                    imaging::WorkImage& image, float blankX, float blankY);

  TPBLayerManager& layerManager();
  int imageLayerIndex() const { return m_imageLayer; }  // FILyrIdx, -1 for none
  int textLayerIndex() const { return m_textLayer; }    // FTLyrIdx, -1 for none

 private:
  std::unique_ptr<TPBLayerManager> m_manager;
  int m_imageLayer = -1;
  int m_textLayer = -1;
};

}  // namespace talvenor
