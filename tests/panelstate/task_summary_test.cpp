// Task-list summaries and hints, the rename preview and the output-information line.
#include "task_summary.h"

#include <QImage>

#include <gtest/gtest.h>

#include "printers.h"

#include "panel_rules.h"
#include "picture_info_manager.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// A default state shows "To Jpeg". With ifTiff chosen, the caption and the hint are both "To Tiff"
// and the format entry counts as active.
TEST(TaskSummary, FormatCaptionOfThePressedButton) {
  PanelState s;
  EXPECT_EQ(UpdateFormatSummary(s).Caption, "To Jpeg");
  s.Format.Format = ifTiff;
  EXPECT_EQ(UpdateFormatSummary(s), (TaskSummary{"To Tiff", "To Tiff", true}));
}

// Each row pairs a panel state with the caption, hint and active flag that UpdateResizeSummary
// must give. Resize stays "None" and inactive when it is switched off, and also when the chosen
// output format is Pdf.
TEST(TaskSummary, Resize) {
  struct Case {
    const char* name;
    PanelState state;
    TaskSummary want;
  };
  PanelState off;
  PanelState percent;
  percent.Resize.Enabled = true;
  percent.Resize.ByPercent = true;
  percent.Resize.Percent = 50;
  PanelState pixels;
  pixels.Resize.Enabled = true;
  // The mm and inches states are copies of pixels, so they start from its 1024 x 768 size. The
  // expected 86.70 x 65.02 mm equals 1024 x 768 pixels at 300 pixels per inch.
  PanelState mm = pixels;
  ChangeSizeUnit(mm.Resize, suMm);
  PanelState inches = pixels;
  // 7500 pixels at 75 per inch is exactly 100 inches on each side. That gives the 24-character
  // hint "100.000 X 100.000 inches", of which the caption keeps only the start.
  inches.Resize.Resolution = 75;
  inches.Resize.Width = 7500;
  inches.Resize.Height = 7500;
  ChangeSizeUnit(inches.Resize, suInches);
  PanelState pdf = pixels;
  // Resize.Enabled is still true here; only the Pdf format makes the summary "None".
  pdf.Format.Format = ifPdf;
  const Case cases[] = {
      {"off", off, {"None", "None", false}},
      {"percent", percent, {"50%", "50%", true}},
      {"pixels", pixels, {"1024 X 768 pixel", "1024 X 768 pixel", true}},
      {"mm", mm, {"86.70 X 65.02 mm", "86.70 X 65.02 mm", true}},
      // Longer than 20: shortened in the caption, complete in the hint.
      {"inches", inches, {"100.000 X 100....", "100.000 X 100.000 inches", true}},
      {"pdf disables resize", pdf, {"None", "None", false}},
  };
  // The row name is streamed into the failure message so that a failing case can be identified
  // inside the loop.
  for (const Case& c : cases) EXPECT_EQ(UpdateResizeSummary(c.state), c.want) << c.name;
}

// The caption lists Image before Text whichever of the two was enabled first. Switching Text back
// off leaves "Image" alone, still active.
TEST(TaskSummary, Watermark) {
  PanelState s;
  EXPECT_EQ(UpdateWatermarkSummary(s), (TaskSummary{"None", "None", false}));
  s.TextWatermark.Enabled = true;
  EXPECT_EQ(UpdateWatermarkSummary(s).Caption, "Text");
  s.ImageWatermark.Enabled = true;
  EXPECT_EQ(UpdateWatermarkSummary(s).Caption, "Image, Text");
  s.TextWatermark.Enabled = false;
  EXPECT_EQ(UpdateWatermarkSummary(s), (TaskSummary{"Image", "Image", true}));
}

// BlurSharpen's sign picks the word: -40 reads "Sharpen: 40" and 30 reads "Blur: 30". Grayscale
// adds "Effect: GrayScale". The hint joins the lines with \r. Some multi-line captions keep only
// the first line followed by "\r......", while the Brightness and Contrast pair is shown whole.
TEST(TaskSummary, Correction) {
  struct Case {
    CorrectionPanelState c;
    QString caption, digest;
  };
  const Case cases[] = {
      {{}, "None", "None"},
      {{.Brightness = 10, .Contrast = 20, .Saturation = 30},
       "Brightness: 10\r......",
       "Brightness: 10\rContrast: 20\rSaturation: 30"},
      {{.Brightness = 10, .Contrast = -20},
       "Brightness: 10\rContrast: -20",
       "Brightness: 10\rContrast: -20"},
      {{.BlurSharpen = -40}, "Sharpen: 40", "Sharpen: 40"},
      {{.BlurSharpen = 30}, "Blur: 30", "Blur: 30"},
      {{.Contrast = 5, .BlurSharpen = 30}, "Contrast: 5\r......", "Contrast: 5\rBlur: 30"},
      {{.BlurSharpen = -10, .Grayscale = true},
       "Sharpen: 10\r......",
       "Sharpen: 10\rEffect: GrayScale"},
      {{.Grayscale = true}, "Effect: GrayScale", "Effect: GrayScale"},
  };
  for (const Case& c : cases) {
    PanelState s;
    s.Correction = c.c;
    const TaskSummary t = UpdateCorrectionSummary(s);
    EXPECT_EQ(t.Caption, c.caption) << c.digest.toStdString();
    EXPECT_EQ(t.Digest, c.digest);
    // The active flag is checked through the caption, so any case with a setting must produce a
    // caption other than "None".
    EXPECT_EQ(t.Active, c.caption != "None");
  }
}

