// talvenor-cli run and convert against hostile and broken input: damaged and empty files of every
// readable format, files whose header claims a gigantic picture, broken pages, names with spaces,
// quotes, dashes, line breaks and non-ASCII letters, over-long names, malformed jobs and
// profiles. For every case: the program ends normally (no signal) within a bounded address
// space and a modest peak memory, files that were there are unchanged, and no temporary file is
// left in the destination folder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "run_support.h"
#include "sanitizers.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;
using test::counts;

// ---- Running the program under limits -----------------------------------------------------------

// The address space the program gets: a decoder that tries to allocate tens of gigabytes fails
// (and the test with it) instead of taking the machine's memory.
constexpr rlim_t kAddressSpace = rlim_t(6) << 30;
// The peak resident memory every case must stay under.
constexpr long kPeakCeilingKb = 1536L * 1024;

struct Outcome {
  int exitCode = -1;  // -1 when the program ended by a signal
  int signal = 0;
  QString out;
  QStringList errLines;
  long peakKb = 0;  // peak resident set size of the program
};

QString describe(const Outcome& o) {
  return QStringLiteral("exit %1 signal %2\nstdout: %3\nstderr:\n%4")
      .arg(o.exitCode)
      .arg(o.signal)
      .arg(o.out, o.errLines.join(u'\n'));
}

// Starts talvenor-cli with `args` in its own process with a capped address space and waits for
// it; standard output and error go through files in `scratch`.
Outcome runCapped(const QStringList& args, const QString& scratch) {
  const QByteArray outPath = QFile::encodeName(scratch + QStringLiteral("/.stdout"));
  const QByteArray errPath = QFile::encodeName(scratch + QStringLiteral("/.stderr"));
  std::vector<QByteArray> storage;
  storage.push_back(QByteArray(TALVENOR_CLI_PATH));
  for (const QString& a : args) storage.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  Outcome o;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!test::kAddressSanitizer) {
      const rlimit limit{kAddressSpace, kAddressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0);
  if (pid <= 0) return o;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  o.peakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.out = QString::fromLocal8Bit(test::fileBytes(QFile::decodeName(outPath)));
  o.errLines = QString::fromLocal8Bit(test::fileBytes(QFile::decodeName(errPath)))
                   .split(u'\n', Qt::SkipEmptyParts);
  QFile::remove(QFile::decodeName(outPath));
  QFile::remove(QFile::decodeName(errPath));
  return o;
}

// Every file under `folder` (recursively, hidden ones too) with its bytes.
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                 QDir::NoDotAndDotDot | QDir::System)) {
    if (info.isSymLink()) continue;
    if (info.isDir()) {
      for (const auto& [name, bytes] : snapshot(info.filePath()))
        files[info.fileName() + u'/' + name] = bytes;
    } else {
      files[info.fileName()] = test::fileBytes(info.filePath());
    }
  }
  return files;
}

// The common promises: no crash, bounded memory, every file that was there before unchanged,
// no temporary file anywhere under `folder`.
void expectSafe(const Outcome& o, const std::map<QString, QByteArray>& before,
                const QString& folder) {
  EXPECT_EQ(o.signal, 0) << describe(o).toStdString();
  EXPECT_GE(o.exitCode, 0);
  if (!test::kAddressSanitizer) {
    EXPECT_LT(o.peakKb, kPeakCeilingKb) << "peak resident memory " << o.peakKb << " KiB";
  }
  const std::map<QString, QByteArray> after = snapshot(folder);
  for (const auto& [name, bytes] : before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      ADD_FAILURE() << "removed: " << name.toStdString();
      continue;
    }
    EXPECT_TRUE(found->second == bytes) << "changed: " << name.toStdString();
  }
  for (const auto& [name, bytes] : after)
    EXPECT_FALSE(name.endsWith(QLatin1String(".part"))) << "temporary left: " << name.toStdString();
}

QString jsonString(const QString& text) {
  QString s = text;
  s.replace(u'\\', QLatin1String("\\\\"));
  s.replace(u'"', QLatin1String("\\\""));
  s.replace(u'\n', QLatin1String("\\n"));
  return u'"' + s + u'"';
}

// ---- Hostile files
// ---------------------------------------------------------------------------------

