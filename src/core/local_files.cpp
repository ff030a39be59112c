/*
 * Converts between byte file names and QString without losing bytes, and asks the file system
 * about paths through POSIX calls on the encoded bytes. DecodeFileName scans with validSequence:
 * it passes runs of valid UTF-8 to fromUtf8 whole and maps each stray byte to its own code unit.
 * EncodeFileName, HoldsRawBytes and PrintableFileName all go through walk, so they share one test
 * for what counts as a kept byte.
 */
#include "local_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvenor {

namespace {

// The range starts at 0x80 because validSequence accepts every byte below 0x80, so only bytes
// 0x80..0xFF are ever kept.
constexpr char16_t kFirstKept = 0xDC80;  // the code unit of byte 0x80
constexpr char16_t kLastKept = 0xDCFF;   // ... and of byte 0xFF

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none
// (overlong forms, encoded surrogates and values past U+10FFFF are not valid).
int validSequence(const unsigned char* at, qsizetype left) {
  const unsigned char c = at[0];
  if (c < 0x80) return 1;
  int length = 0;
  // Narrowed second-byte ranges reject the invalid forms: after ED the limit 0x9F refuses ED A0 80
  // (an encoded surrogate). ED is then kept alone, and A0 and 80 are each kept too, since a lone
  // continuation byte starts no sequence.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // left < length stops a sequence cut off at the end of the array from being read past its end.
  if (left < length || at[1] < low || at[1] > high) return 0;
  for (int i = 2; i < length; ++i)
    if (!isContinuation(at[i])) return 0;
  return length;
}

// Calls keep(i, byte) for each code unit of `text` that stands for a kept byte and other(i) for
// every other code unit (both halves of a pair included).
template <typename Kept, typename Other>
void walk(const QString& text, Kept keep, Other other) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    // A valid pair is tested first, so its low half is never taken for a kept byte even when it
    // falls in U+DC80..U+DCFF.
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      other(i);
      other(++i);
    } else if (u >= kFirstKept && u <= kLastKept) {
      // For example, 0xDC80 - 0xDC00 gives byte 0x80.
      keep(i, static_cast<unsigned char>(u - 0xDC00));
    } else {
      other(i);
    }
  }
}

