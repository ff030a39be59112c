// Grey sources through every path that turns grey into RGB(A): compositeOver on every pixel
// layout the reader produces (grey, grey with alpha, RGB, RGBA) with the overlay inside, across
// an edge and in a corner (only the covered pixels change), the QImage bridge, and the writers'
// RGB colour modes.
#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using namespace imaging;

TEST(CompositeOver, EveryLayoutAndPlacement) {
  test::ScratchDir dir;
  const struct Source {
    const char* name;
    QStringList make;  // ImageMagick arguments before the output name
    int bands;
    QColor colour;  // of every pixel before the overlay
  } sources[] = {
      {"grey.png",
       {"-size", "40x30", "xc:gray50", "-colorspace", "Gray"},
       1,
       QColor(127, 127, 127)},
      {"grey.jpg",
       {"-size", "40x30", "xc:gray50", "-colorspace", "Gray"},
       1,
       QColor(127, 127, 127)},
      {"greyalpha.png",
       {"-size", "40x30", "xc:graya(50%,1)", "-colorspace", "Gray", "-define", "png:color-type=4"},
       2,
       QColor(127, 127, 127)},
      {"rgb.png", {"-size", "40x30", "xc:rgb(0,0,255)"}, 3, QColor(0, 0, 255)},
      {"rgba.png",
       {"-size", "40x30", "xc:rgba(0,0,255,1)", "-define", "png:color-type=6"},
       4,
       QColor(0, 0, 255)},
  };
  const struct Place {
    const char* name;
    int x, y;
    int insideX, insideY;    // a pixel under the overlay
    int outsideX, outsideY;  // a pixel away from it
  } places[] = {
      {"inside", 10, 10, 12, 12, 2, 2},
      {"across the left and top edges", -3, -2, 0, 0, 30, 20},
      {"bottom-right corner, mostly outside", 37, 28, 39, 29, 2, 2},
  };
  QImage overlay(5, 4, QImage::Format_RGBA8888_Premultiplied);
  overlay.fill(QColor(255, 255, 255));  // opaque white

  for (const Source& s : sources) {
    const QString path = dir.file(s.name);
    int exitCode = -1;
    test::runTool("convert", QStringList(s.make) << path, &exitCode);
    ASSERT_EQ(exitCode, 0) << s.name;
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(s.name) + ", " + p.name);
      WorkImage image;
      ASSERT_TRUE(loadImage(path, image).ok());
      ASSERT_EQ(image.bands(), s.bands);
      const ImageError error = compositeOver(image, overlay, p.x, p.y);
      ASSERT_TRUE(error.ok()) << error.Message.toStdString();
      EXPECT_EQ(image.width(), 40);
      EXPECT_EQ(image.height(), 30);
      EXPECT_EQ(image.hasAlpha(), s.bands == 2 || s.bands == 4);
      EXPECT_TRUE(test::near(test::pixelAt(image, p.insideX, p.insideY), Qt::white, 2));
      EXPECT_TRUE(test::near(test::pixelAt(image, p.outsideX, p.outsideY), s.colour, 2));
    }
  }
}

TEST(GreyToRgb, BridgeAndWritersRepeatTheGreyInThreeBands) {
  test::ScratchDir dir;
  const QString grey = dir.file("grey.png");
  int exitCode = -1;
  test::runTool("convert", {"-size", "12x8", "xc:gray50", "-colorspace", "Gray", grey}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  WorkImage image;
  ASSERT_TRUE(loadImage(grey, image).ok());
  ASSERT_EQ(image.bands(), 1);

  const QImage bridged = toQImage(image);
  ASSERT_EQ(bridged.size(), QSize(12, 8));
  for (const QPoint p : {QPoint(0, 0), QPoint(11, 7), QPoint(5, 3)})
    EXPECT_TRUE(test::near(bridged.pixelColor(p), QColor(127, 127, 127), 2))
        << p.x() << "," << p.y();

  TPngInfo pngRgba;
  pngRgba.ColorMode = 0;
  TPngInfo pngRgb;
  pngRgb.ColorMode = 1;
  TTiffInfo tiffRgb;
  tiffRgb.ColorMode = 0;
  TBmpInfo bmpRgb;
  bmpRgb.ColorMode = 0;
  const struct Case {
    const char* name;
    TFormatInfo format;
    int samples;  // samples per pixel of the written file
  } cases[] = {
      {"out-rgba.png", pngRgba, 4},
      {"out-rgb.png", pngRgb, 3},
      {"out-rgb.tif", tiffRgb, 3},
      {"out-rgb.bmp", bmpRgb, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkImage out = image;
    out.writeParams().Format = c.format;
    const ImageError error = saveImage(out, dir.file(c.name));
    ASSERT_TRUE(error.ok()) << error.Message.toStdString();
    WorkImage back;
    ASSERT_TRUE(loadImage(dir.file(c.name), back).ok());
    EXPECT_EQ(back.readParams().SamplesPerPixel, c.samples);
    EXPECT_EQ(back.width(), 12);
    EXPECT_TRUE(test::near(test::pixelAt(back, 11, 7), QColor(127, 127, 127), 2));
  }
}

}  // namespace
}  // namespace talvenor
