// The per-file run lets the reader do the resample while decoding (with JPEG shrink-on-load when
// it reduces enough): the outputs keep exactly the sizes of a full decode followed by the whole
// pipeline, and their pixels stay close to it (identical for nearest neighbour).
#include "image_manager.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "record_builders.h"
#include "resize_manager.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Rule, mode and filter are passed through as numbers, and the case names below tell which is
// which: rule 0 fit, 1 stretch, 2 centre, 3 crop to cover; filter 0 nearest, 1 bilinear, 2
// bicubic; mode 2 only reduces. The background colour is fixed for every case.
TResizeInfo bySize(float w, float h, std::uint8_t rule, int filter, std::uint8_t mode = 0) {
  return test::resize(TBySizeInfo{.Width = w,
                                  .Height = h,
                                  .Rule = rule,
                                  .Mode = mode,
                                  .Filter = filter,
                                  .Background = 0x00336699});
}

TResizeInfo byPercent(int percent, int filter) {
  TResizeInfo info;
  info.ResizeType = rtByPercent;
  info.PInfo = TByPercentInfo{percent, filter};
  return info;
}

// A photograph-like source: gradients, a square with hard edges, fine stripes.
void makePhoto(const QString& path, int w, int h) {
  // RGB32 carries no alpha. The square spans from a fifth to half of each side, and 6-pixel
  // stripes fill the bottom quarter, giving hard edges. Elsewhere red follows x and green follows
  // y; for example, x 800 of 1600 gives red 127.
  QImage q(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool square = x > w / 5 && x < w / 2 && y > h / 5 && y < h / 2;
      const bool stripe = y > 3 * h / 4 && (x / 6) % 2 == 0;
      q.setPixel(x, y,
                 square   ? qRgb(20, 40, 220)
                 : stripe ? qRgb(240, 240, 240)
                          : qRgb(x * 255 / w, y * 255 / h, 90));
    }
  imaging::WorkImage image;
  ASSERT_TRUE(imaging::fromQImage(image, q).ok());
  // Saved as JPEG at quality 92, so the engine's JPEG shrink-on-load path is reachable from these
  // sources.
  TJpegInfo jpeg;
  jpeg.Quality = 92;
  image.writeParams().Format = jpeg;
  ASSERT_TRUE(imaging::saveImage(image, path).ok());
}

struct Difference {
  double mean = 0;
  int max = 0;
};

Difference difference(const QString& a, const QString& b) {
  imaging::WorkImage ia, ib;
  // A failed load or a size mismatch returns 255 for both fields, which fails the exact check and
  // both tolerance checks.
  if (!imaging::loadImage(a, ia).ok() || !imaging::loadImage(b, ib).ok()) return {255, 255};
  const QImage qa = imaging::toQImage(ia), qb = imaging::toQImage(ib);
  if (qa.size() != qb.size()) return {255, 255};
  Difference d;
  long long sum = 0;
  for (int y = 0; y < qa.height(); ++y)
    for (int x = 0; x < qa.width() * 4; ++x) {
      // Every fourth byte is skipped, so three channels per pixel count. The mean divides by width
      // × height × 3; for example, a 200 × 150 output gives 90000 values.
      if (x % 4 == 3) continue;
      const int diff = std::abs(int(qa.constScanLine(y)[x]) - int(qb.constScanLine(y)[x]));
      sum += diff;
      d.max = std::max(d.max, diff);
    }
  d.mean = double(sum) / (double(qa.width()) * qa.height() * 3);
  return d;
}

