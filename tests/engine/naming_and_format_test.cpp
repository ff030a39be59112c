// DealStr, ResolveFileCollision, GetFormatExt and the icon size table.
#include <QFile>

#include <gtest/gtest.h>

#include "deal_str.h"
#include "engine_fixtures.h"
#include "engine_texts.h"
#include "file_collision.h"
#include "image_manager.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Measures text at 7 per character, so width 70 holds exactly 10 characters and width 50 holds 7.
int sevenPerChar(const QString& s) { return 7 * static_cast<int>(s.size()); }

TEST(DealStr, FitsTextIntoTwoLines) {
  struct Case {
    const char* name;
    QString text;
    int width;
    QString expected;
  };
  const QString thirty(30, u'x');
  const Case cases[] = {
      {"fits unchanged", "short", 70, "short"},
      {"exactly the width", "0123456789", 70, "0123456789"},
      // 10 characters fit; the rest (5) fits on the second line.
      {"two lines", "0123456789abcde", 70, "0123456789\r\nabcde"},
      // About three widths: the second line keeps 11 - 5 = 6 characters and "...".
      {"cut with ellipsis", thirty, 70, QString(10, u'x') + "\r\n" + QString(6, u'x') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DealStr(c.text, sevenPerChar, c.width), c.expected);
  }
}

// At 7 characters a line for width 50, 200 characters far exceed two lines: the result has exactly
// one line break and ends in "...".
TEST(DealStr, NeverReturnsMoreThanTwoLines) {
  const QString text(200, u'y');
  const QString fitted = DealStr(text, sevenPerChar, 50);
  EXPECT_EQ(fitted.count(QStringLiteral("\r\n")), 1);
  EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
}