// CRC-32 of the PNG chunks.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : data) {
    crc ^= quint8(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray bigEndian32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
  return b;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
  return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// A PNG whose header claims width x height RGB pixels, followed by a few rows of data only.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray ihdr = bigEndian32(width) + bigEndian32(height);
  ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, progressive
  const QByteArray rows(4 * (1 + 3 * qsizetype(width)), '\0');
  const QByteArray zlib = qCompress(rows).mid(4);  // qCompress puts the length in front
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", zlib) +
         pngChunk("IEND", {});
}

// A GIF whose screen and only frame claim width x height pixels, with hardly any image data.
QByteArray gifClaiming(quint16 width, quint16 height) {
  QByteArray b("GIF89a");
  QDataStream s(&b, QIODevice::Append);
  s.setByteOrder(QDataStream::LittleEndian);
  s << width << height << quint8(0) << quint8(0) << quint8(0);
  s << quint8(',') << quint16(0) << quint16(0) << width << height << quint8(0);
  s << quint8(2) << quint8(2) << quint8(0x4C) << quint8(0x01) << quint8(0) << quint8(';');
  return b;
}

// An uncompressed grey TIFF whose header claims width x height pixels in strips of
// `rowsPerStrip` rows, but holds no pixel data at all.
QByteArray tiffClaiming(quint32 width, quint32 height, quint32 rowsPerStrip) {
  QByteArray b;
  QDataStream s(&b, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("II*\0", 4);
  s << quint32(8);
  const std::vector<std::pair<quint16, quint32>> entries{
      {256, width},
      {257, height},
      {258, 8},
      {259, 1},
      {262, 1},
      {273, 200},
      {277, 1},
      {278, rowsPerStrip},
      {279, quint32(std::min<quint64>(quint64(rowsPerStrip) * width, 0xFFFFFFFFu))}};
  s << quint16(entries.size());
  for (const auto& [tag, value] : entries) s << tag << quint16(4) << quint32(1) << value;  // LONG
  s << quint32(0);
  return b;
}

// Makes the second page of a multi-page TIFF point its strips past the end of the file.
void breakSecondTiffPage(const QString& path) {
  QByteArray b = test::fileBytes(path);
  ASSERT_TRUE(b.startsWith("II*"));
  const auto u16 = [&](qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); };
  const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
  const auto put32 = [&](qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  const quint32 first = u32(4);
  const quint32 second = u32(first + 2 + 12 * u16(first));
  ASSERT_GT(second, 0u);
  const quint16 count = u16(second);
  bool broken = false;
  for (quint16 i = 0; i < count; ++i) {
    const qsizetype entry = second + 2 + 12 * i;
    if (u16(entry) != 273) continue;  // StripOffsets
    const quint16 type = u16(entry + 2);
    const quint32 n = u32(entry + 4);
    if (n == 1) {
      put32(entry + 8, 0x7FFFFF00u);
    } else {
      const quint32 array = u32(entry + 8);
      for (quint32 k = 0; k < n; ++k) {
        if (type == 3) {
          b[array + 2 * k] = char(0xF0);
          b[array + 2 * k + 1] = char(0xFF);
        } else {
          put32(array + 4 * k, 0x7FFFFF00u);
        }
      }
    }
    broken = true;
  }
  ASSERT_TRUE(broken);
  test::writeBytes(path, b);
}

QByteArray halfOf(const QString& path) {
  QByteArray b = test::fileBytes(path);
  b.truncate(b.size() / 2);
  return b;
}

struct BrokenSource {
  const char* name;
  // Makes the source at the path; `scratch` holds intact images to derive from.
  std::function<void(const QString& path, const QString& scratch)> make;
  // What run prints about it: "" for nothing (a damaged source is skipped silently), else a
  // piece of the one message line.
  const char* runMessage;
  // convert: true when it reports the source as failed.
  bool convertFails;
};

std::vector<BrokenSource> brokenSources() {
  const auto truncatedCopy = [](const char* ext) {
    return [ext](const QString& path, const QString& scratch) {
      const QString whole = scratch + QStringLiteral("/whole.") + ext;
      test::makeImage(whole, 64, 48);
      test::writeBytes(path, halfOf(whole));
      QFile::remove(whole);
    };
  };
  const auto bytes = [](QByteArray data) {
    return [data](const QString& path, const QString&) { test::writeBytes(path, data); };
  };
  QByteArray random(4096, '\0');
  quint32 seed = 12345;
  for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  return {
      {"zero bytes.jpg", bytes({}), "", true},
      {"truncated.jpg", truncatedCopy("jpg"), "", true},
      {"truncated.png", truncatedCopy("png"), "", true},
      {"truncated.tif", truncatedCopy("tif"), "", true},
      {"truncated.gif", truncatedCopy("gif"), "", true},
      {"truncated.bmp", truncatedCopy("bmp"), "", true},
      {"random.jpg", bytes(random), "", true},
      {"bomb.png", bytes(pngClaiming(60000, 60000)), "", true},
      {"bomb.gif", bytes(gifClaiming(60000, 60000)), "", true},
      {"bomb-one-strip.tif", bytes(tiffClaiming(60000, 60000, 60000)), "", true},
      {"bomb-row-strips.tif", bytes(tiffClaiming(60000, 60000, 1)), "", true},
      {"photo.jpg", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
       "MESSAGE error: Can not open file", false},
      {"dangling.png",
       [](const QString& path, const QString& scratch) {
         ASSERT_EQ(::symlink(QFile::encodeName(scratch + "/nowhere.png").constData(),
                             QFile::encodeName(path).constData()),
                   0);
       },
       "MESSAGE error: Source file does't exist", true},
  };
}

// Each broken source next to a good one, in a job whose destination for the broken one already
// holds a file: the good one is converted, the broken one writes nothing and destroys nothing.
TEST(RunHostile, BrokenSourcesAreSkippedAndDestroyNothing) {
  for (const BrokenSource& c : brokenSources()) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const QString src = scratch.file(QString::fromUtf8(c.name));
    c.make(src, scratch.path());
    test::makeImage(scratch.file("good.png"), 20, 10);
    test::writeBytes(scratch.file("existing.jpg"), "old picture");
    test::writeBytes(scratch.file("job.json"),
                     QStringLiteral(R"({"Format": "ifJpg", "SrcFiles": [%1, "good.png"],
                         "DesFiles": ["existing.jpg", "good.jpg"],
                         "Answers": {"SameName": "Overwrite"}})")
                         .arg(jsonString(QString::fromUtf8(c.name)))
                         .toUtf8());
    const auto before = snapshot(scratch.path());
    const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
    expectSafe(r, before, scratch.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Converted: 1\n")) << describe(r).toStdString();
    EXPECT_EQ(test::imageSize(scratch.file("good.jpg")), QSize(20, 10));
    const QStringList messages = r.errLines.filter("MESSAGE");
    if (QByteArray(c.runMessage).isEmpty()) {
      EXPECT_TRUE(r.errLines.isEmpty()) << describe(r).toStdString();
    } else {
      ASSERT_EQ(messages.size(), 1) << describe(r).toStdString();
      EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.runMessage)))
          << describe(r).toStdString();
    }
    EXPECT_EQ(test::filesIn(scratch.path()).filter(QRegularExpression("^existing")),
              QStringList("existing.jpg"));
  }
}

