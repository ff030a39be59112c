/*
 * Path, extension and file-system helpers without state: text split on "/" or "\" separators,
 * probes that test a file or folder by really opening or creating a file, folder creation one
 * level at a time, file times as fractional days, and aspect-keeping size fitting. File-system
 * access goes through the local_files.h helpers, except the raw open in IsFileWritable.
 */
#include "utility.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include "local_files.h"

namespace talvenor {

namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Scans from the end so the last separator of either kind wins: "a\b/c" gives 3; -1 when there is
// none.
int lastSeparator(const QString& path) {
  for (int i = path.size() - 1; i >= 0; --i)
    if (isSeparator(path[i])) return i;
  return -1;
}

// Whole days since the epoch plus the time of day as a fraction: noon on 31 December 1899 gives
// 1.5. Rebuilding the wall time as UTC keeps msecsTo from applying any zone offset.
double toDelphiDate(const QDateTime& t) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  // The local wall-clock time counted as if it were UTC, so that the value reads as local time.
  const QDateTime local = t.toLocalTime();
  const QDateTime wall(local.date(), local.time(), Qt::UTC);
  return static_cast<double>(epoch.msecsTo(wall)) / 86400000.0;
}

}  // namespace

const QStringList& SupportedExtensions() {
  static const QStringList table = {
      ".tif", ".gif", ".jpg", ".pcx", ".bmp", ".ico", ".cur", ".png", ".dcm", ".wmf", ".emf",
      ".tga", ".pxm", ".wbmp", ".jp2", ".j2k", ".dcx", ".crw", ".psd", ".iev", ".lyr", ".all",
      ".wdp", ".avi", ".mpg", ".wmv", ".dpx", ".fits", ".fpx", ".hdf", ".mat", ".miff", ".mtv",
      ".palm", ".pcl", ".pict", ".pix", ".pwp", ".rla", ".sgi", ".sun", ".svg", ".ttf", ".vocar",
      ".viff", ".xbm", ".xcf", ".xpm",
      // What the imaging adapter reads besides: the usual spellings, phone and web formats,
      // documents and camera raw files.
      ".jpeg", ".jpe", ".jfif", ".tiff", ".webp", ".heic", ".heif", ".avif", ".jxl", ".pdf", ".pbm",
      ".pgm", ".ppm", ".pnm", ".cr2", ".cr3", ".nef", ".nrw", ".arw", ".dng", ".orf", ".rw2",
      ".pef", ".raf", ".srw", ".3fr", ".erf", ".kdc", ".mrw", ".x3f"};
  return table;
}

bool IsSupportedExt(const QString& fileName) {
  // Only the text from the last dot, lower-cased, is looked up: "Photo.JPG" matches ".jpg",
  // "notes" has no dot and fails.
  const int dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return false;
  return SupportedExtensions().contains(fileName.mid(dot).toLower());
}

QString IncludeTrailingSlash(const QString& path) {
  // An empty path stays empty rather than becoming "/", the root.
  if (path.isEmpty() || isSeparator(path.back())) return path;
  return path + u'/';
}

QString ExcludeTrailingSlashes(const QString& path) {
  QString result = path;
  while (!result.isEmpty() && isSeparator(result.back())) result.chop(1);
  return result;
}

bool StringInList(const QString& text, const QStringList& list) { return list.contains(text); }

