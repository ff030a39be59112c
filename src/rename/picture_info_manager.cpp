/*
 * Replaces the brace tokens of rename and watermark texts with values taken from a picture's read
 * parameters, its file, the clock and the resize settings. InitWildcatData fills Finfo from a
 * fixed table whose index is also the token's id. replace scans a text for those tokens and asks
 * valueOf for each value; valueOf chooses by id and by FFlag, the mode that switches date
 * separators and EXIF cleaning. The date helpers go through ParseExifDateTime and
 * FormatDatePattern, and the time comes from the clock set with SetClock when there is one. Every
 * counter value produced advances Counter, so the order of calls decides the numbers.
 */
#include "picture_info_manager.h"

#include <cmath>
#include <limits>

#include "date_pattern.h"
#include "resize_manager.h"
#include "utility.h"

namespace talvenor {

// What one replacement may read. full is false for the reduced members, which leave the name,
// the file dates and the destination size empty.
struct TPBPictureInfoManager::Source {
  // Never null once a Source is built: every entry point returns early when Params is null.
  const imaging::ReadParams* Params = nullptr;
  const TResizeInfo* Prs = nullptr;
  const TBorderInfo* Pb = nullptr;
  QString FileName;
  // Only the overloads without resize, border and file name set this to false. valueOf then gives
  // empty text for each token that needs those inputs.
  bool full = false;
};

namespace {

// Ids of the table entries whose values need special handling.
enum WildId {
  kOriginalName = 0,
  kCounter = 1,
  kTimeDate = 2,
  kTimeYear = 3,
  kTimeMonth = 4,
  kTimeDay = 5,
  kExifModel = 6,
  kExifSoftware = 7,
  kExifExposureTime = 8,
  kExifFNumber = 9,
  kExifDateOriginal = 10,
  kExifTimeOriginal = 11,
  kExifFocalLength = 12,
  kImageWidth = 13,
  kImageHeight = 14,
  kImageBitDepth = 15,
  kImageDpi = 16,
  kImageCreateDate = 17,
  kImageModifiedDate = 18,
  kImageDstSize = 19,
  kImageDstWidth = 20,
  kImageDstHeight = 21,
};

// The shortest form with up to 15 significant digits and "." as the decimal separator.
QString generalFloat(double value) { return QString::number(value, 'g', 15); }

// EXIF texts come from the file: in a file name they must not add folders or odd characters.
QString cleanForFileName(const QString& text) {
  QString s = text;
  while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar(0))) s.chop(1);
  // Trailing blanks and NULs are cut first. Then "/", "\", ":" and control characters become "_",
  // so "Model/X" followed by a NUL gives "Model_X".
  for (QChar& c : s) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
        c.category() == QChar::Other_Control)
      c = QLatin1Char('_');
  }
  return s;
}

}  // namespace

TPBPictureInfoManager::TPBPictureInfoManager(const TPBResizeManager* resizeManager)
    : m_resizeManager(resizeManager) {
  InitWildcatData();
}

