// File and path helpers shared by the whole program.
//
// Free functions without state. Paths may use "\" or "/" as separators; paths we build use "/".
// None of them shows a message or throws: failure comes back through the result (false, a code,
// an empty text, 0).
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

namespace talvenor {

// The readable-extension table used when a folder is scanned (48 entries, lower case, with dot).
const QStringList& SupportedExtensions();
bool IsSupportedExt(const QString& fileName);

QString IncludeTrailingSlash(const QString& path);  // appends "/" (our separator) when missing
QString ExcludeTrailingSlashes(const QString& path);
bool StringInList(const QString& text, const QStringList& list);  // exact, case-sensitive

// True when the file exists, can be opened for reading and writing, and is not read-only.
bool IsFileWritable(const QString& fileName);

// Name + "_NNN" (at least three digits, counting up from n) such that neither
// Folder + Name + suffix + Ext exists nor the taken list holds that full path.
QString MakeUniqueName(const QString& folder, const QString& ext, const QString& name, int n,
                       const QStringList& taken);

QString BaseName(const QString& path);         // text before the last "." back to a separator
QString ExtractLastPart(const QString& path);  // text after the last separator
QString GetNamePart(const QString& text);      // before the first "="
QString GetValuePart(const QString& text);     // after the first "="
QString FolderOf(const QString& path);         // text before the last separator (no separator)
QString ExtensionOf(const QString& path);      // from the last "." of the file name, with dot

// 0 empty path, 1 folder exists and a file can be created in it, 2 exists but no file can be
// created, 3 no such folder. Leaves no probe file behind.
int CheckDestFolder(const QString& path);
bool CanCreateFile(const QString& fileName);
bool ForceFolders(const QString& path);

// Mode 2 only: text longer than N bytes (Latin-1) is cut to N - 6 characters plus "...".
QString ShortenText(const QString& text, int n, int mode = 2);

QString GetProgramDir();  // folder of the running program, with trailing "/"

// The folders the program uses, by their shell numbers; with trailing "/", created when missing,
// or empty when they cannot be found or created.
constexpr int CSIDL_TEMPLATES = 21;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_MYPICTURES = 39;
QString GetSpecialFolder(int csidl);

// Date-time values as days since 30 December 1899 (local time), 0 when there is no such file.
double GetFileModifiedTime(const QString& path);
double GetFileCreatedTime(const QString& path);

// Fits Ow x Oh inside W x H keeping the aspect ratio. The quotients and products are taken in
// 80-bit extended precision with the ratio held as a 64-bit double, then truncated; 0 becomes 1.
// With Ow or Oh 0 the outputs are left unchanged.
void FitInside(int ow, int oh, int w, int h, int& fw, int& fh);

// Round half to even, the rounding every size computation uses.
std::int64_t RoundHalfEven(long double value);

}  // namespace talvenor
