// TLog: a small log component. It keeps log records in memory, appends records to a plain-text
// file in a fixed layout, reads the file back, and measures elapsed time.
//
// File layout (lines end in CR LF, text in UTF-8, every write appends):
//   Type: Warning | Error | Information | Statistics
//   Time: yyyy/mm/dd/hh/nn/ss          (year, month, day, hour 0-23, minute, second)
//   Info: <first message line>
//         <each further message line, after six spaces>
// A record without message lines has no "Info: " line. Records are separated by single empty
// lines: the list variant of WriteLog writes the empty line before its record, the record
// variant after it.
//
// Ownership: the log owns every record in its list (AppendLog takes the caller's record over).
// Errors: nothing throws; a file that cannot be written or read gives false or no result.
// Not thread-safe: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace talvenor {

enum TInfoType : std::uint8_t { itWarning, itError, itInformation, itStatistics };

struct TLogInfo {
  QDateTime time;
  TInfoType infoType = itInformation;
  QStringList info;  // the message lines
};
using PLogInfo = TLogInfo*;

class TLog {
 public:
  TLog();
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // Opens the log on the file DestDir (a full file path): the file and any missing folders are
  // created when the file does not exist; an existing file is left as it is. False when the
  // file cannot be created; the log then keeps its previous path (empty after construction).
  // Writing and reading are switched on in both cases.
  bool Init(const QString& DestDir);

  // Adds a new record (now, itInformation, no lines); returns its index.
  int AppendLog();
  // Adds the caller's record, which the log owns from now on; returns its index, or -1 for
  // a null record.
  int AppendLog(std::unique_ptr<TLogInfo> LogInfo);
  // The record at Index, nullptr when out of range. The log keeps ownership.
  PLogInfo GetLogInfo(int Index) const;
  int Count() const { return static_cast<int>(FLogList.size()); }

  // Appends an empty line and then record Idx of the list. False when the file cannot be
  // written or Idx names no record; nothing is written then.
  bool WriteLog(int Idx, bool ShowDebugString);
  // Appends LogInfo and then an empty line when the file can be written. True in every case,
  // as callers of this variant do not check.
  bool WriteLog(const TLogInfo& LogInfo, bool ShowDebugString);

  // The lines of record LogIdx of the file (records counted from 0, one more after every empty
  // line); an empty list when no record has that number. No result when the log is closed or
  // the file neither exists nor can be created.
  std::optional<QStringList> ReadLog(int LogIdx) const;
  // Every line of the file, empty ones included; no result under the same conditions.
  std::optional<QStringList> ReadAllLogs() const;

  // Timer: StatisticStart records now and the millisecond tick count; StatisticEnd makes
  // Statistic() the elapsed milliseconds (32-bit, wrapping) and records the end time.
  void StatisticStart();
  void StatisticEnd();
  std::int32_t Statistic() const { return FStatistic; }
  QDateTime StartTime() const { return FStartTime; }
  QDateTime EndTime() const { return fEndTime; }

  // Releases every record and empties the list.
  void Clear();

  bool Open() const { return FOpen; }
  void SetOpen(bool Value) { FOpen = Value; }
  QString FilePath() const { return FFilePath; }

  // The texts of the layout, exposed for readers of the file.
  static QString TypeName(TInfoType type);
  static QString FormatTime(const QDateTime& time);

 private:
  bool writable() const;
  bool readable() const;
  bool append(const QStringList& lines, bool ShowDebugString) const;
  static QStringList recordLines(const TLogInfo& LogInfo);

  QString FFilePath;
  std::vector<std::unique_ptr<TLogInfo>> FLogList;
  QDateTime FStartTime;
  QDateTime fEndTime;
  std::int32_t FStatistic = 0;
  bool FOpen = false;
};

}  // namespace talvenor
