// Reducing while loading: the shrink-on-load factor, exact sizes, the stored size kept, and
// pixels against a full decode followed by resample().
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using namespace imaging;

// Mean and largest absolute difference of two equally sized images over R, G and B.
struct Difference {
  double mean = 0;
  int max = 0;
};

Difference difference(const WorkImage& a, const WorkImage& b) {
  const QImage qa = toQImage(a), qb = toQImage(b);
  Difference d;
  if (qa.size() != qb.size() || qa.isNull()) return {255, 255};
  long long sum = 0;
  for (int y = 0; y < qa.height(); ++y) {
    const uchar* ra = qa.constScanLine(y);
    const uchar* rb = qb.constScanLine(y);
    for (int x = 0; x < qa.width() * 4; ++x) {
      if (x % 4 == 3) continue;
      const int diff = std::abs(int(ra[x]) - int(rb[x]));
      sum += diff;
      d.max = std::max(d.max, diff);
    }
  }
  d.mean = double(sum) / (double(qa.width()) * qa.height() * 3);
  return d;
}

// A photograph-like JPEG: smooth gradients with some hard edges.
QString makeJpeg(const test::ScratchDir& dir, const QString& name, int w, int h) {
  const QString path = dir.file(name);
  WorkImage image = test::workImage(w, h);
  const ImageError error = saveImage(image, path);
  EXPECT_TRUE(error.ok()) << error.Message.toStdString();
  return path;
}

LoadResampleFn fixed(int w, int h, ResampleFilter filter) {
  return [=](int, int) { return std::optional<LoadResample>(LoadResample{w, h, filter}); };
}

