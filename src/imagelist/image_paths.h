// Paths of the image list: how an entry's path is written, the order of names, and the images
// of a folder.
#pragma once

#include <atomic>

#include <QString>
#include <QStringList>

namespace talvenor {

// The path an entry is identified by: absolute (a relative path is taken from the current
// folder), repeated "/" and "." segments removed, no trailing "/". Links are not resolved and
// ".." is kept, so that the path still names what the user gave when a folder is a link.
// "/a//b.jpg", "/a/./b.jpg" and "/a/b.jpg" give the same path; letter case is kept.
QString CleanImagePath(const QString& path);

// The sort key of a name: ASCII letters A-Z lowered, every other character unchanged, compared
// by character code. Names that differ only in the case of A-Z have equal keys.
QString NameSortKey(const QString& fileName);
// Name order: by NameSortKey, then by the exact name so that the order never depends on input
// order. Negative when a sorts first.
int CompareNames(const QString& a, const QString& b);

// The supported images of a folder (by extension, files only), in name order; with `recursive`
// then those of each subfolder in name order, depth first. A folder reached twice through links
// is scanned once. Returns an empty list when the folder does not exist or `cancel` became true.
QStringList ScanFolder(const QString& dir, bool recursive,
                       const std::atomic_bool* cancel = nullptr);

}  // namespace talvenor
