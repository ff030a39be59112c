/*
 * These tests cover the path and name helpers, folder scanning, and ImageListModel itself: adding,
 * removing, moving, rotating and sorting entries. Every test writes real pictures into scratch
 * folders, so the model's validity and size checks read actual image data. addFiles runs AddImages
 * in selected-files mode with a fresh scripted progress and an optional recording report.
 * namedModel builds a model over small pictures in a single shared folder. Many tests also check
 * that indexOf agrees with every row after a change, that is, that the model's path-to-row lookup
 * is kept in step.
 */
#include "image_list_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "image_paths.h"
#include "list_fixtures.h"
#include "local_files.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

using test::RecordingReport;
using test::ScriptedProgress;
using test::writePicture;

// The report may be null; the tests that pass nullptr only check the model and the result.
ImageListModel::AddResult addFiles(ImageListModel& model, const QStringList& files,
                                   RecordingReport* report = nullptr) {
  ScriptedProgress progress;
  TAddImageInfo info;
  info.Mode = mdAddSelected;
  info.ImageFiles = files;
  return model.AddImages(info, progress, report);
}

QStringList captions(const ImageListModel& model) {
  QStringList names;
  // Captions are bare file names, so tests can compare orders without the scratch folder's path.
  for (const QString& path : model.fileNames()) names << QFileInfo(path).fileName();
  return names;
}

// ---- Paths and names ----------------------------------------------------------------------------

TEST(ImagePaths, OnePathPerFileWithoutResolvingLinks) {
  // Repeated slashes, "." segments and a trailing slash are removed and letter case is kept. ".."
  // is left alone, because resolving it through x would give the wrong file if x is a link.
  struct Case {
    const char* given;
    const char* clean;
  } cases[] = {
      {"/a//b.jpg", "/a/b.jpg"},
      {"/a/./b.jpg", "/a/b.jpg"},
      {"/a/b.jpg", "/a/b.jpg"},
      {"//a///./b.JPG", "/a/b.JPG"},
      {"/a/x/../b.jpg", "/a/x/../b.jpg"},  // ".." kept: x may be a link
      {"/a/b/", "/a/b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CleanImagePath(QString::fromUtf8(c.given)), QString::fromUtf8(c.clean)) << c.given;
  // A relative path is anchored at the current directory.
  EXPECT_EQ(CleanImagePath(QStringLiteral("rel/x.jpg")), QDir::currentPath() + "/rel/x.jpg");
}

TEST(ImagePaths, NameOrderFoldsOnlyAsciiCapitals) {
  // Only A-Z are lowered: "É" has no ASCII capital, so it stays as it is in the key.
  EXPECT_EQ(NameSortKey(QStringLiteral("ABC.JPG")), QStringLiteral("abc.jpg"));
  EXPECT_EQ(NameSortKey(QStringLiteral("ÉTÉ.jpg")), QStringLiteral("ÉtÉ.jpg"));  // not folded
  EXPECT_LT(CompareNames(QStringLiteral("a.jpg"), QStringLiteral("B.jpg")), 0);
  // Equal keys fall back to an exact comparison, where 'B' (0x42) sorts before 'b' (0x62).
  EXPECT_LT(CompareNames(QStringLiteral("B.jpg"), QStringLiteral("b.jpg")), 0);  // exact as tie
}

TEST(ImagePaths, ScanFolderInNameOrderImagesBeforeSubfolders) {
  test::ScratchDir dir;
  // c.txt is not an image and must be left out of every scan.
  for (const char* name :
       {"b.jpg", "A.png", "c.txt", "sub2/z.jpg", "sub1/y.gif", "sub1/deep/x.bmp", "sub1/a.tif"})
    writePicture(dir.file(QString::fromUtf8(name)));
  // A folder named like an image must not be listed as one.
  QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));            // a folder with an image's name
  // sub2/loop points back at the root. The recursive scan must neither loop forever nor list a
  // file twice through it.
  QFile::link(dir.path(), dir.file(QStringLiteral("sub2/loop")));  // a cycle through a link

  const QString root = dir.path();
  // Without recursion only top-level images appear, in folded name order, so A.png comes before
  // b.jpg.
  EXPECT_EQ(ScanFolder(root, false), (QStringList{root + "/A.png", root + "/b.jpg"}));
  // A trailing slash on the root still gives single-slash paths. A folder's own images come before
  // its subfolders: sub1/a.tif and sub1/y.gif come before sub1/deep/x.bmp, and all of sub1 comes
  // before sub2.
  EXPECT_EQ(ScanFolder(root + "/", true),
            (QStringList{root + "/A.png", root + "/b.jpg", root + "/sub1/a.tif",
                         root + "/sub1/y.gif", root + "/sub1/deep/x.bmp", root + "/sub2/z.jpg"}));
  EXPECT_TRUE(ScanFolder(root + "/missing", true).isEmpty());
  std::atomic_bool cancelled = true;
  // A cancel flag that is already set yields an empty list.
  EXPECT_TRUE(ScanFolder(root, true, &cancelled).isEmpty());
}

