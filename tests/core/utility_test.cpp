/*
 * Pins the behaviour of the general helpers in utility.h with fixed inputs and exact expected
 * outputs: rectangle fitting with its rounding, file-name and path-string helpers, text
 * shortening, half-even rounding, unique-name search, destination folder codes, folder creation,
 * and file writability and times. The helpers that touch the disk run inside a scratch folder. The
 * tests that change permissions restore them afterwards.
 */
#include "utility.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "temp_dir.h"

using namespace talvenor;

namespace {

struct FitCase {
  const char* name;
  // Holds the source size (ow, oh), the box to fit into (w, h) and the expected fitted size (fw,
  // fh).
  int ow, oh, w, h, fw, fh;
};

class FitInsideTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInsideTest, FitsWithExtendedPrecision) {
  const FitCase& c = GetParam();
  // Starts both outputs at -7 so that a call which leaves them untouched can be seen. The
  // zero-source case relies on this.
  int fw = -7, fh = -7;
  FitInside(c.ow, c.oh, c.w, c.h, fw, fh);
  EXPECT_EQ(fw, c.fw);
  EXPECT_EQ(fh, c.fh);
}

// The exact fits 300 x 150 and 1280 x 720 are expected to come out one short on each side. In the
// zero case, 2 * 256 / 1024 = 0.5 and the result is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitInsideTest,
    ::testing::Values(FitCase{"limitingSideOneShort", 1000, 500, 300, 300, 299, 149},
                      FitCase{"fullHdIntoSquare", 1920, 1080, 1280, 1280, 1279, 719},
                      FitCase{"zeroBecomesOne", 2, 1024, 16, 256, 1, 256},
                      FitCase{"exactHalf", 800, 600, 400, 400, 400, 300},
                      FitCase{"enlarge", 100, 50, 1000, 1000, 1000, 500},
                      FitCase{"zeroSourceLeavesOutputs", 0, 50, 10, 10, -7, -7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathHelpers, NamesAndSeparators) {
  EXPECT_TRUE(IsSupportedExt("photo.JPG"));
  for (const char* name : {"photo.jpeg", "scan.tiff", "web.webp", "phone.heic", "phone.HEIF",
                           "new.avif", "new.JXL", "doc.pdf", "raw.NEF", "raw.dng", "PHOTO.JPEG"})
    EXPECT_TRUE(IsSupportedExt(name)) << name;
  EXPECT_FALSE(IsSupportedExt("notes.txt"));
  EXPECT_FALSE(IsSupportedExt("noext"));
  // The total count of the list is pinned, so adding or removing an extension means changing this
  // number.
  EXPECT_EQ(SupportedExtensions().size(), 78);

  EXPECT_EQ(IncludeTrailingSlash(""), "");
  EXPECT_EQ(IncludeTrailingSlash("C:/pics/"), "C:/pics/");
  EXPECT_EQ(IncludeTrailingSlash("C:\\pics\\"), "C:\\pics\\");
  EXPECT_EQ(IncludeTrailingSlash("/home/pics"), "/home/pics/");
  // Trailing forward and back slashes are stripped together, in any mix.
  EXPECT_EQ(ExcludeTrailingSlashes("C:\\pics\\\\/"), "C:\\pics");

  EXPECT_EQ(BaseName("C:\\photos\\a.b.jpg"), "a.b");
  // Expects an empty base name when the last part has no dot. Another case shows that a dot in a
  // folder part is still taken.
  EXPECT_EQ(BaseName("C:\\photos\\README"), "");
  EXPECT_EQ(BaseName("C:\\x.y\\file"), "x");
  EXPECT_EQ(BaseName("/srv/x/photo.png"), "photo");
  EXPECT_EQ(ExtractLastPart("a/b\\c.jpg"), "c.jpg");
  EXPECT_EQ(ExtractLastPart("plain"), "plain");
  // Name and value are split at the first '=' only. Without '=', the whole string is the name and
  // the value is empty.
  EXPECT_EQ(GetValuePart("a=b=c"), "b=c");
  EXPECT_EQ(GetNamePart("a=b=c"), "a");
  EXPECT_EQ(GetNamePart("abc"), "abc");
  EXPECT_EQ(GetValuePart("abc"), "");
  EXPECT_TRUE(StringInList("x", {"a", "x"}));
  // The list match is case-sensitive.
  EXPECT_FALSE(StringInList("X", {"a", "x"}));
  EXPECT_FALSE(StringInList("x", {}));
}

TEST(PathHelpers, ShortenText) {
  const QString sixty(60, QChar('a'));
  const QString cut = ShortenText(sixty, 56);
  // From 60 characters with a limit of 56, the result is 53 characters ending in "...". A limit of
  // 2 returns the text whole.
  EXPECT_EQ(cut.size(), 53);
  EXPECT_TRUE(cut.endsWith("..."));
  EXPECT_EQ(ShortenText("short", 18), "short");
  EXPECT_EQ(ShortenText(sixty, 2), sixty);
}

TEST(PathHelpers, RoundHalfEven) {
  EXPECT_EQ(RoundHalfEven(2.5L), 2);
  EXPECT_EQ(RoundHalfEven(3.5L), 4);
  // Ties go to the even neighbour, including negative ones: -2.5 becomes -2.
  EXPECT_EQ(RoundHalfEven(-2.5L), -2);
  EXPECT_EQ(RoundHalfEven(2.6L), 3);
}

TEST(FileHelpers, MakeUniqueNameSkipsFilesAndTakenPaths) {
  test::ScratchDir dir;
  const QString folder = IncludeTrailingSlash(dir.path());
  for (const char* n : {"img_001.jpg", "img_002.jpg"}) {
    QFile f(folder + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Numbers 001 and 002 exist on disk and 003 is in the taken list, so the search ends at 004. A
  // different extension finds 001 free.
  EXPECT_EQ(MakeUniqueName(folder, ".jpg", "img", 1, {folder + "img_003.jpg"}), "img_004");
  EXPECT_EQ(MakeUniqueName(folder, ".png", "img", 1, {}), "img_001");
  EXPECT_EQ(MakeUniqueName(folder, ".jpg", "x", 999, {}), "x_999");
  // The number is padded to at least three digits but grows past them: 1000 stays 1000.
  EXPECT_EQ(MakeUniqueName(folder, ".jpg", "x", 1000, {}), "x_1000");
}

TEST(FileHelpers, DestinationFolderCodesLeaveNoProbe) {
  test::ScratchDir dir;
  // The expected codes are 0 for a blank name, 3 for a missing folder, 1 for a writable one and 2
  // for one without write permission.
  EXPECT_EQ(CheckDestFolder("   "), 0);
  EXPECT_EQ(CheckDestFolder(dir.file("missing")), 3);
  EXPECT_EQ(CheckDestFolder(dir.path()), 1);
  // Hidden files are listed too, so no probe file may be left behind after the check.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  if (geteuid() != 0) {  // root may write anywhere
    const QString locked = dir.file("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(CheckDestFolder(locked), 2);
    // Write permission is given back before the scratch folder is removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

TEST(FileHelpers, ForceFoldersAndCanCreateFile) {
  test::ScratchDir dir;
  // A backslash is also taken as a separator, so three nested folders are made.
  EXPECT_TRUE(ForceFolders(dir.file("a/b\\c")));
  EXPECT_TRUE(QFileInfo(dir.file("a/b/c")).isDir());
  EXPECT_TRUE(CanCreateFile(dir.file("x/y/new.txt")));
  EXPECT_TRUE(QFileInfo::exists(dir.file("x/y/new.txt")));
  // Creating fails when the file already exists, so the first call made the file.
  EXPECT_FALSE(CanCreateFile(dir.file("x/y/new.txt")));  // exists already

  QFile plain(dir.file("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // A plain file in the middle of the path makes folder creation fail.
  EXPECT_FALSE(ForceFolders(dir.file("plain/sub")));
}

TEST(FileHelpers, WritableAndTimes) {
  test::ScratchDir dir;
  const QString f = dir.file("w.txt");
  // A missing file is neither writable nor has a time; its time reads 0.
  EXPECT_FALSE(IsFileWritable(f));
  EXPECT_EQ(GetFileModifiedTime(f), 0);
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(IsFileWritable(f));
  EXPECT_GT(GetFileModifiedTime(f), 40000.0);  // after the year 2009
  QFile::setPermissions(f, QFile::ReadOwner);
  EXPECT_FALSE(IsFileWritable(f));
}

}  // namespace
