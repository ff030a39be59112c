/*
 * Exercises ThumbnailLoader, which decodes requested files off the caller's path. It reports each
 * one through thumbnailReady with the full width and height, or through thumbnailFailed with a
 * flag that tells a missing file from an undecodable one. Finished thumbnails stay in a cache
 * bounded in bytes and are read back with thumbnail(). ImageListModel is linked to a loader by
 * setThumbnailLoader, asks it for rows in requestThumbnails, and reflects the results through its
 * thumbnail roles, dataChanged and filesMissing. Results arrive through the event loop, so the
 * tests wait with waitFor or QTest::qWait.
 */
#include "thumbnail_loader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "image_list_model.h"
#include "list_fixtures.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

// Waits until `spy` has `n` signals (or 10 s).
bool waitFor(QSignalSpy& spy, int n) {
  // 200 waits of 50 ms give the 10 s bound. spy.wait runs the event loop, so queued signals get
  // delivered.
  for (int i = 0; i < 200 && spy.count() < n; ++i) spy.wait(50);
  return spy.count() >= n;
}

TEST(ThumbnailLoader, DecodesOnlyWhatIsAskedReducedToTheBox) {
  test::ScratchDir dir;
  QStringList files;
  for (int i = 0; i < 6; ++i)
    files << test::writePicture(dir.file(QStringLiteral("p%1.jpg").arg(i)), 300, 200);
  // The box is 64 x 64 and the cache holds 1 << 20 bytes, which is 1 MiB.
  ThumbnailLoader loader(QSize(64, 64), 1 << 20, 2);
  QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
  // files[4] is listed twice but decoded once, which gives exactly two signals; the count is
  // checked again after another 100 ms to catch late extras.
  loader.request({files[4], files[1], files[4]});
  ASSERT_TRUE(waitFor(ready, 2));
  QTest::qWait(100);
  EXPECT_EQ(ready.count(), 2);
  for (const QList<QVariant>& signal : ready) {
    // Signal arguments 1 and 2 carry the full picture size, not the thumbnail size.
    EXPECT_EQ(signal[1].toInt(), 300);
    EXPECT_EQ(signal[2].toInt(), 200);
  }
  // A 300 x 200 picture is limited by the width: its height becomes 200 x 64 / 300 = 42.67,
  // truncated to 42. files[0] was never requested.
  EXPECT_EQ(loader.thumbnail(files[4]).size(), QSize(64, 42));
  EXPECT_TRUE(loader.thumbnail(files[0]).isNull());
  EXPECT_EQ(loader.pendingCount(), 0);
  // Cached files are not decoded again.
  loader.request({files[4]});
  QTest::qWait(100);
  EXPECT_EQ(ready.count(), 2);
}

TEST(ThumbnailLoader, CacheStaysWithinItsBound) {
  test::ScratchDir dir;
  QStringList files;
  for (int i = 0; i < 20; ++i)
    files << test::writePicture(dir.file(QStringLiteral("c%1.png").arg(i)), 128, 128);
  // This allows 4 bytes per pixel of a 128 x 128 thumbnail, 327680 bytes in all.
  const qint64 bound = 5 * 128 * 128 * 4;  // five thumbnails
  ThumbnailLoader loader(QSize(128, 128), bound, 2);
  QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
  loader.request(files);
  ASSERT_TRUE(waitFor(ready, 20));
  EXPECT_LE(loader.cachedBytes(), bound);
  EXPECT_FALSE(loader.thumbnail(files.last()).isNull());  // the latest stay
  EXPECT_TRUE(loader.thumbnail(files.first()).isNull());
}