TEST(ResampleOnLoad, OutputSizesEqualAFullDecodeAndPixelsStayClose) {
  test::ScratchDir dir;
  const QString landscape = dir.file("landscape.jpg");
  const QString portrait = dir.file("portrait.jpg");
  makePhoto(landscape, 1600, 1200);
  makePhoto(portrait, 900, 1400);

  TBorderInfo border;
  border.ApplyBorder = true;
  border.BorderMethod = 1;
  border.Left = border.Right = border.Top = border.Bottom = 5;

  const struct Case {
    const char* name;
    QString src;
    TResizeInfo resize;
    bool withBorder;
    bool exact;  // nearest neighbour or no reduction: the very same pixels
  } cases[] = {
      {"fit, bilinear, shrink 4", landscape, bySize(200, 200, 0, 1), false, false},
      {"fit, bicubic, shrink 2", landscape, bySize(640, 480, 0, 2), false, false},
      {"fit, nearest: no shrink", landscape, bySize(200, 200, 0, 0), false, true},
      {"stretch to another aspect", landscape, bySize(300, 90, 1, 2), false, false},
      {"center on a canvas, with a border", landscape, bySize(250, 250, 2, 1), true, false},
      {"crop to cover", landscape, bySize(150, 150, 3, 2), false, false},
      {"crop to cover, portrait", portrait, bySize(160, 90, 3, 1), false, false},
      {"percent", landscape, byPercent(12, 2), false, false},
      {"percent, odd rounding", portrait, byPercent(33, 1), false, false},
      {"enlarge: full decode", portrait, bySize(1800, 1800, 0, 2), false, true},
      {"only reduce, asked to grow: untouched", landscape, bySize(3000, 3000, 0, 1, 2), false,
       true},
      {"small reduction: no shrink", landscape, bySize(1200, 1200, 0, 1), false, true},
  };
  // The index gives each case its own out and ref files.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = dir.file(QStringLiteral("out%1.png").arg(index));
    const QString ref = dir.file(QStringLiteral("ref%1.png").arg(index));
    ++index;

    TConvertInfo job;
    job.Format = ifPng;
    job.SrcFiles = {c.src};
    job.DesFiles = {out};
    job.ImageCount = 1;
    job.PSizeInfo = c.resize;
    if (c.withBorder) job.PBorder = border;
    // Copied before ConvertImages runs, so the reference starts from the same settings whatever
    // the engine does to job.
    TConvertInfo refJob = job;

    TPBImageManager engine;
    const TConvertReturnInfo r = engine.ConvertImages(job);
    ASSERT_EQ(r.Converted, 1) << engine.lastError().toStdString();

    // The reference: the full page decoded, then the whole pipeline.
    TPBImageManager reference;
    ASSERT_TRUE(imaging::loadImage(c.src, reference.workImage()).ok());
    ASSERT_TRUE(reference.ProcessImage(kAllSteps, 0, refJob).ok());
    ASSERT_TRUE(imaging::saveImage(reference.workImage(), ref).ok());

    int tw = 0, th = 0;
    imaging::ReadParams header;
    ASSERT_TRUE(imaging::readHeader(c.src, header).ok());
    // The expected size comes from the source's stored header size, with the border passed only in
    // the cases that use one.
    ResizeManager().GetTargertSize(&c.resize, c.withBorder ? &border : nullptr, header, tw, th);
    EXPECT_EQ(test::imageSize(out), test::imageSize(ref));
    EXPECT_EQ(test::imageSize(out), QSize(tw, th));

    const Difference d = difference(out, ref);
    // Exact cases must match pixel for pixel. The others allow a mean below 2.5 per channel and a
    // single channel off by up to 96, leaving room for hard edges to land differently.
    if (c.exact) {
      EXPECT_EQ(d.max, 0) << "mean " << d.mean;
    } else {
      EXPECT_LT(d.mean, 2.5);
      EXPECT_LE(d.max, 96);
    }
  }
}

// A TIFF page reduced while loading keeps the page's own stored size for every size
// computation, as a full decode would.
TEST(ResampleOnLoad, PagesOfAMultiPageSourceKeepTheirSizes) {
  // Pages of 400 × 300 and 120 × 360 are centred on a 100 × 100 canvas (rule 2), so both outputs
  // are 100 × 100 whatever their aspect. Converted counts the one source, and the second page's
  // file gets the (1) suffix.
  test::ScratchDir dir;
  const QString src = dir.file("pages.tif");
  test::makePages(src, imaging::DocumentWriter::Kind::Tiff, {{400, 300}, {120, 360}});
  TConvertInfo job;
  job.Format = ifPng;
  job.SrcFiles = {src};
  job.DesFiles = {dir.file("page.png")};
  job.ImageCount = 1;
  job.PSizeInfo = bySize(100, 100, 2, 1);
  TPBImageManager engine;
  ASSERT_EQ(engine.ConvertImages(job).Converted, 1);
  EXPECT_EQ(test::imageSize(dir.file("page.png")), QSize(100, 100));
  EXPECT_EQ(test::imageSize(dir.file("page(1).png")), QSize(100, 100));
}

}  // namespace
}  // namespace talvenor
