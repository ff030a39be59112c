// Where the program finds what is installed with it.
//
// The data files (data/const.dat, data/filter.xml), the skins (skin/) and the profile store
// plug-in sit beside the program: in the build tree all of them are in build/bin, and an
// installation keeps them together in <prefix>/lib/talvenor with links in <prefix>/bin (see the
// install rules). The program's own folder is the folder of the executable after links are
// followed, so the program works from any prefix and from any current folder.
#pragma once

#include <QString>

namespace talvenor::ui {

struct AppLocations {
  QString AppDir;     // holds data/ and skin/; ends with "/"
  QString PluginDir;  // holds the profile store plug-in; ends with "/"

  QString dataFile(const QString& name) const { return AppDir + QStringLiteral("data/") + name; }
  QString skinDir() const { return AppDir + QStringLiteral("skin/"); }
  // The default skin, loaded at start when it exists.
  QString defaultSkin() const { return skinDir() + QStringLiteral("Rizadav.skn"); }

  // The locations of the running program (QCoreApplication must exist).
  static AppLocations forProgram();
  // Everything in one folder (tests).
  static AppLocations inFolder(const QString& folder);
};

}  // namespace talvenor::ui