QDateTime fromTimespec(const timespec& t) {
  // Nanoseconds are truncated to whole milliseconds.
  return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString DecodeFileName(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  QString text;
  text.reserve(n);
  qsizetype run = 0;  // start of the valid bytes not yet decoded
  for (qsizetype i = 0; i < n;) {
    const int length = validSequence(data + i, n - i);
    if (length > 0) {
      i += length;
      continue;
    }
    // The pending valid run is flushed before the stray byte so the order holds. Decoding whole
    // runs keeps valid text identical to Qt's own decoding.
    text += QString::fromUtf8(bytes.constData() + run, i - run);
    text += QChar(char16_t(0xDC00 + data[i]));
    run = ++i;
  }
  // For input that is all valid UTF-8 this one call decodes the whole array.
  text += QString::fromUtf8(bytes.constData() + run, n - run);
  return text;
}

QByteArray EncodeFileName(const QString& name) {
  // Without kept bytes the name goes through Qt's own encoding.
  if (!HoldsRawBytes(name)) return QFile::encodeName(name);
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype run = 0;  // start of the text not yet encoded
  walk(
      name,
      [&](qsizetype i, unsigned char byte) {
        // The text before a kept byte is encoded as UTF-8, and the byte itself is appended raw.
        bytes += QStringView(name).mid(run, i - run).toUtf8();
        bytes += char(byte);
        run = i + 1;
      },
      [](qsizetype) {});
  bytes += QStringView(name).mid(run).toUtf8();
  return bytes;
}

bool HoldsRawBytes(const QString& text) {
  bool found = false;
  walk(
      text, [&](qsizetype, unsigned char) { found = true; }, [](qsizetype) {});
  return found;
}

QString PrintableFileName(const QString& text) {
  if (!HoldsRawBytes(text)) return text;
  QString out;
  out.reserve(text.size() + 8);
  walk(
      text,
      [&](qsizetype, unsigned char byte) {
        // For example, byte 0xE9 is written as "\xe9".
        out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
      },
      [&](qsizetype i) { out += text[i]; });
  return out;
}

FileStatus StatPath(const QString& path) {
  FileStatus status;
  if (path.isEmpty()) return status;
  struct statx st {};
  const QByteArray local = EncodeFileName(path);
  // Flag 0 follows links. On failure every field keeps its default, so Exists is false.
  if (::statx(AT_FDCWD, local.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return status;
  status.Exists = true;
  status.IsFile = S_ISREG(st.stx_mode);
  status.IsFolder = S_ISDIR(st.stx_mode);
  status.Size = qint64(st.stx_size);
  status.OwnerMayWrite = (st.stx_mode & S_IWUSR) != 0;
  const auto time = [](const statx_timestamp& t) {
    return fromTimespec(timespec{time_t(t.tv_sec), long(t.tv_nsec)});
  };
  status.Modified = time(st.stx_mtime);
  status.Changed = time(st.stx_ctime);
  // Born is set only when the file system reports a creation time in stx_mask; otherwise it stays
  // an invalid QDateTime.
  if (st.stx_mask & STATX_BTIME) status.Born = time(st.stx_btime);
  return status;
}

bool PathExists(const QString& path) { return StatPath(path).Exists; }
bool IsFilePath(const QString& path) { return StatPath(path).IsFile; }
bool IsFolderPath(const QString& path) { return StatPath(path).IsFolder; }

bool IsWritablePath(const QString& path) {
  return !path.isEmpty() && ::access(EncodeFileName(path).constData(), W_OK) == 0;
}

QString AbsoluteFilePath(const QString& path) {
  if (!HoldsRawBytes(path)) return QFileInfo(path).absoluteFilePath();
  // Names holding kept bytes are made absolute by string work alone. cleanPath drops a trailing
  // slash, so it is put back on the next lines.
  const QString full = QDir::isRelativePath(path) ? QDir::currentPath() + u'/' + path : path;
  QString clean = QDir::cleanPath(full);
  if (path.endsWith(u'/') && !clean.endsWith(u'/')) clean += u'/';
  return clean;
}

QString CanonicalFilePath(const QString& path) {
  if (path.isEmpty()) return {};
  // realpath with a null buffer allocates the result with malloc, so the pointer is released with
  // free.
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(EncodeFileName(path).constData(), nullptr), &std::free);
  return resolved ? DecodeFileName(QByteArray(resolved.get())) : QString();
}

QStringList FolderEntryNames(const QString& folder, FolderEntries which) {
  // An empty folder means the current folder.
  const QByteArray local = folder.isEmpty() ? QByteArray(".") : EncodeFileName(folder);
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(local.constData()));
  if (!dir) return {};
  const int fd = ::dirfd(dir.get());
  QStringList names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (which == FolderEntries::All) {
      names << DecodeFileName(QByteArray(name));
      continue;
    }
    struct stat st {};
    // Files through links (as QDir::Files lists them), folders only when they are no link.
    const int flags = which == FolderEntries::Files ? 0 : AT_SYMLINK_NOFOLLOW;
    // fstatat on the folder's descriptor takes the raw entry name. Entries that cannot be
    // examined, for instance ones removed meanwhile, are skipped.
    if (::fstatat(fd, name, &st, flags) != 0) continue;
    if (which == FolderEntries::Files ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode))
      names << DecodeFileName(QByteArray(name));
  }
  // QString's operator< compares UTF-16 code units, matching QDir::Name.
  std::sort(names.begin(), names.end());
  return names;
}

bool OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error) {
  int flags = O_CLOEXEC;
  // ReadWrite is tested first because it contains the WriteOnly bit.
  if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
    flags |= O_RDWR | O_CREAT;
  else if (mode & QIODevice::WriteOnly)
    flags |= O_WRONLY | O_CREAT | ((mode & QIODevice::NewOnly) ? O_EXCL : O_TRUNC);
  else
    flags |= O_RDONLY;
  // NewOnly with ReadWrite also gets O_EXCL, so an existing file makes the open fail.
  if ((mode & QIODevice::NewOnly) && (flags & O_RDWR)) flags |= O_EXCL;
  int fd = -1;
  do {
    // Retried while a signal interrupts the call.
    fd = ::open(EncodeFileName(path).constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) *error = systemError(errno);
    return false;
  }
  // A folder opens for reading but reads nothing: refused as QFile refuses it.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = systemError(EISDIR);
    return false;
  }
  // Only the access and Text bits are passed on, because creation and truncation were already
  // settled by the open flags.
  const QIODevice::OpenMode qtMode = mode & (QIODevice::ReadWrite | QIODevice::Text);
  // With AutoCloseHandle the QFile closes the descriptor from now on; on failure it is closed here
  // instead.
  if (!file.open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
    if (error) *error = file.errorString();
    ::close(fd);
    return false;
  }
  return true;
}

bool RemoveFile(const QString& path) {
  return !path.isEmpty() && ::unlink(EncodeFileName(path).constData()) == 0;
}

bool MakeFolder(const QString& path) {
  // The new folder gets 0777 minus the process's umask.
  return !path.isEmpty() && ::mkdir(EncodeFileName(path).constData(), 0777) == 0;
}

}  // namespace talvenor