TEST(ThumbnailLoader, FailuresTellMissingFromUndecodable) {
  test::ScratchDir dir;
  const QString broken = dir.file("broken.jpg");
  test::writeBytes(broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
  const QString gone = test::writePicture(dir.file("gone.jpg"));
  // The file is written and then removed, so the path is well formed but absent.
  QFile::remove(gone);
  ThumbnailLoader loader(QSize(64, 64));
  QSignalSpy failed(&loader, &ThumbnailLoader::thumbnailFailed);
  loader.request({broken, gone});
  ASSERT_TRUE(waitFor(failed, 2));
  QMap<QString, bool> missing;
  for (const QList<QVariant>& signal : failed) missing[signal[0].toString()] = signal[1].toBool();
  // Each default is the opposite of the expected value, so a file that never reported a failure
  // also fails the check.
  EXPECT_FALSE(missing.value(broken, true));
  EXPECT_TRUE(missing.value(gone, false));
}

// Thumbnails come out upright whatever the EXIF orientation, so the list shows a portrait photo
// standing; the full size is that of the upright picture.
TEST(ThumbnailLoader, UprightForEveryOrientation) {
  const QString folder = test::testDataDir() + QStringLiteral("/orientation");
  QStringList files;
  for (int i = 1; i <= 8; ++i) files << folder + QStringLiteral("/portrait_%1.jpg").arg(i);
  ImageListModel model;
  ThumbnailLoader loader(QSize(64, 64));
  model.setThumbnailLoader(&loader);
  test::ScriptedProgress progress;
  model.AddImages(TAddImageInfo{mdAddSelected, files, {}, false}, progress, nullptr);
  ASSERT_EQ(model.count(), 8);
  QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
  // Rows 0 to 7 inclusive cover all eight files.
  model.requestThumbnails(0, 7);
  ASSERT_TRUE(waitFor(ready, 8));
  const QImage reference = loader.thumbnail(files[0]);
  ASSERT_FALSE(reference.isNull());
  EXPECT_LT(reference.width(), reference.height());
  for (int i = 0; i < 8; ++i) {
    const QSize full = model.fullSize(i);
    EXPECT_LT(full.width(), full.height()) << i + 1;
    const QImage thumb = loader.thumbnail(files[i]).convertToFormat(reference.format());
    ASSERT_EQ(thumb.size(), reference.size()) << i + 1;
    // Compare the average colour of the four quarters with those of the upright sample.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
      const QRect quarter(corner.x() * thumb.width() / 2, corner.y() * thumb.height() / 2,
                          thumb.width() / 2, thumb.height() / 2);
      auto mean = [&](const QImage& image) {
        long sum = 0;
        for (int y = quarter.top(); y <= quarter.bottom(); ++y)
          for (int x = quarter.left(); x <= quarter.right(); ++x) sum += qGray(image.pixel(x, y));
        // This is the integer mean of qGray over the quarter. Each quarter of every orientation
        // must be within 20 of the same quarter of portrait_1.
        return sum / (quarter.width() * quarter.height());
      };
      EXPECT_NEAR(mean(thumb), mean(reference), 20) << "portrait_" << i + 1;
    }
  }
}

TEST(ThumbnailLoader, ModelShowsThumbnailsOfRequestedRows) {
  test::ScratchDir dir;
  QStringList files;
  for (int i = 0; i < 5; ++i)
    files << test::writePicture(dir.file(QStringLiteral("m%1.jpg").arg(i)), 90, 60);
  ImageListModel model;
  ThumbnailLoader loader(QSize(45, 45));
  model.setThumbnailLoader(&loader);
  test::ScriptedProgress progress;
  model.AddImages(TAddImageInfo{mdAddSelected, files, {}, false}, progress, nullptr);
  // Before any request, every row reports Pending.
  EXPECT_EQ(model.index(1).data(ImageListModel::ThumbnailStateRole).toInt(),
            ImageListModel::ThumbnailPending);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.requestThumbnails(1, 2);
  // One dataChanged is expected for each requested row, 1 and 2.
  ASSERT_TRUE(waitFor(changed, 2));
  // A 90 x 60 picture is halved to 45 x 30 to fit the 45 x 45 box.
  EXPECT_EQ(model.index(1).data(ImageListModel::ThumbnailRole).value<QImage>().size(),
            QSize(45, 30));
  EXPECT_EQ(model.index(2).data(ImageListModel::ThumbnailStateRole).toInt(),
            ImageListModel::ThumbnailReady);
  // Row 0 was never requested, so its thumbnail stays null.
  EXPECT_TRUE(model.index(0).data(ImageListModel::ThumbnailRole).value<QImage>().isNull());

  // A file deleted behind the list's back is announced, not silently dropped.
  QSignalSpy missing(&model, &ImageListModel::filesMissing);
  QFile::remove(files[4]);
  model.requestThumbnails(4, 4);
  ASSERT_TRUE(waitFor(missing, 1));
  EXPECT_EQ(missing[0][0].toStringList(), QStringList{files[4]});
  // The row stays in the list; the model only reports the path.
  EXPECT_EQ(model.count(), 5);
}

}  // namespace
}  // namespace talvenor
