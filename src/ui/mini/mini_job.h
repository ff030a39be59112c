// Mini mode's decisions that need no window: the command line, the profile folder, the profile,
// and the exit status.
//
//   talvenor mini PROFILE FILE...
// PROFILE is a stored profile's name, or its index (from 0) in the store's list, which is sorted
// by name; a name is looked up first, so "2" means the profile named "2" when there is one. The
// files are converted into "Talvenor Converted" beside the first one.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "profile_records.h"

namespace talvenor::ui {

// Exit status of mini mode.
enum MiniExit : int {
  meAllConverted = 0,      // every file converted
  meSomeNotConverted = 1,  // the run went through, but not every file was converted
  meCancelled = 2,         // Cancel or closing the window stopped the run
  meRefused = 3            // nothing converted: bad command line, profile, store or destination
};

struct MiniRequest {
  QString Profile;    // name or index
  QStringList Files;  // in the given order
};

// True when the program's arguments (without the program name) ask for mini mode: the first one
// is exactly "mini" ("Mini" or "MINI" open the main window).
inline bool IsMiniCommandLine(const QStringList& args) {
  return !args.isEmpty() && args.first() == QStringLiteral("mini");
}

// The arguments after "mini". Without a profile or a file: std::nullopt and the message.
std::optional<MiniRequest> ParseMiniArguments(const QStringList& args, QString* message);

// The profile folder: the one the system-wide configuration names when there is one (and it
// exists), else the per-user profile folder. Ends with "/".
QString MiniProfileFolder();

// The profile `ref` (name, else index) of `profiles`; std::nullopt and the message otherwise.
std::optional<TProfile> FindMiniProfile(const TProfileList& profiles, const QString& ref,
                                        const QString& folder, QString* message);

// True when the profile can be converted with (it has a format record).
bool MiniProfileHasFormat(const TProfile& profile);

inline const QString kMiniUsage = QStringLiteral(
    "Usage: talvenor mini PROFILE FILE...\nPROFILE is the name of a stored "
    "profile or its number in the profile list (from 0).");

}  // namespace talvenor::ui
