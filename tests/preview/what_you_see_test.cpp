// What the preview shows is what the conversion writes: for a table of watermark settings the
// watermark's place, size and angle measured in the preview (the picture as the view shows it,
// with the editor's layers over it) equal those measured in the converted file, within 1 % of the
// picture. Each watermark is found by differencing with the same picture without it.
#include <gtest/gtest.h>

#include <QPainter>

#include "image_manager.h"
#include "preview_image.h"
#include "preview_manager.h"
#include "preview_test_util.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "watermark_editor.h"

namespace talvenor {
namespace {

// The simulated view that the preview is laid out and painted in; measuring covers only the
// picture's rectangle inside it, not the whole view.
const QSize kView(1000, 800);

// One row of the table, listed in declaration order. The last two integers are given only where a
// row needs a source other than the default 1200 x 900 landscape, as TextPortraitSource does with
// 700 x 1100.
struct WysiwygCase {
  const char* Name;
  TLayerType Kind;  // ltNone: both watermarks at once
  TAlignMode Anchor;
  int OffsetX;
  int OffsetY;
  float Scale;
  float Rotate;
  bool Center;         // by size 1000 x 1000 with the Center rule
  float FileRotation;  // the source's own rotation (counter-clockwise)
  int SourceWidth = 1200;
  int SourceHeight = 900;
};

// Prints only the row's name, so gtest reports a failing parameter by name.
std::ostream& operator<<(std::ostream& os, const WysiwygCase& c) { return os << c.Name; }

// Rows mix the nine anchors with watermark rotations of 0, 30 and 90, optional resizing and turned
// sources, so each transformation appears alone and combined: ImageBottomCenter has a resize, a 90
// degree watermark and a 90 degree source.
const WysiwygCase kCases[] = {
    {"ImageTopLeft", ltImage, amTopLeft, 5, 8, 40, 0, false, 0},
    {"ImageTopCenter", ltImage, amTopCenter, -10, 4, 30, 0, false, 0},
    {"ImageTopRight", ltImage, amTopRight, -6, 10, 35, 30, false, 0},
    {"ImageCenterLeft", ltImage, amCenterLeft, 12, -9, 25, 90, false, 0},
    {"ImageCenter", ltImage, amCenter, 0, 0, 60, 0, false, 0},
    {"ImageCenterRight", ltImage, amCenterRight, -15, 12, 45, 30, true, 0},
    {"ImageBottomLeft", ltImage, amButtomLeft, 7, -7, 30, 0, false, 90},
    {"ImageBottomCenter", ltImage, amButtomCenter, 20, -5, 50, 90, true, 90},
    {"ImageBottomRight", ltImage, amButtomRight, -8, -12, 35, 0, true, 0},
    {"TextTopLeft", ltText, amTopLeft, 6, 6, 50, 0, false, 0},
    {"TextTopRight", ltText, amTopRight, -5, 15, 40, 30, false, 0},
    {"TextCenter", ltText, amCenter, 10, -10, 70, 30, true, 0},
    {"TextCenterRight", ltText, amCenterRight, -4, 0, 35, 90, false, 0},
    {"TextBottomLeft", ltText, amButtomLeft, 5, -8, 45, 0, true, 90},
    {"TextBottomRight", ltText, amButtomRight, -10, -10, 55, 30, false, 90},
    {"TextPortraitSource", ltText, amTopCenter, 0, 12, 80, 0, false, 0, 700, 1100},
    {"BothWatermarks", ltNone, amCenterLeft, 8, 20, 35, 30, true, 0},
    {"BothWatermarksTurnedSource", ltNone, amTopRight, -5, 5, 30, 0, false, 90},
};

class WhatYouSee : public ::testing::TestWithParam<WysiwygCase> {
 protected:
  // Each run writes a grey source of the row's size and a 240 x 120 red logo into its own scratch
  // directory, so rows share no files.
  void SetUp() override {
    source = dir.file(QStringLiteral("source.png"));
    logo = dir.file(QStringLiteral("logo.png"));
    const WysiwygCase& c = GetParam();
    test::writePicture(source, c.SourceWidth, c.SourceHeight, QColor(120, 130, 140), true);
    test::writePicture(logo, 240, 120, QColor(230, 20, 20));
  }

  // Builds the one record given to both the conversion job and the editor. ltNone passes both kind
  // checks and so yields an image and a text record, both with the row's scale and rotation.
  TWatermarkInfo watermark() const {
    const WysiwygCase& c = GetParam();
    TWatermarkInfo wm;
    TAlignInfo align{c.Anchor, c.OffsetX, c.OffsetY};
    if (c.Kind != ltText) {
      TImageWatermarkInfo iwm;
      iwm.ImageFileName = logo;
      iwm.Align = align;
      iwm.Scale = c.Scale;
      iwm.rotate = c.Rotate;
      iwm.Opacity = 100;
      wm.IwmInfo = iwm;
    }
    if (c.Kind != ltImage) {
      TTextWatermarkInfo twm;
      twm.TextInfo.Text = {QStringLiteral("Talvenor 2026")};
      twm.TextInfo.FontName = test::previewFontFamily();
      twm.TextInfo.FontColor = 0xFFE01010;
      twm.TextInfo.EdgeEnable = true;
      twm.TextInfo.EdgeThickness = 40;
      twm.TextInfo.EdgeColor = 0xFF000000;
      twm.TextInfo.WarterMarkList = {twm.TextInfo.Text};
      // With both, the text takes the opposite corner so that the two do not cover each other.
      twm.Align = c.Kind == ltNone ? TAlignInfo{amButtomRight, -c.OffsetX, -c.OffsetY} : align;
      twm.Scale = c.Scale;
      twm.Rotate = c.Rotate;
      // With both, the text also casts its soft shadow.
      if (c.Kind == ltNone)
        twm.Shadow =
            TShadowInfo{.Angle = 45, .Distance = 6, .Opacity = 85, .Blur = 4, .Color = 0x000000};
      twm.Opacity = 100;
      wm.TwmInfo = twm;
    }
    return wm;
  }

