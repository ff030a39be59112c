/*
 * Implements the profiles command. runProfilesCommand checks the word after "profiles" and its
 * argument count; list, show, save and remove then each open the store through openStore, act on
 * it and shut it down. openStore loads the store plug-in, points it at the command-line profile
 * folder and loads its profiles, so every command sees the same folder as convert --profile.
 * Results go to standard output in UTF-8, and errors go to standard error with a "talvenor-cli
 * profiles:" prefix; each path returns its own kProfiles exit code.
 */
#include "cli_profiles.h"

#include <cstdio>
#include <optional>

#include <QByteArray>

#include "job_file.h"
#include "profile_conversion.h"
#include "profile_description.h"
#include "profile_file.h"
#include "profile_lookup.h"
#include "profile_manager.h"
#include "profile_store_loader.h"
#include "settings.h"

namespace talvenor {

namespace {

const char* const kUsage =
    "usage: talvenor-cli profiles list\n"
    "       talvenor-cli profiles show NAME\n"
    "       talvenor-cli profiles save NAME --from JOB.json [--overwrite]\n"
    "       talvenor-cli profiles delete NAME\n"
    "\n"
    "list    prints the stored profiles' names, one a line, in the order mini mode counts them\n"
    "show    prints a profile's settings\n"
    "save    stores the settings of a job file (see talvenor-cli --help) as a profile, the way\n"
    "        the window stores its panels; an existing profile is replaced only with --overwrite\n"
    "delete  removes a profile\n"
    "\n"
    "Profile folder: $TALVENOR_PROFILE_DIR when set, else the per-user profile folder.\n";

// Writes the UTF-8 bytes and a line break without flushing; used for both streams.
void writeTo(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}
void out(const QString& text) { writeTo(stdout, text); }
void err(const QString& text) { writeTo(stderr, QStringLiteral("talvenor-cli profiles: ") + text); }

// Prints the problem, then the full usage and the profiles rows of the exit table, all to standard
// error, and returns kProfilesUsage.
int usage(const QString& problem) {
  err(problem);
  std::fputs(kUsage, stderr);
  std::fputs(ExitStatusHelp("profiles").toUtf8().constData(), stderr);
  return kProfilesUsage;
}

// An initialised store with the folder's profiles loaded, or null after reporting why.
std::unique_ptr<IPBProfileManager> openStore() {
  ProfileStoreHandle handle = ProfileStoreLoader::open();
  if (!handle) {
    // A plug-in that cannot be loaded is reported with its error and detail; callers then return
    // kProfilesNoStore.
    err(handle.Error + QStringLiteral(" (") + handle.Detail + QLatin1Char(')'));
    return nullptr;
  }
  const QString folder = CommandLineProfileFolder();
  if (!handle.Store->Initialize(folder)) {
    err(QStringLiteral("cannot use the profile folder %1").arg(folder));
    return nullptr;
  }
  handle.Store->LoadProfiles();
  // Ownership of the store passes to the caller, which must call Shutdown when it is done.
  return std::move(handle.Store);
}

int list() {
  auto store = openStore();
  if (!store) return kProfilesNoStore;
  // Names are printed in the store's list order, which the usage text ties to the indexes mini
  // mode uses.
  for (const TProfile& p : store->GetProfiles().List) out(p.Name);
  store->Shutdown();
  return kProfilesOk;
}

int show(const QString& name) {
  auto store = openStore();
  if (!store) return kProfilesNoStore;
  const ProfileMatch match = FindProfileByName(store->GetProfiles().List, name);
  // The store is shut down right after the lookup; the description is built from the matched
  // profile alone.
  store->Shutdown();
  if (!match.Profile) {
    err(match.Error);
    return kProfilesNotFound;
  }
  for (const QString& line : DescribeProfile(*match.Profile)) out(line);
  return kProfilesOk;
}

int save(const QString& name, const QString& jobPath, bool overwrite) {
  // The name is checked before the job file is read or the store opened, so a bad name is a usage
  // error that touches neither.
  if (!IsValidProfileName(name)) {
    err(QStringLiteral("%1 cannot be a profile name (no \"/\", \"\\\", control "
                       "characters, \".\" or \"..\"; at most 251 bytes)")
            .arg(QuotedText(name)));
    return kProfilesUsage;
  }
  JobFile job;
  QString why;
  if (!ReadJobFile(jobPath, job, why)) {
    err(QStringLiteral("%1: %2").arg(jobPath, why));
    return kProfilesBadJob;
  }
  auto store = openStore();
  if (!store) return kProfilesNoStore;
  // The job's settings become a profile under this name. The store's result code picks the message
  // and exit status below, and any code not listed counts as a failed write.
  const int result = store->SaveProfile(name, ProfileFromJob(job.Job, name), overwrite);
  store->Shutdown();
  switch (result) {
    case SaveProfileStored:
      return kProfilesOk;
    case SaveProfileExists:
      err(QStringLiteral("a profile named %1 exists; use --overwrite to replace it")
              .arg(QuotedText(name)));
      return kProfilesExists;
    case SaveProfileInvalidName:
      err(QStringLiteral("%1 cannot be a profile name").arg(QuotedText(name)));
      return kProfilesUsage;
    default:
      err(QStringLiteral("Failed to save profile %1").arg(QuotedText(name)));
      return kProfilesSaveFailed;
  }
}

int remove(const QString& name) {
  auto store = openStore();
  if (!store) return kProfilesNoStore;
  // A false result is reported as a missing profile, with exit 4.
  const bool removed = store->DeleteProfile(name);
  store->Shutdown();
  if (!removed) {
    err(QStringLiteral("no profile named %1").arg(QuotedText(name)));
    return kProfilesNotFound;
  }
  return kProfilesOk;
}

}  // namespace

int runProfilesCommand(const QStringList& args) {
  if (args.isEmpty()) return usage(QStringLiteral("missing command"));
  const QString command = args.first();
  if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
      command == QLatin1String("help")) {
    std::fputs(kUsage, stdout);
    std::fputs(ExitStatusHelp("profiles").toUtf8().constData(), stdout);
    return kProfilesOk;
  }
  if (command == QLatin1String("list")) {
    if (args.size() != 1) return usage(QStringLiteral("list takes no arguments"));
    return list();
  }
  // show and delete both take exactly one NAME.
  if (command == QLatin1String("show") || command == QLatin1String("delete")) {
    if (args.size() != 2) return usage(QStringLiteral("%1 takes one NAME").arg(command));
    return command == QLatin1String("show") ? show(args[1]) : remove(args[1]);
  }
  if (command == QLatin1String("save")) {
    if (args.size() < 2) return usage(QStringLiteral("save needs a NAME"));
    QString jobPath;
    bool overwrite = false;
    // Options after NAME may come in any order. A --from at the very end, without its path, is an
    // unexpected argument, and a repeated --from keeps the last path.
    for (qsizetype i = 2; i < args.size(); ++i) {
      if (args[i] == QLatin1String("--from") && i + 1 < args.size())
        jobPath = args[++i];
      else if (args[i] == QLatin1String("--overwrite"))
        overwrite = true;
      else
        return usage(QStringLiteral("unexpected argument %1").arg(QuotedText(args[i])));
    }
    if (jobPath.isEmpty()) return usage(QStringLiteral("save needs --from JOB.json"));
    return save(args[1], jobPath, overwrite);
  }
  return usage(QStringLiteral("unknown command %1").arg(QuotedText(command)));
}

}  // namespace talvenor
