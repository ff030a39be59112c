/*
 * Checks loading and saving of user settings in config.ini, the SettingsIni text editor beneath
 * them, recent-folder handling, and the lookup of the per-user and system folders. The fixture
 * makes a config folder and a Pictures folder in a scratch folder and loads into
 * DefaultSettings(pictures). Every value the file lacks therefore keeps its default, and
 * remembered folders can fall back to Pictures. Save tests compare the file byte for byte and then
 * load it again. The folder tests set environment variables for the whole process and unset them
 * at the end.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "settings_ini.h"
#include "temp_dir.h"
#include "test_files.h"

using namespace talvenor;

namespace {

struct SettingsFixture : ::testing::Test {
  test::ScratchDir dir;
  // Members are initialised in declaration order, so dir exists before config, pictures and ini
  // are built from it. The trailing '/' lets ini be config + "config.ini".
  QString config = dir.file("config/");
  QString pictures = dir.file("Pictures/");
  QString ini = config + "config.ini";
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QDir().mkpath(pictures));
  }
  // The folder is created because a remembered folder that does not exist is replaced by Pictures
  // on load.
  QString folder(const QString& name) {
    const QString path = dir.file(name);
    QDir().mkpath(path);
    return path;
  }
  TSettings load() {
    TSettings s = DefaultSettings(pictures);
    // A missing config.ini still counts as success, as the missingFile case shows.
    EXPECT_TRUE(LoadSettings(config, s));
    return s;
  }
};

TEST_F(SettingsFixture, ReadsTheRecentFoldersInOrder) {
  test::writeBytes(ini, "[Folder]\r\nFolder0=C:\\A\r\nFolder1=C:\\B\r\n");
  const TSettings s = load();
  EXPECT_EQ(s.Folders, (QStringList{"C:\\A", "C:\\B"}));
  // Values the file does not mention keep their defaults: the dialog is shown, listing is not
  // recursive, and Pictures is the start folder.
  EXPECT_TRUE(s.ShowDlg);
  EXPECT_FALSE(s.Recursive);
  EXPECT_EQ(s.OpenImageDir, pictures);
}

TEST_F(SettingsFixture, RecentFolderRules) {
  // Gaps in the numbering are skipped. When two entries match ignoring case, the later spelling
  // takes the earlier one's place, so "/pics" is shown as "/PICS". At most nine entries are kept.
  // Section, key and surrounding spaces ignore case and layout. Quotes are removed but the space
  // inside them stays. Of two equal keys, the first wins. Folder0 after the unclosed header is
  // still read, while comment lines, lines without '=', empty keys and binary bytes are skipped.
  const struct {
    const char* name;
    QByteArray ini;
    QStringList expected;
  } cases[] = {
      {"missingFile", {}, {}},
      {"gapsAreSkipped", "[Folder]\nFolder0=/a\nFolder3=/d\n", {"/a", "/d"}},
      {"equalIgnoringCaseMovesUp",
       "[Folder]\nFolder0=/pics\nFolder1=/x\nFolder2=/PICS\n",
       {"/PICS", "/x"}},
      {"atMostNine",
       "[Folder]\nFolder0=/0\nFolder1=/1\nFolder2=/2\nFolder3=/3\nFolder4=/4\nFolder5=/5\n"
       "Folder6=/6\nFolder7=/7\nFolder8=/8\nFolder9=/9\n",
       {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
      {"sectionAndKeysIgnoreCase", "[folder]\n  FOLDER0 =  /spaced  \n", {"/spaced"}},
      {"quotedValue", "[Folder]\nFolder0=\" /lead\"\n", {" /lead"}},
      {"firstOfTwoEqualKeysWins", "[Folder]\nFolder0=/first\nFolder0=/second\n", {"/first"}},
      {"malformedLinesSkipped",
       "garbage before any section\n[Folder\nFolder0=/unclosed-section\n[Folder]\n; Folder1=/c\n"
       "no equals sign\n=/no-key\nFolder2=/ok\n\x01\x02\xff\xfe\n",
       {"/unclosed-section", "/ok"}},
  };
  for (const auto& c : cases) {
    // Removing the file first makes the missingFile case start from nothing; writeBytes is skipped
    // for a null ini.
    QFile::remove(ini);
    if (!c.ini.isNull()) test::writeBytes(ini, c.ini);
    EXPECT_EQ(load().Folders, c.expected) << c.name;
  }
}

TEST_F(SettingsFixture, RoundTripLooksAsDescribed) {
  TSettings s = DefaultSettings(pictures);
  s.Folders = QStringList{"/out/new", "/out/old"};
  s.ShowDlg = false;
  s.Recursive = true;
  s.OpenImageDir = folder("open");
  s.SelFolderDir = folder("sel");
  s.DesFolderDir = folder("des");
  ASSERT_TRUE(SaveSettings(config, s));
  // A new file is written with \n line ends and the sections in this order. ShowDlg false is
  // stored as Value=0, and Recursive sits under FSelFolderDir.
  EXPECT_EQ(QString::fromUtf8(test::fileBytes(ini)),
            "[Folder]\n"
            "Folder0=/out/new\n"
            "Folder1=/out/old\n"
            "[Always show when conversion completed]\n"
            "Value=0\n"
            "[FOpenImageDir]\n"
            "InitDir=" +
                s.OpenImageDir +
                "\n"
                "[FSelFolderDir]\n"
                "InitDir=" +
                s.SelFolderDir +
                "\n"
                "Recursive=1\n"
                "[FDesFolderDir]\n"
                "InitDir=" +
                s.DesFolderDir + "\n");
  const TSettings back = load();
  EXPECT_EQ(back.Folders, s.Folders);
  EXPECT_EQ(back.ShowDlg, false);
  EXPECT_EQ(back.Recursive, true);
  EXPECT_EQ(back.OpenImageDir, s.OpenImageDir);
  EXPECT_EQ(back.SelFolderDir, s.SelFolderDir);
  EXPECT_EQ(back.DesFolderDir, s.DesFolderDir);
}

TEST_F(SettingsFixture, DeletedRememberedFolderFallsBackToPictures) {
  TSettings s = DefaultSettings(pictures);
  s.OpenImageDir = folder("gone");
  s.SelFolderDir = folder("kept");
  ASSERT_TRUE(SaveSettings(config, s));
  // Removed after saving, so the file still names the folder when it is loaded.
  ASSERT_TRUE(QDir(s.OpenImageDir).removeRecursively());
  const TSettings back = load();
  EXPECT_EQ(back.OpenImageDir, pictures);
  EXPECT_EQ(back.SelFolderDir, s.SelFolderDir);
  // DesFolderDir was left at its default and also reads back as Pictures.
  EXPECT_EQ(back.DesFolderDir, pictures);
}

TEST_F(SettingsFixture, SavingKeepsTheRestOfTheFile) {
  test::writeBytes(ini,
                   "; written by hand\r\n[Folder]\r\nFolder0=/a\r\nFolder1=/b\r\nFolder2=/c\r\n"
                   "[Other]\r\nKey=kept\r\n");
  TSettings s = DefaultSettings(pictures);
  s.Folders = QStringList{"/z"};
  ASSERT_TRUE(SaveSettings(config, s));
  const QString text = QString::fromUtf8(test::fileBytes(ini));
  // The hand-written comment, the \r\n line ends and the [Other] section all survive. Folder1 and
  // Folder2 are gone because the list now has one entry.
  EXPECT_TRUE(
      text.startsWith("; written by hand\r\n[Folder]\r\nFolder0=/z\r\n[Other]\r\nKey=kept\r\n"))
      << text.toStdString();
  // Keys beyond the list are removed: they would come back on the next start.
  EXPECT_EQ(load().Folders, (QStringList{"/z"}));
}

TEST_F(SettingsFixture, AwkwardFolderNamesSurviveOrAreLeftOut) {
  TSettings s = DefaultSettings(pictures);
  // '=', ';', brackets, leading and trailing spaces and quotes all read back unchanged. The name
  // holding a newline is left out, and "/last" after it is still kept.
  s.Folders = QStringList{"/x=y;z [1]", " /lead and trail ", "\"/quoted\"", "/bad\nname", "/last"};
  ASSERT_TRUE(SaveSettings(config, s));
  EXPECT_EQ(load().Folders,
            (QStringList{"/x=y;z [1]", " /lead and trail ", "\"/quoted\"", "/last"}));
}

TEST_F(SettingsFixture, BooleansAreOneAndZero) {
  // ShowDlg is false only for "0", so "", "abc", "7" and "-1" all count as true. Recursive follows
  // QByteArray::toInt, which gives 0 for "" and for "abc".
  const struct {
    const char* value;
    bool expected;
  } cases[] = {{"1", true}, {"0", false}, {"7", true}, {"-1", true}, {"abc", true}, {"", true}};
  for (const auto& c : cases) {
    test::writeBytes(ini, QByteArray("[Always show when conversion completed]\nValue=") + c.value +
                              "\n[FSelFolderDir]\nRecursive=" + c.value + "\n");
    const TSettings s = load();
    EXPECT_EQ(s.ShowDlg, c.expected) << c.value;
    // Recursive defaults to false where the value is not a number.
    EXPECT_EQ(s.Recursive, QByteArray(c.value).toInt() != 0) << c.value;
  }
}

TEST_F(SettingsFixture, UnwritableOrUncreatableSettingsAreLeftAlone) {
  test::writeBytes(ini, "[Folder]\nFolder0=/before\n");
  // With the file read-only, SaveSettings must report failure and leave the content exactly as it
  // was.
  QFile::setPermissions(ini, QFileDevice::ReadOwner);
  TSettings s = DefaultSettings(pictures);
  s.Folders = QStringList{"/after"};
  EXPECT_FALSE(SaveSettings(config, s));
  QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(test::fileBytes(ini), QByteArray("[Folder]\nFolder0=/before\n"));

  // A file where the config folder should be: nothing read, nothing written.
  const QString blocked = dir.file("blocked");
  test::writeBytes(blocked, "x");
  TSettings untouched = DefaultSettings(pictures);
  // blocked + "/config" can never be a folder, since blocked is a file. Loading fails and leaves
  // the settings at their defaults.
  EXPECT_FALSE(LoadSettings(blocked + "/config", untouched));
  EXPECT_EQ(untouched.OpenImageDir, pictures);
  EXPECT_FALSE(SaveSettings(blocked + "/config", s));

  // A missing config folder is created.
  const QString fresh = dir.file("new/deeper/config");
  // LoadSettings creates the whole chain of missing folders itself, before anything is saved.
  EXPECT_TRUE(LoadSettings(fresh, untouched));
  EXPECT_TRUE(QFileInfo(fresh).isDir());
  EXPECT_TRUE(SaveSettings(fresh, s));
  EXPECT_TRUE(QFileInfo::exists(fresh + "/config.ini"));
}

TEST(SettingsIni, KeepsLineEndsAndAddsSectionsAtTheEnd) {
  SettingsIni ini;
  // The text uses \r\n throughout, and a blank line ends section A.
  ini.setText("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(ini.setValue("a", "z", "3"));  // into the existing section, before its blank line
  EXPECT_TRUE(ini.setValue("C", "w", "4"));
  // A key containing '=' and an empty section name are refused, and the text is left unchanged.
  EXPECT_FALSE(ini.setValue("C", "bad=key", "4"));
  EXPECT_FALSE(ini.setValue("", "k", "4"));
  // z=3 lands after x=1 and before the blank line. The new [C] section is appended at the end with
  // the \r\n line ends the text already uses.
  EXPECT_EQ(ini.text(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
  // Section and key lookups both ignore case.
  EXPECT_EQ(ini.value("b", "Y"), "2");
  EXPECT_EQ(ini.intValue("A", "x", -5), 1);
  EXPECT_EQ(ini.intValue("A", "missing", -5), -5);
}

TEST(RecentFolders, AddMovesOrInserts) {
  QStringList list{"/a", "/b"};
  // A match that ignores case moves the stored entry to the front with its stored spelling "/b",
  // not the spelling passed in.
  AddRecentFolder(list, "/B");
  EXPECT_EQ(list, (QStringList{"/b", "/a"}));
  AddRecentFolder(list, "/c");
  EXPECT_EQ(list, (QStringList{"/c", "/b", "/a"}));
  // An empty folder is ignored.
  AddRecentFolder(list, "");
  EXPECT_EQ(list.size(), 3);
}

// Program info with only AppName set, for the folder layout cases.
TProgramInfo named(const char* appName) {
  TProgramInfo info;
  info.AppName = appName;
  return info;
}

TEST(ProgramFolders, LayoutUnderTheUserFolders) {
  test::ScratchDir dir;
  qputenv("XDG_DATA_HOME", dir.file("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", dir.file("conf").toUtf8());
  // A missing or empty name, and path-like names such as "../escape" and "..", fall back to
  // "Talvenor" instead of being used in the paths.
  const struct {
    std::optional<TProgramInfo> info;
    const char* name;
  } cases[] = {
      {std::nullopt, "Talvenor"},       {named("Foo"), "Foo"},     {named(""), "Talvenor"},
      {named("../escape"), "Talvenor"}, {named(".."), "Talvenor"},
  };
  for (const auto& c : cases) {
    const TProgramFolders f = ProgramFolders(c.info);
    const QString data = dir.file("data/") + c.name;
    EXPECT_EQ(f.AppName, c.name);
    // Data folders go under XDG_DATA_HOME/<name> and the config under
    // XDG_CONFIG_HOME/<name>/config. Every folder path ends with '/'.
    EXPECT_EQ(f.ProfileFolder, data + "/profile/");
    EXPECT_EQ(f.PresetFolder, data + "/profile/preset/");
    EXPECT_EQ(f.LogFolder, data + "/log/");
    EXPECT_EQ(f.LogFile, data + "/log/log.txt");
    EXPECT_EQ(f.ConfigFolder, dir.file("conf/") + c.name + "/config/");
    EXPECT_EQ(f.ConfigFile, dir.file("conf/") + c.name + "/config/config.ini");
  }
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(SystemProfileFolder, ReadFromTheSystemWideFile) {
  test::ScratchDir dir;
  const QString conf = dir.file("talvenor.conf");
  const QString profiles = dir.file("profiles");
  QDir().mkpath(profiles);
  // TALVENOR_SYSTEM_CONFIG points SystemConfigFile at the scratch file.
  qputenv("TALVENOR_SYSTEM_CONFIG", conf.toUtf8());
  EXPECT_EQ(SystemConfigFile(), conf);
  // Profile is read from [General] or from before any section. The result ends in a single '/'
  // whether or not the value did. An empty value, a folder that does not exist, or unreadable
  // bytes give nullopt.
  const struct {
    const char* name;
    QByteArray text;  // null: no file
    std::optional<QString> expected;
  } cases[] = {
      {"noFile", {}, std::nullopt},
      {"generalSection", "[General]\nProfile=" + profiles.toUtf8() + "\n", profiles + "/"},
      {"beforeAnySection", "Profile=" + profiles.toUtf8() + "/\n[Other]\n", profiles + "/"},
      {"emptyValue", "[General]\nProfile=\n", std::nullopt},
      {"missingFolder", "[General]\nProfile=" + dir.file("nope").toUtf8() + "\n", std::nullopt},
      {"garbage", QByteArray("\x00\x01\xff[[[===", 9), std::nullopt},
  };
  for (const auto& c : cases) {
    QFile::remove(conf);
    if (!c.text.isNull()) test::writeBytes(conf, c.text);
    EXPECT_EQ(ReadSystemProfileFolder(), c.expected) << c.name;
  }
  // Unset so that later tests read the normal system file.
  qunsetenv("TALVENOR_SYSTEM_CONFIG");
}

}  // namespace
