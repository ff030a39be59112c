// Fixtures of the window tests: a fresh per-user world and a copy of the program folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "common/app_locations.h"

namespace talvenor::ui::test {

// Points the per-user folders (XDG data, config and cache homes, HOME) and the system-wide
// configuration at an empty temporary folder for the fixture's lifetime.
class UserWorld {
 public:
  UserWorld();
  ~UserWorld();
  QString root() const { return m_dir.path(); }
  QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
  QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
  QString cacheHome() const { return m_dir.path() + QStringLiteral("/cache"); }
  QString pictures() const { return m_dir.path() + QStringLiteral("/Pictures"); }
  QString configIni() const { return configHome() + QStringLiteral("/Talvenor/config/config.ini"); }
  QString profileFolder() const { return dataHome() + QStringLiteral("/Talvenor/profile/"); }
  // The system-wide configuration file (named through TALVENOR_SYSTEM_CONFIG; absent at first).
  QString systemConfig() const { return m_dir.path() + QStringLiteral("/system.conf"); }

 private:
  QTemporaryDir m_dir;
  QByteArray m_saved[7];
};

// A copy of the program folder (data files, skins, profile store plug-in) in a temporary folder,
// so that a test can take parts away.
class ProgramCopy {
 public:
  ProgramCopy();
  AppLocations locations() const { return AppLocations::inFolder(m_dir.path()); }
  QString path() const { return m_dir.path(); }
  void removeFile(const QString& relative);

 private:
  QTemporaryDir m_dir;
};

// The folder of the built programs (where the test binaries run from).
QString BuiltProgramFolder();
// Writes a small picture (JPEG or PNG by extension) of w x h.
bool WritePicture(const QString& path, int w = 64, int h = 48);
QByteArray ReadAll(const QString& path);
bool WriteText(const QString& path, const QByteArray& text);

}  // namespace talvenor::ui::test
