#include "app_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace talvenor::ui {

namespace {
QString withSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}
}  // namespace

AppLocations AppLocations::forProgram() {
  // applicationDirPath follows /proc/self/exe, so a link in <prefix>/bin leads to the real folder.
  return inFolder(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

AppLocations AppLocations::inFolder(const QString& folder) {
  const QString dir = withSlash(QDir::cleanPath(folder));
  return AppLocations{dir, dir};
}

}  // namespace talvenor::ui