  // Used by the job and by BuildPreview alike, so both see the same resize and rotation; without
  // Center, Resize stays unset and the picture keeps its size.
  PreviewSettings settings() const {
    const WysiwygCase& c = GetParam();
    PreviewSettings s;
    if (c.Center) {
      TResizeInfo resize;
      resize.ResizeType = rtBySize;
      resize.PInfo = TBySizeInfo{
          .Width = 1000, .Height = 1000, .Rule = 2, .Filter = 1, .Background = 0x00202020};
      s.Resize = resize;
    }
    s.Rotation = c.FileRotation;
    return s;
  }

  // Runs one real conversion to PNG; the run without the watermark is the baseline for the
  // difference. EXPECT_EQ is used because an ASSERT cannot return from a function returning a
  // value; a failed conversion then shows up as a null image.
  QImage convert(bool withWatermark, const QString& name) {
    TConvertInfo job;
    job.Format = ifPng;
    job.SrcFiles = {source};
    const QString output = dir.file(name);
    job.DesFiles = {output};
    job.ImageCount = 1;
    const PreviewSettings s = settings();
    job.PSizeInfo = s.Resize;
    // A zero rotation adds no rotate record, so unturned rows leave PRotate empty.
    if (s.Rotation != 0) {
      job.PRotate.emplace();
      job.PRotate->InfoList.push_back(TRotateInfo{source, s.Rotation});
    }
    if (withWatermark) job.PWMInfo = watermark();
    ScriptedInteraction ui;
    TPBImageManager engine(&ui, &ui);
    const TConvertReturnInfo r = engine.ConvertImages(job);
    EXPECT_EQ(r.Converted, 1);
    return QImage(output);  // the engine releases DesFiles
  }

  test::ScratchDir dir;
  QString source;
  QString logo;
};

TEST_P(WhatYouSee, PreviewPlacesTheWatermarkWhereTheConversionDoes) {
  // The conversion, with and without the watermark.
  const QImage outWith = convert(true, QStringLiteral("with.png"));
  const QImage outWithout = convert(false, QStringLiteral("without.png"));
  ASSERT_FALSE(outWith.isNull());
  // The difference is taken pixel by pixel, so both outputs must have the same size.
  ASSERT_EQ(outWith.size(), outWithout.size());
  const test::WatermarkMeasure written =
      test::measureDifference(outWith, outWithout, outWith.rect());
  ASSERT_TRUE(written.Found);

  // The preview from the cached reduction, with the editor's layers placed from the same records.
  TPBPreviewmanager previews;
  previews.Initialize(kPreviewMaxWidth, kPreviewMaxHeight, 10, 20,
                      imaging::ResampleFilter::Nearest);
  previews.CreatePreview(source);
  QString why;
  const PreviewImage preview = BuildPreview(previews, source, 0, 0, settings(), kView, &why);
  ASSERT_FALSE(preview.isNull()) << why.toStdString();

  WatermarkEditor editor;
  // The editor places its layers relative to this on-screen picture box, as the conversion places
  // them relative to the output picture.
  editor.setImageBox(preview.imageBox(kView));
  const TWatermarkInfo wm = watermark();
  if (wm.IwmInfo) {
    ASSERT_TRUE(editor.loadImageWatermark(logo));
    editor.placeImageWatermark(*wm.IwmInfo);
  }
  if (wm.TwmInfo) {
    editor.addTextWatermark();
    editor.placeTextWatermark(*wm.TwmInfo, wm.TwmInfo->TextInfo.Text);
  }
  const QRectF shown = preview.pictureRect(kView);
  // Grey background plus the preview picture scaled into its shown rectangle; viewWith copies this
  // and adds only the editor's layers, so the two differ only where the layers paint.
  QImage viewWithout(kView, QImage::Format_RGB32);
  viewWithout.fill(Qt::gray);
  {
    QPainter p(&viewWithout);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shown, preview.Picture);
  }
  QImage viewWith = viewWithout.copy();
  {
    QPainter p(&viewWith);
    editor.render(p);
  }
  // Clipping to the shown picture keeps the grey margin out, matching the written measure, which
  // covers the whole output picture.
  const QRect pictureArea = shown.toAlignedRect().intersected(viewWith.rect());
  const test::WatermarkMeasure seen = test::measureDifference(viewWith, viewWithout, pictureArea);
  ASSERT_TRUE(seen.Found);

  // Place and size are compared as shares of the measured area, so 0.01 is the 1 % of the picture;
  // the angle has its own bound.
  const double tolerance = 0.01;
  EXPECT_NEAR(seen.CenterX, written.CenterX, tolerance) << "place x";
  EXPECT_NEAR(seen.CenterY, written.CenterY, tolerance) << "place y";
  EXPECT_NEAR(seen.Box.left(), written.Box.left(), tolerance);
  EXPECT_NEAR(seen.Box.top(), written.Box.top(), tolerance);
  EXPECT_NEAR(seen.Box.width(), written.Box.width(), tolerance) << "size x";
  EXPECT_NEAR(seen.Box.height(), written.Box.height(), tolerance) << "size y";
  EXPECT_LT(test::axisDistance(seen.Angle, written.Angle), 1.5)
      << "angle seen " << seen.Angle << " written " << written.Angle;
}

// Each row's Name becomes the test name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WhatYouSee, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace talvenor
