/*
 * Reads mini mode's command line and picks its stored profile. The first argument names the
 * profile (by name or number), and the rest are the files. The profile folder is the system
 * setting when there is one, otherwise the program's default.
 */
#include "mini_job.h"

#include <variant>

#include "settings.h"

namespace talvenor::ui {

std::optional<MiniRequest> ParseMiniArguments(const QStringList& args, QString* message) {
  // Fewer than two arguments is refused, with a different message for none and for one, and the
  // usage text follows both.
  if (args.size() < 2) {
    if (message)
      *message = (args.isEmpty() ? QStringLiteral("No profile and no files were given.")
                                 : QStringLiteral("No files were given.")) +
                 QStringLiteral("\n") + kMiniUsage;
    return std::nullopt;
  }
  return MiniRequest{args.first(), args.mid(1)};
}

QString MiniProfileFolder() {
  if (std::optional<QString> system = ReadSystemProfileFolder()) return *system;
  return ProgramFolders(std::nullopt).ProfileFolder;
}

std::optional<TProfile> FindMiniProfile(const TProfileList& profiles, const QString& ref,
                                        const QString& folder, QString* message) {
  // An exact name match wins, so a profile named "2" is chosen before the profile at index 2.
  for (const TProfile& p : profiles.List)
    if (p.Name == ref) return p;
  if (profiles.List.empty()) {
    if (message) *message = QStringLiteral("There are no stored profiles in \"%1\".").arg(folder);
    return std::nullopt;
  }
  bool number = false;
  // For example, ref "5" with three profiles gives "numbered 0 to 2".
  const int index = ref.toInt(&number);
  if (!number) {
    if (message) *message = QStringLiteral("There is no profile named \"%1\".").arg(ref);
    return std::nullopt;
  }
  if (index < 0 || index >= profiles.Count()) {
    if (message)
      *message =
          QStringLiteral("There is no profile number %1 (the profiles are numbered 0 to %2).")
              .arg(ref)
              .arg(profiles.Count() - 1);
    return std::nullopt;
  }
  return profiles.List[static_cast<std::size_t>(index)];
}

bool MiniProfileHasFormat(const TProfile& profile) {
  return !std::holds_alternative<std::monostate>(profile.FormatPointer);
}

}  // namespace talvenor::ui
