/*
 * Checks TPBPreviewmanager, which keeps a set of registered file names around a centre of a
 * picture list and turns each into a preview reduced to a box. CreatePreview only records a name.
 * GetPreview decodes a registered name on its first call and keeps the result until the entry is
 * removed; an unregistered file is decoded on every call and never cached. Sizes and scales can be
 * asked for before decoding, and then they come from the file. Each test builds its own manager,
 * mostly through windowManager, and writes its pictures into a fresh ScratchDir.
 */
#include "preview_manager.h"

#include <QColor>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include "imaging.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Writes a w x h image, left half `left`, right half `right`, in the format of the extension.
QString writeImage(const test::ScratchDir& dir, const QString& name, int w, int h,
                   QColor left = Qt::red, QColor right = Qt::blue) {
  // This draws the same two-colour layout as writePicture in the fixtures, but with chosen
  // colours. It saves straight under `name` with no rename, so the extension decides the written
  // format.
  QImage picture(w, h, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, w / 2, h, left);
  painter.fillRect(w / 2, 0, w - w / 2, h, right);
  painter.end();
  imaging::WorkImage image;
  EXPECT_FALSE(imaging::fromQImage(image, picture));
  const QString path = dir.file(name);
  const imaging::ImageError error = imaging::saveImage(image, path);
  EXPECT_FALSE(error) << error.Message.toStdString();
  return path;
}

// Gives n distinct names padded to three digits, so 7 becomes /pictures/007.jpg; none of these
// files exists on disk.
QStringList numberedList(int n) {
  QStringList list;
  for (int i = 0; i < n; ++i)
    list << QStringLiteral("/pictures/%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
  return list;
}

// The main window's set-up.
TPBPreviewmanager windowManager() {
  TPBPreviewmanager manager;
  // Uses an 800 x 800 box, keeps 10 entries before the centre and 20 after it, and resamples with
  // the nearest neighbour.
  manager.Initialize(800, 800, 10, 20, imaging::ResampleFilter::Nearest);
  return manager;
}

// A tolerance of 12 per channel lets JPEG loss pass while still telling red from blue.
bool near(QRgb actual, QColor expected) {
  return std::abs(qRed(actual) - expected.red()) <= 12 &&
         std::abs(qGreen(actual) - expected.green()) <= 12 &&
         std::abs(qBlue(actual) - expected.blue()) <= 12;
}

TEST(PreviewManager, Defaults) {
  // A manager that was never initialised has a 600 x 600 box and the same 10 / 20 window as
  // windowManager, and it caches nothing.
  TPBPreviewmanager manager;
  EXPECT_EQ(manager.thumbWidth(), 600);
  EXPECT_EQ(manager.thumbHeight(), 600);
  EXPECT_EQ(manager.front(), 10);
  EXPECT_EQ(manager.back(), 20);
  EXPECT_TRUE(manager.cachedFiles().isEmpty());
}

TEST(PreviewManager, WindowAroundTheCentre) {
  const QStringList list = numberedList(100);
  const struct {
    const char* label;
    int centre;
    int first, last;  // list entries cached afterwards
  } cases[] = {{"middle", 50, 40, 70},
               {"no centre", -1, 0, 19},
               {"start", 0, 0, 20},
               {"near the end", 95, 85, 99},
               {"last", 99, 89, 99}};
  // With front 10 and back 20, centre 50 keeps entries 40..70, which is 31 of them. Near either
  // end the window is cut at the list bounds rather than shifted: 0 keeps 0..20 and 95 keeps
  // 85..99. Without a centre, the first 20 entries are kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TPBPreviewmanager manager = windowManager();
    // A file that is not in the list stays whatever the centre.
    manager.CreatePreview(QStringLiteral("/elsewhere/kept.png"));
    // Start from a full cache, so that dropping is seen as well as registering.
    for (const QString& file : list) manager.CreatePreview(file);
    manager.PreviewCenterChange(c.centre, list);
    QStringList expected{QStringLiteral("/elsewhere/kept.png")};
    for (int i = c.first; i <= c.last; ++i) expected << list[i];
    // Registration order is kept, which is why the expected list starts with kept.png, the first
    // name registered.
    QStringList cached = manager.cachedFiles();
    EXPECT_EQ(cached, expected);
  }
}

TEST(PreviewManager, MovingTheCentreKeepsTheOverlap) {
  const QStringList list = numberedList(100);
  TPBPreviewmanager manager = windowManager();
  manager.PreviewCenterChange(50, list);
  // The window moves from 40..70 to 45..75. It still holds 31 entries: 40..44 are dropped and
  // 71..75 are added.
  manager.PreviewCenterChange(55, list);
  EXPECT_EQ(manager.cachedFiles().size(), 31);
  EXPECT_FALSE(manager.PreviewExists(list[44]));
  EXPECT_TRUE(manager.PreviewExists(list[45]));
  EXPECT_TRUE(manager.PreviewExists(list[75]));
  manager.PreviewCenterChange(5, QStringList{});  // an empty list changes nothing
  EXPECT_EQ(manager.cachedFiles().size(), 31);
  manager.RemoveAllPreview();
  EXPECT_TRUE(manager.cachedFiles().isEmpty());
}

