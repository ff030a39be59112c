// talvenor-cli profiles: lists, shows, saves and deletes stored profiles through the profile
// store plug-in, headless.
//
//   talvenor-cli profiles list
//   talvenor-cli profiles show NAME
//   talvenor-cli profiles save NAME --from JOB.json [--overwrite]
//   talvenor-cli profiles delete NAME
//
// The profile folder is the per-user one (…/Talvenor/profile/ under the XDG data folder), or
// the folder named by the environment variable TALVENOR_PROFILE_DIR.
#pragma once

#include <QStringList>

namespace talvenor {

// Exit codes of the profiles command.
constexpr int kProfilesOk = 0;
constexpr int kProfilesUsage = 1;       // bad arguments, or a name that cannot be a profile
constexpr int kProfilesBadJob = 2;      // the job file cannot be read or is malformed
constexpr int kProfilesNoStore = 3;     // the plug-in is missing or the folder is unusable
constexpr int kProfilesNotFound = 4;    // no profile of that name
constexpr int kProfilesExists = 5;      // save without --overwrite over an existing profile
constexpr int kProfilesSaveFailed = 6;  // the profile file could not be written

// Runs the command; `args` are the arguments after "profiles". Returns the exit code.
int runProfilesCommand(const QStringList& args);

}  // namespace talvenor