// Colours are given with red in the low byte: 0xFFFFFF reads clWhite and 0x0000FF reads clRed. A
// colour without a name is written as "$" plus eight hex digits.
TEST(TaskSummary, BorderWithColourNames) {
  PanelState s;
  EXPECT_EQ(UpdateBorderSummary(s), (TaskSummary{"None", "None", false}));
  s.Border = {.Enabled = true,
              .Advanced = true,
              .Color = 0xFFFFFF,
              .Method = bmPercent,
              .Left = 2,
              .Right = 3.5,
              .Top = 0,
              .Bottom = 1};
  // Right = 3.5 appears as 4%, rounded. The caption writes "Color :" with a space before the
  // colon, but the hint does not.
  EXPECT_EQ(UpdateBorderSummary(s),
            (TaskSummary{"Color : clWhite\r.....",
                         "Color: clWhite\rLeft: 2%\rRight: 4%\rTop: 0%\rBottom: 1%", true}));
  s.Border.Method = bmPixel;
  s.Border.Color = 0x4080FF;
  EXPECT_EQ(UpdateBorderSummary(s).Digest,
            "Color: $004080FF\rLeft: 2 pixel\rRight: 4 pixel\rTop: 0 pixel\rBottom: 1 pixel");
  EXPECT_EQ(ColorToString(0), "clBlack");
  EXPECT_EQ(ColorToString(0x0000FF), "clRed");
}

// The default preset's hint is "{Original_Name}" plus the extension of the chosen format, and its
// caption cuts this to 12 characters plus "...". Preset 2 adds "_{Counter}". Preset 0 uses Pattern
// as typed.
TEST(TaskSummary, RenameByPreset) {
  PanelState s;
  s.Format.Format = ifPng;
  EXPECT_EQ(UpdateRenameSummary(s).Digest, "{Original_Name}.png");
  EXPECT_EQ(UpdateRenameSummary(s).Caption, "{Original_Na...");
  s.Rename.Preset = 2;
  EXPECT_EQ(UpdateRenameSummary(s).Digest, "{Original_Name}_{Counter}.png");
  s.Rename.Preset = 0;
  s.Rename.Pattern = "pic";
  EXPECT_EQ(UpdateRenameSummary(s), (TaskSummary{"pic.png", "pic.png", true}));
  // UpdateTaskSummary returns one summary per entry, indexed by the TaskEntry value cast to int.
  const auto all = UpdateTaskSummary(s);
  EXPECT_EQ(all[static_cast<int>(TaskEntry::Rename)].Digest, "pic.png");
  EXPECT_EQ(all[static_cast<int>(TaskEntry::Formats)].Caption, "To Png");
  EXPECT_EQ(TaskTitle(TaskEntry::Corrections), "Corrections");
}

// A preset is kept only when the pattern equals that preset's own pattern. Any other pattern falls
// back to 0, and 0 stays 0.
TEST(Rename, PresetFallsBackToCustomOnAnotherPattern) {
  EXPECT_EQ(RenamePresetForPattern(1, "{Original_Name}"), 1);
  EXPECT_EQ(RenamePresetForPattern(1, "{Original_Name}x"), 0);
  EXPECT_EQ(RenamePresetForPattern(2, "{Original_Name}_{Counter}"), 2);
  EXPECT_EQ(RenamePresetForPattern(2, "{Original_Name}"), 0);
  EXPECT_EQ(RenamePresetForPattern(0, "{Original_Name}"), 0);
  PanelState s;
  s.Rename.Pattern = QString(50, 'n');
  s.Format.Format = ifGif;
  // A 50-character pattern previews as its first 34 characters plus "...", with no extension. A
  // short one keeps ".gif".
  EXPECT_EQ(RenamePreviewText(s), QString(34, 'n') + "...");
  s.Rename.Pattern = "abc";
  EXPECT_EQ(RenamePreviewText(s), "abc.gif");
}

// The line stays empty while no item is selected (Selected = -1). With item 0 selected it names
// the output file, which takes the default format's extension, and gives the output size.
TEST(OutputInfo, NameAndSizeOfTheSelectedImageTurnedSideways) {
  test::ScratchDir dir;
  const QString path = dir.file("holiday.png");
  QImage(400, 300, QImage::Format_RGB32).save(path);
  PanelState s;
  TPBPictureInfoManager pim;
  PanelSources list{.Items = {{path, 400, 300, 0}}, .Selected = -1};
  EXPECT_EQ(OutputInfoText(s, list, pim), "");
  list.Selected = 0;
  EXPECT_EQ(OutputInfoText(s, list, pim),
            "Output file name: holiday.jpg | Output image size: 400 x 300 pixel");
  // A rotation of 90 exchanges the reported width and height. Preset 2 turns the counter into
  // "_001".
  list.Items[0].Rotation = 90;
  s.Rename.Preset = 2;
  EXPECT_EQ(OutputInfoText(s, list, pim),
            "Output file name: holiday_001.jpg | Output image size: 300 x 400 pixel");
  s.Rename.Preset = 0;
  // {IMAGE_Width} expands to 400, the source width, even though resize halves it. Fifty percent of
  // 400 x 300 is 200 x 150, shown turned as 150 x 200, and the long name is cut with "...".
  s.Rename.Pattern = "{IMAGE_Width}-" + QString(60, 'x');
  s.Resize.Enabled = true;
  s.Resize.ByPercent = true;
  s.Resize.Percent = 50;
  const QString text = OutputInfoText(s, list, pim);
  EXPECT_TRUE(text.startsWith("Output file name: 400-xxx")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("... | Output image size: 150 x 200 pixel")) << text.toStdString();
}

}  // namespace
}  // namespace talvenor
