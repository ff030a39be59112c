// File names as the file system keeps them, and the file-system questions the engine asks with
// them.
//
// On Linux a file name is a string of bytes, usually UTF-8 but not always (a name copied from an
// old Latin-1 disk or archive). Qt turns names into text through UTF-8 and replaces every byte
// that is not part of valid UTF-8: its folder listings leave such files out, and a decoded name
// no longer names its file. These helpers keep every byte instead. A byte outside valid UTF-8
// becomes the code unit U+DC80 + (byte - 0x80) — a lone low surrogate, which no valid name decodes
// to — and encoding gives the byte back. Names that are valid UTF-8 decode exactly as Qt decodes
// them, so such a name is the same text either way.
//
// A path that may come from a folder listing, the command line or a job file reaches the file
// system through these functions (the imaging adapter encodes the same way); Qt's file classes
// are fine for names the program makes itself. None of them throws or shows a message.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

namespace talvenor {

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// True when the text holds a byte kept by DecodeFileName (a code unit U+DC80..U+DCFF that is
// not the second half of a surrogate pair).
bool HoldsRawBytes(const QString& text);

// The text with each kept byte written as "\xNN" (two lower-case hex digits), for printing: the
// rest of the text is unchanged.
QString PrintableFileName(const QString& text);

// What stat() says about a path; links are followed. Times are invalid when the file system
// does not keep them (Born, the creation time, often).
struct FileStatus {
  bool Exists = false;
  bool IsFile = false;    // a regular file
  bool IsFolder = false;  // a folder
  qint64 Size = 0;
  bool OwnerMayWrite = false;  // the owner's write permission bit
  QDateTime Modified;
  QDateTime Changed;  // the last change of the file's metadata
  QDateTime Born;
};
FileStatus StatPath(const QString& path);

bool PathExists(const QString& path);  // anything: file, folder, device...
bool IsFilePath(const QString& path);
bool IsFolderPath(const QString& path);
bool IsWritablePath(const QString& path);  // access(W_OK): the calling user may write it

// The path made absolute against the current folder and cleaned of "." and ".." parts and double
// separators, as QFileInfo::absoluteFilePath gives it; links are not resolved.
QString AbsoluteFilePath(const QString& path);
// The path with every link resolved, or empty when it does not exist.
QString CanonicalFilePath(const QString& path);

// The names in a folder, sorted as QDir::Name sorts them (by UTF-16 code units), hidden ones too,
// without "." and "..": Files gives the regular files, also through links; Folders the
// sub-folders that are not links; All every name. Empty when the folder cannot be read.
enum class FolderEntries { Files, Folders, All };
QStringList FolderEntryNames(const QString& folder, FolderEntries which);

// Opens `file` on the named path: ReadOnly, WriteOnly (created or truncated; with NewOnly only
// created) or ReadWrite (created when missing). The QFile has no file name afterwards. On failure
// `error` gets the system's words.
bool OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error = nullptr);
bool RemoveFile(const QString& path);
bool MakeFolder(const QString& path);  // one level

}  // namespace talvenor
