/*
 * Builds the fixtures the window tests share. UserWorld saves the seven variables named in kVars,
 * points the per-user and system-configuration variables at its own temporary folder and puts the
 * saved values back when it is destroyed. ProgramCopy copies the data folder, the skins if present
 * and the profile store library from the folder the test binaries run in into a second temporary
 * folder, so a test can delete parts of it. The free helpers write small pictures and text files
 * and read files back, creating parent folders as needed.
 */
#include "frame_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace talvenor::ui::test {

namespace {
// The order matches the indexes of UserWorld::m_saved, and the constructor and destructor both
// walk exactly seven entries.
const char* const kVars[] = {"HOME",           "XDG_DATA_HOME",          "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME", "TALVENOR_SYSTEM_CONFIG", "TALVENOR_PROFILE_DIR",
                             "XDG_DATA_DIRS"};

// Recreates the tree under to using each entry's path relative to from; QFile::copy does not
// overwrite a file that already exists at the destination.
void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
    if (QFileInfo(src).isDir())
      QDir().mkpath(dst);
    else
      QFile::copy(src, dst);
  }
}
}  // namespace

UserWorld::UserWorld() {
  // qgetenv gives a default-constructed, null array for an unset variable; the destructor relies
  // on that to tell unset variables from ones set to an empty value.
  for (int i = 0; i < 7; ++i) m_saved[i] = qgetenv(kVars[i]);
  qputenv("HOME", m_dir.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
  qputenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
  qputenv("TALVENOR_SYSTEM_CONFIG", systemConfig().toLocal8Bit());
  // Removed so a value from the caller's environment cannot reach the tests; the destructor
  // restores it with the others.
  qunsetenv("TALVENOR_PROFILE_DIR");
  // Only the pictures folder is created here; the data, config and cache folders are left for the
  // program to create.
  QDir().mkpath(pictures());
}

UserWorld::~UserWorld() {
  // XDG_DATA_DIRS is never changed in the constructor, but it is saved and restored like the rest.
  for (int i = 0; i < 7; ++i) {
    if (m_saved[i].isNull())
      qunsetenv(kVars[i]);
    else
      qputenv(kVars[i], m_saved[i]);
  }
}

// The test binaries are built into the same folder as the program, so its data and skins sit next
// to them.
QString BuiltProgramFolder() { return QCoreApplication::applicationDirPath(); }

ProgramCopy::ProgramCopy() {
  const QString bin = BuiltProgramFolder();
  copyTree(bin + QStringLiteral("/data"), m_dir.path() + QStringLiteral("/data"));
  // The skin folder is optional, while the data folder is always copied.
  if (QFileInfo::exists(bin + QStringLiteral("/skin")))
    copyTree(bin + QStringLiteral("/skin"), m_dir.path() + QStringLiteral("/skin"));
  QFile::copy(bin + QStringLiteral("/libprofileManager.so"),
              m_dir.path() + QStringLiteral("/libprofileManager.so"));
}

// The path is relative to the root of the copy; a missing file is ignored because the result of
// remove is not checked.
void ProgramCopy::removeFile(const QString& relative) {
  QFile::remove(m_dir.path() + u'/' + relative);
}

// Fills the picture with one colour and its top-left quarter with another; QImage::save picks the
// format from the file extension.
bool WritePicture(const QString& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(image.rect(), QColor(40, 120, 200));
  p.fillRect(QRect(0, 0, w / 2, h / 2), QColor(230, 180, 40));
  // The painter is ended before saving so that all drawing has reached the image.
  p.end();
  QDir().mkpath(QFileInfo(path).path());
  return image.save(path);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // A missing or unreadable file gives the same empty array as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  // Truncate replaces any earlier content; the result is true only when every byte was written.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

}  // namespace talvenor::ui::test
