/*
 * Implements TLog, which keeps records in a vector of owned pointers addressed by the index that
 * AppendLog returns. WriteLog turns a record into text lines with recordLines, checks writable(),
 * then append() opens the file for appending on each call and writes UTF-8 lines ending in CR LF.
 * ReadAllLogs reads the lines back, and ReadLog picks one record out of them by counting empty
 * lines. Init sets the path and FOpen, and both gate every file access. StatisticEnd assumes
 * StatisticStart ran first, since it subtracts the stored tick count.
 */
#include "log.h"

#include <chrono>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "local_files.h"
#include "utility.h"

Q_LOGGING_CATEGORY(lcTalvenorLog, "talvenor.log")

namespace talvenor {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kInfoIndent = QStringLiteral("      ");

// Milliseconds of a monotonic clock, cut to 32 bits like the system tick count it stands for.
std::uint32_t tickCount() {
  // The steady clock's epoch is arbitrary, so only differences between two tick counts mean
  // anything.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

TLog::TLog() : FStartTime(QDateTime::currentDateTime()), fEndTime(FStartTime) {}

TLog::~TLog() { Clear(); }

bool TLog::Init(const QString& DestDir) {
  // FOpen is set before any check, so it stays on even when Init returns false.
  FOpen = true;
  if (DestDir.isEmpty()) return false;
  const QFileInfo info(DestDir);
  // A path that exists but is not a regular file, such as a folder, is refused.
  if (info.exists() && !info.isFile()) return false;
  if (!info.exists() && !CanCreateFile(DestDir)) return false;
  FFilePath = DestDir;
  return true;
}

int TLog::AppendLog() {
  auto record = std::make_unique<TLogInfo>();
  record->time = QDateTime::currentDateTime();
  record->infoType = itInformation;
  return AppendLog(std::move(record));
}

int TLog::AppendLog(std::unique_ptr<TLogInfo> LogInfo) {
  if (!LogInfo) return -1;
  FLogList.push_back(std::move(LogInfo));
  // Records are only ever added at the end, so an index stays valid until Clear.
  return static_cast<int>(FLogList.size()) - 1;
}

PLogInfo TLog::GetLogInfo(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FLogList[static_cast<std::size_t>(Index)].get();
}

void TLog::Clear() { FLogList.clear(); }

QString TLog::TypeName(TInfoType type) {
  switch (type) {
    case itWarning:
      return QStringLiteral("Warning");
    case itError:
      return QStringLiteral("Error");
    case itInformation:
      return QStringLiteral("Information");
    case itStatistics:
      return QStringLiteral("Statistics");
  }
  // Reached only for a value outside the four enumerators.
  return QStringLiteral("Information");
}

QString TLog::FormatTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  // Zero-pads to two digits, so a month of 5 becomes "05"; the year is not padded.
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return QString::number(d.year()) + u'/' + two(d.month()) + u'/' + two(d.day()) + u'/' +
         two(t.hour()) + u'/' + two(t.minute()) + u'/' + two(t.second());
}

QStringList TLog::recordLines(const TLogInfo& LogInfo) {
  QStringList lines;
  lines << QStringLiteral("Type: ") + TypeName(LogInfo.infoType);
  lines << QStringLiteral("Time: ") + FormatTime(LogInfo.time);
  for (qsizetype i = 0; i < LogInfo.info.size(); ++i) {
    // A message line holding a line break would end the record early when read back: keep it
    // on its own lines of the record, each indented like a further line.
    QString text = LogInfo.info.at(i);
    // CR LF is folded first so it splits once: "a\r\nb" becomes "a\nb" and then ["a","b"], not
    // ["a","","b"].
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList parts = text.split(u'\n');
    for (qsizetype k = 0; k < parts.size(); ++k)
      lines << (i == 0 && k == 0 ? QStringLiteral("Info: ") : kInfoIndent) + parts.at(k);
  }
  return lines;
}

bool TLog::writable() const {
  if (!FOpen || FFilePath.isEmpty()) return false;
  // A missing file counts as writable only when it can be created.
  if (!QFileInfo::exists(FFilePath) && !CanCreateFile(FFilePath)) return false;
  return IsFileWritable(FFilePath);
}

bool TLog::readable() const {
  if (!FOpen || FFilePath.isEmpty()) return false;
  return QFileInfo::exists(FFilePath) || CanCreateFile(FFilePath);
}

bool TLog::append(const QStringList& lines, bool ShowDebugString) const {
  QByteArray data;
  for (const QString& line : lines) {
    // A file name that is not valid UTF-8 shows its bytes as \xNN (UTF-8 has no place for them).
    data += PrintableFileName(line).toUtf8();
    data += kLineEnd;
    if (ShowDebugString && !line.isEmpty()) qCDebug(lcTalvenorLog).noquote() << line;
  }
  QFile file(FFilePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  // A short write counts as failure, but the bytes already written stay in the file.
  const bool ok = file.write(data) == data.size();
  file.close();
  return ok;
}

bool TLog::WriteLog(int Idx, bool ShowDebugString) {
  const PLogInfo record = GetLogInfo(Idx);
  if (!record || !writable()) return false;
  // The leading empty string becomes the empty line that separates this record from the one
  // before.
  QStringList lines{QString()};
  lines += recordLines(*record);
  return append(lines, ShowDebugString);
}

bool TLog::WriteLog(const TLogInfo& LogInfo, bool ShowDebugString) {
  if (writable()) {
    QStringList lines = recordLines(LogInfo);
    lines << QString();
    // The result of append is ignored, as the header promises true.
    append(lines, ShowDebugString);
  }
  return true;
}

std::optional<QStringList> TLog::ReadAllLogs() const {
  if (!readable()) return std::nullopt;
  QFile file(FFilePath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringList lines;
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    // LF is stripped first and then CR, so both CR LF and bare LF endings give the same text.
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    lines << QString::fromUtf8(line);
  }
  return lines;
}

std::optional<QStringList> TLog::ReadLog(int LogIdx) const {
  const std::optional<QStringList> all = ReadAllLogs();
  if (!all) return std::nullopt;
  QStringList record;
  int number = 0;
  for (const QString& line : *all) {
    if (line.isEmpty()) {
      // A file written by the list variant starts with an empty line, so its first record has
      // number 1.
      if (number == LogIdx) break;  // the record's lines end at its empty line
      ++number;
      continue;
    }
    if (number == LogIdx) record << line;
  }
  return record;
}

void TLog::StatisticStart() {
  FStartTime = QDateTime::currentDateTime();
  FStatistic = static_cast<std::int32_t>(tickCount());
}

void TLog::StatisticEnd() {
  // Unsigned subtraction survives one wrap: a start of 0xFFFFFFF0 and an end of 0x10 give 0x20,
  // which is 32 ms.
  FStatistic = static_cast<std::int32_t>(tickCount() - static_cast<std::uint32_t>(FStatistic));
  fEndTime = QDateTime::currentDateTime();
}

}  // namespace talvenor
