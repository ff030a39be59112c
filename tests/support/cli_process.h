// Starting a program from a test and collecting what it printed: the built command-line tool
// run end to end, with its exit code, standard output and standard error lines.
#pragma once

#include <utility>

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace talvenor::test {

// What a finished program printed. exitCode is -1 when it crashed.
struct CliResult {
  int exitCode = -1;
  QString out;           // standard output, as text
  QStringList errLines;  // the non-empty lines of standard error
  // The MESSAGE lines only (NOTE lines about unanswered questions dropped).
  QStringList messages() const { return errLines.filter(QStringLiteral("MESSAGE ")); }
};

// Variables set for the started program on top of the test's own environment.
using ExtraEnvironment = QList<std::pair<QString, QString>>;

// Starts `program` with `args` and waits up to `timeoutMs` milliseconds for it to end; a program
// still running by then fails the current test (and is killed).
inline CliResult runProgram(const QString& program, const QStringList& args, int timeoutMs,
                            const ExtraEnvironment& extraEnv = {}) {
  QProcess process;
  if (!extraEnv.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    process.setProcessEnvironment(env);
  }
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(timeoutMs));
  CliResult r;
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  r.errLines = QString::fromLocal8Bit(process.readAllStandardError())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return r;
}

}  // namespace talvenor::test
