// Colour profiles and CMYK sources: pixels described by an embedded profile are turned into sRGB
// while loading (compared with Qt's own colour-managed conversion), and CMYK pictures (PSD, JPEG
// with and without the Adobe marker) come out in their colours, not dark.
#include <cstdio>
#include <vector>

#include <QColorSpace>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Colours inside both gamuts but far enough from sRGB's primaries that a missing conversion
// shows (several units per channel).
const QColor kPatches[] = {QColor(200, 80, 60),   QColor(60, 180, 70),   QColor(90, 90, 200),
                           QColor(230, 210, 120), QColor(128, 128, 128), QColor(40, 120, 160)};
constexpr int kPatchSide = 16;

QImage patches() {
  QImage image(kPatchSide * int(std::size(kPatches)), kPatchSide, QImage::Format_RGB888);
  for (int i = 0; i < int(std::size(kPatches)); ++i)
    for (int y = 0; y < kPatchSide; ++y)
      for (int x = 0; x < kPatchSide; ++x) image.setPixelColor(i * kPatchSide + x, y, kPatches[i]);
  return image;
}

QColor patchAt(const QImage& image, int i) {
  return image.pixelColor(i * kPatchSide + kPatchSide / 2, kPatchSide / 2);
}

int maxChannelDifference(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

QImage loaded(const QString& path) {
  imaging::WorkImage image;
  const imaging::ImageError error = imaging::loadImage(path, image);
  EXPECT_FALSE(error) << path.toStdString() << ": " << error.Message.toStdString();
  return imaging::toQImage(image).convertToFormat(QImage::Format_RGB888);
}

TEST(ColourProfiles, WideGamutSourcesAreTurnedIntoSrgb) {
  test::ScratchDir dir;
  const struct {
    const char* name;
    QColorSpace::NamedColorSpace space;
  } spaces[] = {{"display_p3", QColorSpace::DisplayP3}, {"adobe_rgb", QColorSpace::AdobeRgb}};
  for (const auto& space : spaces) {
    for (const char* ext : {"png", "jpg"}) {
      SCOPED_TRACE(std::string(space.name) + "." + ext);
      // The patch numbers taken as values of the wide-gamut space, tagged with its profile.
      QImage tagged = patches();
      tagged.setColorSpace(QColorSpace(space.space));
      const QString path = dir.file(QString::fromLatin1(space.name) + u'.' + QLatin1String(ext));
      ASSERT_TRUE(tagged.save(path, nullptr, 100));
      QImage reread(path);
      ASSERT_TRUE(reread.colorSpace().isValid()) << "the file carries no profile";

      // Independent conversion: Qt's colour management.
      const QImage expected = reread.convertedToColorSpace(QColorSpace(QColorSpace::SRgb))
                                  .convertToFormat(QImage::Format_RGB888);
      const QImage actual = loaded(path);
      ASSERT_EQ(actual.size(), expected.size());
      int worst = 0, moved = 0;
      for (int i = 0; i < int(std::size(kPatches)); ++i) {
        worst = std::max(worst, maxChannelDifference(patchAt(actual, i), patchAt(expected, i)));
        moved = std::max(moved, maxChannelDifference(patchAt(expected, i), patchAt(reread, i)));
      }
      EXPECT_LE(worst, 3);
      EXPECT_GE(moved, 10) << "the fixture does not tell converted from unconverted pixels";
    }
  }
}

TEST(ColourProfiles, SrgbProfileKeepsThePixels) {
  test::ScratchDir dir;
  QImage tagged = patches();
  tagged.setColorSpace(QColorSpace(QColorSpace::SRgb));
  const QString path = dir.file(QStringLiteral("srgb.png"));
  ASSERT_TRUE(tagged.save(path));
  const QImage actual = loaded(path);
  for (int i = 0; i < int(std::size(kPatches)); ++i)
    EXPECT_EQ(maxChannelDifference(patchAt(actual, i), kPatches[i]), 0);
}

// A CMYK JPEG written with libjpeg, with or without the Adobe marker. The samples are stored
// inverted in both, as Photoshop does: readers (libvips, ImageMagick) take every CMYK JPEG that
// way, marker or not, and so do we.
void writeCmykJpeg(const QString& path, const std::vector<std::uint8_t>& cmyk, int width,
                   int height, bool adobe) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_CMYK);
  cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::uint8_t v = cmyk[std::size_t(y) * row.size() + i];
      row[i] = std::uint8_t(255 - v);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

TEST(ColourProfiles, CmykPsdAndBothCmykJpegKindsComeOutInTheirColours) {
  test::ScratchDir dir;
  // The patches in plain CMYK by the device formula (K from the brightest channel).
  const QImage rgb = patches();
  std::vector<std::uint8_t> cmyk;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QColor c = rgb.pixelColor(x, y);
      const double r = c.redF(), g = c.greenF(), b = c.blueF();
      const double k = 1 - std::max({r, g, b});
      const auto part = [&](double v) { return k >= 1 ? 0.0 : (1 - v - k) / (1 - k); };
      for (const double v : {part(r), part(g), part(b), k})
        cmyk.push_back(std::uint8_t(std::lround(v * 255)));
    }
  writeCmykJpeg(dir.file(QStringLiteral("adobe.jpg")), cmyk, rgb.width(), rgb.height(), true);
  writeCmykJpeg(dir.file(QStringLiteral("plain.jpg")), cmyk, rgb.width(), rgb.height(), false);
  const QImage adobe = loaded(dir.file(QStringLiteral("adobe.jpg")));
  const QImage plain = loaded(dir.file(QStringLiteral("plain.jpg")));

  // The PSD made by ImageMagick from the same picture.
  const QString png = dir.file(QStringLiteral("patches.png"));
  const QString psd = dir.file(QStringLiteral("cmyk.psd"));
  ASSERT_TRUE(rgb.save(png));
  int exitCode = -1;
  test::runTool(QStringLiteral("convert"),
                {png, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), psd}, &exitCode);
  const bool havePsd = exitCode == 0 && QFile::exists(psd);
  const QImage fromPsd = havePsd ? loaded(psd) : QImage();

  for (int i = 0; i < int(std::size(kPatches)); ++i) {
    SCOPED_TRACE(kPatches[i].name().toStdString());
    // Both JPEG kinds agree, and an untagged CMYK picture is shown through a generic press
    // profile: near its colours, never dark or inverted.
    EXPECT_LE(maxChannelDifference(patchAt(adobe, i), patchAt(plain, i)), 2);
    EXPECT_LE(maxChannelDifference(patchAt(adobe, i), kPatches[i]), 60)
        << patchAt(adobe, i).name().toStdString();
    if (havePsd) {
      EXPECT_LE(maxChannelDifference(patchAt(fromPsd, i), patchAt(adobe, i)), 3)
          << patchAt(fromPsd, i).name().toStdString();
    }
  }
}

}  // namespace
}  // namespace talvenor
