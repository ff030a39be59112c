// The little state kept between runs in config.ini, and the folders the program uses.
//
// config.ini (an INI file, see settings_ini.h) holds:
//   [Folder]                                 Folder0, Folder1, ...  recent destinations, 0 newest
//   [Always show when conversion completed]  Value=1|0              the completion dialog
//   [FOpenImageDir]                          InitDir                the add-images dialog
//   [FSelFolderDir]                          InitDir, Recursive=1|0 the folder dialogs
//   [FDesFolderDir]                          InitDir                the last destination
// Everything the user sets up in the option panels lives in profiles, not here.
//
// Folder layout (XDG locations; AppName is the program information's name, "Talvenor" when
// there is none):
//   <data home>/AppName/profile/          profiles
//   <data home>/AppName/profile/preset/   resize presets
//   <data home>/AppName/log/log.txt       the log
//   <config home>/AppName/config/config.ini
// A system-wide file (/etc/xdg/Talvenor/talvenor.conf, or the file named by the environment
// variable TALVENOR_SYSTEM_CONFIG) may name the profile folder of mini mode with the key
// "Profile" (in section [General], or before any section).
//
// Missing or unwritable settings are not errors: nothing is read or written, without a message.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor {

struct TSettings {
  QStringList Folders;     // recent destination folders, the most recent first
  bool ShowDlg = true;     // show the completion dialog after a conversion
  QString OpenImageDir;    // initial folder of the add-images and watermark-image dialogs
  QString SelFolderDir;    // initial folder of the folder dialogs
  QString DesFolderDir;    // destination folder of the last conversion
  bool Recursive = false;  // include subfolders when adding a folder
};

// The settings at start-up, before config.ini is read: the three folders are picturesFolder.
TSettings DefaultSettings(const QString& picturesFolder);

// Adds folder at the top of a recent-folder list; an entry equal to it (letter case ignored)
// moves to the top instead. Empty text changes nothing.
void AddRecentFolder(QStringList& folders, const QString& folder);

// Reads configFolder + "config.ini" into settings, which holds the start-up values. The folder
// is created with its parents when missing; false (nothing read) when that fails or the file
// cannot be read. At most the nine keys Folder8 .. Folder0 are read, Folder0 ending up first;
// a remembered dialog folder replaces the start-up value only when that folder still exists.
bool LoadSettings(const QString& configFolder, TSettings& settings);

// Writes settings into configFolder + "config.ini", keeping everything else the file holds
// (recent-folder keys beyond the current list included). False, writing nothing, when the folder
// cannot be created, the file exists but is not writable, or the write fails.
bool SaveSettings(const QString& configFolder, const TSettings& settings);

struct TProgramFolders {
  QString AppName;        // the name used in the paths
  QString ProfileFolder;  // all folders end with "/"
  QString PresetFolder;
  QString LogFolder;
  QString LogFile;
  QString ConfigFolder;
  QString ConfigFile;
};

// The folder layout for the program information info (std::nullopt: none was loaded). A name
// that is empty or would leave its folder ("/", "\", "." or "..") is replaced by "Talvenor".
// Nothing is created here.
TProgramFolders ProgramFolders(const std::optional<TProgramInfo>& info);

// The profile folder of the command-line tool: the folder named by the environment variable
// TALVENOR_PROFILE_DIR when it is set and not empty, else the per-user profile folder of
// ProgramFolders(std::nullopt). Nothing is created here.
QString CommandLineProfileFolder();

// The system-wide file that may name mini mode's profile folder.
QString SystemConfigFile();
// The profile folder named there, with a trailing "/"; std::nullopt when the file or the value
// is missing or empty, or the folder does not exist.
std::optional<QString> ReadSystemProfileFolder();

}  // namespace talvenor