TEST(LoadResample, ShrinkFactorLeavesAtLeastTwiceTheTargetEachWay) {
  const struct {
    int w, h, tw, th, shrink;
  } cases[] = {
      {4000, 3000, 1024, 768, 1},  // 2000 x 1500 would hold less than twice the target
      {4000, 3000, 1000, 750, 2},  {4000, 3000, 999, 749, 2}, {4000, 3000, 500, 375, 4},
      {4000, 3000, 250, 187, 8},   {4000, 3000, 10, 10, 8},  // never more than 8
      {3999, 2999, 1000, 750, 2},                        // the scaled decode rounds up: 2000 x 1500
      {8000, 100, 1000, 50, 1},                          // the short side decides
      {6000, 4000, 2048, 1365, 1}, {100, 100, 0, 0, 1},  // no target: no shrink
      {0, 0, 10, 10, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(loadShrinkFactor(c.w, c.h, c.tw, c.th), c.shrink)
        << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
}

TEST(LoadResample, SizesAreExactAndPixelsMatchAFullDecode) {
  test::ScratchDir dir;
  const QString jpeg = makeJpeg(dir, "photo.jpg", 800, 600);
  const QString png = dir.file("photo.png");
  ASSERT_TRUE(saveImage(test::workImage(800, 600), png).ok());

  const struct Case {
    const char* name;
    QString path;
    int w, h;
    ResampleFilter filter;
    bool applied;  // the reader reduced the pixels
    bool shrunk;   // ... from a scaled JPEG decode: close to, not equal to, the full decode
  } cases[] = {
      {"small reduction, no shrink", jpeg, 400, 300, ResampleFilter::Bilinear, true, false},
      {"shrink 4", jpeg, 100, 75, ResampleFilter::Bicubic, true, true},
      {"shrink 2, odd target", jpeg, 199, 101, ResampleFilter::Bilinear, true, true},
      {"nearest never shrinks", jpeg, 50, 37, ResampleFilter::Nearest, true, false},
      {"not a JPEG: no shrink", png, 100, 75, ResampleFilter::Bicubic, true, false},
      {"one side grows: full decode", jpeg, 1000, 300, ResampleFilter::Bilinear, false, false},
      {"same size: full decode", jpeg, 800, 600, ResampleFilter::Bilinear, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadOptions options;
    int seenW = 0, seenH = 0;
    options.Resample = [&](int w, int h) {
      seenW = w;
      seenH = h;
      return std::optional<LoadResample>(LoadResample{c.w, c.h, c.filter});
    };
    WorkImage reduced;
    ASSERT_TRUE(loadImage(c.path, reduced, options).ok());
    EXPECT_EQ(seenW, 800);
    EXPECT_EQ(seenH, 600);
    EXPECT_EQ(reduced.readParams().OriginalWidth, 800);
    EXPECT_EQ(reduced.readParams().OriginalHeight, 600);
    EXPECT_EQ(reduced.readParams().ResampledOnLoad, c.applied);

    WorkImage full;
    ASSERT_TRUE(loadImage(c.path, full).ok());
    EXPECT_FALSE(full.readParams().ResampledOnLoad);
    ASSERT_TRUE(resample(full, c.w, c.h, c.filter).ok());
    if (!c.applied) {
      ASSERT_TRUE(resample(reduced, c.w, c.h, c.filter).ok());
    }
    ASSERT_EQ(reduced.width(), c.w);
    ASSERT_EQ(reduced.height(), c.h);
    const Difference d = difference(reduced, full);
    if (c.shrunk) {
      EXPECT_LT(d.mean, 3.0);
      EXPECT_LE(d.max, 64);
    } else {
      EXPECT_EQ(d.max, 0) << "mean " << d.mean;
    }
  }
}

TEST(LoadResample, TheCallbackSeesTheStoredSizeOfTheLoadedPage) {
  test::ScratchDir dir;
  const QString path = dir.file("pages.tif");
  // Three pages of different sizes, written with an independent tool.
  test::runTool("convert", {"-size", "40x30", "xc:red", "-size", "60x20", "xc:blue", "-size",
                            "20x50", "xc:green", path});
  const struct { int page, w, h; } pages[] = {{0, 40, 30}, {1, 60, 20}, {2, 20, 50}};
  for (const auto& p : pages) {
    LoadOptions options;
    options.Page = p.page;
    int seenW = 0, seenH = 0;
    options.Resample = [&](int w, int h) {
      seenW = w;
      seenH = h;
      return std::optional<LoadResample>(LoadResample{w / 2, h / 2, ResampleFilter::Bilinear});
    };
    WorkImage image;
    ASSERT_TRUE(loadImage(path, image, options).ok()) << p.page;
    EXPECT_EQ(seenW, p.w);
    EXPECT_EQ(seenH, p.h);
    EXPECT_EQ(image.width(), p.w / 2);
    EXPECT_EQ(image.height(), p.h / 2);
    EXPECT_EQ(image.readParams().OriginalWidth, p.w);
    EXPECT_TRUE(image.readParams().ResampledOnLoad);
  }
}

TEST(LoadResample, DamagedFilesFailAtLoadNotLater) {
  test::ScratchDir dir;
  const QString good = makeJpeg(dir, "good.jpg", 800, 600);
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"truncated.jpg", bytes.left(bytes.size() / 2)},
      {"header-only.jpg", bytes.left(600)},
  };
  for (const auto& c : cases) {
    QFile out(dir.file(c.name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.content);
    out.close();
    for (const ResampleFilter filter : {ResampleFilter::Bicubic, ResampleFilter::Nearest}) {
      LoadOptions options;
      options.Resample = fixed(100, 75, filter);
      WorkImage image;
      const ImageError error = loadImage(dir.file(c.name), image, options);
      EXPECT_EQ(error.Kind, ImageErrorKind::Corrupt) << c.name;
    }
  }
}

// libvips runs its resampling loops as code compiled at run time, and conversions on several
// threads make and free such code all the time: every thread gets the pixels a lone resample
// gives (the sanitizer pass runs this too).
TEST(LoadResample, CompiledLoopsResampleTheSameOnManyThreads) {
  EXPECT_TRUE(usesCompiledLoops()) << "libvips' compiled loops are off: the free guard is missing";
  QImage source(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x)
      source.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  auto resampled = [&source](int w, int h) {
    WorkImage image;
    if (fromQImage(image, source) || resample(image, w, h, ResampleFilter::Bilinear))
      return QImage();
    return toQImage(image);
  };
  const QImage expected = resampled(15, 9);
  ASSERT_FALSE(expected.isNull());

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        // Other sizes in between, so that code of different lengths is made and freed.
        const QImage other = resampled(5 + (i * 7 + t) % 25, 3 + (i * 3 + t) % 17);
        if (other.isNull() || resampled(15, 9) != expected) ++wrong;
      }
      threadShutdown();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LoadResample, ThreadSettingsRoundTrip) {
  const int before = setThreadsPerOperation(1);
  EXPECT_GE(before, 1);
  EXPECT_EQ(setThreadsPerOperation(before), 1);
}

}  // namespace
}  // namespace talvenor
