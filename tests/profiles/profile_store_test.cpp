// The profile store plug-in, loaded the way the program loads it.
#include "profile_manager.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "locked_folder.h"
#include "profile_file.h"
#include "profile_fixtures.h"
#include "profile_store_loader.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

// Keeps the store's list order, which the tests compare as given.
QStringList namesOf(const TProfileList& list) {
  QStringList names;
  for (const TProfile& p : list.List) names << p.Name;
  return names;
}

class ProfileStoreTest : public ::testing::Test {
 protected:
  // Each test gets a fresh scratch folder. The trailing separator lets tests append file names
  // directly. A failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    m_folder = m_scratch.file(QStringLiteral("profile/"));
    m_handle = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
    ASSERT_TRUE(m_handle) << m_handle.Detail.toStdString();
    ASSERT_TRUE(store().Initialize(m_folder));
    store().LoadProfiles();
  }
  IPBProfileManager& store() { return *m_handle.Store; }
  // A second store on the same folder, as another window would have.
  ProfileStoreHandle reopen() {
    ProfileStoreHandle other = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
    EXPECT_TRUE(other && other.Store->Initialize(m_folder));
    other.Store->LoadProfiles();
    return other;
  }

  test::ScratchDir m_scratch;
  QString m_folder;
  ProfileStoreHandle m_handle;
};

// Each variant is saved without overwrite, so the names of the cases must all differ. A separate
// process then copies them with its own stores, and the copy is read back here and compared with
// ==.
TEST_F(ProfileStoreTest, EveryRecordSurvivesInANewProcess) {
  const std::vector<test::ProfileCase> cases = test::profileVariants();
  for (const test::ProfileCase& c : cases)
    ASSERT_EQ(store().SaveProfile(c.profile.Name, c.profile, false), SaveProfileStored) << c.label;

  const QString copyFolder = m_scratch.file(QStringLiteral("copy"));
  QProcess helper;
  helper.start(QStringLiteral(PROFILE_STORE_HELPER),
               {QStringLiteral(PROFILE_STORE_PLUGIN_DIR), m_folder, copyFolder});
  // Waits at most 30 seconds. A crash gives an abnormal exit status, and a non-zero code points to
  // the helper's stderr.
  ASSERT_TRUE(helper.waitForFinished(30000));
  ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
  // The helper prints the names in its list order, which must equal this store's order.
  EXPECT_EQ(QString::fromUtf8(helper.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            namesOf(store().GetProfiles()));

  // The copy was written by the other process from what it read; read it back here.
  ProfileStoreHandle copy = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
  ASSERT_TRUE(copy && copy.Store->Initialize(copyFolder));
  copy.Store->LoadProfiles();
  const TProfileList loaded = copy.Store->GetProfiles();
  ASSERT_EQ(loaded.Count(), static_cast<int>(cases.size()));
  for (const test::ProfileCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto it = std::find_if(loaded.List.begin(), loaded.List.end(),
                                 [&](const TProfile& p) { return p.Name == c.profile.Name; });
    ASSERT_NE(it, loaded.List.end());
    // Each case is looked up by name, so a reordered list still matches.
    EXPECT_TRUE(*it == c.profile);
  }
}

// The names are saved in a scrambled order, so a sorted result does not come from the order of
// insertion.
TEST_F(ProfileStoreTest, ListIsSortedCaseInsensitively) {
  for (const char* name : {"beta", "Alpha", "gamma", "alpha", "Beta2", "_x", "Zeta"})
    ASSERT_EQ(store().SaveProfile(QString::fromUtf8(name), InitProfile(), false),
              SaveProfileStored);
  // "_x" sorts before the letters, and "Beta2" follows "beta". "Alpha" and "alpha" are equal
  // ignoring case, and here "Alpha" comes first.
  const QStringList expected = {QStringLiteral("_x"),    QStringLiteral("Alpha"),
                                QStringLiteral("alpha"), QStringLiteral("beta"),
                                QStringLiteral("Beta2"), QStringLiteral("gamma"),
                                QStringLiteral("Zeta")};
  EXPECT_EQ(namesOf(store().GetProfiles()), expected);
  // A store that reloads from disk must produce the same order.
  EXPECT_EQ(namesOf(reopen().Store->GetProfiles()), expected);
}

TEST_F(ProfileStoreTest, SaveCodesAndOverwrite) {
  // The record's own name "ignored" must not be stored.
  TProfile first = test::fullProfile(QStringLiteral("ignored"));
  EXPECT_EQ(store().SaveProfile(QStringLiteral("Web"), first, false), SaveProfileStored);
  EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("Web.xml")));
  // The stored name is the name saved under, not the record's.
  EXPECT_EQ(store().GetProfiles().List.at(0).Name, QStringLiteral("Web"));

  TProfile second = InitProfile();
  second.Format = ifPng;
  EXPECT_EQ(store().SaveProfile(QStringLiteral("Web"), second, false), SaveProfileExists);
  // A refused save leaves the file alone. A new store still reads the GIF profile written first.
  EXPECT_EQ(reopen().Store->GetProfiles().List.at(0).Format, ifGif);  // nothing stored

  EXPECT_EQ(store().SaveProfile(QStringLiteral("Web"), second, true), SaveProfileStored);
  EXPECT_EQ(store().GetProfiles().Count(), 1);
  EXPECT_EQ(store().GetProfiles().List.at(0).Format, ifPng);
  // The overwrite replaces the one entry in memory and on disk rather than adding a second.
  EXPECT_EQ(reopen().Store->GetProfiles().List.at(0).Format, ifPng);
  // No temporary file is left beside the profile.
  EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Web.xml"});
}