void TPBPictureInfoManager::InitWildcatData() {
  struct Entry {
    std::int32_t type;
    const char* token;
    const char* desc;
  };
  // A token's position in this table is its id in WildId, replace and IndexOf, so the entries
  // follow the enum's order. The leading numbers are stored as InfoType unchanged.
  static const Entry kTable[WildcatCount] = {
      {22, "{Original_Name}", "Original Name"},
      {22, "{Counter}", "Counter"},
      {22, "{TIME_Date}", "Date(MM-DD-YY)"},
      {22, "{TIME_Year}", "Year"},
      {22, "{TIME_Month}", "Month"},
      {21, "{TIME_Day}", "Day"},
      {21, "{EXIF_Model}", "EXIF Model"},
      {21, "{EXIF_Software}", "EXIF Software"},
      {21, "{EXIF_ExposureTime}", "EXIF ExposureTime"},
      {21, "{EXIF_FNumber}", "EXIF FNumber"},
      {21, "{EXIF_DateOriginal}", "EXIF DateOriginal"},
      {21, "{EXIF_TimeOriginal}", "EXIF TimeOriginal"},
      {20, "{EXIF_FocalLength}", "EXIF FocalLength"},
      {20, "{IMAGE_Width}", "Source Image Width"},
      {20, "{IMAGE_Height}", "Source Image Height"},
      {20, "{IMAGE_BitDepth}", "Source Image BitDepth"},
      {20, "{IMAGE_DPI}", "Source Image DPI"},
      {23, "{IMAGE_CreateDate}", "Source Image CreateDate"},
      {23, "{IMAGE_ModifiedDate}", "Source Image ModifiedDate"},
      {23, "{IMAGE_DstSize}", "Destionation Image Size"},
      {23, "{IMAGE_DstWidth}", "Destionation Image Width"},
      {23, "{IMage_DstHeight}", "Destionation Image Height"},
  };
  for (int i = 0; i < WildcatCount; ++i) {
    Finfo[i].InfoType = kTable[i].type;
    Finfo[i].WildcatId = i;
    Finfo[i].strWildcat = QString::fromLatin1(kTable[i].token);
    Finfo[i].strWildcatDesc = QString::fromLatin1(kTable[i].desc);
  }
}

void TPBPictureInfoManager::SetClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
}

