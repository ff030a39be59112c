/*
 * Saves a profile without overwriting first. Only when the store answers that the name is taken
 * does it ask the user. For Rename or Overwrite it settles the name through ResolveFileCollision,
 * then saves again with overwrite on.
 */
#include "profile_save.h"

#include <QFileInfo>
#include <QStringList>

#include "file_collision.h"

namespace talvenor {

ProfileSaveResult SaveProfileUnderName(IPBProfileManager& store, const QString& folder,
                                       const QString& name, const TProfile& profile,
                                       const std::function<int()>& askChoice, Prompter& prompter) {
  ProfileSaveResult saved;
  saved.FirstCode = store.SaveProfile(name, profile, false);
  saved.Code = saved.FirstCode;
  saved.Name = name;
  if (saved.FirstCode != SaveProfileExists) return saved;
  const int choice = askChoice();
  // Any other choice returns the first code with an empty Name and Code -1, meaning nothing was
  // saved.
  if (choice != mrRename && choice != mrOverwrite) return {saved.FirstCode, {}, -1};
  QString path;
  QString settled = name;
  ResolveFileCollision(false, choice, path, settled, QStringList{}, QStringLiteral(".xml"), folder,
                       prompter);
  // "No" to the "Can't overwrite" question skips; "Yes" gives a numbered file name.
  if (path.isEmpty() || path == kSkipEntry) return {saved.FirstCode, {}, -1};
  const QString file = QFileInfo(path).fileName();
  // Drops the four characters of ".xml" so the store receives the bare name; a path ending in
  // "Web.xml" gives "Web".
  settled = file.left(file.size() - 4);  // without ".xml"
  saved.Name = settled;
  saved.Code = store.SaveProfile(settled, profile, true);
  return saved;
}

}  // namespace talvenor
