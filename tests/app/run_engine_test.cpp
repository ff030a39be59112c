// talvenor-cli run, end to end: the per-file conversion driver seen from outside. Pages of
// multi-page sources, "skip" entries, the two missing-source questions, detection by content,
// unreadable sources, cancelling, and safe writing (destination = source, a folder that refuses
// files, a write cancelled half-way).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "image_manager.h"
#include "run_support.h"
#include "scripted_interaction.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;
using test::CliResult;
using test::counts;

class RunEngine : public test::CliRunTest {};

QString cannotOpen(const QString& path) {
  return QStringLiteral("MESSAGE error: ") + texts::kCannotOpen + path + QStringLiteral(" -> OK");
}

// ---- Pages of multi-page sources ------------------------------------------------------------

TEST_F(RunEngine, MultiPageSourcesWriteOneFilePerPageAndCountOnce) {
  struct Case {
    const char* name;
    DocumentWriter::Kind kind;
    const char* source;
    bool destinationExists;
    QStringList expected;  // files besides the source, sorted
  };
  const Case cases[] = {
      {"tiff", DocumentWriter::Kind::Tiff, "src.tif", false, {"D(1).jpg", "D(2).jpg", "D.jpg"}},
      {"tiff, D.jpg there before",
       DocumentWriter::Kind::Tiff,
       "src.tif",
       true,
       {"D(0).jpg", "D(1).jpg", "D(2).jpg", "D.jpg"}},
      {"gif", DocumentWriter::Kind::Gif, "src.gif", false, {"D(1).jpg", "D(2).jpg", "D.jpg"}},
  };
  const std::vector<QSize> sizes{{30, 20}, {24, 18}, {16, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const auto at = [&](const QString& name) { return scratch.file(name); };
    test::makePages(at(c.source), c.kind, sizes);
    if (c.destinationExists) test::writeBytes(at("D.jpg"), "old picture");
    test::writeBytes(at("job.json"), QStringLiteral(R"({"Format": "ifJpg",
        "SrcFiles": ["%1"], "DesFiles": ["D.jpg"], "PFormatInfo": {"Quality": 90}})")
                                         .arg(c.source)
                                         .toUtf8());
    const CliResult r = test::runCli({"run", at("job.json")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, counts(1, 1));
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();

    QStringList files = test::filesIn(scratch.path());
    files.removeAll(QString::fromLatin1(c.source));
    files.removeAll(QStringLiteral("job.json"));
    EXPECT_EQ(files, c.expected);
    // Page p lands in (p) — or in D.jpg itself for the first page of a fresh destination.
    // (GIF frames are all read at the animation's screen size.)
    if (c.kind == DocumentWriter::Kind::Tiff) {
      const QString first =
          c.destinationExists ? QStringLiteral("D(0).jpg") : QStringLiteral("D.jpg");
      EXPECT_EQ(test::imageSize(at(first)), sizes[0]);
      EXPECT_EQ(test::imageSize(at("D(1).jpg")), sizes[1]);
      EXPECT_EQ(test::imageSize(at("D(2).jpg")), sizes[2]);
    }
    if (c.destinationExists) {
      EXPECT_EQ(test::fileBytes(at("D.jpg")), QByteArray("old picture"));
    }
  }
}

// ---- Skip entries and the missing-source questions --------------------------------------------

TEST_F(RunEngine, SkipEntriesCountInTotalOnlyAndAskNothing) {
  for (const char* name : {"a.png", "b.png", "c.png"}) test::makeImage(p(name), 10, 10);
  const CliResult r = runJob(R"({"Format": "ifPng",
      "SrcFiles": ["a.png", "b.png", "c.png"], "DesFiles": ["skip", "b-out.png", "skip"]})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(1, 3));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
  EXPECT_EQ(outputs(), QStringList({"a.png", "b-out.png", "b.png", "c.png"}));
}

