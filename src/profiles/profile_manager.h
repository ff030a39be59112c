// The profile store interface, implemented by the profile store plug-in (plugins/profilestore)
// and obtained at run time through ProfileStoreLoader (profile_store_loader.h).
//
// Call order per window: Initialize -> LoadProfiles -> any number of GetProfiles, SaveProfile,
// DeleteProfile -> Shutdown (main window only) -> release. Used on one thread.
//
// A profile named N is the file N + ".xml" in the profile folder. Names are user text; a name the
// store cannot keep as one file inside the folder (a path separator, a control character, too
// long) is refused with SaveProfileInvalidName and never touches the disk.
#pragma once

#include <QString>

#include "profile_records.h"

namespace talvenor {

// Results of IPBProfileManager::SaveProfile.
enum SaveProfileResult : int {
  SaveProfileStored = 0,       // stored; GetProfiles lists the name from now on
  SaveProfileExists = 1,       // a profile of that name exists and overwrite was false
  SaveProfileInvalidName = 2,  // not initialised, or the name cannot be a file in the folder
  SaveProfileWriteFailed = 3   // the file could not be written (or the old one not replaced)
};

class IPBProfileManager {
 public:
  virtual ~IPBProfileManager() = default;

  // Works on `profileFolder` ("\" or "/", trailing separator optional), creating it when
  // missing. False when it is not a folder the store can use.
  virtual bool Initialize(const QString& profileFolder) = 0;
  // Ends the session; later calls behave as before Initialize.
  virtual void Shutdown() = 0;
  // Reads every profile file of the folder. Files that are not valid profiles are skipped.
  virtual void LoadProfiles() = 0;
  // Stores `profile` under `name` (the stored Name is `name`). See SaveProfileResult.
  virtual int SaveProfile(const QString& name, const TProfile& profile, bool overwrite) = 0;
  // True when the profile was removed and is no longer listed.
  virtual bool DeleteProfile(const QString& name) = 0;
  // A new list of copies, sorted by name case-insensitively (ties in code-point order).
  virtual TProfileList GetProfiles() = 0;
};

// Version of this interface and of the records it carries; the loader refuses a plug-in built
// against another version.
constexpr int kProfileManagerInterfaceVersion = 1;

}  // namespace talvenor

// The plug-in's exports. ProfileManagerObj returns a new store (the caller owns it) or null.
extern "C" {
using ProfileManagerObjFn = talvenor::IPBProfileManager* (*)();
using ProfileManagerInterfaceVersionFn = int (*)();
}
