#include "profile_store_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace talvenor {

QString ProfileStoreLoader::libraryBaseName() { return QStringLiteral("profileManager"); }

QString ProfileStoreLoader::defaultFolder() { return QCoreApplication::applicationDirPath(); }

ProfileStoreHandle ProfileStoreLoader::open(const QString& folder) {
  ProfileStoreHandle handle;
  const auto fail = [&handle](const QString& detail) {
    handle.Store.reset();
    handle.Error = kCantLoadProfileManager;
    handle.Detail = detail;
    return std::move(handle);
  };

  QString dir = folder.isEmpty() ? defaultFolder() : folder;
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // An absolute path keeps QLibrary from searching the system library path: only the plug-in
  // beside the program (or in the folder asked for) is ever loaded.
  const QString path = QDir(dir).absoluteFilePath(libraryBaseName());

  // QLibrary leaves the library loaded when it goes out of scope (unload() is never called), so
  // the store's code outlives every store object, whoever owns it.
  QLibrary library(path);
  if (!library.load()) return fail(library.errorString());
  auto version = reinterpret_cast<ProfileManagerInterfaceVersionFn>(
      library.resolve("ProfileManagerInterfaceVersion"));
  auto factory = reinterpret_cast<ProfileManagerObjFn>(library.resolve("ProfileManagerObj"));
  if (!factory || !version)
    return fail(QStringLiteral("%1 does not export the profile store").arg(library.fileName()));
  if (version() != kProfileManagerInterfaceVersion)
    return fail(QStringLiteral("%1 implements profile store version %2, this program needs %3")
                    .arg(library.fileName())
                    .arg(version())
                    .arg(kProfileManagerInterfaceVersion));
  handle.Store.reset(factory());
  if (!handle.Store) return fail(QStringLiteral("the profile store could not be created"));
  return handle;
}

}  // namespace talvenor
