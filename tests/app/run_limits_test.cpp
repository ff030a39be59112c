// talvenor-cli at the edges of the machine: a disk that fills up during a write, outputs larger
// than a format can hold, huge operation values, and runs stopped by a signal. In every case the
// program ends normally, files that were there are unchanged, no temporary file is left behind,
// and what went wrong is said in words.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "run_support.h"
#include "sanitizers.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;

// ---- Running the program ----------------------------------------------------------------------

struct Limits {
  rlim_t fileSize = 0;  // RLIMIT_FSIZE in bytes, 0 none (SIGXFSZ is then ignored)
  int signal = 0;       // sent once `signalWhen` says so
  std::function<bool()> signalWhen;
};

struct Outcome {
  int exitCode = -1;  // -1 when the program ended by a signal
  int signal = 0;
  QString out;
  QStringList errLines;
  long peakKb = 0;  // peak resident set size
  QString all() const { return out + errLines.join(u'\n'); }
};

// Forks and execs the CLI with `args`, sends its stdout and stderr to two files under `scratch`,
// waits for it and returns how it ended. The argument bytes are kept in `storage`, and `argv`
// points into them up to `execv`.
Outcome runLimited(const QStringList& args, const QString& scratch, const Limits& limits = {}) {
  const QByteArray outPath = QFile::encodeName(scratch + QStringLiteral("/stdout.txt"));
  const QByteArray errPath = QFile::encodeName(scratch + QStringLiteral("/stderr.txt"));
  std::vector<QByteArray> storage;
  storage.push_back(QByteArray(TALVENOR_CLI_PATH));
  for (const QString& a : args) storage.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : storage) argv.push_back(a.data());
  // execv needs a null-terminated argument array.
  argv.push_back(nullptr);

  Outcome o;
  const pid_t pid = ::fork();
  // Only the child runs this block. Limits set here apply to the CLI after exec and not to the
  // test process.
  if (pid == 0) {
    if (limits.fileSize) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      // Soft and hard limits are equal, so the program cannot raise the soft limit back.
      const rlimit limit{limits.fileSize, limits.fileSize};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Both files are truncated, so output left by an earlier run in the same scratch folder is not
    // read back.
    const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // When fork fails, the Outcome keeps exitCode -1 and signal 0.
  EXPECT_GT(pid, 0);
  if (pid <= 0) return o;
  int status = 0;
  rusage usage{};
  // With a signal to send, the parent polls every 2 ms instead of blocking, so it can watch the
  // output folder while the child works.
  if (limits.signal) {
    // The signal is sent after 60 seconds even if signalWhen never turns true, so a trigger that
    // never fires cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // waitpid with WNOHANG returns 0 while the child runs. A child that ends by itself leaves the
    // loop unsignalled, and `usage` then stays zero, so peakKb is 0.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (limits.signalWhen() || std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, limits.signal);
        ::wait4(pid, &status, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    ::wait4(pid, &status, 0, &usage);
  }
  o.peakKb = usage.ru_maxrss;
  // A handled signal shows as a normal exit, for example SIGINT becoming exit 130 with signal 0.
  // An unhandled one leaves exitCode -1 and fills `signal`.
  if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.out = QString::fromLocal8Bit(test::fileBytes(QFile::decodeName(outPath)));
  // SkipEmptyParts drops blank lines, so errLines holds only lines with text.
  o.errLines = QString::fromLocal8Bit(test::fileBytes(QFile::decodeName(errPath)))
                   .split(u'\n', Qt::SkipEmptyParts);
  QFile::remove(QFile::decodeName(outPath));
  QFile::remove(QFile::decodeName(errPath));
  return o;
}

// Text for gtest failure messages, so a failed expectation shows everything the run printed.
QString describe(const Outcome& o) {
  return QStringLiteral("exit %1 signal %2\nstdout: %3\nstderr:\n%4")
      .arg(o.exitCode)
      .arg(o.signal)
      .arg(o.out, o.errLines.join(u'\n'));
}

// Hidden files of a folder (our temporaries are hidden).
QStringList hiddenFiles(const QString& folder) {
  // QDir::Hidden is needed for dot files to be listed at all. The filter then keeps only names
  // that begin with a dot.
  return QDir(folder)
      .entryList(QDir::Files | QDir::Hidden | QDir::System)
      .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// A picture of random pixels, which no encoder can shrink much.
void makeNoise(const QString& path, int width, int height, unsigned seed = 7) {
  // RGB32 keeps each pixel in one 32-bit word, so a row can be written as quint32 values.
  QImage q(width, height, QImage::Format_RGB32);
  // A fixed seed gives the same picture on every run, and different seeds give pages that differ.
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(q.scanLine(y));
    // The top byte is 0xFF for full alpha, and only the low 24 colour bits are random.
    for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  imaging::WorkImage image;
  // ASSERT in a void helper returns from makeNoise only, not from the calling test.
  ASSERT_TRUE(imaging::fromQImage(image, q).ok());
  ASSERT_TRUE(imaging::saveImage(image, path).ok());
}

// A JPEG carrying a large XMP packet (about 60 KB) right after its start marker.
void makeJpegWithLargeXmp(const QString& path) {
  // Starting from a small JPEG means the inserted packet makes up nearly all of the file.
  test::makeImage(path, 64, 48);
  QByteArray jpeg = test::fileBytes(path);
  // The namespace identifier and the NUL after it open an XMP APP1 payload.
  QByteArray packet = "http://ns.adobe.com/xap/1.0/";
  packet.append('\0');
  packet.append(
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
      "<dc:description>");
  // 60000 filler bytes bring the packet to about 60 KB, which is still under the 65535 that a
  // segment's 16-bit length can express.
  packet.append(QByteArray(60000, 'x'));
  packet.append("</dc:description></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>");
  // A JPEG segment length counts its own two bytes and the payload, but not the FF E1 marker.
  const int length = int(packet.size()) + 2;
  QByteArray segment("\xFF\xE1", 2);
  // The length is stored big-endian, high byte first.
  segment.append(char(length >> 8)).append(char(length & 0xFF)).append(packet);
  // Offset 2 is just after the FF D8 start-of-image marker.
  jpeg.insert(2, segment);
  test::writeBytes(path, jpeg);
}

// ---- A disk that fills up ---------------------------------------------------------------------

// The output folder of a full-disk case: a small tmpfs mounted for the test when it may mount
// file systems, else a plain folder whose runs get a file-size limit of the same room.
class SmallDisk {
 public:
  // The folder must exist before mounting. When mount fails (it needs privilege), m_mounted stays
  // false and leaveRoom falls back to a file-size limit.
  explicit SmallDisk(const QString& folder) : m_folder(folder) {
    QDir().mkpath(folder);
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                        "size=32m,mode=0777") == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH unmounts lazily, so it succeeds even if a file there is still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }
  // Leaves `bytes` of room for new files: fills the tmpfs, or limits the size of every file the
  // program writes.
  Limits leaveRoom(qint64 bytes) {
    // Without tmpfs, the same byte count becomes the size limit of every file the run writes.
    if (!m_mounted) return Limits{rlim_t(bytes), 0, {}};
    // A filler left by an earlier call is removed first, so the free space is measured without it.
    QFile::remove(m_folder + QStringLiteral("/filler"));
    struct statvfs fs {};
    ::statvfs(QFile::encodeName(m_folder).constData(), &fs);
    // f_bavail counts blocks available to unprivileged users, in units of f_frsize. For example,
    // 8000 blocks of 4096 bytes give 32768000 bytes.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    // The filler takes all but `bytes` of the free space. If less than that is free, nothing is
    // allocated.
    if (free > bytes) {
      EXPECT_EQ(::posix_fallocate(fd, 0, free - bytes), 0);
    }
    ::close(fd);
    // An empty Limits: the full tmpfs is the limit, so the run gets no rlimit.
    return {};
  }

 private:
  QString m_folder;
  bool m_mounted = false;
};

// The full-disk failure said in the system's words, without the temporary's name.
void expectDiskFullMessage(const Outcome& o) {
  // ENOSPC is expected on the full tmpfs and EFBIG under the file-size limit, so either text is
  // accepted.
  const QString text = o.all();
  EXPECT_TRUE(text.contains(QStringLiteral("No space left on device")) ||
              text.contains(QStringLiteral("File too large")))
      << describe(o).toStdString();
  // The temporaries end in .part, so this checks that the message does not name one.
  EXPECT_FALSE(text.contains(QStringLiteral(".part"))) << describe(o).toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Unknown error"))) << describe(o).toStdString();
}

// For each output kind, a first run measures the output's full size. A second run then gets less
// room than that, with an old file in place, and must fail while keeping that old file.
TEST(FullDisk, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    const char* format;
    const char* output;
    std::function<void(const QString& folder)> sources;
    bool oneDocument;
  };
  const Case cases[] = {
      {"jpeg with large metadata", "jpg", "photo.jpg",
       [](const QString& folder) { makeJpegWithLargeXmp(folder + "/photo.jpg"); }, false},
      {"tiff", "tif", "noise.tif",
       [](const QString& folder) { makeNoise(folder + "/noise.png", 600, 400); }, false},
      {"pdf", "pdf", "noise.pdf",
       [](const QString& folder) { makeNoise(folder + "/noise.png", 600, 400); }, false},
      {"one-document tiff", "tif", "doc.tif",
       [](const QString& folder) {
         makeNoise(folder + "/a.png", 300, 200, 1);
         makeNoise(folder + "/b.png", 300, 200, 2);
         makeNoise(folder + "/c.png", 300, 200, 3);
       },
       true},
      {"one-document pdf", "pdf", "doc.pdf",
       [](const QString& folder) {
         makeNoise(folder + "/a.png", 300, 200, 1);
         makeNoise(folder + "/b.png", 300, 200, 2);
         makeNoise(folder + "/c.png", 300, 200, 3);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const QString sources = scratch.file("in");
    QDir().mkpath(sources);
    c.sources(sources);
    const QString outFolder = scratch.file("out");
    QStringList args{"convert",     "--format",  c.format, "--out", outFolder,
                     "--on-exists", "overwrite", "--jobs", "1"};
    if (c.oneDocument)
      args << "--in-one-doc"
           << "doc";
    args << sources;

    // The size the output has when there is room.
    const Outcome roomy = runLimited(args, scratch.path());
    ASSERT_EQ(roomy.exitCode, 0) << describe(roomy).toStdString();
    // `full` is the finished size, and the room given to the second run is derived from it.
    const qint64 full = QFileInfo(outFolder + "/" + c.output).size();
    ASSERT_GT(full, 0);
    // The folder is emptied before SmallDisk mounts over it.
    QDir(outFolder).removeRecursively();

    SmallDisk disk(outFolder);
    // Written after the mount, so the old file lies on the tmpfs and is counted as used before
    // leaveRoom measures.
    test::writeBytes(outFolder + "/" + c.output, "the old output");
    // Room for a good part of the output but not all of it: the pixels of the JPEG fit, its
    // metadata does not; the other outputs stop half way.
    const qint64 room = c.output == QStringLiteral("photo.jpg") ? full - 20000 : full / 2;
    const Limits limits = disk.leaveRoom(room);
    const Outcome o = runLimited(args, scratch.path(), limits);
    EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
    EXPECT_NE(o.exitCode, 0) << describe(o).toStdString();
    // The old bytes must be intact, so the program may not write into the existing file in place.
    EXPECT_EQ(test::fileBytes(outFolder + "/" + c.output), QByteArray("the old output"));
    EXPECT_EQ(hiddenFiles(outFolder), QStringList()) << describe(o).toStdString();
    expectDiskFullMessage(o);
  }
}

// ---- Sizes a format cannot hold
// ------------------------------------------------------------------

TEST(FormatLimits, PicturesTooLargeForTheFormatAreRefusedAndTheRestConverts) {
  struct Case {
    const char* format;
    int width;
    int height;
  };
  // Each huge source is large in one dimension and 2 pixels in the other, so it stays cheap to
  // create.
  const Case cases[] = {{"bmp", 16001, 2}, {"tga", 2, 16001}, {"psd", 16001, 2},
                        {"pcx", 16001, 2}, {"gif", 70000, 2}, {"jpg", 2, 65501}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    test::ScratchDir scratch;
    QDir().mkpath(scratch.file("in"));
    // By name, the huge picture sits between two small ones, and both small ones must still be
    // written.
    test::makeImage(scratch.file("in/a_small.png"), 40, 30);
    test::makeImage(scratch.file("in/b_huge.png"), c.width, c.height);
    test::makeImage(scratch.file("in/c_small.png"), 30, 40);
    const Outcome o = runLimited({"convert", "--format", c.format, "--out", scratch.file("out"),
                                  "--jobs", "1", scratch.file("in")},
                                 scratch.path());
    EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
    // Exit code 1: the run finished, but one picture failed.
    EXPECT_EQ(o.exitCode, 1) << describe(o).toStdString();
    const QString ext = QString::fromLatin1(c.format);
    EXPECT_EQ(test::filesIn(scratch.file("out")),
              QStringList({"a_small." + ext, "c_small." + ext}));
    // For example, "too large for BMP" when the format is bmp.
    EXPECT_TRUE(o.all().contains(QStringLiteral("too large for %1").arg(ext.toUpper())))
        << describe(o).toStdString();
    EXPECT_EQ(hiddenFiles(scratch.file("out")), QStringList());
  }
}

// ---- Huge operation values
// ------------------------------------------------------------------------

// Runs a JSON job in `scratch` (relative paths are taken from there).
Outcome runJob(const test::ScratchDir& scratch, const QByteArray& json) {
  // The job file lies in the scratch folder, and the run's relative paths in the test's JSON are
  // taken from there.
  test::writeBytes(scratch.file("job.json"), json);
  return runLimited({"run", scratch.file("job.json")}, scratch.path());
}

TEST(HugeValues, BordersBeyondWhatAnImageHoldsAreRefusedBySizeCheck) {
  struct Case {
    const char* name;
    const char* border;
  };
  const Case cases[] = {
      {"20000 pixels",
       R"("BorderMethod": 0, "Left": 20000, "Right": 20000, "Top": 20000, "Bottom": 20000)"},
      {"100000 percent",
       R"("BorderMethod": 1, "Left": 100000, "Right": 100000, "Top": 100000, "Bottom": 100000)"},
      {"largest integer",
       R"("BorderMethod": 0, "Left": 2147483647, "Right": 2147483647, "Top": 1, "Bottom": 1)"},
      {"largest percent",
       R"("BorderMethod": 1, "Left": 2147483647, "Right": 2147483647, "Top": 1, "Bottom": 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    test::makeImage(scratch.file("a.png"), 100, 80);
    // %1 is replaced by the case's border fields inside the PBorder object.
    const Outcome o = runJob(scratch, QStringLiteral(R"({"Format": "ifPng", "SrcFiles": ["a.png"],
        "DesFiles": ["out.png"], "PBorder": {"ApplyBorder": true, %1}})")
                                          .arg(QLatin1String(c.border))
                                          .toUtf8());
    EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
    EXPECT_EQ(o.out, test::counts(0, 1)) << describe(o).toStdString();
    EXPECT_EQ(o.exitCode, 0) << describe(o).toStdString();
    // Exactly one such line is expected, not one per side or per retry.
    EXPECT_EQ(o.errLines.filter(QRegularExpression("^ERROR: the run ended early: output too large"))
                  .size(),
              1)
        << describe(o).toStdString();
    EXPECT_FALSE(QFileInfo::exists(scratch.file("out.png")));
    EXPECT_EQ(hiddenFiles(scratch.path()), QStringList());
    // AddressSanitizer inflates memory use, so the bound is checked only without it.
    if (!test::kAddressSanitizer) {
      // The bound is 512 MiB in KB. A drawn 20000-pixel border would make the 100x80 image 40100
      // by 40080, about 1.6 billion pixels, far above that.
      EXPECT_LT(o.peakKb, 512L * 1024) << "the border was not drawn";
    }
  }
}

TEST(HugeValues, AWatermarkTextOfAHundredThousandLinesIsRefused) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 100, 80);
  QJsonArray lines;
  // 100000 lines of about 20 characters, roughly 2 MB of text.
  for (int i = 0; i < 100000; ++i) lines.append(QStringLiteral("line %1 of the text").arg(i));
  QJsonObject textInfo{{"Text", lines}, {"FontName", "DejaVu Sans"}};
  QJsonObject job{
      {"Format", "ifPng"},
      {"SrcFiles", QJsonArray{"a.png"}},
      {"DesFiles", QJsonArray{"out.png"}},
      {"PWMInfo",
       QJsonObject{
           {"TwmInfo", QJsonObject{{"TextInfo", textInfo}, {"Scale", 50}, {"Opacity", 100}}}}}};
  const Outcome o = runJob(scratch, QJsonDocument(job).toJson());
  EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
  EXPECT_NE(o.exitCode, 0) << describe(o).toStdString();
  EXPECT_TRUE(o.all().contains(QStringLiteral("watermark text is too long")))
      << describe(o).toStdString();
  EXPECT_FALSE(QFileInfo::exists(scratch.file("out.png")));
  if (!test::kAddressSanitizer) {
    // The bound is 1 GiB in KB, skipped under AddressSanitizer as above.
    EXPECT_LT(o.peakKb, 1024L * 1024) << "the text was laid out";
  }
}

