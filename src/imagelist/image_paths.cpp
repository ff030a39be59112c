/*
 * Writes entry paths in one form, orders names with A-Z folded and an exact-name tie-break, and
 * lists a folder's supported images. ScanFolder cleans the folder path and starts the recursive
 * scan, which appends to one result list and shares a visited set across the recursion. A cancel
 * at any depth makes ScanFolder return an empty list.
 */
#include "image_paths.h"

#include <algorithm>

#include <QDir>
#include <QSet>

#include "local_files.h"
#include "utility.h"

namespace talvenor {

QString CleanImagePath(const QString& path) {
  if (path.isEmpty()) return path;
  QString full = path;
  if (!full.startsWith(u'/')) full = QDir::currentPath() + u'/' + full;
  const QStringList parts = full.split(u'/', Qt::SkipEmptyParts);
  QStringList kept;
  kept.reserve(parts.size());
  // The split has already skipped the empty segments from "//" or a trailing "/"; this drops ".",
  // so "/a//./b.jpg/" keeps a and b.jpg and returns "/a/b.jpg".
  for (const QString& part : parts)
    if (part != QLatin1String(".")) kept << part;
  return u'/' + kept.join(u'/');
}

QString NameSortKey(const QString& fileName) {
  QString key = fileName;
  for (QChar& c : key)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return key;
}

int CompareNames(const QString& a, const QString& b) {
  const int byKey = NameSortKey(a).compare(NameSortKey(b));
  // Equal keys fall back to the exact compare, so "A.jpg" sorts before "a.jpg" (code 65 before
  // 97), whatever the input order.
  return byKey != 0 ? byKey : a.compare(b);
}

namespace {

void scan(const QString& dir, bool recursive, const std::atomic_bool* cancel,
          QSet<QString>& visited, QStringList& result) {
  if (cancel && cancel->load()) return;
  if (!IsFolderPath(dir)) return;
  const QString canonical = CanonicalFilePath(dir);
  // Keyed by the canonical path, so a link loop, or two links to one folder, is scanned once.
  if (visited.contains(canonical)) return;
  visited.insert(canonical);

  // Listed by bytes: a name that is not valid UTF-8 is found and kept like any other.
  const QString folder = IncludeTrailingSlash(dir);
  QStringList files;
  QStringList subfolders;
  for (const QString& name : FolderEntryNames(dir, FolderEntries::All)) {
    if (IsFolderPath(folder + name))
      subfolders << name;
    else if (IsSupportedExt(name))
      files << name;
  }
  std::sort(files.begin(), files.end(),
            [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
  for (const QString& name : files) result << folder + name;
  if (!recursive) return;
  std::sort(subfolders.begin(), subfolders.end(),
            [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
  for (const QString& name : subfolders) scan(folder + name, true, cancel, visited, result);
}

}  // namespace

QStringList ScanFolder(const QString& dir, bool recursive, const std::atomic_bool* cancel) {
  QStringList result;
  QSet<QString> visited;
  scan(CleanImagePath(dir), recursive, cancel, visited, result);
  if (cancel && cancel->load()) return {};
  return result;
}

}  // namespace talvenor