TEST(RunHostile, BrokenSourcesAreReportedByConvert) {
  for (const BrokenSource& c : brokenSources()) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const QString src = scratch.file(QString::fromUtf8(c.name));
    c.make(src, scratch.path());
    test::makeImage(scratch.file("good.png"), 20, 10);
    ASSERT_TRUE(QDir(scratch.path()).mkdir("out"));
    const QString stem = QFileInfo(src).completeBaseName();
    test::writeBytes(scratch.file("out/" + stem + ".jpg"), "old picture");
    const auto before = snapshot(scratch.path());
    const Outcome r = runCapped({"convert", "--out", scratch.file("out"), "--on-exists",
                                 "overwrite", src, scratch.file("good.png")},
                                scratch.path());
    expectSafe(r, before, scratch.path());
    EXPECT_EQ(test::imageSize(scratch.file("out/good.jpg")), QSize(20, 10));
    if (c.convertFails) {
      EXPECT_EQ(r.exitCode, 1) << describe(r).toStdString();
      const QStringList failed = r.errLines.filter(QRegularExpression("^failed: "));
      ASSERT_EQ(failed.size(), 1) << describe(r).toStdString();
      EXPECT_TRUE(failed[0].contains(src)) << describe(r).toStdString();
      EXPECT_TRUE(r.errLines.last().startsWith("1 of 2 image(s) converted, 0 skipped, 1 failed"))
          << describe(r).toStdString();
    } else {
      // A folder is an input like any other: its images (none here) are converted.
      EXPECT_EQ(r.exitCode, 0) << describe(r).toStdString();
      EXPECT_TRUE(r.errLines.last().startsWith("1 of 1 image(s) converted"))
          << describe(r).toStdString();
    }
  }
}

