// talvenor-cli run, end to end: text and image watermarks set through the job file, drawn on a
// real photograph and compared with golden images (tests/data/app/watermark; see
// run_ops_support.h for the tolerance and for regenerating them with TALVENOR_UPDATE_GOLDEN=1),
// and their placement on the picture rather than on the padding of the Center rule.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

#include "run_ops_support.h"
#include "sample_images.h"

namespace talvenor {
namespace {

constexpr qint64 kOpaqueWhite = 0xFFFFFFFF;
constexpr qint64 kOpaqueBlack = 0xFF000000;

using test::bySize;

QJsonObject align(const char* mode, int offsetX = 0, int offsetY = 0) {
  return QJsonObject{{"ModeIdx", mode}, {"OffsetX", offsetX}, {"OffsetY", offsetY}};
}

// White text outlined in black, right-aligned, in the bundled font; the lines drawn for source i
// are lines[i].
QJsonObject textWatermark(const QList<QStringList>& lines) {
  QJsonArray perSource;
  for (const QStringList& l : lines) perSource.append(QJsonArray::fromStringList(l));
  return QJsonObject{{"TextInfo", QJsonObject{{"Text", QJsonArray{"as typed"}},
                                              {"EdgeEnable", true},
                                              {"EdgeThickness", 100},
                                              {"EdgeColor", kOpaqueBlack},
                                              {"FontName", "DejaVu Sans"},
                                              {"FontColor", kOpaqueWhite},
                                              {"FontStyle", 0},
                                              {"FontAlign", "saRight"},
                                              {"WarterMarkList", perSource}}},
                     {"Align", align("amButtomRight", -2, -2)},
                     {"Mode", "wmManual"},
                     {"Scale", 35},
                     {"Opacity", 100}};
}

QJsonObject blurredShadow() {
  return QJsonObject{{"Angle", 45}, {"Distance", 15}, {"Opacity", 80}, {"Blur", 3}, {"Color", 0}};
}

class RunWatermark : public test::CliJobTest {
 protected:
  // The sample logo, written once into the scratch folder.
  QString logo() {
    const QString path = p("logo.png");
    if (QFile::exists(path)) return path;
    EXPECT_TRUE(test::sampleLogo().save(path));
    return path;
  }
  QJsonObject imageWatermark(const char* mode, double scale, QJsonObject where = {}) {
    QJsonObject w{{"ImageFileName", logo()}, {"Mode", mode}, {"Scale", scale}, {"Opacity", 100}};
    for (auto it = where.begin(); it != where.end(); ++it) w[it.key()] = it.value();
    return w;
  }
  // The 320 x 240 photograph (resized by `resize` when given) watermarked with `wm` (null:
  // none), written as PNG and read back.
  QImage render(const QJsonValue& wm, const QString& name, const QJsonObject& resize = {}) {
    QJsonObject job{{"Format", "ifPng"},
                    {"SrcFiles", QJsonArray{test::smallPhotoPath()}},
                    {"DesFiles", QJsonArray{p(name)}}};
    if (!resize.isEmpty()) job["PSizeInfo"] = resize;
    if (!wm.isNull()) job["PWMInfo"] = wm;
    runClean(job);
    return test::readPixels(p(name));
  }
};

TEST_F(RunWatermark, OutlinedTextWithABlurredShadowAtTheBottomRight) {
  QJsonObject text = textWatermark({{"Harbour view", "2024"}});
  text["Shadow"] = blurredShadow();
  text["Scale"] = 50;
  const QImage out = render(QJsonObject{{"TwmInfo", text}}, "out.png");
  ASSERT_EQ(out.size(), QSize(320, 240));
  EXPECT_TRUE(test::matchesGolden(out, "text_outlined_shadow_bottom_right"));
  // The text block, half the picture's width, and its shadow sit in the bottom-right corner,
  // 2 % of the picture (6 and 5 pixels) from its edges.
  const QRect changed = test::changedBounds(render(QJsonValue(), "plain.png"), out);
  EXPECT_NEAR(changed.left(), 320 - 6 - 160, 6) << changed.left();
  EXPECT_GT(changed.top(), 150);
  EXPECT_NEAR(changed.right(), 319 - 6, 6);
  EXPECT_NEAR(changed.bottom(), 239 - 5, 5);
}

TEST_F(RunWatermark, TiledImageAtHalfOpacity) {
  const QJsonObject wm{{"IwmInfo", imageWatermark("wmTile", 20, {{"Gap", 30}, {"Opacity", 50}})}};
  EXPECT_TRUE(test::matchesGolden(render(wm, "out.png"), "tiled_image_half_opacity"));
}

TEST_F(RunWatermark, TilesCoverThePictureWithTheOpacityBuiltIn) {
  // An opaque white tile without gap over black at 50 %: every pixel mid grey.
  QImage white(40, 20, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(white.save(p("white.png")));
  QImage black(200, 150, QImage::Format_RGB32);
  black.fill(Qt::black);
  test::writeQImage(p("black.png"), black);
  const QJsonObject wm{{"IwmInfo", QJsonObject{{"ImageFileName", p("white.png")},
                                               {"Mode", "wmTile"},
                                               {"Scale", 10},
                                               {"Gap", 0},
                                               {"Opacity", 50}}}};
  runClean(QJsonObject{{"Format", "ifPng"},
                       {"SrcFiles", QJsonArray{p("black.png")}},
                       {"DesFiles", QJsonArray{p("out.png")}},
                       {"PWMInfo", wm}});
  const QImage out = test::readPixels(p("out.png"));
  ASSERT_EQ(out.size(), QSize(200, 150));
  EXPECT_LT(test::shareWhere(out.rect(),
                             [&](int x, int y) {
                               return test::channelDelta(out.pixel(x, y), qRgb(128, 128, 128)) > 3;
                             }),
            0.01);
}

TEST_F(RunWatermark, WatermarksLieOnThePictureBandNotOnThePadding) {
  // 320 x 240 into 320 x 320 with the Center rule: the picture is the band of rows 40 to 279.
  const unsigned background = 0x00204060;
  const QRgb padding = qRgb(0x60, 0x40, 0x20);
  const QJsonObject center = bySize(320, 320, 2, background);
  QJsonObject wm{{"IwmInfo", imageWatermark("wmManual", 40, {{"Align", align("amTopLeft")}})},
                 {"TwmInfo", textWatermark({{"Harbour view", "2024"}})}};
  wm["TwmInfo"] = [&] {
    QJsonObject t = wm["TwmInfo"].toObject();
    t["Align"] = align("amButtomRight");
    return t;
  }();
  const QImage out = render(wm, "out.png", center);
  ASSERT_EQ(out.size(), QSize(320, 320));
  EXPECT_TRUE(test::matchesGolden(out, "band_on_center_resize"));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 0, 320, 40), padding));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 280, 320, 40), padding));
  // The logo starts at the band's top-left corner (its plate has a 2-pixel margin), the text
  // ends at the band's bottom-right corner.
  const QRect changed = test::changedBounds(render(QJsonValue(), "plain.png", center), out);
  EXPECT_NEAR(changed.left(), 2, 2);
  EXPECT_NEAR(changed.top(), 42, 2);
  EXPECT_NEAR(changed.right(), 319, 3);
  EXPECT_NEAR(changed.bottom(), 279, 3);
}