QDateTime TPBPictureInfoManager::now() const {
  // An empty clock function falls back to the system time.
  return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString TPBPictureInfoManager::ReplaceWildCard(const QString& Str,
                                               const imaging::ReadParams* Params,
                                               const TResizeInfo* Prs, const TBorderInfo* Pb,
                                               const QString& FileName) {
  // Without read parameters the text comes back unchanged, tokens included.
  if (!Params) return Str;
  return replace(Str, Source{Params, Prs, Pb, FileName, true});
}

QString TPBPictureInfoManager::ReplaceWildCard(const QString& Str,
                                               const imaging::ReadParams* Params) {
  if (!Params) return Str;
  return replace(Str, Source{Params, nullptr, nullptr, {}, false});
}

QStringList TPBPictureInfoManager::ReplaceWildcardByList(const QStringList& Str,
                                                         const imaging::ReadParams* Params,
                                                         const TResizeInfo* Prs,
                                                         const TBorderInfo* Pb,
                                                         const QString& FileName) {
  // An empty list gives a list holding one empty line, not an empty list.
  if (Str.isEmpty()) return QStringList{QString()};
  QStringList result;
  result.reserve(Str.size());
  for (const QString& line : Str) result << ReplaceWildCard(line, Params, Prs, Pb, FileName);
  return result;
}

QStringList TPBPictureInfoManager::ReplaceWildcardByList(const QStringList& Str,
                                                         const imaging::ReadParams* Params) {
  if (Str.isEmpty()) return QStringList{QString()};
  QStringList result;
  result.reserve(Str.size());
  for (const QString& line : Str) result << ReplaceWildCard(line, Params);
  return result;
}

QString TPBPictureInfoManager::replace(const QString& Str, const Source& source) {
  // One pass over the text: a token's value is computed on its first occurrence and reused for
  // the others, and the inserted values are not scanned again (a file name or an EXIF text
  // that happens to contain a token stays as it is).
  std::array<std::optional<QString>, WildcatCount> values;
  QString out;
  out.reserve(Str.size());
  const qsizetype n = Str.size();
  qsizetype i = 0;
  while (i < n) {
    if (Str.at(i) != QLatin1Char('{')) {
      out += Str.at(i++);
      continue;
    }
    int hit = -1;
    // Tokens are tried in table order and compared without regard to case, so "{counter}" also
    // matches; the first token that fits at this position wins.
    for (int id = 0; id < WildcatCount; ++id) {
      const QString& token = Finfo[id].strWildcat;
      if (QStringView(Str).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
        hit = id;
        break;
      }
    }
    // A "{" that starts no token is copied and the scan moves on one character, so "{{Counter}"
    // keeps its first brace.
    if (hit < 0) {
      out += Str.at(i++);
      continue;
    }
    // The cache lives for one call. So {Counter} appearing twice in one text gives the same number
    // twice and advances Counter once. ReplaceWildcardByList calls this once per line, so each
    // line containing the token advances it again.
    if (!values[hit]) values[hit] = valueOf(hit, source);
    out += *values[hit];
    i += Finfo[hit].strWildcat.size();
  }
  return out;
}

QString TPBPictureInfoManager::FindStringByWildcard(int WildID, const imaging::ReadParams* Params,
                                                    const TResizeInfo* Prs, const TBorderInfo* Pb,
                                                    const QString& FileName) {
  if (!Params) return {};
  // There is no cache here, so every call for the counter id advances Counter.
  return valueOf(WildID, Source{Params, Prs, Pb, FileName, true});
}

QString TPBPictureInfoManager::FindStringByWildcard(int WildID, const imaging::ReadParams* Params) {
  if (!Params) return {};
  return valueOf(WildID, Source{Params, nullptr, nullptr, {}, false});
}

QString TPBPictureInfoManager::valueOf(int WildID, const Source& source) {
  const imaging::ReadParams& p = *source.Params;
  const bool rename = FFlag == PicFlag::Rename;
  switch (WildID) {
    case kOriginalName:
      return source.full ? BaseName(source.FileName) : QString();
    case kCounter:
      return ConvertCounter(Counter);
    case kTimeDate:
      // For 4 March 2024 this gives "03-04-2024".
      return FormatDatePattern(now(), QStringLiteral("MM-DD-YYYY"));
    case kTimeYear:
      return FormatDatePattern(now(), QStringLiteral("YYYY"));
    case kTimeMonth:
      return FormatDatePattern(now(), QStringLiteral("MM"));
    case kTimeDay:
      return FormatDatePattern(now(), QStringLiteral("dd"));
    case kExifModel:
      return rename ? cleanForFileName(p.ExifModel) : p.ExifModel;
    case kExifSoftware:
      return rename ? cleanForFileName(p.ExifSoftware) : p.ExifSoftware;
    case kExifExposureTime:
      return DealExposureTime(p.ExifExposureTime);
    case kExifFNumber:
      return generalFloat(p.ExifFNumber);
    case kExifDateOriginal:
      return DateTimeOriginalDeal(p.ExifDateTimeOriginal, false);
    case kExifTimeOriginal:
      return DateTimeOriginalDeal(p.ExifDateTimeOriginal, true);
    case kExifFocalLength:
      return generalFloat(p.ExifFocalLength);
    case kImageWidth:
      return QString::number(p.OriginalWidth);
    case kImageHeight:
      return QString::number(p.OriginalHeight);
    case kImageBitDepth:
      // The product is taken in 64 bits; 8 bits times 3 samples gives 24.
      return QString::number(static_cast<qint64>(p.BitsPerSample) * p.SamplesPerPixel);
    case kImageDpi:
      // A DPI that is NaN or infinite gives "-1", the same text as other missing values.
      return std::isfinite(p.DpiX) ? QString::number(RoundHalfEven(p.DpiX)) : QStringLiteral("-1");
    case kImageCreateDate:
    case kImageModifiedDate: {
      if (!source.full) return {};
      const double days = WildID == kImageCreateDate ? GetFileCreatedTime(source.FileName)
                                                     : GetFileModifiedTime(source.FileName);
      // A file time of 0 maps to the zero date. The value is first written in the EXIF layout so
      // that ProcessDateAccordingtoJudge can read it back and reformat it for the mode. For
      // example, 4 March 2024 05:06:07 becomes "03-04-2024- 05-06-07" outside watermark mode.
      const QDateTime when = days == 0 ? ZeroDateTime() : DateTimeFromDays(days);
      return ProcessDateAccordingtoJudge(
          FormatDatePattern(when, QStringLiteral("YYYY:MM:DD HH:MM:SS")));
    }
    case kImageDstSize:
    case kImageDstWidth:
    case kImageDstHeight: {
      if (!source.full) return {};
      int tw = 0, th = 0;
      // Without a manager passed to the constructor, the one returned by ResizeManager() computes
      // the size.
      const TPBResizeManager& manager = m_resizeManager ? *m_resizeManager : ResizeManager();
      manager.GetTargertSize(source.Prs, source.Pb, p, tw, th);
      if (WildID == kImageDstWidth) return QString::number(tw);
      if (WildID == kImageDstHeight) return QString::number(th);
      // Width and height are joined by "x", for example "800x600".
      return QString::number(tw) + QLatin1Char('x') + QString::number(th);
    }
    default:
      return {};
  }
}

QString TPBPictureInfoManager::FindWildCardByDes(const QString& Des) const {
  // The description must match exactly, letter case included; an unknown one gives empty text.
  for (const TWildcatData& entry : Finfo)
    if (entry.strWildcatDesc == Des) return entry.strWildcat;
  return {};
}

int TPBPictureInfoManager::IndexOf(const QString& Des) const {
  for (const TWildcatData& entry : Finfo)
    if (entry.strWildcatDesc == Des) return entry.WildcatId;
  return -1;
}

QString TPBPictureInfoManager::ConvertCounter(int& I) {
  // Wraps instead of overflowing after the largest value, like the 32-bit counter it models.
  I = static_cast<int>(static_cast<std::uint32_t>(I) + 1u);
  // The counter is padded to three digits. A counter at 0 becomes 1 and gives "001", 9 gives
  // "010", and 99 gives "100". Zero or negative values after a wrap print without padding.
  if (I >= 1 && I <= 9) return QStringLiteral("00") + QString::number(I);
  if (I >= 10 && I <= 99) return QStringLiteral("0") + QString::number(I);
  return QString::number(I);
}

QString TPBPictureInfoManager::TimeDeal(const QString& DateStr, const QString& FormatString) const {
  // An empty date and one that does not read as a date both give the current date-time: a
  // camera's damaged date field must not stop a whole run.
  QDateTime value = now();
  if (!DateStr.isEmpty()) {
    if (const auto parsed = ParseExifDateTime(DateStr)) value = *parsed;
  }
  return FormatDatePattern(value, FormatString);
}

QString TPBPictureInfoManager::ProcessDateAccordingtoJudge(const QString& DateStr) const {
  // Watermark mode gives "03/04/2024 05:06:07"; every other mode uses "-" in place of "/" and ":",
  // as in "03-04-2024- 05-06-07".
  return TimeDeal(DateStr, FFlag == PicFlag::WarterMark ? QStringLiteral("MM'/'DD'/'YYYY hh:mm:ss")
                                                        : QStringLiteral("MM-DD-YYYY- hh-mm-ss"));
}

QString TPBPictureInfoManager::DateTimeOriginalDeal(const QString& DateStr, bool IsTime) const {
  const bool rename = FFlag == PicFlag::Rename;
  if (IsTime)
    return TimeDeal(DateStr, rename ? QStringLiteral("HH-MM-SS") : QStringLiteral("HH:MM:SS"));
  return TimeDeal(DateStr,
                  rename ? QStringLiteral("MM'-'DD'-'YYYY") : QStringLiteral("MM'/'DD'/'YYYY"));
}

QString TPBPictureInfoManager::DealExposureTime(long double ExposureTime) const {
  // -1 is the reader's "no EXIF"; 0 (and anything else without a usable reciprocal) is treated
  // the same way instead of dividing by zero.
  if (ExposureTime == -1 || !std::isfinite(ExposureTime) || ExposureTime <= 0)
    return QStringLiteral("-1");
  const long double reciprocal = 1.0L / ExposureTime;
  // A tiny positive time gives a reciprocal too large for a 64-bit integer, and that also returns
  // "-1" instead of converting out of range.
  if (!(reciprocal < static_cast<long double>(std::numeric_limits<std::int64_t>::max())))
    return QStringLiteral("-1");
  const std::int64_t n = RoundHalfEven(reciprocal);
  // 0.004 s gives the reciprocal 250 and "1/250", or "1-250" in rename mode, since a file name
  // cannot hold "/".
  return (FFlag == PicFlag::Rename ? QStringLiteral("1-") : QStringLiteral("1/")) +
         QString::number(n);
}

}  // namespace talvenor
