// The profile store: one XML file per profile (name + ".xml", see profile_file.h) in one folder.
//
// LoadProfiles reads the folder into memory; GetProfiles hands out sorted copies; SaveProfile and
// DeleteProfile change the folder and the memory together. A save goes to a temporary file in the
// folder that replaces the profile file only when it is complete, so a failed save never damages
// the profile it would have replaced. Files that are not valid profiles are skipped and left
// alone. Not thread-safe: one store belongs to one window.
#pragma once

#include <map>

#include <QString>

#include "profile_manager.h"

namespace talvenor {

class ProfileStore final : public IPBProfileManager {
 public:
  bool Initialize(const QString& profileFolder) override;
  void Shutdown() override;
  void LoadProfiles() override;
  int SaveProfile(const QString& name, const TProfile& profile, bool overwrite) override;
  bool DeleteProfile(const QString& name) override;
  TProfileList GetProfiles() override;

 private:
  QString filePath(const QString& name) const;

  QString m_folder;                        // with trailing "/"; empty before Initialize
  std::map<QString, TProfile> m_profiles;  // by name (file base name), exact
};

}  // namespace talvenor