// ---- Pages
// -----------------------------------------------------------------------------------------

TEST(RunHostile, ABrokenSecondPageKeepsTheFirstAndManyFramesAllArrive) {
  test::ScratchDir scratch;
  test::makePages(scratch.file("broken.tif"), DocumentWriter::Kind::Tiff, {{30, 20}, {24, 18}});
  breakSecondTiffPage(scratch.file("broken.tif"));
  test::makePages(scratch.file("frames.gif"), DocumentWriter::Kind::Gif,
                  std::vector<QSize>(300, QSize(6, 4)));
  test::writeBytes(scratch.file("job.json"), R"({"Format": "ifPng",
      "SrcFiles": ["broken.tif", "frames.gif"], "DesFiles": ["T.png", "G.png"]})");
  const auto before = snapshot(scratch.path());
  const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
  expectSafe(r, before, scratch.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(2, 2)) << describe(r).toStdString();
  const QStringList files = test::filesIn(scratch.path());
  EXPECT_EQ(files.filter(QRegularExpression("^T")), QStringList("T.png"));
  EXPECT_EQ(test::imageSize(scratch.file("T.png")), QSize(30, 20));
  EXPECT_EQ(files.filter(QRegularExpression("^G(\\(\\d+\\))?\\.png$")).size(), 300);
  EXPECT_TRUE(QFile::exists(scratch.file("G(299).png")));

  // convert reads the same pages; the broken TIFF still counts as converted by its first page.
  const Outcome c = runCapped(
      {"convert", "--out", scratch.file("out"), "--format", "png", scratch.file("broken.tif")},
      scratch.path());
  EXPECT_EQ(c.signal, 0);
  EXPECT_EQ(c.exitCode, 0) << describe(c).toStdString();
  EXPECT_EQ(test::filesIn(scratch.file("out")), QStringList("broken.png"));
}

// ---- Names
// -----------------------------------------------------------------------------------------

const std::vector<QString>& hostileNames() {
  static const std::vector<QString> names{
      QStringLiteral("with space .png"),
      QStringLiteral("quote's \"double\".png"),
      QStringLiteral("-leading-dash.png"),
      QStringLiteral("--also-dashes.png"),
      QString::fromUtf8("über 日本.png"),
      QStringLiteral("line\nbreak.png"),
      QString(246, u'L') + QStringLiteral(".png"),  // 250 bytes, the temporary's name is longer
      QString::fromUtf8("ü").repeated(123) + QStringLiteral(".png"),  // 250 bytes in UTF-8
  };
  return names;
}

TEST(RunHostile, HostileNamesAsSourcesAndDestinationsOfARun) {
  for (const QString& name : hostileNames()) {
    SCOPED_TRACE(name.left(40).toStdString());
    test::ScratchDir scratch;
    ASSERT_TRUE(QDir(scratch.path()).mkdir("in"));
    ASSERT_TRUE(QDir(scratch.path()).mkdir("out"));
    test::makeImage(scratch.file("in/" + name), 18, 12);
    // The same name as destination; a second source replaces an existing file of that name.
    test::makeImage(scratch.file("in/other.png"), 9, 7);
    ASSERT_TRUE(QDir(scratch.path()).mkdir("out2"));
    test::writeBytes(scratch.file("out2/" + name), "old picture");
    test::writeBytes(
        scratch.file("job.json"),
        QStringLiteral(R"({"Format": "ifPng", "SrcFiles": [%1, "in/other.png"],
                         "DesFiles": [%2, %3], "Answers": {"SameName": "Overwrite"}})")
            .arg(jsonString("in/" + name), jsonString("out/" + name), jsonString("out2/" + name))
            .toUtf8());
    const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, counts(2, 2)) << describe(r).toStdString();
    EXPECT_TRUE(r.errLines.isEmpty()) << describe(r).toStdString();
    EXPECT_EQ(test::filesIn(scratch.file("out")), QStringList(name));
    EXPECT_EQ(test::imageSize(scratch.file("out/" + name)), QSize(18, 12));
    EXPECT_EQ(test::filesIn(scratch.file("out2")), QStringList(name));
    EXPECT_EQ(test::imageSize(scratch.file("out2/" + name)), QSize(9, 7));
  }
}

