// talvenor-cli run, end to end: JSON jobs in, exit code, standard output, standard error and
// the files written.
#include <QFile>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "run_support.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using test::CliResult;
using test::runCli;

// CliRun adds nothing to CliRunTest, so each test gets a fresh scratch folder holding its job
// file, and the job's relative paths resolve there.
class CliRun : public test::CliRunTest {};

// c.png and gone.png are never created, and "skip" as a destination leaves b.png out, so only
// a.png converts out of four. The job has no Answers, so the missing-source question is answered
// OK, as the NOTE line reports.
TEST_F(CliRun, PerFileJobWithRelativePathsSkipAndAMissingSource) {
  test::makeImage(p("a.png"), 30, 20);
  test::makeImage(p("b.png"), 30, 20);
  const CliResult r = runJob(R"({
    "Format": "ifJpg",
    "SrcFiles": ["a.png", "b.png", "c.png", "gone.png"],
    "DesFiles": ["a.jpg", "skip", "c.jpg", "gone.jpg"],
    "PFormatInfo": {"Quality": 85},
    "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 50, "Filter": 1}}
  })");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Converted: 1\nTotal: 4\n");
  EXPECT_EQ(r.errLines,
            QStringList({"NOTE: the job gives no answer for SourceMissingBeforeRun; answering OK",
                         "MESSAGE error: Source file does't exist.Skip all? -> OK"}));
  // 50 % of 30 x 20 gives 15 x 10.
  EXPECT_EQ(test::imageSize(p("a.jpg")), QSize(15, 10));
  EXPECT_FALSE(QFile::exists(p("b.jpg")));
}

// Two sources go into one document, so the run counts one conversion out of one.
TEST_F(CliRun, OneDocumentJobRenamesAroundAnExistingDocument) {
  test::makeImage(p("a.png"), 30, 20);
  test::makeImage(p("b.png"), 20, 30);
  test::writeBytes(p("Album.pdf"), "old");
  const CliResult r = runJob(R"({
    "Format": "ifPdf", "InOneDoc": true, "EdtName": "Album", "DesFolder": ".",
    "SrcFiles": ["a.png", "b.png"],
    "Answers": {"SameName": "Rename"}
  })");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Converted: 1\nTotal: 1\n");
  // The newline inside the message is printed escaped, as a backslash and an n, which keeps each
  // message on one line of standard error.
  EXPECT_EQ(r.errLines, QStringList("MESSAGE confirmation: The file already exists\\n" +
                                    p("Album.pdf") + " -> Rename"));
  // Rename leaves the old file untouched and writes the new document under the next numbered name.
  EXPECT_EQ(test::fileBytes(p("Album.pdf")), QByteArray("old"));
  EXPECT_TRUE(test::fileBytes(p("Album_001.pdf")).startsWith("%PDF"));
}

TEST_F(CliRun, ScriptedCancelAndSizeAnswers) {
  for (int i = 0; i < 5; ++i) test::makeImage(p(QStringLiteral("s%1.png").arg(i)), 12, 12);
  CliResult r = runJob(R"({
    "Format": "ifPng",
    "SrcFiles": ["s0.png", "s1.png", "s2.png", "s3.png", "s4.png"],
    "DesFiles": ["o0.png", "o1.png", "o2.png", "o3.png", "o4.png"],
    "CancelAfter": 2
  })");
  // CancelAfter stops the run after two of five files, and no message is printed.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Converted: 2\nTotal: 5\n");
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join("\n").toStdString();

  // 100000 % of 12 x 12 asks for a 12000 x 12000 picture, which triggers the size question.
  // Answering Cancel writes nothing.
  r = runJob(R"({
    "Format": "ifPng", "SrcFiles": ["s0.png"], "DesFiles": ["big.png"],
    "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 100000}},
    "Answers": {"SizeExceeded": "Cancel"}
  })");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Converted: 0\nTotal: 1\n");
  QString text = texts::kSizeExceeded;
  // Carriage returns in the text are printed escaped, so the expected line is escaped the same
  // way.
  text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  EXPECT_EQ(r.errLines, QStringList("MESSAGE warning: " + text + " -> Cancel"));
  EXPECT_FALSE(QFile::exists(p("big.png")));
}

TEST_F(CliRun, MalformedJobsAndUsage) {
  // A wrongly typed field fails the job before any output, and the error names its path.
  CliResult r = runJob(R"({"Format": "ifJpg", "PBorder": {"Left": "wide"}})");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());
  ASSERT_EQ(r.errLines.size(), 1);
  EXPECT_TRUE(r.errLines[0].endsWith("PBorder.Left: expected an integer, got a string"))
      << r.errLines[0].toStdString();

  r = runCli({"run", p("no-such-job.json")});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());

  r = runCli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("talvenor-cli run JOB.json"));

  EXPECT_NE(runCli({}).exitCode, 0);
  EXPECT_NE(runCli({"frobnicate"}).exitCode, 0);
}

}  // namespace
}  // namespace talvenor