TEST(PreviewManager, EntriesAreExactNamesAndDeferred) {
  TPBPreviewmanager manager = windowManager();
  // Registering the same name twice makes one entry. Names that differ only in case are separate
  // entries, and lookups compare them exactly.
  manager.CreatePreview(QStringLiteral("/a/Photo.jpg"));
  manager.CreatePreview(QStringLiteral("/a/Photo.jpg"));
  manager.CreatePreview(QStringLiteral("/a/photo.jpg"));
  EXPECT_EQ(manager.cachedFiles().size(), 2);
  EXPECT_EQ(manager.IndexOfPreview(QStringLiteral("/a/photo.jpg")), 1);
  EXPECT_EQ(manager.IndexOfPreview(QStringLiteral("/a/PHOTO.jpg")), -1);
  EXPECT_FALSE(manager.isDecoded(QStringLiteral("/a/Photo.jpg")));  // missing, never decoded
  manager.RemovePreview(QStringLiteral("/a/Photo.jpg"));
  EXPECT_EQ(manager.cachedFiles(), QStringList{QStringLiteral("/a/photo.jpg")});
}

TEST(PreviewManager, ReducedPreviewsAndScale) {
  test::ScratchDir dir;
  // pw x ph is the expected preview size, and scale is the original width over the preview width,
  // so 4000 / 800 = 5. The aspect ratio is kept and nothing is enlarged. For 801 x 10 the factor
  // 800 / 801 truncates 801 down to 799, and 10 x 0.99875 = 9.99 down to 9, just as in the tall
  // case.
  const struct {
    const char* label;
    QString name;
    int w, h;
    int pw, ph;
    float scale;
  } cases[] = {
      {"wide jpeg", QStringLiteral("wide.jpg"), 4000, 1000, 800, 200, 5.0f},
      // 800 / 1800 held as a double is a little under 4/9: both sides truncate one lower.
      {"tall png", QStringLiteral("tall.png"), 900, 1800, 399, 799, 900.0f / 399.0f},
      {"small png not enlarged", QStringLiteral("small.png"), 400, 300, 400, 300, 1.0f},
      {"box-sized jpeg", QStringLiteral("box.jpg"), 800, 800, 800, 800, 1.0f},
      {"one column too wide", QStringLiteral("wider.png"), 801, 10, 799, 9, 801.0f / 799.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = writeImage(dir, c.name, c.w, c.h);
    TPBPreviewmanager manager = windowManager();

    // Without an entry the sizes come from the file.
    int tw = -1, th = -1;
    manager.GetImageThumbSize(path, tw, th);
    EXPECT_EQ(tw, c.pw);
    EXPECT_EQ(th, c.ph);
    EXPECT_FLOAT_EQ(manager.GetImageScale(path), c.scale);

    manager.CreatePreview(path);
    EXPECT_FLOAT_EQ(manager.GetImageScale(path), c.scale);  // registered, not decoded yet
    imaging::WorkImage view;
    // The first GetPreview on a registered entry decodes it. After that, isDecoded is true and the
    // size equals the one predicted from the file.
    ASSERT_TRUE(manager.GetPreview(path, view));
    EXPECT_TRUE(manager.isDecoded(path));
    EXPECT_EQ(view.width(), c.pw);
    EXPECT_EQ(view.height(), c.ph);
    manager.GetImageThumbSize(path, tw, th);
    EXPECT_EQ(tw, c.pw);
    EXPECT_EQ(th, c.ph);
    EXPECT_FLOAT_EQ(manager.GetImageScale(path), c.scale);
    // Fitting is needed exactly when the preview was reduced, that is, when the scale differs from
    // 1.
    EXPECT_EQ(manager.IsNeededToFit(path, 800, 800), c.scale != 1.0f);

    // The reduction keeps the picture: red on the left, blue on the right.
    const QImage pixels = imaging::toQImage(view);
    // Samples are taken at a quarter and at three quarters of the width, well away from the colour
    // border.
    EXPECT_TRUE(near(pixels.pixel(c.pw / 4, c.ph / 2), Qt::red));
    EXPECT_TRUE(near(pixels.pixel(c.pw * 3 / 4, c.ph / 2), Qt::blue));
  }
}

TEST(PreviewManager, FitTest) {
  const struct {
    int iw, ih, vw, vh;
    bool fit;
  } cases[] = {{801, 10, 800, 800, true},
               {800, 800, 800, 800, false},
               {10, 801, 800, 800, true},
               {0, 0, 800, 800, false}};
  // The static form compares raw sizes with the box. One column or row beyond 800 is enough to
  // need fitting, and a 0 x 0 picture never needs it.
  for (const auto& c : cases)
    EXPECT_EQ(TPBPreviewmanager::IsNeededToFit(c.iw, c.ih, c.vw, c.vh), c.fit)
        << c.iw << " x " << c.ih;
}

TEST(PreviewManager, DecodedOnceAndKept) {
  test::ScratchDir dir;
  // A 1600 x 1200 picture is halved to 800 x 600, so the sampled pixel (100, 300) lies in the left
  // half.
  const QString path = writeImage(dir, QStringLiteral("photo.jpg"), 1600, 1200);
  TPBPreviewmanager manager = windowManager();
  manager.CreatePreview(path);
  imaging::WorkImage first;
  ASSERT_TRUE(manager.GetPreview(path, first));

  // The file changes on disk: the cached preview is still the one decoded first.
  writeImage(dir, QStringLiteral("photo.jpg"), 1600, 1200, Qt::green, Qt::green);
  imaging::WorkImage again;
  ASSERT_TRUE(manager.GetPreview(path, again));
  EXPECT_TRUE(near(imaging::toQImage(again).pixel(100, 300), Qt::red));

  // Dropping and registering the file again decodes the new content.
  manager.RemovePreview(path);
  manager.CreatePreview(path);
  imaging::WorkImage fresh;
  ASSERT_TRUE(manager.GetPreview(path, fresh));
  EXPECT_TRUE(near(imaging::toQImage(fresh).pixel(100, 300), Qt::green));
}

TEST(PreviewManager, UnreadableFilesLeaveTheViewAlone) {
  test::ScratchDir dir;
  const QString good = writeImage(dir, QStringLiteral("good.png"), 50, 40);
  // This is a .jpg whose content cannot be decoded; the missing file is never written at all.
  const QString corrupt = dir.file(QStringLiteral("corrupt.jpg"));
  {
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 not really a jpeg");
  }
  const QString missing = dir.file(QStringLiteral("missing.jpg"));

  for (const QString& path : {corrupt, missing}) {
    SCOPED_TRACE(path.toStdString());
    // Each unreadable file is tried both unregistered and registered. Either way GetPreview fails
    // and leaves the output image as it was, sizes read 0 x 0, the scale is 1, and only
    // PreviewExists reflects the registration.
    for (const bool registered : {false, true}) {
      TPBPreviewmanager manager = windowManager();
      if (registered) manager.CreatePreview(path);
      imaging::WorkImage view;
      ASSERT_TRUE(manager.GetPreview(good, view));
      EXPECT_FALSE(manager.GetPreview(path, view));
      EXPECT_EQ(view.width(), 50);  // still the previous picture
      QImage plain(7, 7, QImage::Format_RGB32);
      EXPECT_FALSE(manager.GetPreview(path, plain));
      EXPECT_EQ(plain.width(), 7);
      EXPECT_FLOAT_EQ(manager.GetImageScale(path), 1.0f);
      int tw = -1, th = -1;
      manager.GetImageThumbSize(path, tw, th);
      EXPECT_EQ(tw, 0);
      EXPECT_EQ(th, 0);
      EXPECT_FALSE(manager.IsNeededToFit(path, 1, 1));
      EXPECT_EQ(manager.PreviewExists(path), registered);
    }
  }
}

TEST(PreviewManager, PlainViewIsScaledToTheBox) {
  test::ScratchDir dir;
  const QString small = writeImage(dir, QStringLiteral("small.png"), 400, 300);
  const QString wide = writeImage(dir, QStringLiteral("wide.jpg"), 4000, 1000);
  TPBPreviewmanager manager = windowManager();
  QImage view;
  ASSERT_TRUE(manager.GetPreview(small, view));
  // The QImage overload scales to the box in both directions, so 400 x 300 is enlarged to 800 x
  // 600. The WorkImage overload keeps it at 400 x 300.
  EXPECT_EQ(view.size(), QSize(800, 600));  // enlarged
  ASSERT_TRUE(manager.GetPreview(wide, view));
  EXPECT_EQ(view.size(), QSize(800, 200));
  EXPECT_TRUE(manager.cachedFiles().isEmpty());  // nothing is cached by these calls
}

TEST(PreviewManager, UnregisteredFilesAreReducedButNotCached) {
  test::ScratchDir dir;
  const QString wide = writeImage(dir, QStringLiteral("wide.jpg"), 4000, 1000);
  TPBPreviewmanager manager = windowManager();
  imaging::WorkImage view;
  // Without an entry, the WorkImage overload still reduces 4000 x 1000 to 800 x 200, yet it
  // registers nothing.
  ASSERT_TRUE(manager.GetPreview(wide, view));
  EXPECT_EQ(view.width(), 800);
  EXPECT_EQ(view.height(), 200);
  EXPECT_TRUE(manager.cachedFiles().isEmpty());
}

}  // namespace
}  // namespace talvenor
