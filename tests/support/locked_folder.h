// A folder that refuses new entries for as long as the object lives (also for root).
#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QString>

namespace talvenor::test {

// Makes a folder refuse new entries for as long as the object lives: the write bits are taken
// away, and when the process can still create files there (root), the folder is made immutable.
// ok() is false when neither works here.
class LockedFolder {
 public:
  explicit LockedFolder(const QString& folder) : m_folder(folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    if (refusesFiles()) {
      m_ok = true;
      return;
    }
    m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    m_ok = m_immutable && refusesFiles();
  }
  ~LockedFolder() {
    if (m_immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    ::chmod(QFile::encodeName(m_folder).constData(), 0755);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool refusesFiles() const {
    QFile probe(m_folder + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }
  QString m_folder;
  bool m_immutable = false;
  bool m_ok = false;
};

}  // namespace talvenor::test