TEST_F(RunEngine, SourcesMissingBeforeTheRun) {
  struct Case {
    const char* answer;
    const char* out;
    QStringList written;
  };
  const Case cases[] = {
      // OK drops both missing sources after one question; the others keep their destinations.
      {"OK", "Converted: 2\nTotal: 4\n", {"a-out.png", "d-out.png"}},
      // Cancel: nothing is converted, not even the sources that are there.
      {"Cancel", "Converted: 0\nTotal: 0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    test::ScratchDir scratch;
    test::makeImage(scratch.file("a.png"), 10, 10);
    test::makeImage(scratch.file("d.png"), 12, 10);
    test::writeBytes(scratch.file("job.json"), QStringLiteral(R"({"Format": "ifPng",
        "SrcFiles": ["a.png", "gone1.png", "gone2.png", "d.png"],
        "DesFiles": ["a-out.png", "b-out.png", "c-out.png", "d-out.png"],
        "Answers": {"SourceMissingBeforeRun": "%1"}})")
                                                   .arg(c.answer)
                                                   .toUtf8());
    const CliResult r = test::runCli({"run", scratch.file("job.json")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.errLines, QStringList(QStringLiteral("MESSAGE error: ") +
                                      texts::kSourceMissingBeforeRun + " -> " + c.answer));
    QStringList files = test::filesIn(scratch.path());
    for (const char* keep : {"a.png", "d.png", "job.json"}) files.removeAll(keep);
    EXPECT_EQ(files, c.written);
    if (c.written.contains("d-out.png")) {
      EXPECT_EQ(test::imageSize(scratch.file("d-out.png")), QSize(12, 10));
    }
  }
}

// Sources that vanish once the run has started. The first source is a named pipe: the run
// blocks reading it, which tells the test that the check before the run is over; the test then
// deletes two later sources and lets the pipe's reads end.
TEST_F(RunEngine, SourcesMissingDuringTheRun) {
  struct Case {
    const char* answer;
    const char* out;
    bool lastConverted;
  };
  const Case cases[] = {
      // Yes: asked once, the second missing source is skipped silently, the run goes on.
      {"Yes", "Converted: 1\nTotal: 4\n", true},
      // No: the run ends at the first missing source.
      {"No", "Converted: 0\nTotal: 4\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    test::ScratchDir scratch;
    const auto at = [&](const QString& name) { return scratch.file(name); };
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.png")).constData(), 0644), 0);
    test::makeImage(at("m1.png"), 10, 10);
    test::makeImage(at("m2.png"), 10, 10);
    test::makeImage(at("last.png"), 14, 10);
    test::writeBytes(at("job.json"), QStringLiteral(R"({"Format": "ifPng",
        "SrcFiles": ["pipe.png", "m1.png", "m2.png", "last.png"],
        "DesFiles": ["o0.png", "o1.png", "o2.png", "o3.png"],
        "Answers": {"SourceMissingDuringRun": "%1"}})")
                                         .arg(c.answer)
                                         .toUtf8());
    QProcess process;
    process.start(QStringLiteral(TALVENOR_CLI_PATH), {"run", at("job.json")});
    ASSERT_TRUE(process.waitForStarted());

    // Blocks until the run opens the pipe for reading, i.e. the sources were checked.
    const QByteArray pipe = QFile::encodeName(at("pipe.png"));
    const int fd = ::open(pipe.constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QFile::remove(at("m1.png")));
    ASSERT_TRUE(QFile::remove(at("m2.png")));
    ::close(fd);  // the reader sees an empty file
    // Later opens of the pipe by the reader get an empty file as well.
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(20) && timer.elapsed() < 60000) {
      const int again = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
      if (again >= 0) ::close(again);
    }
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()), c.out);
    const QStringList err = QString::fromLocal8Bit(process.readAllStandardError())
                                .split('\n', Qt::SkipEmptyParts)
                                .filter(texts::kSourceMissingDuringRun);
    EXPECT_EQ(err, QStringList(QStringLiteral("MESSAGE warning: ") +
                               texts::kSourceMissingDuringRun + " -> " + c.answer));
    EXPECT_EQ(QFile::exists(at("o3.png")), c.lastConverted);
    EXPECT_FALSE(QFile::exists(at("o1.png")));
    EXPECT_FALSE(QFile::exists(at("o2.png")));
  }
}

// ---- Reading by content, unreadable sources ----------------------------------------------------

