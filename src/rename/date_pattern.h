// Date-time formatting with the fixed patterns of the wildcards, and the reader of the EXIF
// date layout.
//
// The patterns follow the classic desktop date-format letters, case-insensitive:
//   yyyy / yy   four- or two-digit year
//   m / mm      month (one or two digits); minutes when an hour letter came before it
//   mmm / mmmm  short / long English month name
//   d / dd      day; ddd / dddd short / long English day name
//   h / hh      hour 0-23;  n / nn minutes;  s / ss seconds;  z / zzz milliseconds
//   '...' or "..." text copied as it stands; ":" and "/" are the time and date separators
//   (always ":" and "/" here); every other character is copied.
// Nothing here reads or changes the user's locale or any other global state.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace talvenor {

// Formats value with pattern (see above). An invalid value formats as the zero date
// (30 December 1899, 00:00:00).
QString FormatDatePattern(const QDateTime& value, const QString& pattern);

// Reads "YYYY:MM:DD HH:MM:SS" (the EXIF date layout; surrounding blanks and NULs ignored, "-" or
// "/" accepted between the date parts and "T" before the time).
// Returns nothing when the text is not in that layout or its parts form no valid date-time.
std::optional<QDateTime> ParseExifDateTime(const QString& text);

// The zero date of file times: 30 December 1899, 00:00:00, local time.
QDateTime ZeroDateTime();

// A date-time value in days since the zero date (the fraction is the time of day) as a local
// QDateTime, to the millisecond.
QDateTime DateTimeFromDays(double days);

}  // namespace talvenor
