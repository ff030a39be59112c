// talvenor-cli with file names that are not valid UTF-8 (a Latin-1 "é" is the single byte 0xE9):
// such a file is converted when named on the command line, found by a folder scan (also in a
// sub-folder whose own name has such a byte), and read and written by a job file; its output
// carries the same bytes in its name, and printed names show the byte as \xe9.
#include <fcntl.h>
#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "local_files.h"
#include "run_support.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

struct ByteRun {
  int exitCode = -1;  // -1 when the program ended by a signal
  QByteArray out;
  QList<QByteArray> errLines;
};

// talvenor-cli started with arguments given as bytes, as a shell passes them.
ByteRun runWithBytes(const std::vector<QByteArray>& args, const QByteArray& folder) {
  const QByteArray outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  std::vector<QByteArray> storage{QByteArray(TALVENOR_CLI_PATH)};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (QByteArray& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    ::dup2(::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ByteRun r;
  int status = 0;
  EXPECT_GT(pid, 0);
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return r;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = test::fileBytes(QFile::decodeName(outPath));
  for (const QByteArray& line : test::fileBytes(QFile::decodeName(errPath)).split('\n'))
    if (!line.isEmpty()) r.errLines << line;
  ::unlink(outPath.constData());
  ::unlink(errPath.constData());
  return r;
}

QByteArray describe(const ByteRun& r) {
  QByteArray text = "exit " + QByteArray::number(r.exitCode) + "\nstdout: " + r.out + "\nstderr:\n";
  for (const QByteArray& line : r.errLines) text += line + '\n';
  return text;
}

// A scratch folder addressed by bytes; removed by bytes too (Qt's removal skips such names).
class ByteFolder {
 public:
  ByteFolder() : m_root(QFile::encodeName(m_dir.path())) {}
  ~ByteFolder() {
    ::nftw(
        m_root.constData(),
        [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  QByteArray path(const QByteArray& name) const { return m_root + '/' + name; }
  const QByteArray& root() const { return m_root; }

  // A PNG of the given size stored under a byte name with POSIX calls.
  void makeImage(const QByteArray& name, int width, int height) const {
    const QString clean = m_dir.file(QStringLiteral(".make.png"));
    test::makeImage(clean, width, height);
    const QByteArray bytes = test::fileBytes(clean);
    QFile::remove(clean);
    const int fd = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  void makeFolder(const QByteArray& name) const {
    ASSERT_EQ(::mkdir(path(name).constData(), 0755), 0);
  }
  // The names in a folder, as bytes, sorted.
  QList<QByteArray> names(const QByteArray& folder) const {
    QList<QByteArray> out;
    for (const QString& n : FolderEntryNames(DecodeFileName(path(folder)), FolderEntries::Files))
      out << EncodeFileName(n);
    return out;
  }
  QSize imageSize(const QByteArray& name) const {
    return test::imageSize(DecodeFileName(path(name)));
  }

 private:
  test::ScratchDir m_dir;
  QByteArray m_root;
};

TEST(RunByteNames, NamedOnTheCommandLine) {
  ByteFolder dir;
  dir.makeImage("caf\xe9.png", 24, 16);
  const ByteRun r = runWithBytes({"convert", "--format", "jpg", "--out", dir.path("out"),
                                  dir.path("caf\xe9.png"), dir.path("gone\xe9.png")},
                                 dir.root());
  EXPECT_EQ(r.exitCode, 1) << describe(r).constData();
  EXPECT_EQ(dir.names("out"), QList<QByteArray>{"caf\xe9.jpg"});
  EXPECT_EQ(dir.imageSize("out/caf\xe9.jpg"), QSize(24, 16));
  EXPECT_TRUE(
      r.errLines.contains("failed: " + dir.path("gone\\xe9.png") + ": no such file or folder"))
      << describe(r).constData();
  EXPECT_TRUE(
      r.errLines.contains("1 of 2 image(s) converted, 0 skipped, 1 failed -> " + dir.path("out/")))
      << describe(r).constData();

  // Again, into the same folder: the existing output is found by its bytes and kept.
  const ByteRun again = runWithBytes({"convert", "--format", "jpg", "--on-exists", "skip", "--out",
                                      dir.path("out"), dir.path("caf\xe9.png")},
                                     dir.root());
  EXPECT_EQ(again.exitCode, 0) << describe(again).constData();
  EXPECT_TRUE(again.errLines.contains("skipped: " + dir.path("out/caf\\xe9.jpg") + " exists"))
      << describe(again).constData();
  const ByteRun renamed = runWithBytes(
      {"convert", "--format", "jpg", "--out", dir.path("out"), dir.path("caf\xe9.png")},
      dir.root());
  EXPECT_EQ(renamed.exitCode, 0) << describe(renamed).constData();
  EXPECT_EQ(dir.names("out"), (QList<QByteArray>{"caf\xe9.jpg", "caf\xe9_001.jpg"}));
}

TEST(RunByteNames, FoundByAFolderScan) {
  ByteFolder dir;
  dir.makeFolder("in");
  dir.makeImage("in/b.png", 10, 10);
  dir.makeImage("in/\xe9t\xe9.png", 20, 10);
  dir.makeFolder("in/sub\xff");
  dir.makeImage("in/sub\xff/x\xfe.png", 12, 30);
  ByteRun r = runWithBytes({"convert", "--format", "png", "--out", dir.path("out"), dir.path("in")},
                           dir.root());
  EXPECT_EQ(r.exitCode, 0) << describe(r).constData();
  EXPECT_EQ(dir.names("out"), (QList<QByteArray>{"b.png", "\xe9t\xe9.png"}));
  EXPECT_EQ(dir.imageSize("out/\xe9t\xe9.png"), QSize(20, 10));

  r = runWithBytes(
      {"convert", "--format", "png", "--recursive", "--out", dir.path("all"), dir.path("in")},
      dir.root());
  EXPECT_EQ(r.exitCode, 0) << describe(r).constData();
  EXPECT_EQ(dir.names("all"), (QList<QByteArray>{"b.png", "x\xfe.png", "\xe9t\xe9.png"}));
  EXPECT_EQ(dir.imageSize("all/x\xfe.png"), QSize(12, 30));
}

TEST(RunByteNames, ReadAndWrittenByAJobFile) {
  ByteFolder dir;
  dir.makeImage("caf\xe9.png", 30, 20);
  dir.makeImage("na\xefve.png", 8, 6);
  dir.makeFolder("out");
  // The job holds the names' bytes as they are on disk (not valid UTF-8), and one kept byte
  // written as the escape of its code unit.
  test::writeBytes(QFile::decodeName(dir.path("job.json")), R"({"Format": "ifPng",
      "SrcFiles": ["caf)"
                                                            "\xe9"
                                                            R"(.png", "na\udcefve.png"],
      "DesFiles": ["out/r)"
                                                            "\xe9"
                                                            R"(sultat.png", "out/\u00e9.png"],
      "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 50, "Filter": 1}}})");
  const ByteRun r = runWithBytes({"run", dir.path("job.json")}, dir.root());
  EXPECT_EQ(r.exitCode, 0) << describe(r).constData();
  EXPECT_EQ(r.out, "Converted: 2\nTotal: 2\n") << describe(r).constData();
  EXPECT_EQ(dir.names("out"), (QList<QByteArray>{"r\xe9sultat.png", "\xc3\xa9.png"}));
  EXPECT_EQ(dir.imageSize("out/r\xe9sultat.png"), QSize(15, 10));
  EXPECT_EQ(dir.imageSize("out/\xc3\xa9.png"), QSize(4, 3));
}

}  // namespace
}  // namespace talvenor
