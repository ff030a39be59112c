/*
 * Mirrors a folder of XML profile files in a map keyed by each file's exact base name. Initialize
 * fixes the folder, and every other member checks that folder is set before it touches the disk.
 * LoadProfiles rebuilds the map from the folder. SaveProfile and DeleteProfile change the file
 * first and touch the map only once the file step has worked. GetProfiles hands out sorted copies,
 * and the two C functions let a loader create a store and read the interface version.
 */
#include "profile_store.h"

#include <algorithm>
#include <new>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "profile_file.h"

namespace talvenor {

namespace {

const QString kExtension = QStringLiteral(".xml");

std::optional<TProfile> readProfileFile(const QFileInfo& info) {
  // The size comes from the directory entry, so the read is still capped one byte past the limit;
  // a file that grew after the check is never read whole.
  if (!info.isFile() || info.size() > kMaxProfileFileSize) return std::nullopt;
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.read(kMaxProfileFileSize + 1);
  return ProfileFromXml(data);
}

}  // namespace

bool ProfileStore::Initialize(const QString& profileFolder) {
  // Cleared first so that a failed Initialize leaves no folder, and later saves, loads and deletes
  // then refuse to act.
  m_profiles.clear();
  m_folder.clear();
  QString folder = profileFolder;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (folder.isEmpty()) return false;
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
  // Checked again after mkpath, so success means a folder really stands at that path now.
  if (!QFileInfo(folder).isDir()) return false;
  m_folder = QDir(folder).absolutePath();
  // The trailing slash lets filePath append a file name directly.
  if (!m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
  return true;
}

void ProfileStore::Shutdown() {
  m_profiles.clear();
  m_folder.clear();
}

void ProfileStore::LoadProfiles() {
  m_profiles.clear();
  if (m_folder.isEmpty()) return;
  const QDir dir(m_folder);
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.xml")},
                                                QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& info : files) {
    const QString fileName = info.fileName();
    if (!fileName.endsWith(kExtension)) continue;  // the name filter ignores case
    const QString name = fileName.chopped(kExtension.size());
    if (!IsValidProfileName(name)) continue;
    std::optional<TProfile> profile = readProfileFile(info);
    if (!profile) continue;
    // The file name is the profile's name: it is what the store saves and deletes by.
    profile->Name = name;
    m_profiles.insert_or_assign(name, std::move(*profile));
  }
}

QString ProfileStore::filePath(const QString& name) const {
  return m_folder + ProfileFileName(name);
}

int ProfileStore::SaveProfile(const QString& name, const TProfile& profile, bool overwrite) {
  if (m_folder.isEmpty() || !IsValidProfileName(name)) return SaveProfileInvalidName;
  const QString path = filePath(name);
  const QFileInfo existing(path);
  // exists() follows links, so a dangling link reports false; isSymLink still counts it as taking
  // the name.
  if (existing.exists() || existing.isSymLink()) {
    if (!overwrite) return SaveProfileExists;
    // Only a plain file is ever replaced: a folder or a link of that name stays as it is.
    if (!existing.isFile() || existing.isSymLink()) return SaveProfileWriteFailed;
  }

  // A copy, so the caller's profile keeps its own Name while the stored one gets the file's name.
  TProfile stored = profile;
  stored.Name = name;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return SaveProfileWriteFailed;
  const QByteArray xml = ProfileToXml(stored);
  // A short write or failed commit returns before the map changes; an uncommitted QSaveFile
  // discards its temporary file, leaving the old profile file as it was.
  if (file.write(xml) != xml.size() || !file.commit()) return SaveProfileWriteFailed;
  m_profiles.insert_or_assign(name, std::move(stored));
  return SaveProfileStored;
}

bool ProfileStore::DeleteProfile(const QString& name) {
  if (m_folder.isEmpty() || !IsValidProfileName(name)) return false;
  const QString path = filePath(name);
  const QFileInfo info(path);
  // A folder of that name is neither removed nor reported as deleted.
  if (info.exists() && !info.isSymLink() && !info.isFile()) return false;
  if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) return false;
  const bool wasListed = m_profiles.erase(name) > 0;
  // True when a file or link was removed or the name was listed; a name found neither on disk nor
  // in memory gives false.
  return wasListed || info.exists() || info.isSymLink();
}

TProfileList ProfileStore::GetProfiles() {
  TProfileList list;
  list.List.reserve(m_profiles.size());
  for (const auto& entry : m_profiles) list.List.push_back(entry.second);
  // Case-insensitive order, with ties broken by exact code units: "ABC" sorts before "abc" because
  // 'A' (0x41) is below 'a' (0x61).
  std::stable_sort(list.List.begin(), list.List.end(), [](const TProfile& a, const TProfile& b) {
    const int c = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  return list;
}

}  // namespace talvenor

extern "C" {

Q_DECL_EXPORT talvenor::IPBProfileManager* ProfileManagerObj() {
  // nothrow gives a null pointer on allocation failure instead of an exception crossing the C
  // boundary.
  return new (std::nothrow) talvenor::ProfileStore();
}

Q_DECL_EXPORT int ProfileManagerInterfaceVersion() {
  return talvenor::kProfileManagerInterfaceVersion;
}
}
