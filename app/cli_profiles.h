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

#include "cli_exit_status.h"

namespace talvenor {

// Exit codes: see cli_exit_status.h.

// Runs the command; `args` are the arguments after "profiles". Returns the exit code.
int runProfilesCommand(const QStringList& args);

}  // namespace talvenor
