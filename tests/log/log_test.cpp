/*
 * Tests TLog, which appends records to a text file with CRLF line ends. Init creates the file and
 * any missing folders, and leaves an existing file as it is. A record can be written directly, or
 * appended to the log's own list with AppendLog and then written by index through WriteLog; a
 * record is laid out as a Type line, a Time line and indented Info lines. ReadLog and ReadAllLogs
 * read the file back line by line. Writes are skipped when the log is closed or the file is
 * read-only, and StatisticStart/StatisticEnd time an interval.
 */
#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "local_files.h"
#include "temp_dir.h"
#include "test_files.h"

using namespace talvenor;

namespace {

// A fixed time, so the Time line in every expected layout is a known constant.
const QDateTime kTime(QDate(2011, 7, 4), QTime(13, 45, 10));

TLogInfo errorRecord() {
  TLogInfo record;
  record.time = kTime;
  record.infoType = itError;
  record.info = QStringList{"a", "b"};
  return record;
}

// The log sits in a "log" subfolder that does not exist yet, so every test starts from a folder
// and empty file created by Init.
struct LogFixture : ::testing::Test {
  test::ScratchDir dir;
  QString path = dir.file("log/log.txt");
  TLog log;
  void SetUp() override { ASSERT_TRUE(log.Init(path)); }
};

TEST_F(LogFixture, InitCreatesFolderAndEmptyFileAndKeepsExistingFile) {
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_EQ(log.FilePath(), path);
  EXPECT_TRUE(log.Open());

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kept\r\n");
  file.close();
  // A second Init on an existing file must leave its contents as they are, not empty it.
  TLog again;
  EXPECT_TRUE(again.Init(path));
  EXPECT_EQ(test::fileBytes(path), QByteArray("kept\r\n"));
}

// After a failed Init, FilePath is empty and a record write still returns true without writing
// anywhere. AppendLog still returns 0, but writing that index fails and ReadAllLogs returns
// nothing.
TEST(Log, InitThatCannotCreateTheFileKeepsNoPath) {
  test::ScratchDir dir;
  QFile blocker(dir.file("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TLog log;
  EXPECT_FALSE(log.Init(dir.file("plain/log.txt")));  // a file stands where the folder should be
  EXPECT_TRUE(log.FilePath().isEmpty());
  EXPECT_TRUE(log.WriteLog(errorRecord(), false));  // claims success, writes nothing anywhere
  EXPECT_EQ(log.AppendLog(), 0);
  EXPECT_FALSE(log.WriteLog(0, false));
  EXPECT_FALSE(log.ReadAllLogs().has_value());
}

TEST_F(LogFixture, BothWriteVariantsProduceTheLayout) {
  // The record variant: the record, then one empty line.
  EXPECT_TRUE(log.WriteLog(errorRecord(), false));
  // Continuation lines are indented by six spaces, the width of "Info: ", and the time reads
  // year/month/day/hour/minute/second.
  EXPECT_EQ(test::fileBytes(path), QByteArray("Type: Error\r\n"
                                              "Time: 2011/07/04/13/45/10\r\n"
                                              "Info: a\r\n"
                                              "      b\r\n"
                                              "\r\n"));

  // The list variant: one empty line, then the record, nothing after it.
  auto owned = std::make_unique<TLogInfo>(errorRecord());
  owned->infoType = itStatistics;
  owned->info = QStringList{"only"};
  // AppendLog takes ownership of the record and returns its index, 0 for the first one.
  const int idx = log.AppendLog(std::move(owned));
  ASSERT_EQ(idx, 0);
  EXPECT_TRUE(log.WriteLog(idx, false));
  EXPECT_TRUE(
      test::fileBytes(path).endsWith("\r\n"
                                     "\r\n"
                                     "Type: Statistics\r\n"
                                     "Time: 2011/07/04/13/45/10\r\n"
                                     "Info: only\r\n"));
}

// A record without info has only its Type and Time lines. An empty info string still gives "Info:
// " with its trailing space, and a CRLF inside a message splits into separate indented lines.
TEST_F(LogFixture, RecordTypesAndRecordsWithoutOrWithBrokenLines) {
  const struct {
    TInfoType type;
    QStringList info;
    QStringList expected;  // lines after "Time: "
  } cases[] = {
      {itWarning, {}, {}},
      {itInformation, {"x"}, {"Info: x"}},
      {itError, {"", "two"}, {"Info: ", "      two"}},
      // A line break inside a message stays inside the record.
      {itWarning, {"first\r\n\r\nthird"}, {"Info: first", "      ", "      third"}},
  };
  const QString names[] = {"Warning", "Information", "Error", "Warning"};
  int k = 0;
  for (const auto& c : cases) {
    TLogInfo record;
    record.time = kTime;
    record.infoType = c.type;
    record.info = c.info;
    log.WriteLog(record, false);
    // One record is written per case, so record k in the file is the one just written.
    const std::optional<QStringList> lines = log.ReadLog(k);
    ASSERT_TRUE(lines.has_value());
    QStringList expected{"Type: " + names[k], "Time: 2011/07/04/13/45/10"};
    expected += c.expected;
    EXPECT_EQ(*lines, expected) << "case " << k;
    ++k;
  }
}

// A file name that is not valid UTF-8 must reach the file with its byte shown as a \x escape
// rather than lost.
TEST_F(LogFixture, AFileNameThatIsNotUtf8IsLoggedWithItsBytesShown) {
  TLogInfo record = errorRecord();
  record.info = QStringList{QStringLiteral("failed: ") + DecodeFileName("/in/caf\xe9.png")};
  ASSERT_TRUE(log.WriteLog(record, false));
  EXPECT_TRUE(test::fileBytes(path).contains("failed: /in/caf\\xe9.png\r\n"))
      << test::fileBytes(path).constData();
}

TEST_F(LogFixture, ReadLogFindsRecordsByNumber) {
  TLogInfo first = errorRecord();
  TLogInfo second = errorRecord();
  second.infoType = itInformation;
  second.info = QStringList{"second"};
  log.WriteLog(first, false);
  log.WriteLog(second, false);

  EXPECT_EQ(*log.ReadLog(1),
            (QStringList{"Type: Information", "Time: 2011/07/04/13/45/10", "Info: second"}));
  // The first record has four lines: Type, Time and two Info lines.
  EXPECT_EQ(log.ReadLog(0)->size(), 4);
  // An index past the end or below zero gives an empty list, not nullopt.
  EXPECT_TRUE(log.ReadLog(2)->isEmpty());  // after the last record
  EXPECT_TRUE(log.ReadLog(7)->isEmpty());
  EXPECT_TRUE(log.ReadLog(-1)->isEmpty());
  EXPECT_EQ(log.ReadAllLogs()->size(), 9);  // records of four and three lines, each + empty line
  EXPECT_TRUE(log.ReadAllLogs()->at(4).isEmpty());
}

// Writes by index fail while no record has that index. A default AppendLog record has type
// Information, and GetLogInfo returns null outside the list.
TEST_F(LogFixture, NothingIsWrittenOrReadWhenClosedReadOnlyOrOutOfRange) {
  EXPECT_FALSE(log.WriteLog(0, false));  // no record 0 yet
  EXPECT_EQ(log.AppendLog(), 0);
  EXPECT_EQ(log.GetLogInfo(0)->infoType, itInformation);
  EXPECT_EQ(log.GetLogInfo(1), nullptr);
  EXPECT_EQ(log.GetLogInfo(-1), nullptr);
  EXPECT_FALSE(log.WriteLog(5, true));
  EXPECT_FALSE(log.WriteLog(-1, true));
  EXPECT_EQ(QFileInfo(path).size(), 0);

  // While closed, writes by index fail, record writes report success without writing, and reads
  // return nothing.
  log.SetOpen(false);
  EXPECT_FALSE(log.WriteLog(0, false));
  EXPECT_TRUE(log.WriteLog(errorRecord(), false));
  EXPECT_FALSE(log.ReadLog(0).has_value());
  EXPECT_FALSE(log.ReadAllLogs().has_value());
  EXPECT_EQ(QFileInfo(path).size(), 0);

  log.SetOpen(true);
  // With a read-only file, writes behave as when closed, but reading still works.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_FALSE(log.WriteLog(0, false));
  EXPECT_TRUE(log.WriteLog(errorRecord(), false));
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_TRUE(log.ReadAllLogs()->isEmpty());  // still readable
  // Restores owner write permission so the following writes are not refused.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // A file removed after Init is created again by the next write.
  QFile::remove(path);
  EXPECT_TRUE(log.WriteLog(0, false));
  // 3 lines: the list variant's leading empty line, then Type and Time, since record 0 has no
  // info.
  EXPECT_EQ(log.ReadAllLogs()->size(), 3);

  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.GetLogInfo(0), nullptr);
  // A null record is refused with -1.
  EXPECT_EQ(log.AppendLog(nullptr), -1);
}

// StatisticStart and StatisticEnd mark an interval; Statistic gives the milliseconds between them,
// and EndTime must not be earlier than StartTime.
TEST(Log, TimerMeasuresElapsedMilliseconds) {
  TLog log;
  log.StatisticStart();
  const QDateTime started = log.StartTime();
  log.StatisticEnd();
  EXPECT_GE(log.Statistic(), 0);
  EXPECT_LT(log.Statistic(), 60 * 1000);
  EXPECT_GE(log.EndTime(), started);
}

}  // namespace
