/*
 * Turns date-times into text with the wildcard patterns and reads EXIF date text back into a
 * QDateTime. FormatDatePattern walks the pattern once. It copies quoted text and non-letters, and
 * replaces each run of one letter with a date or time field. ParseExifDateTime checks a fixed
 * 19-character layout before it builds the value. ZeroDateTime and DateTimeFromDays convert the
 * day-count values used for file times, where 30 December 1899 is day 0.
 */
#include "date_pattern.h"

#include <cmath>

#include <QDate>
#include <QTime>

namespace talvenor {

namespace {

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

QString number(int value, int width) {
  // Pads with zeros to width digits: number(7, 2) gives "07".
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace

QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QDateTime DateTimeFromDays(double days) {
  // NaN or infinity cannot give a day count, so it yields day 0.
  if (!std::isfinite(days)) return ZeroDateTime();
  const double whole = std::floor(days);
  // floor rather than truncation keeps the fraction positive before day 0: -0.25 becomes day -1
  // plus 0.75 of a day, which is 29 December 1899 18:00. 1.5 gives 31 December 1899 12:00.
  const qint64 ms = std::llround((days - whole) * 86400000.0);
  return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0))
      .addMSecs(ms);
}

QString FormatDatePattern(const QDateTime& input, const QString& pattern) {
  const QDateTime value = input.isValid() ? input : ZeroDateTime();
  const QDate date = value.date();
  const QTime time = value.time();
  QString out;
  QChar lastToken;  // the last letter specifier, upper case: decides month or minute for "m"
  const qsizetype n = pattern.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype end = pattern.indexOf(c, i + 1);
      if (end < 0) {  // an unterminated quote copies the rest
        out += pattern.mid(i + 1);
        break;
      }
      out += pattern.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    QChar token = c.toUpper();
    if (!(token >= QLatin1Char('A') && token <= QLatin1Char('Z'))) {
      out += c;  // ":" and "/" are fixed separators, as is everything else
      ++i;
      continue;
    }
    qsizetype count = 1;
    while (i + count < n && pattern.at(i + count).toUpper() == token) ++count;
    // Only a run that follows an hour run means minutes. Separators and quotes do not reset
    // lastToken, so in "YYYY:MM:DD HH:MM:SS" the first MM is the month and the second is the
    // minutes.
    if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
    switch (token.unicode()) {
      case 'Y':
        // One or two letters print the year modulo 100 with two digits (2024 gives "24"); longer
        // runs print four digits.
        out += count <= 2 ? number(date.year() % 100, 2) : number(date.year(), 4);
        break;
      case 'M':
        if (count == 1)
          out += QString::number(date.month());
        else if (count == 2)
          out += number(date.month(), 2);
        else if (count == 3)
          out += QLatin1String(kShortMonths[date.month() - 1]);
        else
          out += QLatin1String(kLongMonths[date.month() - 1]);
        break;
      case 'D':
        if (count == 1)
          out += QString::number(date.day());
        else if (count == 2)
          out += number(date.day(), 2);
        else if (count == 3)
          out += QLatin1String(kShortDays[date.dayOfWeek() - 1]);
        else
          out += QLatin1String(kLongDays[date.dayOfWeek() - 1]);
        break;
      case 'H':
        out += count == 1 ? QString::number(time.hour()) : number(time.hour(), 2);
        break;
      case 'N':
        out += count == 1 ? QString::number(time.minute()) : number(time.minute(), 2);
        break;
      case 'S':
        out += count == 1 ? QString::number(time.second()) : number(time.second(), 2);
        break;
      case 'Z':
        // Up to two letters print the milliseconds unpadded (5 gives "5"); three or more pad them
        // to three digits ("005").
        out += count < 3 ? QString::number(time.msec()) : number(time.msec(), 3);
        break;
      default:
        // The run is copied with its letters' case as written, yet lastToken is still set, so
        // "hTmm" reads mm as the month.
        out += pattern.mid(i, count);  // letters without meaning are copied
        break;
    }
    lastToken = token;
    i += count;
  }
  return out;
}

std::optional<QDateTime> ParseExifDateTime(const QString& text) {
  QString s = text;
  while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar(0))) s.chop(1);
  while (!s.isEmpty() && (s.front().isSpace() || s.front() == QChar(0))) s.remove(0, 1);
  // "YYYY:MM:DD HH:MM:SS": fixed positions, digits only where digits belong.
  if (s.size() != 19) return std::nullopt;
  // Some writers put "-" or "/" between the date parts or "T" before the time; the parts are
  // taken by position, as the layout defines them.
  static const char layout[] = "dddd-dd-ddTdd:dd:dd";
  // Each position is checked against its layout letter. d needs a digit, "-" accepts ":", "-" or
  // "/", and T accepts a blank or "T". The time's ":" must match exactly.
  for (int k = 0; k < 19; ++k) {
    const QChar c = s.at(k);
    bool ok = false;
    switch (layout[k]) {
      case 'd':
        ok = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        break;
      case '-':
        ok = c == QLatin1Char(':') || c == QLatin1Char('-') || c == QLatin1Char('/');
        break;
      case 'T':
        ok = c == QLatin1Char(' ') || c == QLatin1Char('T');
        break;
      default:
        ok = c == QLatin1Char(layout[k]);
        break;
    }
    if (!ok) return std::nullopt;
  }
  const auto field = [&](int pos, int len) { return s.mid(pos, len).toInt(); };
  const QDate date(field(0, 4), field(5, 2), field(8, 2));
  const QTime time(field(11, 2), field(14, 2), field(17, 2));
  // Digits in the right places can still give no date: "0000:00:00 00:00:00" or a 30 February
  // gives nothing.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

}  // namespace talvenor
