// Saving a profile under a name that may be taken, the way the window's profile bar does it:
// the store answers "exists", the same-name choice is asked, and Rename or Overwrite settle the
// name with ResolveFileCollision (".xml" in the profile folder, the "Can't overwrite" question
// going to `prompter`) before the store is asked again with overwrite on.
#pragma once

#include <functional>

#include <QString>

#include "profile_manager.h"
#include "profile_records.h"
#include "prompter.h"

namespace talvenor {

struct ProfileSaveResult {
  int FirstCode = -1;  // the store's answer to the first save (SaveProfileStored, ...Exists, ...)
  QString Name;        // the name finally saved under; empty when nothing was saved
  int Code = -1;       // the store's last answer; -1 when the choice saved nothing
};

// `askChoice` is called only when the name is taken and gives mrRename, mrOverwrite or anything
// else for "save nothing".
ProfileSaveResult SaveProfileUnderName(IPBProfileManager& store, const QString& folder,
                                       const QString& name, const TProfile& profile,
                                       const std::function<int()>& askChoice, Prompter& prompter);

}  // namespace talvenor
