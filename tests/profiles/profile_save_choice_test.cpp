// Saving under a name that is taken, the way the window settles it (SaveProfileUnderName): the
// store answers "exists", the same-name choice goes through ResolveFileCollision with ".xml" and
// the profile folder, and the store is asked again with overwrite on.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "profile_fixtures.h"
#include "profile_manager.h"
#include "profile_save.h"
#include "profile_store_loader.h"
#include "scripted_interaction.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using Saved = ProfileSaveResult;

// SaveProfileClick's steps 6-8 for one answer of the same-name window.
Saved saveWithChoice(IPBProfileManager& store, const QString& folder, const QString& name,
                     const TProfile& profile, int choice, ScriptedInteraction& prompter) {
  return SaveProfileUnderName(
      store, folder, name, profile, [choice] { return choice; }, prompter);
}

TEST(ProfileSaveChoice, RenameOverwriteAndCancel) {
  test::ScratchDir scratch;
  const QString folder = scratch.file(QStringLiteral("profile/"));
  ProfileStoreHandle handle = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
  ASSERT_TRUE(handle) << handle.Detail.toStdString();
  IPBProfileManager& store = *handle.Store;
  ASSERT_TRUE(store.Initialize(folder));
  store.LoadProfiles();

  TProfile original = test::fullProfile();
  TProfile changed = InitProfile();
  changed.Format = ifPng;
  ScriptedInteraction prompter;

  EXPECT_EQ(saveWithChoice(store, folder, "Web", original, mrCancel, prompter).Code,
            SaveProfileStored);

  const struct {
    const char* label;
    int choice;
    int code;
    const char* name;  // saved under; "" when nothing was saved
  } steps[] = {
      {"rename", mrRename, SaveProfileStored, "Web_001"},
      {"rename again", mrRename, SaveProfileStored, "Web_002"},
      {"cancel", mrCancel, -1, ""},
      {"overwrite", mrOverwrite, SaveProfileStored, "Web"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    const Saved saved = saveWithChoice(store, folder, "Web", changed, step.choice, prompter);
    EXPECT_EQ(saved.FirstCode, SaveProfileExists);
    EXPECT_EQ(saved.Code, step.code);
    EXPECT_EQ(saved.Name, QString::fromLatin1(step.name));
    if (*step.name) {
      EXPECT_TRUE(QFileInfo(folder + step.name + QStringLiteral(".xml")).isFile());
    }
  }

  // Read back by a second store: the renamed copies and the overwritten original hold the new
  // settings, and nothing else was written.
  ProfileStoreHandle again = ProfileStoreLoader::open(QStringLiteral(PROFILE_STORE_PLUGIN_DIR));
  ASSERT_TRUE(again && again.Store->Initialize(folder));
  again.Store->LoadProfiles();
  const TProfileList list = again.Store->GetProfiles();
  ASSERT_EQ(list.Count(), 3);
  const char* const names[] = {"Web", "Web_001", "Web_002"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.List[i].Name, QString::fromLatin1(names[i]));
    EXPECT_EQ(list.List[i].Format, ifPng) << names[i];
  }
}

}  // namespace
}  // namespace talvenor
