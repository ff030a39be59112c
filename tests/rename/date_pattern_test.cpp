/*
 * Checks three functions on fixed inputs. FormatDatePattern turns a date pattern into text,
 * ParseExifDateTime reads EXIF date-time strings, and DateTimeFromDays counts days from
 * ZeroDateTime. All formatting cases use the one moment kMoment.
 */
#include "date_pattern.h"

#include <gtest/gtest.h>

using namespace talvenor;

namespace {

// The 42 milliseconds show up as "042" for zzz, and the single-digit month, day, minute and second
// test zero padding.
const QDateTime kMoment(QDate(2011, 7, 4), QTime(13, 5, 9, 42));

TEST(DatePattern, FormatsTheFixedPatterns) {
  // Tokens work in upper and lower case. MM is the month, except right after an hour, where it
  // means minutes. n is minutes, and mmm, mmmm, ddd and dddd give names. Text in ' or " quotes is
  // copied literally, and an unterminated quote copies the rest of the pattern.
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"MM-DD-YYYY- hh-mm-ss", "07-04-2011- 13-05-09"},
      {"MM'/'DD'/'YYYY hh:mm:ss", "07/04/2011 13:05:09"},
      {"MM'-'DD'-'YYYY", "07-04-2011"},
      {"HH-MM-SS", "13-05-09"},  // "MM" after an hour is minutes
      {"HH:MM:SS", "13:05:09"},
      {"YYYY:MM:DD HH:MM:SS", "2011:07:04 13:05:09"},
      {"dd", "04"},
      {"d/m/yy h:n:s", "4/7/11 13:5:9"},
      {"mmm mmmm ddd dddd", "Jul July Mon Monday"},
      {"hh:nn:ss.zzz", "13:05:09.042"},
      {"\"quoted YYYY\" yyyy", "quoted YYYY 2011"},
      {"'unterminated", "unterminated"},
      {"", ""},
      {"x-#_", "x-#_"},
      {"QYYYY", "Q2011"},  // letters without meaning are copied
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDatePattern(kMoment, c.pattern).toStdString(), c.expected) << c.pattern;
  // An invalid QDateTime formats as the zero date, 12-30-1899 at midnight.
  EXPECT_EQ(FormatDatePattern(QDateTime(), "MM-DD-YYYY hh:mm:ss"), "12-30-1899 00:00:00");
}

TEST(DatePattern, ReadsTheExifLayoutOnly) {
  // Surrounding whitespace is trimmed, and '-' or 'T' separators are accepted. Impossible dates,
  // hour 24, missing seconds, extra text, zero or blank fields and single-digit parts are all
  // rejected.
  const struct {
    const char* text;
    bool valid;
    QDateTime expected;
  } cases[] = {
      {"2011:07:04 13:45:10", true, QDateTime(QDate(2011, 7, 4), QTime(13, 45, 10))},
      {" 2011:07:04 13:45:10\t", true, QDateTime(QDate(2011, 7, 4), QTime(13, 45, 10))},
      {"2011-07-04T13:45:10", true, QDateTime(QDate(2011, 7, 4), QTime(13, 45, 10))},
      {"2000:02:29 00:00:00", true, QDateTime(QDate(2000, 2, 29), QTime(0, 0))},
      {"2001:02:29 00:00:00", false, {}},
      {"2011:07:04 24:00:00", false, {}},
      {"2011:07:04 13:45", false, {}},
      {"2011:07:04 13:45:10 extra", false, {}},
      {"0000:00:00 00:00:00", false, {}},
      {"    :  :     :  :  ", false, {}},
      {"2011:7:4 1:45:10xx", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseExifDateTime(QString::fromLatin1(c.text));
    EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
    // The values are compared only when both sides agree on validity, so a wrong validity is
    // reported once, by the line above.
    if (parsed && c.valid) {
      EXPECT_EQ(*parsed, c.expected) << c.text;
    }
  }
  // A NUL-padded field as some cameras store it.
  EXPECT_TRUE(ParseExifDateTime(QString::fromLatin1("2011:07:04 13:45:10") + QChar(0)).has_value());
}

TEST(DatePattern, DaysSinceTheZeroDate) {
  EXPECT_EQ(DateTimeFromDays(0), ZeroDateTime());
  // 40728 days after 1899-12-30 is 2011-07-04, and the .5 adds 12 hours.
  EXPECT_EQ(DateTimeFromDays(40728.5), QDateTime(QDate(2011, 7, 4), QTime(12, 0)));
  // Negative values count straight back: -1.25 days is 30 hours before 1899-12-30 00:00, which
  // gives 1899-12-28 18:00.
  EXPECT_EQ(DateTimeFromDays(-1.25), QDateTime(QDate(1899, 12, 28), QTime(18, 0)));
}

}  // namespace