// Album.pdf and Album_001.pdf exist, so renaming Album gives Album_002. Locked.tif is made
// read-only, so overwriting it asks the CantOverwrite question, whose scripted answer decides
// between a renamed path and skip.
TEST(ResolveFileCollision, ChoicesGiveThePathOrSkip) {
  test::ScratchDir dir;
  test::writeBytes(dir.file("Album.pdf"), "x");
  test::writeBytes(dir.file("Album_001.pdf"), "x");
  test::writeBytes(dir.file("Locked.tif"), "x");
  QFile::setPermissions(dir.file("Locked.tif"), QFile::ReadOwner | QFile::ReadGroup);

  struct Case {
    const char* name;
    bool force;
    int choice;
    QString name_;
    QString ext;
    int cantOverwriteAnswer;
    QString expectedPath;  // relative to the folder, or "skip", or empty
    QString expectedName;
    int questions;
  };
  // questions counts the prompts raised: only overwriting the read-only file without force asks,
  // and force overwrites it even with No scripted.
  const Case cases[] = {
      {"Rename takes the next free number", false, mrRename, "Album", ".pdf", mrYes,
       "Album_002.pdf", "Album_002", 0},
      {"Overwrite of a writable file", false, mrOverwrite, "Album", ".pdf", mrYes, "Album.pdf",
       "Album", 0},
      {"Skip", false, mrSkip, "Album", ".pdf", mrYes, "skip", "Album", 0},
      {"Cancel leaves the path empty", false, mrCancel, "Album", ".pdf", mrYes, "", "Album", 0},
      {"read-only, Yes renames", false, mrOverwrite, "Locked", ".tif", mrYes, "Locked_001.tif",
       "Locked", 1},
      {"read-only, No skips", false, mrOverwrite, "Locked", ".tif", mrNo, "skip", "Locked", 1},
      {"forced overwrite never asks", true, mrOverwrite, "Locked", ".tif", mrNo, "Locked.tif",
       "Locked", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction script;
    script.setAnswer(MessageId::CantOverwrite, c.cantOverwriteAnswer);
    // path starts as "garbage", so each case shows the function sets it, including to empty on
    // Cancel.
    QString path = "garbage", name = c.name_;
    ResolveFileCollision(c.force, c.choice, path, name, {}, c.ext, dir.path(), script);
    // Empty and skip results are compared as they stand; any other expected path is joined to the
    // folder.
    const QString expected = c.expectedPath.isEmpty() || c.expectedPath == kSkipEntry
                                 ? c.expectedPath
                                 : dir.path() + "/" + c.expectedPath;
    EXPECT_EQ(path, expected);
    EXPECT_EQ(name, c.expectedName);
    ASSERT_EQ(static_cast<int>(script.records().size()), c.questions);
    if (c.questions) {
      // The question names the full path of the locked file and is raised as an error.
      EXPECT_EQ(script.records()[0].Text, texts::cantOverwrite(dir.file("Locked.tif")));
      EXPECT_EQ(script.records()[0].Kind, MessageKind::Error);
    }
  }
}

// a_001.jpg is not on disk but is passed in as already taken, so the rename moves on to a_002.
TEST(ResolveFileCollision, RenameAvoidsTakenPaths) {
  test::ScratchDir dir;
  ScriptedInteraction script;
  QString path, name = "a";
  ResolveFileCollision(false, mrRename, path, name, {dir.file("a_001.jpg")}, ".jpg", dir.path(),
                       script);
  EXPECT_EQ(path, dir.file("a_002.jpg"));
}

TEST(FormatExt, EveryFormatHasItsExtension) {
  const std::pair<TImageFormat, const char*> table[] = {
      {ifJpg, "jpg"},  {ifBmp, "bmp"}, {ifPng, "png"}, {ifPdf, "pdf"}, {ifTga, "tga"},
      {ifTiff, "tif"}, {ifGif, "gif"}, {ifPsd, "psd"}, {ifPcx, "pcx"}, {ifIco, "ico"}};
  // ifTiff gives "tif", and a value outside the enum gives an empty string.
  for (const auto& [format, ext] : table) EXPECT_EQ(TPBImageManager::GetFormatExt(format), ext);
  EXPECT_EQ(TPBImageManager::GetFormatExt(static_cast<TImageFormat>(42)), QString());
}

TEST(IconSizes, AutoSizesAndTable) {
  using E = imaging::IconEntry;
  // The automatic mask depends on the image size: 40 × 40 gives 0x70, 10 × 300 gives 0x7F and 8 ×
  // 8 gives 0x40.
  EXPECT_EQ(TPBImageManager::AutoIconSizeMask(40, 40), 0x70);
  EXPECT_EQ(TPBImageManager::AutoIconSizeMask(10, 300), 0x7F);
  EXPECT_EQ(TPBImageManager::AutoIconSizeMask(8, 8), 0x40);

  std::vector<E> table;
  TPBImageManager::AddIconSizes(table, 0x70, 32);
  TPBImageManager::AddIconSizes(table, 0x70, 8);
  // Each call appends one entry per set mask bit, pairing the call's last argument with a size,
  // largest first. The end entry {0, 0} appears only once, after the last entries.
  EXPECT_EQ(table,
            (std::vector<E>{{32, 32}, {32, 24}, {32, 16}, {8, 32}, {8, 24}, {8, 16}, {0, 0}}));

  table.clear();
  TPBImageManager::AddIconSizes(table, 0x7F, 32);
  TPBImageManager::AddIconSizes(table, 0x7F, 8);
  ASSERT_EQ(table.size(), 15u);  // 14 entries, the end entry is the fifteenth
  EXPECT_EQ(table[0], (E{32, 256}));
  EXPECT_EQ(table[13], (E{8, 16}));
  EXPECT_EQ(table[14], (E{0, 0}));

  // A third call has room for two entries only and no end entry.
  TPBImageManager::AddIconSizes(table, 0x7F, 4);
  // The table stops at 16 entries: after the two entries added by the third call, the end entry is
  // gone.
  ASSERT_EQ(table.size(), 16u);
  EXPECT_EQ(table[15], (E{4, 128}));
}

}  // namespace
}  // namespace talvenor
