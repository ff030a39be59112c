// Finding a stored profile by the name a person typed (talvenor-cli, mini mode, the profile bar).
//
// One rule everywhere: a profile of exactly that name wins; else the only one whose name matches
// ignoring letter case; else none, with a one-line reason that names the candidates when the
// name is ambiguous ("several profiles match "web": "Web", "WEB"").
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "profile_records.h"

namespace talvenor {

struct ProfileMatch {
  std::optional<TProfile> Profile;
  QString Error;  // set when Profile is empty
};

ProfileMatch FindProfileByName(const std::vector<TProfile>& profiles, const QString& name);

}  // namespace talvenor
