// The exit statuses of talvenor-cli: one table for its three commands, printed by --help.
#pragma once

#include <QString>
#include <QStringList>

namespace talvenor {

// run
constexpr int kRunDone = 0;  // the job ran, whatever it converted
constexpr int kRunUsage = 1;
constexpr int kRunBadJob = 2;
constexpr int kNoImaging = 3;  // run and convert: the imaging libraries cannot start
// convert
constexpr int kExitAllConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
// profiles
constexpr int kProfilesOk = 0;
constexpr int kProfilesUsage = 1;       // bad arguments, or a name that cannot be a profile
constexpr int kProfilesBadJob = 2;      // the job file cannot be read or is malformed
constexpr int kProfilesNoStore = 3;     // the plug-in is missing or the folder is unusable
constexpr int kProfilesNotFound = 4;    // no profile of that name
constexpr int kProfilesExists = 5;      // save without --overwrite over an existing profile
constexpr int kProfilesSaveFailed = 6;  // the profile file could not be written

struct ExitStatusEntry {
  const char* Command;
  int Code;
  const char* Meaning;
};

inline constexpr ExitStatusEntry kExitStatuses[] = {
    {"run", kRunDone, "the job ran, whatever it converted"},
    {"run", kRunUsage, "usage error"},
    {"run", kRunBadJob, "the job file cannot be read or is malformed"},
    {"run", kNoImaging, "the imaging libraries cannot start"},
    {"convert", kExitAllConverted, "every source converted or skipped by the policy"},
    {"convert", kExitSomeFailed, "some source failed or no image was found"},
    {"convert", kExitUsage, "usage error (also an unknown or unreadable profile)"},
    {"convert", kNoImaging, "the imaging libraries cannot start"},
    {"profiles", kProfilesOk, "done"},
    {"profiles", kProfilesUsage, "usage error, or a name that cannot be a profile"},
    {"profiles", kProfilesBadJob, "the job file cannot be read or is malformed"},
    {"profiles", kProfilesNoStore, "the profile store is unavailable"},
    {"profiles", kProfilesNotFound, "no such profile"},
    {"profiles", kProfilesExists, "the profile exists (no --overwrite)"},
    {"profiles", kProfilesSaveFailed, "the profile could not be written"},
};

// "Exit status:" and the table's rows, of one command or (nullptr) of all.
inline QString ExitStatusHelp(const char* command = nullptr) {
  QStringList lines{QStringLiteral("Exit status:")};
  for (const ExitStatusEntry& e : kExitStatuses) {
    if (command && QLatin1String(command) != QLatin1String(e.Command)) continue;
    QString row = QStringLiteral("  ");
    if (!command) row += QString::fromLatin1(e.Command).leftJustified(10);
    lines << row + QString::number(e.Code) + QStringLiteral("  ") + QLatin1String(e.Meaning);
  }
  return lines.join(u'\n') + u'\n';
}

}  // namespace talvenor