// A name that is not valid UTF-8 (a Latin-1 "é" is the byte 0xE9) is listed, with its bytes kept,
// and its picture is added like any other.
TEST(ImagePaths, ANameThatIsNotUtf8IsScannedAndAdded) {
  test::ScratchDir dir;
  const QByteArray bytes = test::fileBytes(writePicture(dir.file("made.png"), 20, 10));
  // 0xE9 alone is not valid UTF-8, so the name has to be built as raw local bytes.
  const QByteArray local = QFile::encodeName(dir.path()) + "/caf\xe9.png";
  // POSIX open is used so that the bytes reach the file system as they are; O_EXCL makes the call
  // fail if the name already exists.
  const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
  ::close(fd);

  const QStringList found = ScanFolder(dir.path(), false);
  ASSERT_EQ(found.size(), 2);
  // "caf…" sorts before "made.png". EncodeFileName must turn the listed path back into exactly the
  // bytes on disk.
  EXPECT_EQ(EncodeFileName(found[0]), local);
  EXPECT_EQ(found[1], dir.file("made.png"));
  ImageListModel model;
  const auto result = addFiles(model, {found[0]});
  EXPECT_TRUE(result.Invalid.isEmpty());
  EXPECT_EQ(model.fileNames(), QStringList{found[0]});
  ::unlink(local.constData());
}

// ---- Adding -------------------------------------------------------------------------------------

TEST(ImageListModel, AddsInOrderWithCaptionsAndSizes) {
  test::ScratchDir dir;
  const QString a = writePicture(dir.file("a.jpg"), 40, 30);
  const QString b = writePicture(dir.file("sub/b.png"), 20, 50);
  ImageListModel model;
  RecordingReport report;
  // Files are added in the order given, b before a, not sorted.
  const auto result = addFiles(model, {b, a}, &report);
  EXPECT_EQ(result.Added, 2);
  EXPECT_EQ(report.shown, 0);
  EXPECT_EQ(model.fileNames(), (QStringList{b, a}));
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("b.png"));
  // fullSize is the picture's pixel size read from the file, here 20 x 50.
  EXPECT_EQ(model.fullSize(0), QSize(20, 50));
  EXPECT_EQ(model.fullSize(1), QSize(40, 30));
  EXPECT_EQ(model.status(), msIdle);
}

TEST(ImageListModel, DuplicatesAreExactCleanedPaths) {
  test::ScratchDir dir;
  const QString a = writePicture(dir.file("a.jpg"));
  const QString upper = writePicture(dir.file("A.jpg"));
  ImageListModel model;
  addFiles(model, {a});

  RecordingReport report;
  // Both spellings clean to a.jpg, which is already listed, so both count as existing.
  const QString doubled = dir.path() + "//a.jpg";
  const QString dotted = dir.path() + "/./a.jpg";
  const auto result = addFiles(model, {doubled, upper, dotted, upper}, &report);
  // The second "upper" repeats a file added earlier in the same batch and is reported as existing
  // too.
  EXPECT_EQ(result.Added, 1);  // only A.jpg: another letter case is another file
  EXPECT_EQ(model.fileNames(), (QStringList{a, upper}));
  // All duplicates of one call are shown in a single report, listed in input order.
  EXPECT_EQ(report.shown, 1);
  EXPECT_EQ(report.existing, (QStringList{doubled, dotted, upper}));
  EXPECT_TRUE(report.invalid.isEmpty());
  EXPECT_TRUE(model.ImageExists(a));
  EXPECT_FALSE(model.ImageExists(dir.file("b.jpg")));
}

