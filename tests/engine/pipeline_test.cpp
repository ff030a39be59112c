// ProcessImage: the padding fractions of the resample, border and rotation steps, and the
// writer parameters of the format step.
#include "image_manager.h"

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "record_builders.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Resolution defaults to 0, which the format step treats as no resolution.
TResizeInfo bySize(float w, float h, std::uint8_t rule, int resolution = 0) {
  return test::resize(TBySizeInfo{.Width = w, .Height = h, .Resolution = resolution, .Rule = rule});
}

TResizeInfo byPercent(int percent) {
  TResizeInfo info;
  info.ResizeType = rtByPercent;
  info.PInfo = TByPercentInfo{percent, 1};
  return info;
}

// load writes a source PNG, makes it the job's only source and decodes it into the manager's work
// image. Calling it again replaces the image, so one test can run the pipeline twice on a fresh
// picture.
class Pipeline : public ::testing::Test {
 protected:
  void load(int w, int h) {
    const QString path = dir.file(QStringLiteral("src_%1x%2.png").arg(w).arg(h));
    test::makeImage(path, w, h);
    job.SrcFiles = {path};
    ASSERT_TRUE(imaging::loadImage(path, manager.workImage()).ok());
  }
  QSize size() { return QSize(manager.workImage().width(), manager.workImage().height()); }

  test::ScratchDir dir;
  TPBImageManager manager;
  TConvertInfo job;
};

// Fitting 1000 × 500 into 800 × 800 scales by 0.8, giving 800 × 400. The resample step alone
// leaves that size and records the blank share: (800 − 400) / 800 = 0.5 vertically and 0 across.
// The full pipeline then pads to 800 × 800 and keeps the same fraction.
TEST_F(Pipeline, CenterResizeRecordsThePaddingAndPadsTheCanvas) {
  load(1000, 500);
  job.PSizeInfo = bySize(800, 800, 2);
  ASSERT_TRUE(manager.ProcessImage(psResample, 0, job).ok());
  EXPECT_EQ(size(), QSize(800, 400));
  EXPECT_FLOAT_EQ(manager.blankScale().x, 0.0f);
  EXPECT_FLOAT_EQ(manager.blankScale().y, 0.5f);

  load(1000, 500);
  ASSERT_TRUE(manager.ProcessImage(kAllSteps, 0, job).ok());
  EXPECT_EQ(size(), QSize(800, 800));
  EXPECT_FLOAT_EQ(manager.blankScale().y, 0.5f);
}

// 10 pixels on each side turn 100 × 50 into 120 × 70. The border counts as picture, so both
// fractions stay 0.
TEST_F(Pipeline, ABorderIsPictureNotPadding) {
  load(100, 50);
  TBorderInfo border;
  border.Left = border.Right = border.Top = border.Bottom = 10;
  border.ApplyBorder = true;
  job.PBorder = border;
  ASSERT_TRUE(manager.ProcessImage(kAllSteps, 0, job).ok());
  EXPECT_EQ(size(), QSize(120, 70));
  EXPECT_FLOAT_EQ(manager.blankScale().x, 0.0f);
  EXPECT_FLOAT_EQ(manager.blankScale().y, 0.0f);
}

// The same 0.5 vertical padding becomes horizontal after a quarter turn.
TEST_F(Pipeline, RotationByAQuarterSwapsThePaddingFractions) {
  load(1000, 500);
  job.PSizeInfo = bySize(800, 800, 2);
  job.PRotate.emplace();
  job.PRotate->InfoList.push_back(TRotateInfo{job.SrcFiles[0], 90});
  ASSERT_TRUE(manager.ProcessImage(kAllSteps, 0, job).ok());
  EXPECT_FLOAT_EQ(manager.blankScale().x, 0.5f);
  EXPECT_FLOAT_EQ(manager.blankScale().y, 0.0f);
}

// kPdfSteps leaves out the resample, so the 50 percent resize affects neither size nor padding.
TEST_F(Pipeline, PdfPagesAreNotResampledAndHaveNoPadding) {
  load(1000, 400);
  job.PSizeInfo = byPercent(50);
  ASSERT_TRUE(manager.ProcessImage(kPdfSteps, 0, job).ok());
  EXPECT_EQ(size(), QSize(1000, 400));
  // Measured against the 500 x 200 target the padding would be negative and the watermarks
  // would land outside the page's picture.
  EXPECT_FLOAT_EQ(manager.blankScale().x, 0.0f);
  EXPECT_FLOAT_EQ(manager.blankScale().y, 0.0f);
}

