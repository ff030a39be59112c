// Sources whose colours need care: a grey source keeps the colours an operation adds (border,
// Center canvas, watermark), measured in the written outputs.
#include <QProcess>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "image_manager.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Reads the output back through the program's own loader, then converts it to 8-bit RGB so pixel
// colours can be compared one channel at a time.
QImage written(const QString& path) {
  imaging::WorkImage image;
  const imaging::ImageError error = imaging::loadImage(path, image);
  EXPECT_FALSE(error) << path.toStdString() << ": " << error.Message.toStdString();
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGB888);
}

// Each channel may differ by up to 24 levels, which allows for JPEG loss and the mixing at colour
// edges.
bool near(QColor a, QColor b, int tolerance = 24) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// A one-band grey JPEG made by another program.
bool makeGreyJpeg(const QString& path) {
  QProcess process;
  process.start(
      QStringLiteral("convert"),
      {QStringLiteral("-size"), QStringLiteral("200x100"), QStringLiteral("gradient:gray20-gray80"),
       QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-type"),
       QStringLiteral("Grayscale"), path});
  // The check returns false when convert does not start, runs longer than 30 seconds or exits with
  // an error. The caller then skips the test.
  return process.waitForFinished(30000) && process.exitCode() == 0;
}

TEST(ColourSources, GreySourceKeepsTheColoursOperationsAdd) {
  test::ScratchDir dir;
  const QString grey = dir.file(QStringLiteral("grey.jpg"));
  if (!makeGreyJpeg(grey)) GTEST_SKIP() << "ImageMagick is not installed";
  imaging::ReadParams header;
  // Confirms that the source really has one sample per pixel before any output is judged.
  ASSERT_FALSE(imaging::readHeader(grey, header));
  ASSERT_EQ(header.SamplesPerPixel, 1);

  for (const char* ext : {"png", "jpg", "tif", "bmp", "pdf"}) {
    SCOPED_TRACE(ext);
    // Stays in the list but is passed over here.
    if (QLatin1String(ext) == QLatin1String("pdf")) continue;  // pages are checked elsewhere
    const QString out = dir.file(QStringLiteral("out.") + QLatin1String(ext));
    TConvertInfo job = test::perFileJob({grey}, {out},
                                        QLatin1String(ext) == QLatin1String("png")   ? ifPng
                                        : QLatin1String(ext) == QLatin1String("jpg") ? ifJpg
                                        : QLatin1String(ext) == QLatin1String("tif") ? ifTiff
                                                                                     : ifBmp);
    // Fitted into 300 x 300 (300 x 150) with a 10-pixel green border, centred on a red canvas.
    TResizeInfo resize;
    resize.ResizeType = rtBySize;
    TBySizeInfo size;
    size.Width = 300;
    size.Height = 300;
    size.Rule = 2;
    size.Background = 0x000000FF;
    resize.PInfo = size;
    job.PSizeInfo = resize;
    TBorderInfo border;
    border.Left = border.Right = border.Top = border.Bottom = 10;
    border.Color = 0x0000C000;
    border.ApplyBorder = true;
    job.PBorder = border;
    // A blue block of text in the middle.
    TTextWatermarkInfo text;
    text.TextInfo.Text = {QStringLiteral("MMMM")};
    text.TextInfo.FontColor = 0xFF0000FF;
    // One line list per source. The run has one source, so there is one entry.
    text.TextInfo.WarterMarkList = {{QStringLiteral("MMMM")}};
    text.Align.ModeIdx = amCenter;
    text.Scale = 30;
    text.Opacity = 100;
    // The watermark record is created empty first, because the text settings live in its optional
    // text part.
    job.PWMInfo = TWatermarkInfo{};
    job.PWMInfo->TwmInfo = text;

    TPBImageManager manager;
    ASSERT_EQ(manager.ConvertImages(job).Converted, 1);
    const QImage image = written(out);
    ASSERT_FALSE(image.isNull());
    // Column 2 at half height lies inside the 10-pixel left border whatever the picture's height.
    EXPECT_TRUE(near(image.pixelColor(2, image.height() / 2), QColor(0, 192, 0)))
        << "border " << image.pixelColor(2, image.height() / 2).name().toStdString();
    // The 300 x 150 picture is centred on the 300 x 300 canvas inside a 10-pixel border, so rows 0
    // to 9 are border and the picture starts at row 85. Row 20 shows only canvas.
    EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 20), QColor(255, 0, 0)))
        << "canvas " << image.pixelColor(image.width() / 2, 20).name().toStdString();
    // Somewhere in the middle band the blue text shows.
    bool blue = false;
    // Only the middle third of the rows is scanned, and the search stops at the first pixel that
    // is clearly blue.
    for (int x = 0; x < image.width() && !blue; ++x)
      for (int y = image.height() / 3; y < image.height() * 2 / 3 && !blue; ++y) {
        const QColor c = image.pixelColor(x, y);
        blue = c.blue() > 150 && c.red() < 80 && c.green() < 80;
      }
    EXPECT_TRUE(blue);
  }
}

}  // namespace
}  // namespace talvenor