TEST(RunHostile, HostileNamesThroughConvert) {
  for (const QString& name : hostileNames()) {
    SCOPED_TRACE(name.left(40).toStdString());
    test::ScratchDir scratch;
    test::makeImage(scratch.file(name), 18, 12);
    // As a source given on the command line, and as the rename pattern of the output.
    const QString stem = QFileInfo(name).completeBaseName();
    const bool patternAllowed = !stem.contains(u'"');  // a quote is refused in a pattern
    const Outcome r = runCapped(
        {"convert", "--out", scratch.file("out"), "--format", "png", "--", scratch.file(name)},
        scratch.path());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0) << describe(r).toStdString();
    // Output names are cut to keep the path within 240 characters.
    const QStringList written = test::filesIn(scratch.file("out"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith(".png"));
    EXPECT_TRUE(name.startsWith(written[0].chopped(4))) << written[0].toStdString();
    if (scratch.file("out/" + name).size() <= 240) {
      EXPECT_EQ(written[0], name);
    }
    // (Names from a pattern are cut to fit a path of 240 characters: long stems are left out.)
    if (!patternAllowed || stem.contains(u'\n') || stem.size() > 100) continue;
    const Outcome renamed = runCapped({"convert", "--out", scratch.file("out2"), "--format", "png",
                                       "--rename", stem, scratch.file(name)},
                                      scratch.path());
    EXPECT_EQ(renamed.signal, 0);
    EXPECT_EQ(renamed.exitCode, 0) << describe(renamed).toStdString();
    EXPECT_EQ(test::filesIn(scratch.file("out2")), QStringList(name));
  }
}

// A name the file system refuses (more than 255 bytes) is reported, not dropped silently.
TEST(RunHostile, ADestinationNameTooLongForTheFileSystemIsReported) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 8, 8);
  const QString name = QString::fromUtf8("é").repeated(130) + QStringLiteral(".png");  // 264 bytes
  test::writeBytes(scratch.file("job.json"),
                   QStringLiteral(R"({"Format": "ifPng", "SrcFiles": ["a.png"], "DesFiles": [%1]})")
                       .arg(jsonString(name))
                       .toUtf8());
  const auto before = snapshot(scratch.path());
  const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
  expectSafe(r, before, scratch.path());
  EXPECT_EQ(r.out, counts(0, 1));
  EXPECT_EQ(r.errLines, QStringList(QStringLiteral("MESSAGE error: ") + texts::kCannotCreate +
                                    scratch.file(name) + " -> OK"));
  EXPECT_EQ(snapshot(scratch.path()).size(), before.size());
}

// ---- Destinations
// ----------------------------------------------------------------------------------