// A folder named Dir.xml counts as an existing profile. Overwriting must still fail and leave the
// folder in place.
TEST_F(ProfileStoreTest, OnlyPlainFilesAreReplaced) {
  ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("Dir.xml")));
  EXPECT_EQ(store().SaveProfile(QStringLiteral("Dir"), InitProfile(), false), SaveProfileExists);
  EXPECT_EQ(store().SaveProfile(QStringLiteral("Dir"), InitProfile(), true),
            SaveProfileWriteFailed);
  EXPECT_TRUE(QFileInfo(m_folder + QStringLiteral("Dir.xml")).isDir());

  // A link is not followed out of the folder.
  const QString target = m_scratch.file(QStringLiteral("target.txt"));
  test::writeBytes(target, "keep me");
  // Link.xml points outside the profile folder. The failed save proves the target's bytes stay the
  // same.
  ASSERT_TRUE(QFile::link(target, m_folder + QStringLiteral("Link.xml")));
  EXPECT_EQ(store().SaveProfile(QStringLiteral("Link"), InitProfile(), true),
            SaveProfileWriteFailed);
  QFile kept(target);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST_F(ProfileStoreTest, AFailedOverwriteKeepsTheOldProfile) {
  ASSERT_EQ(store().SaveProfile(QStringLiteral("Locked"), test::fullProfile(), false),
            SaveProfileStored);
  const QString path = m_folder + QStringLiteral("Locked.xml");
  // Removing write permission should make the overwrite fail.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
  {
    // Where file permissions don't bind this user (root), the folder refuses the new file.
    std::optional<test::LockedFolder> locked;
    // If the file is still writable, for example for root, the folder is locked instead. If that
    // fails too, permissions are restored before skipping so the scratch folder can still be
    // removed.
    if (QFileInfo(path).isWritable()) {
      locked.emplace(QFileInfo(path).absolutePath());
      if (!locked->ok()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "neither permissions nor an immutable folder bind this user";
      }
    }
    EXPECT_EQ(store().SaveProfile(QStringLiteral("Locked"), InitProfile(), true),
              SaveProfileWriteFailed);
  }
  // Write permission is restored before the check so the reloading store and the scratch cleanup
  // are not hindered.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const TProfileList list = reopen().Store->GetProfiles();
  ASSERT_EQ(list.Count(), 1);
  // The stored profile carries the save name, so the expected profile is built under "Locked".
  EXPECT_TRUE(list.List[0] == test::fullProfile(QStringLiteral("Locked")));
}

TEST_F(ProfileStoreTest, HostileNamesNeverLeaveTheFolder) {
  const QString outside = m_scratch.path();
  // The names try parent paths, subfolders, an absolute path, backslash traversal, an embedded
  // null, "..", the empty name and a 300-character name.
  const QStringList hostile = {QStringLiteral("../escaped"),
                               QStringLiteral("sub/escaped"),
                               outside + QStringLiteral("/escaped"),
                               QStringLiteral("..\\escaped"),
                               QStringLiteral("escaped") + QChar(0) + QStringLiteral("tail"),
                               QStringLiteral(".."),
                               QString(),
                               QString(300, QLatin1Char('x'))};
  for (const QString& name : hostile) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(store().SaveProfile(name, InitProfile(), true), SaveProfileInvalidName);
    // Deleting under any of these names must fail too, so no file outside can be removed.
    EXPECT_FALSE(store().DeleteProfile(name));
  }
  EXPECT_EQ(store().GetProfiles().Count(), 0);
  EXPECT_TRUE(
      QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  // The scratch folder must hold nothing but the profile folder, so no escaped file was created
  // beside it.
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("profile")});
}

