// The golden-image comparison of the test support: what it lets pass and what it catches.
#include "golden_image.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace talvenor {
namespace {

// Builds the golden picture as a 64 x 48 gradient: red is x * 3 (0 to 189), green is y * 4 (0 to
// 188) and blue stays 128. Every pixel therefore differs from its neighbours, so a shifted or
// resized image cannot match by chance.
QImage gradient() {
  QImage image(64, 48, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 3, y * 4, 128));
  return image;
}

TEST(GoldenImage, SmallEdgeChangesPassAndShiftsOrOutliersFail) {
  test::ScratchDir dir;
  // The golden is saved as g.png in the first folder, and the comparison receives it by the name
  // "g".
  const test::GoldenFolders folders{dir.path(), dir.file("failures")};
  const QImage golden = gradient();
  ASSERT_TRUE(golden.save(dir.file("g.png")));
  // Each variant starts as a copy of the golden. QImage detaches on setPixel, so the golden itself
  // is never altered.
  const auto changed = [&](auto&& change) {
    QImage image = golden;
    change(image);
    return image;
  };
  const struct {
    const char* label;
    QImage image;
    bool passes;
  } cases[] = {
      {"identical", golden, true},
      {"a few pixels moved a little", changed([](QImage& i) {
         // Changes six of the 3072 pixels, in row 0, each by 10 levels of red.
         for (int x = 0; x < 6; ++x) i.setPixel(x, 0, qRgb(x * 3 + 10, 0, 128));
       }),
       true},
      {"everything 1 level off", changed([](QImage& i) {
         // Raises red by one level on every pixel. The largest value, 63 * 3 + 1 = 190, stays in
         // range.
         for (int y = 0; y < i.height(); ++y)
           for (int x = 0; x < i.width(); ++x) i.setPixel(x, y, qRgb(x * 3 + 1, y * 4, 128));
       }),
       true},
      {"everything 20 levels off", changed([](QImage& i) {
         // Moves blue from 128 to 148 on every pixel, so a small difference spread over the whole
         // image must fail.
         for (int y = 0; y < i.height(); ++y)
           for (int x = 0; x < i.width(); ++x) i.setPixel(x, y, qRgb(x * 3, y * 4, 148));
       }),
       false},
      {"one pixel of another colour",
       changed([](QImage& i) { i.setPixel(30, 20, qRgb(255, 0, 0)); }), false},
      {"other size", golden.copy(0, 0, 60, 48), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The result is tested only as a truth value, which the table expects to be true for a pass.
    EXPECT_EQ(static_cast<bool>(test::compareWithGolden(c.image, "g", folders, 4, 0.005, 40)),
              c.passes);
  }
}

}  // namespace
}  // namespace talvenor