TEST(RunHostile, MissingDestinationFoldersAndOutputsThatAreTheirSource) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 30, 20);
  // run does not create folders: the output is reported and nothing appears.
  test::writeBytes(scratch.file("job.json"), R"({"Format": "ifPng", "SrcFiles": ["a.png"],
      "DesFiles": ["no/such/folder/a.png"]})");
  auto before = snapshot(scratch.path());
  Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
  expectSafe(r, before, scratch.path());
  EXPECT_EQ(r.out, counts(0, 1));
  EXPECT_EQ(r.errLines, QStringList(QStringLiteral("MESSAGE error: ") + texts::kCannotCreate +
                                    scratch.file("no/such/folder/a.png") + " -> OK"));
  EXPECT_FALSE(QFileInfo::exists(scratch.file("no")));

  // convert creates its destination folder.
  r = runCapped(
      {"convert", "--out", scratch.file("new/deeper"), "--format", "png", scratch.file("a.png")},
      scratch.path());
  EXPECT_EQ(r.exitCode, 0) << describe(r).toStdString();
  EXPECT_EQ(test::imageSize(scratch.file("new/deeper/a.png")), QSize(30, 20));

  // convert onto the source itself: replaced by the conversion in one step, nothing left over.
  r = runCapped({"convert", "--out", scratch.path(), "--format", "png", "--on-exists", "overwrite",
                 "--resize", "50%", scratch.file("a.png")},
                scratch.path());
  EXPECT_EQ(r.exitCode, 0) << describe(r).toStdString();
  EXPECT_EQ(test::imageSize(scratch.file("a.png")), QSize(15, 10));
  EXPECT_EQ(test::filesIn(scratch.path()), QStringList({"a.png", "job.json"}));
}

// ---- Malformed jobs and profiles
// --------------------------------------------------------------------

TEST(RunHostile, MalformedJobsNameTheKeyAndWriteNothing) {
  const struct {
    const char* name;
    QByteArray json;
    const char* error;  // the end of the error line
  } cases[] = {
      {"empty file", "", "not valid JSON at offset 0: illegal value"},
      {"binary", QByteArray("\x00\xff\xfe{\x01", 5), "not valid JSON"},
      {"truncated", R"({"Format": "ifPng", "SrcFiles": ["a.pn)", "not valid JSON"},
      {"array", R"(["ifPng"])", "the job must be a JSON object"},
      {"format as number", R"({"Format": 3, "SrcFiles": ["a.png"], "DesFiles": ["o.png"]})",
       "Format: expected one of ifJpg, ifBmp, ifPng, ifPdf, ifTga, ifTiff, ifGif, ifPsd, ifPcx, "
       "ifIco, got a number"},
      {"unknown format", R"({"Format": "ifWebp", "SrcFiles": ["a.png"], "DesFiles": ["o.png"]})",
       "Format: unknown value \"ifWebp\" (expected one of ifJpg, ifBmp, ifPng, ifPdf, ifTga, "
       "ifTiff, ifGif, ifPsd, ifPcx, ifIco)"},
      {"sources as string", R"({"Format": "ifPng", "SrcFiles": "a.png", "DesFiles": ["o.png"]})",
       "SrcFiles: expected an array of strings, got a string"},
      {"number among sources",
       R"({"Format": "ifPng", "SrcFiles": ["a.png", 7], "DesFiles": ["o.png", "p.png"]})",
       "SrcFiles[1]: expected a string, got a number"},
      {"huge integer",
       R"({"Format": "ifPng", "SrcFiles": ["a.png"], "DesFiles": ["o.png"],
           "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 1e300}}})",
       "PSizeInfo.PInfo.Percent: expected an integer from -2147483648 to 2147483647, got 1e+300"},
      {"fraction for an integer",
       R"({"Format": "ifPng", "SrcFiles": ["a.png"], "DesFiles": ["o.png"],
           "PBorder": {"Left": 2.5}})",
       "PBorder.Left: expected an integer from -2147483648 to 2147483647, got 2.5"},
      {"NaN as a string",
       R"({"Format": "ifPng", "SrcFiles": ["a.png"], "DesFiles": ["o.png"],
           "PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Width": "NaN"}}})",
       "PSizeInfo.PInfo.Width: expected a number, got a string"},
      {"Infinity bare word",
       R"({"Format": "ifPng", "PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Width": Infinity}}})",
       "not valid JSON"},
      {"unknown resize type", R"({"Format": "ifPng", "PSizeInfo": {"ResizeType": "rtHuge"}})",
       "PSizeInfo.ResizeType: unknown value \"rtHuge\" (expected one of rtBySize, rtByPercent, "
       "rtNone)"},
      {"unknown nested key",
       R"({"Format": "ifPng", "PWMInfo": {"TwmInfo": {"TextInfo": {"Txet": ["x"]}}}})",
       "PWMInfo.TwmInfo.TextInfo.Txet: unknown key"},
      {"deeply nested garbage",
       QByteArray(R"({"Format": "ifPng", "PCrop": )") + QByteArray(5000, '[') +
           QByteArray(5000, ']') + "}",
       "not valid JSON"},
      {"nested garbage under a record",
       R"({"Format": "ifPng", "PCrop": {"PCropAuto": [[[[{"RatioIdx": {}}]]]]}})",
       "PCrop.PCropAuto: expected an object, got an array"},
      {"negative cancel", R"({"Format": "ifPng", "CancelAfter": -1})",
       "CancelAfter: must not be negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    test::makeImage(scratch.file("a.png"), 8, 8);
    test::writeBytes(scratch.file("job.json"), c.json);
    const auto before = snapshot(scratch.path());
    const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
    expectSafe(r, before, scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    ASSERT_EQ(r.errLines.size(), 1) << describe(r).toStdString();
    EXPECT_TRUE(r.errLines[0].startsWith("talvenor-cli: " + scratch.file("job.json") + ": "))
        << r.errLines[0].toStdString();
    EXPECT_TRUE(r.errLines[0].contains(QString::fromUtf8(c.error))) << r.errLines[0].toStdString();
    EXPECT_EQ(snapshot(scratch.path()).size(), before.size());
  }
}