TEST_F(ProfileStoreTest, InvalidFilesAreSkippedAndLeftAlone) {
  ASSERT_EQ(store().SaveProfile(QString::fromUtf8("a b ü"), test::fullProfile(), false),
            SaveProfileStored);
  ASSERT_EQ(store().SaveProfile(QStringLiteral("Good"), InitProfile(), false), SaveProfileStored);
  const QByteArray valid = ProfileToXml(test::fullProfile());
  QByteArray binary(4096, '\0');
  // A fixed, non-text byte pattern gives the same file on every run.
  for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  // The file holds the first third of a valid profile, so it is cut off mid-document.
  test::writeBytes(m_folder + QStringLiteral("Truncated.xml"), valid.left(valid.size() / 3));
  test::writeBytes(m_folder + QStringLiteral("Binary.xml"), binary);
  test::writeBytes(m_folder + QStringLiteral("Empty.xml"), QByteArray());
  test::writeBytes(m_folder + QStringLiteral("Other.xml"), "<config><a/></config>");
  // Upper.XML holds a valid profile, and so does notes.txt, yet neither is loaded. Only the
  // lower-case .xml extension counts.
  test::writeBytes(m_folder + QStringLiteral("Upper.XML"), valid);
  test::writeBytes(m_folder + QStringLiteral("notes.txt"), valid);
  ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("Folder.xml")));

  ProfileStoreHandle other = reopen();
  EXPECT_EQ(namesOf(other.Store->GetProfiles()),
            (QStringList{QString::fromUtf8("a b ü"), QStringLiteral("Good")}));
  EXPECT_TRUE(other.Store->GetProfiles().List[0] == test::fullProfile(QString::fromUtf8("a b ü")));
  EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("Truncated.xml")));
  // Files that fail to load are not deleted.
  EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("Binary.xml")));
  // An invalid file still blocks its name; overwriting it on request repairs it.
  EXPECT_EQ(other.Store->SaveProfile(QStringLiteral("Truncated"), InitProfile(), false),
            SaveProfileExists);
  EXPECT_EQ(other.Store->SaveProfile(QStringLiteral("Truncated"), InitProfile(), true),
            SaveProfileStored);
  // The repaired Truncated joins the two valid profiles.
  EXPECT_EQ(other.Store->GetProfiles().Count(), 3);
}

TEST_F(ProfileStoreTest, DeleteProfile) {
  ASSERT_EQ(store().SaveProfile(QStringLiteral("One"), InitProfile(), false), SaveProfileStored);
  ASSERT_EQ(store().SaveProfile(QStringLiteral("Two"), InitProfile(), false), SaveProfileStored);
  EXPECT_TRUE(store().DeleteProfile(QStringLiteral("One")));
  EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("One.xml")));
  EXPECT_EQ(namesOf(store().GetProfiles()), QStringList{QStringLiteral("Two")});
  // Deleting a name that is gone fails.
  EXPECT_FALSE(store().DeleteProfile(QStringLiteral("One")));
  EXPECT_FALSE(store().DeleteProfile(QStringLiteral("two")));  // names are exact
  EXPECT_EQ(namesOf(reopen().Store->GetProfiles()), QStringList{QStringLiteral("Two")});
}

// Calls before Initialize must fail without touching disk: a save answers InvalidName and the list
// is empty.
TEST_F(ProfileStoreTest, UnusableFolderAndCallsBeforeInitialize) {
  const QString file = m_scratch.file(QStringLiteral("plain-file"));
  test::writeBytes(file, "x");
  ProfileStoreHandle other = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
  ASSERT_TRUE(other);
  EXPECT_EQ(other.Store->SaveProfile(QStringLiteral("x"), InitProfile(), false),
            SaveProfileInvalidName);
  // A plain file and the empty path are both refused as folders.
  EXPECT_FALSE(other.Store->Initialize(file));
  EXPECT_FALSE(other.Store->Initialize(QString()));
  EXPECT_EQ(other.Store->GetProfiles().Count(), 0);

  // A folder given with backslashes and without a trailing separator is created.
  const QString nested = m_scratch.path() + QStringLiteral("\\deep\\er");
  // Backslashes are taken as separators, and the missing folders are created.
  EXPECT_TRUE(other.Store->Initialize(nested));
  EXPECT_EQ(other.Store->SaveProfile(QStringLiteral("x"), InitProfile(), false), SaveProfileStored);
  EXPECT_TRUE(QFileInfo::exists(m_scratch.file(QStringLiteral("deep/er/x.xml"))));
  other.Store->Shutdown();
  // After Shutdown the store holds no profiles.
  EXPECT_EQ(other.Store->GetProfiles().Count(), 0);
}

TEST(ProfileStoreLoaderTest, MissingLibraryIsReported) {
  test::ScratchDir empty;
  const ProfileStoreHandle handle = ProfileStoreLoader::open(empty.path());
  EXPECT_FALSE(handle);
  // The missing library is reported with a fixed message, while Detail carries the loader's
  // reason.
  EXPECT_EQ(handle.Error, QStringLiteral("Can't load profileManager.dll"));
  EXPECT_FALSE(handle.Detail.isEmpty());

  // A file of the right name that is not a library is reported the same way.
  test::writeBytes(empty.file(QStringLiteral("libprofileManager.so")), "not a library");
  const ProfileStoreHandle bogus = ProfileStoreLoader::open(empty.path());
  EXPECT_FALSE(bogus);
  EXPECT_EQ(bogus.Error, QStringLiteral("Can't load profileManager.dll"));
}

TEST(ProfileStoreLoaderTest, ProgramFolderIsTheDefault) {
  // The tests run from the folder the plug-in is built into, like the programs.
  const ProfileStoreHandle handle = ProfileStoreLoader::open();
  EXPECT_TRUE(handle) << handle.Detail.toStdString();
}

}  // namespace
}  // namespace talvenor