TEST(ImageListModel, AllPresentReportsAllAndDoesNotMoveTheProgress) {
  test::ScratchDir dir;
  const QStringList files{writePicture(dir.file("1.jpg")), writePicture(dir.file("2.jpg"))};
  ImageListModel model;
  addFiles(model, files);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  ScriptedProgress progress;
  RecordingReport report;
  // The fields are mode, files, folder and the recursion flag, which has no effect for selected
  // files.
  TAddImageInfo info{mdAddSelected, files, {}, false};
  model.AddImages(info, progress, &report);
  // When nothing is new, no rows are inserted, the progress never steps, and no progress is left
  // open afterwards.
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(progress.steps, 0);
  EXPECT_EQ(report.existing, files);
  EXPECT_EQ(progress.open, 0);
}

TEST(ImageListModel, InvalidFilesReportedNotAdded) {
  test::ScratchDir dir;
  const QString good = writePicture(dir.file("good.jpg"));
  const QString garbage = dir.file("garbage.jpg");
  test::writeBytes(garbage, QByteArray("this is no picture at all, just some words"));
  const QString empty = dir.file("empty.png");
  test::writeBytes(empty, QByteArray());
  const QString text = dir.file("notes.txt");
  test::writeBytes(text, QByteArray("hello"));
  const QString missing = dir.file("missing.jpg");
  const QString folder = dir.file("folder.jpg");
  QDir().mkpath(folder);
  const QString corrupt = dir.file("corrupted.jpg");
  // Only copied into the folder; it is not part of the added list.
  QFile::copy(QStringLiteral(TALVENOR_TEST_DATA_DIR) + "/app/corrupted.jpg", corrupt);

  ImageListModel model;
  RecordingReport report;
  const auto result = addFiles(model, {garbage, good, empty, text, missing, folder}, &report);
  EXPECT_EQ(model.fileNames(), QStringList{good});
  // Unreadable, empty, non-image, missing and folder entries are all invalid. They are returned in
  // input order and none of them is counted as existing.
  EXPECT_EQ(result.Invalid, (QStringList{garbage, empty, text, missing, folder}));
  EXPECT_EQ(report.invalid, result.Invalid);
  EXPECT_TRUE(report.existing.isEmpty());
}