// Paths that are no job files at all: a folder, and endless or huge contents, which must not be
// read into memory whole.
TEST(RunHostile, JobPathsThatAreNoJobFiles) {
  test::ScratchDir scratch;
  const struct {
    QString path;
    const char* error;
  } cases[] = {
      {scratch.path(), "cannot read"},
      {QStringLiteral("/dev/zero"), "larger than 64 MiB: not a job file"},
      {scratch.file("missing.json"), "cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const Outcome r = runCapped({"run", c.path}, scratch.path());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 2);
    if (!test::kAddressSanitizer) {
      EXPECT_LT(r.peakKb, kPeakCeilingKb);
    }
    ASSERT_EQ(r.errLines.size(), 1) << describe(r).toStdString();
    EXPECT_TRUE(r.errLines[0].contains(QString::fromUtf8(c.error))) << r.errLines[0].toStdString();
  }
}

// Numbers that are well-formed but absurd reach the engine: the run ends with a message and no
// output instead of trying to allocate the picture.
TEST(RunHostile, AnAbsurdEnlargementEndsTheRunWithoutOutput) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 100, 80);
  test::writeBytes(scratch.file("job.json"), R"({"Format": "ifPng", "SrcFiles": ["a.png"],
      "DesFiles": ["o.png"], "Answers": {"SizeExceeded": "OK"},
      "PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 2147483647, "Filter": 1}}})");
  const auto before = snapshot(scratch.path());
  const Outcome r = runCapped({"run", scratch.file("job.json")}, scratch.path());
  expectSafe(r, before, scratch.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, counts(0, 1));
  EXPECT_EQ(r.errLines.filter(QRegularExpression("^ERROR: the run ended early: ")).size(), 1)
      << describe(r).toStdString();
  EXPECT_FALSE(QFile::exists(scratch.file("o.png")));
}

TEST(RunHostile, ConvertWithATruncatedOrBinaryProfileWritesNothing) {
  test::ScratchDir scratch;
  test::makeImage(scratch.file("a.png"), 8, 8);
  QByteArray binary(3000, '\0');
  for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 7919) >> 3);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated", R"(<?xml version="1.0"?><Profile><Name>half</Name><Format>)"},
      {"binary", binary},
      {"not a profile", "<html><body>hello</body></html>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString profile = scratch.file(QStringLiteral("profile-%1.xml").arg(c.name));
    test::writeBytes(profile, c.bytes);
    const auto before = snapshot(scratch.path());
    const Outcome r = runCapped(
        {"convert", "--profile", profile, "--out", scratch.file("out"), scratch.file("a.png")},
        scratch.path());
    expectSafe(r, before, scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.errLines.isEmpty());
    EXPECT_TRUE(
        r.errLines[0].startsWith("talvenor-cli convert: " + profile + " is not a valid profile: "))
        << describe(r).toStdString();
    EXPECT_FALSE(QFileInfo::exists(scratch.file("out")));
  }
}

}  // namespace
}  // namespace talvenor
