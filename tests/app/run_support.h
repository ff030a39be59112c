// Shared pieces of the end-to-end suites of talvenor-cli run: starting the built program with a
// JSON job in a scratch folder, running the independent checking tools, and making a folder that
// refuses new files even to root.
#pragma once

#include <sys/stat.h>

#include <ostream>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "engine_fixtures.h"
#include "locked_folder.h"
#include "temp_dir.h"

// Failures print texts as texts rather than as arrays of UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace talvenor::test {

// talvenor-cli started with `args`; it gets two minutes.
inline CliResult runCli(const QStringList& args) {
  return runProgram(QStringLiteral(TALVENOR_CLI_PATH), args, 120000);
}

// The two lines a run prints on standard output.
inline QString counts(int converted, int total) {
  return QStringLiteral("Converted: %1\nTotal: %2\n").arg(converted).arg(total);
}

// A scratch folder holding the job file; relative paths of a job are taken from it.
class CliRunTest : public ::testing::Test {
 protected:
  CliResult runJob(const QByteArray& json) {
    writeBytes(dir.file("job.json"), json);
    return runCli({QStringLiteral("run"), dir.file("job.json")});
  }
  QString p(const QString& name) const { return dir.file(name); }
  // Files of the scratch folder other than the job file.
  QStringList outputs() const {
    QStringList files = filesIn(dir.path());
    files.removeAll(QStringLiteral("job.json"));
    return files;
  }
  ScratchDir dir;
};

// An independent tool's run; `found` is false when the tool is not installed.
struct ToolResult {
  bool found = false;
  int exitCode = -1;
  QString out;     // standard output and standard error together, as text
  QByteArray raw;  // the same bytes as written (binary output such as an extracted thumbnail)
};

inline bool haveTool(const QString& program) {
  return !QStandardPaths::findExecutable(program).isEmpty();
}

inline ToolResult runTool(const QString& program, const QStringList& args) {
  ToolResult r;
  if (!haveTool(program)) return r;
  r.found = true;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.raw = process.readAll();
  r.out = QString::fromLocal8Bit(r.raw);
  return r;
}

#define TALVENOR_REQUIRE_TOOL(program)                        \
  do {                                                        \
    if (!::talvenor::test::haveTool(QStringLiteral(program))) \
      GTEST_SKIP() << program << " is not installed";         \
  } while (false)

}  // namespace talvenor::test