// The same manager and job serve every case, and load resets the image first. In these cases a
// resolution reaches Dpi just when the resize is by size with a non-zero value and the job holds
// the record of its own format.
TEST_F(Pipeline, FormatStepFillsTheWriterParameters) {
  struct Case {
    const char* name;
    TImageFormat format;
    TFormatInfo record;
    std::optional<TResizeInfo> resize;
    std::optional<double> dpi;
    bool formatSet;
  };
  TJpegInfo jpeg;
  jpeg.Quality = 90;
  const Case cases[] = {
      {"no record: nothing, not even the resolution", ifJpg, {}, bySize(50, 50, 0, 150), {}, false},
      {"by-size resize with a resolution", ifJpg, jpeg, bySize(50, 50, 0, 150), 150.0, true},
      {"by-size resize with resolution 0", ifJpg, jpeg, bySize(50, 50, 0, 0), {}, true},
      {"by-percent resize", ifJpg, jpeg, byPercent(50), {}, true},
      {"record of another format", ifPng, jpeg, bySize(50, 50, 0, 150), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(40, 40);
    job.Format = c.format;
    job.PFormatInfo = c.record;
    job.PSizeInfo = c.resize;
    manager.ProcFormat(job);
    const imaging::WriteParams& wp = manager.workImage().writeParams();
    EXPECT_EQ(wp.Dpi, c.dpi);
    EXPECT_EQ(!std::holds_alternative<std::monostate>(wp.Format), c.formatSet);
  }
}

// The JPEG record with UpdateExifThumbnail set keeps EXIF and asks for a new thumbnail, while
// KeepIptc false drops IPTC. The TIFF record with UpdateExifThumbnail false drops EXIF.
TEST_F(Pipeline, FormatStepMetadataGifAndIcon) {
  load(40, 40);
  TJpegInfo jpeg;
  jpeg.KeepIptc = false;
  jpeg.UpdateExifThumbnail = true;
  job.Format = ifJpg;
  job.PFormatInfo = jpeg;
  manager.ProcFormat(job);
  EXPECT_FALSE(manager.workImage().writeParams().Metadata.KeepIptc);
  EXPECT_TRUE(manager.workImage().writeParams().Metadata.KeepExif);
  EXPECT_TRUE(manager.workImage().writeParams().Metadata.RegenerateExifThumbnail);

  TTiffInfo tiff;
  tiff.KeepIptc = true;
  tiff.UpdateExifThumbnail = false;
  job.Format = ifTiff;
  job.PFormatInfo = tiff;
  manager.ProcFormat(job);
  EXPECT_TRUE(manager.workImage().writeParams().Metadata.KeepIptc);
  EXPECT_FALSE(manager.workImage().writeParams().Metadata.KeepExif);

  job.Format = ifGif;
  job.PFormatInfo = TGifInfo{25, true, false};
  manager.ProcFormat(job);
  EXPECT_EQ(manager.workImage().writeParams().GifDisposal, 3);

  // AutoSizes replaces the given SizeMask 0x01 with the mask for a 40 × 40 image, 0x70, and writes
  // it back into the job. The icon table then equals the one built by AddIconSizes with 0x70 for
  // 32 and 8.
  TIcoInfo ico;
  ico.AutoSizes = true;
  ico.IncludeLowColor = true;
  ico.SizeMask = 0x01;
  job.Format = ifIco;
  job.PFormatInfo = ico;
  manager.ProcFormat(job);
  EXPECT_EQ(std::get<TIcoInfo>(job.PFormatInfo).SizeMask, 0x70) << "AutoSizes rewrites the job";
  using E = imaging::IconEntry;
  EXPECT_EQ(manager.workImage().writeParams().IconTable,
            (std::vector<E>{{32, 32}, {32, 24}, {32, 16}, {8, 32}, {8, 24}, {8, 16}, {0, 0}}));
}

}  // namespace
}  // namespace talvenor

namespace talvenor {
namespace {

// A 200 × 100 dark blue picture centred on 200 × 200 leaves black bands above y 50 and below y
// 150. White text aligned top-left with no offset must start inside the picture band, so no bright
// pixel may appear above y 50.
TEST_F(Pipeline, WatermarksStayOnThePictureNotOnThePadding) {
  const QString src = dir.file("wide.png");
  test::makeImage(src, 200, 100, QColor(0, 0, 120));
  job.SrcFiles = {src};
  ASSERT_TRUE(imaging::loadImage(src, manager.workImage()).ok());
  job.PSizeInfo = bySize(200, 200, 2);  // picture band y 50 .. 150, black padding
  TTextWatermarkInfo text;
  text.TextInfo.Text = {"Hi"};
  text.TextInfo.WarterMarkList = {{"Hi"}};
  text.TextInfo.FontColor = 0xFFFFFFFF;
  text.Scale = 50;
  text.Align = {amTopLeft, 0, 0};
  job.PWMInfo.emplace();
  job.PWMInfo->TwmInfo = text;
  // Watermark layers are prepared from the record before the run and removed after it.
  manager.watermarkStep().PrepareWatermarkLayers(&*job.PWMInfo);
  ASSERT_TRUE(manager.ProcessImage(kAllSteps, 0, job).ok());
  manager.watermarkStep().RemoveWatermarkLayers();

  const QImage out = imaging::toQImage(manager.workImage());
  ASSERT_EQ(out.size(), QSize(200, 200));
  int whiteInPadding = 0, whiteOnPicture = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      // Gray values of 200 or more count as text; the dark blue picture and the black padding stay
      // below that.
      if (qGray(out.pixel(x, y)) < 200) continue;
      (y < 50 ? whiteInPadding : whiteOnPicture)++;
    }
  EXPECT_EQ(whiteInPadding, 0);
  EXPECT_GT(whiteOnPicture, 50);
}

}  // namespace
}  // namespace talvenor