TEST_F(RunWatermark, AfterAQuarterTurnTheWatermarkFollowsThePicture) {
  // The band of the Center rule becomes the columns 40 to 279 when the file is turned by 90
  // degrees; the logo anchored top-left moves with it.
  const unsigned background = 0x00204060;
  const QJsonObject center = bySize(320, 320, 2, background);
  const auto turned = [&](const QJsonValue& wm, const QString& name) {
    QJsonObject job{
        {"Format", "ifPng"},
        {"SrcFiles", QJsonArray{test::smallPhotoPath()}},
        {"DesFiles", QJsonArray{p(name)}},
        {"PSizeInfo", center},
        {"PRotate",
         QJsonObject{{"InfoList", QJsonArray{QJsonObject{{"FileName", test::smallPhotoPath()},
                                                         {"Rotate", 90}}}}}}};
    if (!wm.isNull()) job["PWMInfo"] = wm;
    runClean(job);
    return test::readPixels(p(name));
  };
  const QImage out = turned(
      QJsonObject{{"IwmInfo", imageWatermark("wmManual", 40, {{"Align", align("amTopLeft")}})}},
      "out.png");
  ASSERT_EQ(out.size(), QSize(320, 320));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(0, 0, 40, 320), qRgb(0x60, 0x40, 0x20)));
  EXPECT_TRUE(test::allPixelsAre(out, QRect(280, 0, 40, 320), qRgb(0x60, 0x40, 0x20)));
  const QRect changed = test::changedBounds(turned(QJsonValue(), "plain.png"), out);
  EXPECT_NEAR(changed.left(), 42, 2);
  EXPECT_NEAR(changed.top(), 2, 2);
  // 40 % of the 240-pixel-wide band: a 96 x 48 logo.
  EXPECT_NEAR(changed.width(), 96 - 4, 3);
}

TEST_F(RunWatermark, WatermarksRotatedBy30Degrees) {
  QJsonObject text = textWatermark({{"Harbour view", "2024"}});
  text["Align"] = align("amTopLeft", 5, 10);
  text["Rotate"] = 30;
  const QJsonObject wm{
      {"IwmInfo", imageWatermark("wmManual", 50,
                                 {{"Align", align("amCenter")}, {"rotate", 30}, {"Opacity", 80}})},
      {"TwmInfo", text}};
  EXPECT_TRUE(test::matchesGolden(render(wm, "out.png"), "rotated_30"));
}

TEST_F(RunWatermark, EachSourceGetsItsOwnLines) {
  QFile::copy(test::smallPhotoPath(), p("a.jpg"));
  QFile::copy(test::smallPhotoPath(), p("b.jpg"));
  const auto run = [&](const QStringList& src, const QStringList& des,
                       const QList<QStringList>& lines) {
    QJsonObject job{{"Format", "ifPng"},
                    {"SrcFiles", QJsonArray::fromStringList(src)},
                    {"DesFiles", QJsonArray::fromStringList(des)},
                    {"PWMInfo", QJsonObject{{"TwmInfo", textWatermark(lines)}}}};
    runClean(job, static_cast<int>(src.size()));
  };
  run({p("a.jpg"), p("b.jpg")}, {p("a.png"), p("b.png")}, {{"ALPHA"}, {"BETA", "second line"}});
  run({p("b.jpg")}, {p("b-alone.png")}, {{"BETA", "second line"}});
  run({p("a.jpg")}, {p("a-alone.png")}, {{"ALPHA"}});
  const QImage a = test::readPixels(p("a.png")), b = test::readPixels(p("b.png"));
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(a, b);
  EXPECT_EQ(a, test::readPixels(p("a-alone.png")));
  EXPECT_EQ(b, test::readPixels(p("b-alone.png")));
}

}  // namespace
}  // namespace talvenor