// Three checks in order: a regular file, then the owner write bit and IsWritablePath, then a real
// read-write open that is closed at once; the first failure gives false.
bool IsFileWritable(const QString& fileName) {
  const FileStatus status = StatPath(fileName);
  if (!status.IsFile) return false;
  // The owner's write bit stands for the read-only attribute; root would otherwise pass.
  if (!status.OwnerMayWrite || !IsWritablePath(fileName)) return false;
  const QByteArray native = EncodeFileName(fileName);
  const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

QString MakeUniqueName(const QString& folder, const QString& ext, const QString& name, int n,
                       const QStringList& taken) {
  for (;; ++n) {
    // The number is zero-padded to three digits: name "img", n 7 gives "img_007", n 1234 gives
    // "img_1234". Folder is joined as is, so it must end in a separator; only the name with suffix
    // is returned.
    const QString candidate = name + u'_' + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
    const QString full = folder + candidate + ext;
    if (!PathExists(full) && !taken.contains(full)) return candidate;
  }
}

QString BaseName(const QString& path) {
  // "C:/a/photo.jpg" gives "photo"; with no dot at all the result is empty, not the whole name.
  const int dot = path.lastIndexOf(u'.');
  if (dot < 0) return {};
  int start = dot;
  while (start > 0 && !isSeparator(path[start - 1])) --start;
  return path.mid(start, dot - start);
}

QString ExtractLastPart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString GetNamePart(const QString& text) {
  // Splits at the first "=", so "k=v=w" gives "k" here and "v=w" from GetValuePart; without "="
  // the whole text is the name and the value is empty.
  const int eq = text.indexOf(u'=');
  return eq < 0 ? text : text.left(eq);
}

QString GetValuePart(const QString& text) {
  const int eq = text.indexOf(u'=');
  return eq < 0 ? QString() : text.mid(eq + 1);
}

QString FolderOf(const QString& path) {
  const int sep = lastSeparator(path);
  return sep < 0 ? QString() : path.left(sep);
}

QString ExtensionOf(const QString& path) {
  // The dot is searched only in the last part, so "a.b/c" has no extension.
  const QString last = ExtractLastPart(path);
  const int dot = last.lastIndexOf(u'.');
  return dot < 0 ? QString() : last.mid(dot);
}

int CheckDestFolder(const QString& path) {
  const QString trimmed = path.trimmed();
  if (trimmed.isEmpty()) return 0;
  if (!IsFolderPath(trimmed)) return 3;
  // The probe name is lengthened with "0" until nothing has that name, and NewOnly refuses an
  // existing file, so no file is ever overwritten; the probe is removed afterwards.
  QString probe = ExcludeTrailingSlashes(trimmed) + QStringLiteral("/0.a@m0");
  while (PathExists(probe)) probe += u'0';
  QFile file;
  if (!OpenFile(file, probe, QIODevice::WriteOnly | QIODevice::NewOnly)) return 2;
  file.close();
  RemoveFile(probe);
  return 1;
}

bool CanCreateFile(const QString& fileName) {
  const QString folder = FolderOf(fileName);
  // A missing folder is created first. The new empty file is left on disk; an existing file gives
  // false.
  if (!folder.isEmpty() && !IsFolderPath(folder) && !ForceFolders(folder)) return false;
  QFile file;
  if (!OpenFile(file, fileName, QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  file.close();
  return true;
}

// "/a//b/" splits into "", "a", "", "b", ""; empty parts are skipped, so the prefixes made are
// "/a" and "/a/b". The result is whether the last prefix reached is a folder.
bool ForceFolders(const QString& path) {
  QString normal = path;
  normal.replace(u'\\', u'/');
  const QStringList parts = normal.split(u'/');
  if (parts.isEmpty()) return false;
  QString prefix = parts.front();  // empty for an absolute path, or a drive / first folder
  bool ok = prefix.isEmpty() || IsFolderPath(prefix) || MakeFolder(prefix);
  for (int i = 1; i < parts.size() && ok; ++i) {
    if (parts[i].isEmpty()) continue;
    prefix += u'/' + parts[i];
    if (!IsFolderPath(prefix)) ok = MakeFolder(prefix);
  }
  return IsFolderPath(prefix.isEmpty() ? QStringLiteral("/") : prefix);
}

QString ShortenText(const QString& text, int n, int mode) {
  Q_UNUSED(mode);
  // Length is counted in Latin-1 bytes, one per character, and mode is not read: n 20 and a
  // 25-character text give 14 characters plus "...".
  if (n <= 2) return text;
  const QByteArray bytes = text.toLatin1();
  if (bytes.size() <= n) return text;
  // Our single-byte code page has no double-byte characters, so the cut is always N - 6.
  return text.left(n - 6) + QStringLiteral("...");
}

QString GetProgramDir() { return IncludeTrailingSlash(QCoreApplication::applicationDirPath()); }

QString GetSpecialFolder(int csidl) {
  QString folder;
  switch (csidl) {
    // Templates is a "Templates" subfolder of the generic data location; a folder is created with
    // mkpath when missing, and an unknown number gives empty text.
    case CSIDL_APPDATA:
      folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
      break;
    case CSIDL_MYPICTURES:
      folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      break;
    case CSIDL_TEMPLATES:
      folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Templates");
      break;
    default:
      return {};
  }
  if (folder.isEmpty()) return {};
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return {};
  return IncludeTrailingSlash(folder);
}

double GetFileModifiedTime(const QString& path) {
  const FileStatus status = StatPath(path);
  if (!status.Exists) return 0;
  return toDelphiDate(status.Modified);
}

double GetFileCreatedTime(const QString& path) {
  const FileStatus status = StatPath(path);
  if (!status.Exists) return 0;
  // Uses the birth time when the file system reports one, otherwise the status-change time.
  return toDelphiDate(status.Born.isValid() ? status.Born : status.Changed);
}

// The smaller ratio wins so both sides fit: 4000x3000 into 800x800 gives r 0.2 and 800x600.
// Truncation can reach 0: 10000x10 into 100x100 gives 100x0, raised to 100x1.
void FitInside(int ow, int oh, int w, int h, int& fw, int& fh) {
  if (ow == 0 || oh == 0) return;
  const long double rh = static_cast<long double>(h) / oh;
  const long double rw = static_cast<long double>(w) / ow;
  const double r = static_cast<double>(rh < rw ? rh : rw);
  fw = static_cast<int>(static_cast<long double>(r) * ow);
  fh = static_cast<int>(static_cast<long double>(r) * oh);
  if (fw == 0) fw = 1;
  if (fh == 0) fh = 1;
}

std::int64_t RoundHalfEven(long double value) {
  // nearbyintl follows the current rounding mode, so 2.5 gives 2 and 3.5 gives 4 only while the
  // default mode is in force.
  return static_cast<std::int64_t>(std::nearbyintl(value));  // default mode: to nearest, ties even
}

}  // namespace talvenor