// ---- Interrupted runs
// -------------------------------------------------------------------------------

TEST(Interrupted, SigintAndSigtermRemoveTheTemporaryBeingWritten) {
  struct Case {
    const char* name;
    int signal;
  };
  // SIGHUP is checked the same way as the two signals in the test's name.
  const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  test::ScratchDir sources;
  // Three large noise pictures make each PNG write last long enough for its temporary to be seen
  // while polling.
  for (int i = 0; i < 3; ++i)
    makeNoise(sources.file(QStringLiteral("n%1.png").arg(i)), 2500, 2000, i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const QString out = scratch.file("out");
    QDir().mkpath(out);
    Limits limits;
    limits.signal = c.signal;
    // Fires as soon as a hidden temporary appears, that is, while an output is being written.
    limits.signalWhen = [&] { return !hiddenFiles(out).isEmpty(); };
    const Outcome o =
        runLimited({"convert", "--format", "png", "--out", out, "--jobs", "1", sources.path()},
                   scratch.path(), limits);
    EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
    // The program must catch the signal and exit with 128 plus its number: 130 for SIGINT, 143 for
    // SIGTERM, 129 for SIGHUP.
    EXPECT_EQ(o.exitCode, 128 + c.signal) << describe(o).toStdString();
    // The temporary seen when the signal was sent must be gone.
    EXPECT_EQ(hiddenFiles(out), QStringList());
  }
}

TEST(Interrupted, StaleTemporariesOfAKilledRunAreRemovedByTheNextRun) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 20, 10);
  const QString out = scratch.file("out");
  QDir().mkpath(out);
  // `stale` and `fresh` follow the temporary naming pattern, while `foreign` is a hidden .part
  // file that does not.
  const QString stale = out + "/.old.png.talvenor-Ab12Cd.part";
  const QString fresh = out + "/.new.png.talvenor-Ef34Gh.part";
  const QString foreign = out + "/.other.part";
  for (const QString& f : {stale, fresh, foreign}) test::writeBytes(f, "partial");
  QFile file(stale);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Two days old, so `stale` counts as left over, while `fresh` keeps its current time.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                               QFileDevice::FileModificationTime));
  file.close();
  // A plain run over one small picture must remove the old temporary as a side effect.
  const Outcome o = runLimited({"convert", "--format", "png", "--out", out, scratch.file("a.png")},
                               scratch.path());
  EXPECT_EQ(o.exitCode, 0) << describe(o).toStdString();
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_TRUE(QFileInfo::exists(fresh)) << "it may belong to a run going on now";
  EXPECT_TRUE(QFileInfo::exists(foreign)) << "not of our naming";
}

}  // namespace
}  // namespace talvenor
