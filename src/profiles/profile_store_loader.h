// Opens the profile store plug-in at run time and obtains a store object from it.
//
// The plug-in is the shared library "profileManager" (libprofileManager.so) in the program
// folder; a test or a tool may look in another folder instead. When the library is missing, does
// not export the factory, was built against another interface version, or its factory returns
// null, the result carries no store and the message kCantLoadProfileManager, which callers show
// as it is. The library stays loaded for the rest of the process, so a store may live as long as
// its owner wants.
#pragma once

#include <memory>

#include <QString>

#include "profile_manager.h"

namespace talvenor {

inline const QString kCantLoadProfileManager = QStringLiteral("Can't load profileManager.dll");

struct ProfileStoreHandle {
  std::unique_ptr<IPBProfileManager> Store;  // null when the plug-in could not be used
  QString Error;                             // kCantLoadProfileManager when Store is null
  QString Detail;                            // the loader's own words, for logs and the CLI
  explicit operator bool() const { return Store != nullptr; }
};

class ProfileStoreLoader {
 public:
  // Base name of the plug-in library, without prefix or suffix.
  static QString libraryBaseName();
  // The folder searched by default: the folder of the running program.
  static QString defaultFolder();

  // Loads the plug-in from `folder` (the program folder when empty) and creates a store.
  static ProfileStoreHandle open(const QString& folder = QString());
};

}  // namespace talvenor