TEST(ImageListModel, AddFolderScansThenLoads) {
  test::ScratchDir dir;
  writePicture(dir.file("b.jpg"));
  writePicture(dir.file("a.jpg"));
  writePicture(dir.file("sub/c.jpg"));
  test::writeBytes(dir.file("readme.txt"), "x");
  ImageListModel model;
  ScriptedProgress progress;
  // Recursive, so sub/c.jpg is found; readme.txt is not an image and is skipped.
  TAddImageInfo info{mdAddFolder, {}, dir.path(), true};
  model.AddImages(info, progress, nullptr);
  EXPECT_EQ(captions(model), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  // Scanning and loading each set their own text, and the maximum is the number of images found,
  // 3.
  EXPECT_EQ(progress.texts, (QStringList{kAnalysingText, kLoadingText}));
  EXPECT_EQ(progress.maximum, 3);
  EXPECT_EQ(progress.steps, 3);
  EXPECT_EQ(progress.open, 0);

  // Adding the same folder again adds nothing and lists the three as existing.
  RecordingReport report;
  ScriptedProgress again;
  // The same folder again lists all three as existing and adds no rows.
  model.AddImages(info, again, &report);
  EXPECT_EQ(model.count(), 3);
  EXPECT_EQ(report.existing.size(), 3);

  // A missing or empty folder: nothing added, nothing reported.
  RecordingReport none;
  ScriptedProgress p3;
  QDir().mkpath(dir.file("empty"));
  // A folder that does not exist and one that is empty both yield no files and no report.
  for (const QString& folder : {dir.file("nowhere"), dir.file("empty")}) {
    TAddImageInfo other{mdAddFolder, {}, folder, false};
    model.AddImages(other, p3, &none);
  }
  EXPECT_EQ(none.shown, 0);
  EXPECT_EQ(model.count(), 3);
}

TEST(ImageListModel, CancelKeepsWhatWasAppended) {
  test::ScratchDir dir;
  QStringList files;
  // Sixty small pictures, so the run is still loading when it is cancelled.
  for (int i = 0; i < 60; ++i)
    files << writePicture(dir.file(QStringLiteral("%1.png").arg(i)), 4, 4);
  ImageListModel model;
  model.setCheckThreads(1);
  // The scripted progress is built with 10, and the run below is expected to end cancelled with at
  // least 10 entries kept.
  ScriptedProgress progress(10);
  TAddImageInfo info{mdAddSelected, files, {}, false};
  const auto result = model.AddImages(info, progress, nullptr);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_GE(model.count(), 10);
  EXPECT_LT(model.count(), 60);
  // What was kept must be the start of the input list in order, with no gaps.
  EXPECT_EQ(model.fileNames(), files.mid(0, model.count()));  // a prefix, in order
  EXPECT_EQ(progress.open, 0);
}

// ---- Removing and moving ------------------------------------------------------------------------

ImageListModel* namedModel(const QStringList& names, QObject* parent = nullptr) {
  // Static, so every model built here shares one folder and a name already written is reused
  // instead of rewritten. The caller owns the returned model unless a parent is given.
  static test::ScratchDir dir;
  auto* model = new ImageListModel(parent);
  QStringList files;
  for (const QString& name : names) {
    const QString path = dir.file(name);
    if (!QFileInfo::exists(path)) writePicture(path, 4, 4);
    files << path;
  }
  addFiles(*model, files);
  return model;
}

TEST(ImageListModel, MoveCases) {
  struct Case {
    int src, des;
    QStringList expected;
  } cases[] = {
      {0, 1, {"b", "a", "c", "d"}},  {1, 0, {"b", "a", "c", "d"}},  {0, 3, {"b", "c", "d", "a"}},
      {3, 0, {"d", "a", "b", "c"}},  {1, 99, {"a", "c", "d", "b"}},  // past the end: last
      {2, 2, {"a", "b", "c", "d"}},  {-1, 2, {"a", "b", "c", "d"}}, {4, 0, {"a", "b", "c", "d"}},
      {1, -1, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ImageListModel> model(namedModel({"a", "b", "c", "d"}));
    model->MoveImage(c.src, c.des);
    QStringList got = captions(*model);
    EXPECT_EQ(got, c.expected) << c.src << " -> " << c.des;
    for (int row = 0; row < model->count(); ++row)
      EXPECT_EQ(model->indexOf(model->fileName(row)), row);
  }
}

TEST(ImageListModel, RemoveSelectedAndAllTakeTheRotationRecords) {
  std::unique_ptr<ImageListModel> model(namedModel({"r1", "r2", "r3", "r4", "r5"}));
  model->AddRotation(0, 90);
  model->AddRotation(2, -90);
  model->AddRotation(4, 180);
  // Unsorted, duplicate and out-of-range rows are allowed: rows 0, 3 and 4 go, 3 is counted once,
  // and 17 is ignored.
  model->RemoveImages(mdRemoveSelected, {0, 4, 3, 3, 17});
  EXPECT_EQ(captions(*model), (QStringList{"r2", "r3"}));
  const TRotateInfoList records = model->rotateInfoList();
  // The records of r1 and r5 are removed with them. r3's -90 now belongs to row 1, and indexOf
  // must agree with that row.
  ASSERT_EQ(records.InfoList.size(), 1u);
  EXPECT_EQ(records.InfoList[0].FileName, model->fileName(1));
  EXPECT_FLOAT_EQ(records.InfoList[0].Rotate, -90.0f);
  EXPECT_EQ(model->indexOf(model->fileName(1)), 1);
  model->RemoveImages(mdRemoveAll);
  EXPECT_EQ(model->count(), 0);
  EXPECT_TRUE(model->rotateInfoList().InfoList.empty());
}

TEST(ImageListModel, RotationAccumulatesUnnormalised) {
  std::unique_ptr<ImageListModel> model(namedModel({"rot1", "rot2"}));
  // Rotations are summed and never reduced modulo 360: four times 90 stays 360 instead of becoming
  // 0.
  for (int i = 0; i < 4; ++i) model->AddRotation(0, 90);
  model->AddRotation(1, -90);
  model->AddRotation(1, -90);
  EXPECT_FLOAT_EQ(model->rotation(0), 360.0f);
  EXPECT_FLOAT_EQ(model->rotation(1), -180.0f);
  EXPECT_FLOAT_EQ(model->data(model->index(1), ImageListModel::RotationRole).toFloat(), -180.0f);
}

// ---- Sorting ------------------------------------------------------------------------------------

struct SortFixture {
  test::ScratchDir dir;
  ImageListModel model;
  // A size stretches the file past the picture without writing data, and a valid time becomes the
  // file's modification time.
  QString add(const QString& name, const QDateTime& modified = {}, qint64 size = -1) {
    const QString path = writePicture(dir.file(name), 4, 4);
    if (size >= 0) {
      QFile file(path);
      EXPECT_TRUE(file.resize(size));  // sparse past the picture
    }
    if (modified.isValid()) test::setModified(path, modified);
    return path;
  }
};

TEST(ImageListModel, SortTable) {
  const QDateTime base(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::UTC);
  struct Case {
    const char* name;
    TSortMode mode;
    TSortType type;
    QStringList expected;
  };
  // Names compare by their folded keys. b.png and B.png have equal keys and keep their added order
  // in both directions, and É.jpg sorts last because its first letter is not folded.
  const Case cases[] = {
      // Names: A-Z fold, equal keys keep their order (stable), accented capitals not folded.
      {"name ascending",
       smByName,
       stAscend,
       {"a.jpg", "b.png", "B.png", "c.tif", "e.tiff", "x.JPG", "É.jpg"}},
      {"name descending",
       smByName,
       stDescend,
       {"É.jpg", "x.JPG", "e.tiff", "c.tif", "b.png", "B.png", "a.jpg"}},
      // Dates: seconds only (b.png and B.png tie, equal names keep their order), ties by name.
      {"date ascending",
       smByDateModified,
       stAscend,
       {"c.tif", "x.JPG", "b.png", "B.png", "e.tiff", "É.jpg", "a.jpg"}},
      {"date descending",
       smByDateModified,
       stDescend,
       {"a.jpg", "É.jpg", "e.tiff", "b.png", "B.png", "x.JPG", "c.tif"}},
      // Types: ".JPG" before ".jpg"; ".tif" and ".tiff" by name.
      {"type ascending",
       smByType,
       stAscend,
       {"x.JPG", "a.jpg", "É.jpg", "b.png", "B.png", "c.tif", "e.tiff"}},
      {"type descending",
       smByType,
       stDescend,
       {"e.tiff", "c.tif", "b.png", "B.png", "É.jpg", "a.jpg", "x.JPG"}},
  };
  SortFixture f;
  // Added in this order, with these modification times.
  const QStringList added{
      f.add("b.png", base.addSecs(20)),
      f.add("x.JPG", base.addSecs(10)),
      f.add("a.jpg", base.addSecs(40)),
      f.add("É.jpg", base.addSecs(30)),
      f.add("c.tif", base),
      f.add("B.png", base.addSecs(20).addMSecs(500)),  // the same second as b.png
      f.add("e.tiff", base.addSecs(30)),               // the same time as É.jpg
  };
  for (const Case& c : cases) {
    // Always from the same starting order, so that stability shows.
    ImageListModel model;
    addFiles(model, added);
    model.SortImages(c.mode, c.type);
    EXPECT_EQ(captions(model), c.expected) << c.name;
    EXPECT_EQ(model.sortMode(), c.mode);
    for (int row = 0; row < model.count(); ++row)
      EXPECT_EQ(model.indexOf(model.fileName(row)), row);
  }
}

TEST(ImageListModel, SortBySizePastTwoGibibytesAndMissingFilesLast) {
  SortFixture f;
  // 3 GiB is 3221225472 bytes and mid is 2147483649 bytes. Both exceed 2147483647, so sorting them
  // correctly requires sizes compared as 64-bit values.
  const QString big = f.add("big.png", {}, 3ll << 30);  // 3 GiB, sparse
  const QString small = f.add("small.png", {}, 1000);
  const QString mid = f.add("mid.png", {}, (2ll << 30) + 1);
  const QString gone1 = f.add("gone1.png");
  const QString gone2 = f.add("gone2.png");
  addFiles(f.model, {gone2, big, gone1, small, mid});
  ASSERT_EQ(f.model.count(), 5);
  QFile::remove(gone1);
  QFile::remove(gone2);

  f.model.SortImages(smBySize, stAscend);
  // Missing files come last in both directions, but among themselves they follow the direction:
  // gone1 before gone2 ascending, reversed descending.
  EXPECT_EQ(captions(f.model),
            (QStringList{"small.png", "mid.png", "big.png", "gone1.png", "gone2.png"}));
  f.model.SortImages(smBySize, stDescend);
  EXPECT_EQ(captions(f.model),
            (QStringList{"big.png", "mid.png", "small.png", "gone2.png", "gone1.png"}));
  f.model.SortImages(smByDateModified, stAscend);
  // A date sort also puts files that no longer exist last.
  EXPECT_EQ(captions(f.model).mid(3), (QStringList{"gone1.png", "gone2.png"}));
}

TEST(ImageListModel, SelectionFollowsItsEntriesThroughSortAndMove) {
  std::unique_ptr<ImageListModel> model(namedModel({"s3.jpg", "s1.jpg", "s2.jpg"}));
  // A QItemSelectionModel tracks persistent indexes, so the checks below hold only if the sort
  // carries those indexes along with their rows.
  QItemSelectionModel selection(model.get());
  selection.select(model->index(0), QItemSelectionModel::Select);           // s3
  selection.setCurrentIndex(model->index(1), QItemSelectionModel::Select);  // s1
  model->SortImages(smByName, stDescend);
  EXPECT_EQ(captions(*model), (QStringList{"s3.jpg", "s2.jpg", "s1.jpg"}));
  // s1 was current at row 1 and ends up at row 2 after the descending sort.
  EXPECT_EQ(selection.currentIndex().row(), 2);
  QStringList selected;
  for (const QModelIndex& index : selection.selectedIndexes()) selected << index.data().toString();
  selected.sort();
  EXPECT_EQ(selected, (QStringList{"s1.jpg", "s3.jpg"}));
}

TEST(ImageListModel, RemoveMissingImagesInARange) {
  std::unique_ptr<ImageListModel> model(namedModel({"m1.jpg", "m2.jpg", "m3.jpg", "m4.jpg"}));
  const QString m2 = model->fileName(1), m4 = model->fileName(3);
  QFile::remove(m2);
  QFile::remove(m4);
  model->AddRotation(1, 90);
  // Only rows 0 and 1 are checked, so m2 goes along with its rotation record, while the missing m4
  // at row 3 stays listed.
  EXPECT_EQ(model->RemoveMissingImages(0, 1), QStringList{m2});
  EXPECT_EQ(captions(*model), (QStringList{"m1.jpg", "m3.jpg", "m4.jpg"}));  // m4 not looked at
  EXPECT_TRUE(model->rotateInfoList().InfoList.empty());
}

}  // namespace
}  // namespace talvenor
