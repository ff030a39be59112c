// A scratch folder per test, removed at the end unless TALVENOR_KEEP_TEST_FILES is set.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace talvenor::test {

class ScratchDir {
 public:
  ScratchDir() { m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("TALVENOR_KEEP_TEST_FILES")); }
  QString path() const { return m_dir.path(); }
  QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

 private:
  QTemporaryDir m_dir;
};

// Folder of the test data committed with the project (tests/data).
inline QString testDataDir() {
  const QString fromEnv = qEnvironmentVariable("TALVENOR_TEST_DATA");
  return fromEnv.isEmpty() ? QStringLiteral(TALVENOR_TEST_DATA_DIR) : fromEnv;
}

}  // namespace talvenor::test