TEST_F(RunEngine, SourcesAreReadByContentNotByName) {
  test::makeImage(p("photo.jpg"), 40, 30);
  QFile::rename(p("photo.jpg"), p("jpeg-named.png"));
  test::makeImage(p("graphic.png"), 20, 10);
  QFile::rename(p("graphic.png"), p("png-named.jpg"));
  test::makePages(p("pages.tif"), DocumentWriter::Kind::Tiff, {{8, 8}, {9, 7}});
  QFile::rename(p("pages.tif"), p("tiff-named.bmp"));

  const CliResult r = runJob(R"({"Format": "ifBmp",
      "SrcFiles": ["jpeg-named.png", "png-named.jpg", "tiff-named.bmp"],
      "DesFiles": ["a.bmp", "b.bmp", "c.bmp"]})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(3, 3));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
  EXPECT_EQ(test::imageSize(p("a.bmp")), QSize(40, 30));
  EXPECT_EQ(test::imageSize(p("b.bmp")), QSize(20, 10));
  // The TIFF is seen as multi-page whatever its name: one output per page.
  EXPECT_EQ(test::imageSize(p("c.bmp")), QSize(8, 8));
  EXPECT_EQ(test::imageSize(p("c(1).bmp")), QSize(9, 7));
}

TEST_F(RunEngine, CorruptSourcesAreSkippedSilentlyUnopenableOnesWithTheirMessage) {
  ASSERT_TRUE(QFile::copy(test::testDataDir() + "/app/corrupted.jpg", p("corrupted.jpg")));
  test::makeImage(p("whole.png"), 64, 64);
  QByteArray truncated = test::fileBytes(p("whole.png"));
  truncated.truncate(truncated.size() / 2);
  test::writeBytes(p("truncated.png"), truncated);
  test::writeBytes(p("garbage.jpg"), QByteArray(300, 'x'));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));  // exists, but cannot be opened as a file
  test::makeImage(p("good.png"), 16, 12);

  const CliResult r = runJob(R"({"Format": "ifJpg",
      "SrcFiles": ["corrupted.jpg", "truncated.png", "garbage.jpg", "folder.jpg", "good.png"],
      "DesFiles": ["o1.jpg", "o2.jpg", "o3.jpg", "o4.jpg", "o5.jpg"]})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(1, 5));
  EXPECT_EQ(r.errLines, QStringList(cannotOpen(p("folder.jpg"))));
  QStringList written = outputs().filter(QRegularExpression("^o\\d"));
  EXPECT_EQ(written, QStringList("o5.jpg"));
  EXPECT_EQ(test::imageSize(p("o5.jpg")), QSize(16, 12));
}

// ---- Cancelling ---------------------------------------------------------------------------------

TEST_F(RunEngine, CancelInTheProgressWindowEndsTheRunAfterCountedSources) {
  // Ten single images: the run stops after the second counted source.
  {
    QStringList src, des;
    for (int i = 0; i < 10; ++i) {
      test::makeImage(p(QStringLiteral("s%1.png").arg(i)), 10, 10);
      src << QStringLiteral("\"s%1.png\"").arg(i);
      des << QStringLiteral("\"o%1.jpg\"").arg(i);
    }
    const CliResult r = runJob(QStringLiteral(R"({"Format": "ifJpg", "SrcFiles": [%1],
        "DesFiles": [%2], "CancelAfter": 2})")
                                   .arg(src.join(','), des.join(','))
                                   .toUtf8());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, counts(2, 10));
    EXPECT_EQ(outputs().filter(QRegularExpression("^o\\d")), QStringList({"o0.jpg", "o1.jpg"}));
  }
  // A 3-page source moves the progress once: a cancel after one step keeps all its pages and
  // stops before the next source.
  {
    test::ScratchDir scratch;
    test::makePages(scratch.file("pages.tif"), DocumentWriter::Kind::Tiff,
                    {{8, 8}, {8, 8}, {8, 8}});
    test::makeImage(scratch.file("next.png"), 8, 8);
    test::writeBytes(scratch.file("job.json"), R"({"Format": "ifPng",
        "SrcFiles": ["pages.tif", "next.png"], "DesFiles": ["D.png", "E.png"],
        "CancelAfter": 1})");
    const CliResult r = test::runCli({"run", scratch.file("job.json")});
    EXPECT_EQ(r.out, counts(1, 2));
    QStringList files = test::filesIn(scratch.path());
    EXPECT_EQ(files.filter(QRegularExpression("^[DE]")),
              QStringList({"D(1).png", "D(2).png", "D.png"}));
  }
}

