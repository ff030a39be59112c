/*
 * Keeps the small run-to-run state in config.ini and builds the program's folder paths.
 * LoadSettings and SaveSettings first make sure the config folder exists, then work through
 * SettingsIni. SettingsIni loads the whole file, changes single keys and writes it back, so keys
 * this code does not know survive a save. Recent folders pass through AddRecentFolder, which keeps
 * the list free of case-insensitive duplicates. ProgramFolders only builds path strings; the last
 * two functions take a profile folder from an environment variable or a system-wide INI file.
 */
#include "settings.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "settings_ini.h"
#include "utility.h"

namespace talvenor {

namespace {

const QString kConfigFileName = QStringLiteral("config.ini");
const QString kFolderSection = QStringLiteral("Folder");
const QString kShowDlgSection = QStringLiteral("Always show when conversion completed");
const QString kOpenImageSection = QStringLiteral("FOpenImageDir");
const QString kSelFolderSection = QStringLiteral("FSelFolderDir");
const QString kDesFolderSection = QStringLiteral("FDesFolderDir");
const QString kInitDir = QStringLiteral("InitDir");
constexpr int kRecentFoldersRead = 9;

QString folderKey(int n) { return kFolderSection + QString::number(n); }

// Creates the folder with its parents when missing; true when it exists afterwards.
bool ensureFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  // A true result from ForceFolders is not enough: the path has to be a directory afterwards, so a
  // plain file at that path gives false.
  return QFileInfo(folder).isDir() || (ForceFolders(folder) && QFileInfo(folder).isDir());
}

}  // namespace

TSettings DefaultSettings(const QString& picturesFolder) {
  TSettings s;
  s.OpenImageDir = s.SelFolderDir = s.DesFolderDir = picturesFolder;
  return s;
}

void AddRecentFolder(QStringList& folders, const QString& folder) {
  if (folder.isEmpty()) return;
  for (qsizetype i = 0; i < folders.size(); ++i) {
    // The first case-insensitive match is moved rather than added, so "/Pics" and "/pics" stay one
    // entry and a repeat never makes the list longer.
    if (folders.at(i).compare(folder, Qt::CaseInsensitive) == 0) {
      folders.move(i, 0);
      return;
    }
  }
  folders.prepend(folder);
}

bool LoadSettings(const QString& configFolder, TSettings& settings) {
  if (!ensureFolder(configFolder)) return false;
  SettingsIni ini;
  if (!ini.load(IncludeTrailingSlash(configFolder) + kConfigFileName)) return false;

  // Reading from Folder8 down to Folder0 and prepending each one leaves Folder0 at the front.
  // Missing or empty keys give empty text, which AddRecentFolder skips, so gaps in the numbering
  // leave no blank entries.
  for (int n = kRecentFoldersRead - 1; n >= 0; --n)
    AddRecentFolder(settings.Folders, ini.value(kFolderSection, folderKey(n)));

  // A missing key, or a value that is not an integer, keeps the dialog shown.
  settings.ShowDlg = ini.boolValue(kShowDlgSection, QStringLiteral("Value"), true);
  for (auto [section, field] : {std::pair{&kOpenImageSection, &settings.OpenImageDir},
                                std::pair{&kSelFolderSection, &settings.SelFolderDir},
                                std::pair{&kDesFolderSection, &settings.DesFolderDir}}) {
    // The current field is the fallback, so a missing key keeps the start-up folder; a stored
    // folder that no longer exists is ignored the same way.
    const QString folder = ini.value(*section, kInitDir, *field);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) *field = folder;
  }
  settings.Recursive = ini.boolValue(kSelFolderSection, QStringLiteral("Recursive"), false);
  return true;
}

bool SaveSettings(const QString& configFolder, const TSettings& settings) {
  if (!ensureFolder(configFolder)) return false;
  const QString file = IncludeTrailingSlash(configFolder) + kConfigFileName;
  // A missing file is not refused here: load then starts from empty text, and save creates the
  // file.
  if (QFileInfo::exists(file) && !IsFileWritable(file)) return false;

  SettingsIni ini;
  if (!ini.load(file)) return false;
  // A folder name that cannot stand on one line is left out rather than breaking the file.
  int n = 0;
  // n counts only the folders that setValue accepted, so the keys stay contiguous: if the second
  // folder holds a line break, the third is written as Folder1.
  for (const QString& folder : settings.Folders)
    if (ini.setValue(kFolderSection, folderKey(n), folder)) ++n;
  // Keys beyond the list would come back as recent folders at the next start.
  for (int k = n; k < 9; ++k) ini.remove(kFolderSection, folderKey(k));
  ini.setBool(kShowDlgSection, QStringLiteral("Value"), settings.ShowDlg);
  ini.setValue(kOpenImageSection, kInitDir, settings.OpenImageDir);
  ini.setValue(kSelFolderSection, kInitDir, settings.SelFolderDir);
  ini.setBool(kSelFolderSection, QStringLiteral("Recursive"), settings.Recursive);
  ini.setValue(kDesFolderSection, kInitDir, settings.DesFolderDir);
  return ini.save(file);
}

TProgramFolders ProgramFolders(const std::optional<TProgramInfo>& info) {
  QString name = info ? info->AppName : QString();
  // A name with a path separator, or equal to "." or "..", would leave its own subfolder, so it is
  // replaced; for example "../x" becomes "Talvenor".
  if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
      name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("Talvenor");

  const QString data =
      IncludeTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  const QString config =
      IncludeTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));

  TProgramFolders f;
  f.AppName = name;
  f.ProfileFolder = data + name + QStringLiteral("/profile/");
  f.PresetFolder = f.ProfileFolder + QStringLiteral("preset/");
  f.LogFolder = data + name + QStringLiteral("/log/");
  f.LogFile = f.LogFolder + QStringLiteral("log.txt");
  f.ConfigFolder = config + name + QStringLiteral("/config/");
  f.ConfigFile = f.ConfigFolder + kConfigFileName;
  return f;
}

QString CommandLineProfileFolder() {
  const QString overridden = qEnvironmentVariable("TALVENOR_PROFILE_DIR");
  // An overriding value is returned as it stands, without the trailing "/" that the default always
  // has.
  return overridden.isEmpty() ? ProgramFolders(std::nullopt).ProfileFolder : overridden;
}

QString SystemConfigFile() {
  const QString overridden = qEnvironmentVariable("TALVENOR_SYSTEM_CONFIG");
  return overridden.isEmpty() ? QStringLiteral("/etc/xdg/Talvenor/talvenor.conf") : overridden;
}

std::optional<QString> ReadSystemProfileFolder() {
  SettingsIni ini;
  const QString file = SystemConfigFile();
  if (!QFileInfo(file).isFile() || !ini.load(file)) return std::nullopt;
  QString folder = ini.value(QStringLiteral("General"), QStringLiteral("Profile"));
  // [General] is tried first; a key before any header is only the second choice.
  if (folder.isEmpty()) folder = ini.value(QString(), QStringLiteral("Profile"));
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
  return IncludeTrailingSlash(folder);
}

}  // namespace talvenor