// ---- Safe writing ---------------------------------------------------------------------------

TEST_F(RunEngine, ADestinationThatIsTheSourceItselfIsReplacedByTheConversion) {
  test::makeImage(p("a.png"), 40, 20);
  test::makeImage(p("b.jpg"), 30, 30);
  const CliResult r = runJob(R"({"Format": "ifPng", "SrcFiles": ["a.png", "b.jpg"],
      "DesFiles": ["a.png", "b.jpg"],
      "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 50, "Filter": 1}}})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(2, 2));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
  EXPECT_EQ(test::imageSize(p("a.png")), QSize(20, 10));
  // The output is written by its extension: b.jpg stays a JPEG.
  EXPECT_EQ(test::imageSize(p("b.jpg")), QSize(15, 15));
  EXPECT_TRUE(test::fileBytes(p("b.jpg")).startsWith("\xFF\xD8"));
  EXPECT_EQ(outputs(), QStringList({"a.png", "b.jpg"}));  // no temporary left behind
}

TEST_F(RunEngine, AFolderThatRefusesFilesKeepsItsOldDestination) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  test::writeBytes(p("locked/a.jpg"), "old picture");
  test::makeImage(p("a.png"), 10, 10);
  test::makeImage(p("b.png"), 10, 10);
  test::LockedFolder lock(p("locked"));
  if (!lock.ok()) GTEST_SKIP() << "cannot make a folder refuse files here";

  const CliResult r = runJob(R"({"Format": "ifJpg", "SrcFiles": ["a.png", "b.png"],
      "DesFiles": ["locked/a.jpg", "b.jpg"]})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(1, 2));  // the run goes on with the next source
  EXPECT_EQ(r.errLines, QStringList(QStringLiteral("MESSAGE error: ") + texts::kCannotCreate +
                                    p("locked/a.jpg") + " -> OK"));
  EXPECT_EQ(test::fileBytes(p("locked/a.jpg")), QByteArray("old picture"));
  EXPECT_EQ(test::filesIn(p("locked")), QStringList("a.jpg"));
  EXPECT_TRUE(QFile::exists(p("b.jpg")));
}

// A progress window whose Cancel is pressed while an output file is being written.
class CancelWhileWriting : public ScriptedInteraction {
 public:
  explicit CancelWhileWriting(const TPBImageManager* manager) : m_manager(manager) {}
  bool isCancelled() const override { return m_cancelled; }
  void processEvents() override {
    if (m_manager->status() == msConvert) m_cancelled = true;
  }
  void begin(int count, const QString& text) override {
    ScriptedInteraction::begin(count, text);
    m_cancelled = false;
  }

 private:
  const TPBImageManager* m_manager;
  bool m_cancelled = false;
};

TEST(RunEngineInProcess, AWriteCancelledHalfWayKeepsTheOldDestinationAndLeavesNoTemporary) {
  // (The JPEG and PNG writers report progress row by row; the others write pixels that are
  // already in memory in one go, which a Cancel cannot interrupt.)
  for (const char* ext : {"jpg", "png"}) {
    SCOPED_TRACE(ext);
    test::ScratchDir scratch;
    test::makeImage(scratch.file("big.png"), 1600, 1200);
    const QString des = scratch.file(QStringLiteral("out.") + ext);
    test::writeBytes(des, "old picture");

    TPBImageManager manager;
    CancelWhileWriting window(&manager);
    manager.setPrompter(&window);
    manager.setProgressSink(&window);
    TConvertInfo job;
    job.SrcFiles = {scratch.file("big.png")};
    job.DesFiles = {des};
    job.ImageCount = 1;
    const TConvertReturnInfo result = manager.ConvertImages(job);
    EXPECT_EQ(result.Converted, 0);
    EXPECT_EQ(result.Total, 1);
    EXPECT_EQ(test::fileBytes(des), QByteArray("old picture"));
    EXPECT_EQ(test::filesIn(scratch.path()),
              QStringList({"big.png", QStringLiteral("out.") + ext}));
  }
}

}  // namespace
}  // namespace talvenor
