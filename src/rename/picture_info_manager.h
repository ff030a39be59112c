// TPBPictureInfoManager: the table of rename and watermark wildcards ("{Counter}",
// "{EXIF_Model}", ...) and their replacement by values taken from the source file's name and
// dates, a running counter, the current date, the picture information the reader recorded for
// the image, and the size the output will have.
//
// One table of 22 wildcards serves two uses that format some values differently, chosen with
// Flag: output file names (PicFlag::Rename: no "/" or ":" in any value, EXIF texts cleaned of
// path separators) and watermark text (PicFlag::WarterMark).
//
// Tokens are found regardless of letter case. Every token of a text gets the value computed once
// for that call, so "{Counter}" twice in one text gives the same number twice, and every call
// whose text holds "{Counter}" consumes one counter value. Values are never scanned for tokens
// again: a file named "{Counter}.jpg" keeps its name under "{Original_Name}".
//
// Missing picture information never fails: absent EXIF texts are empty, absent numbers -1, and
// a missing or malformed EXIF date, as well as a missing source file's dates, fall back to the
// documented defaults (see FindStringByWildcard). Nothing here touches global state: dates are
// formatted with fixed patterns, not through the user's locale.
//
// Not thread-safe: the counter is shared by every caller of one manager.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "records.h"
#include "work_image.h"

namespace talvenor {

class TPBResizeManager;

enum class PicFlag : std::uint8_t { Rename = 0, WarterMark = 1 };

// One wildcard of the table. InfoType is the menu group (22, 21, 20, 23); WildcatId equals the
// entry's index in the table.
struct TWildcatData {
  std::int32_t InfoType = 0;
  std::int32_t WildcatId = 0;
  QString strWildcat;      // the token, e.g. "{Counter}"
  QString strWildcatDesc;  // the description shown in menus, e.g. "Counter"
};

class TPBPictureInfoManager {
 public:
  static constexpr int WildcatCount = 22;
  using WildcatTable = std::array<TWildcatData, WildcatCount>;

  // The output-size wildcards ask resizeManager (not owned; it must outlive this manager) for
  // the finished size; nullptr means the process-wide ResizeManager().
  explicit TPBPictureInfoManager(const TPBResizeManager* resizeManager = nullptr);

  PicFlag Flag() const { return FFlag; }
  void SetFlag(PicFlag Value) { FFlag = Value; }

  int GetCounter() const { return Counter; }
  void SetCounter(int I) { Counter = I; }  // the next "{Counter}" gives I + 1
  void ResetCounter() { Counter = 0; }

  const WildcatTable& info() const { return Finfo; }

  // Replaces all 22 wildcards of Str. Params nullptr: Str comes back unchanged. Prs and Pb (may
  // be nullptr) describe the resize and border of the job, for the destination sizes; FileName
  // is the source file.
  QString ReplaceWildCard(const QString& Str, const imaging::ReadParams* Params,
                          const TResizeInfo* Prs, const TBorderInfo* Pb, const QString& FileName);
  // The reduced form: wildcards 1-16 as above; 0 and 17-21 (name, file dates, destination
  // size) are replaced by empty text.
  QString ReplaceWildCard(const QString& Str, const imaging::ReadParams* Params);

  // ReplaceWildCard line by line, top to bottom (a "{Counter}" on two lines gives two successive
  // numbers). An empty list gives one empty line.
  QStringList ReplaceWildcardByList(const QStringList& Str, const imaging::ReadParams* Params,
                                    const TResizeInfo* Prs, const TBorderInfo* Pb,
                                    const QString& FileName);
  QStringList ReplaceWildcardByList(const QStringList& Str, const imaging::ReadParams* Params);

  // The value of one wildcard (empty text for an id outside the table or a nullptr Params).
  //   0  base name of FileName (text before the last "."; no "." gives empty text)
  //   1  ConvertCounter(Counter)
  //   2-5 now as "MM-DD-YYYY", "YYYY", "MM", "dd"
  //   6, 7 EXIF model and software as stored (Rename: separators and control characters "_")
  //   8  DealExposureTime;  9, 12 f-number and focal length, shortest form, "." as separator
  //   10, 11 DateTimeOriginalDeal of the EXIF date (date / time part)
  //   13-16 width, height, bits per sample x samples per pixel, horizontal dpi, in decimal
  //   17, 18 the file's creation / last-write time by ProcessDateAccordingtoJudge; the zero date
  //          (30 December 1899) when the file is missing
  //   19-21 destination size "WxH", width, height (GetTargertSize of the resize manager)
  QString FindStringByWildcard(int WildID, const imaging::ReadParams* Params,
                               const TResizeInfo* Prs, const TBorderInfo* Pb,
                               const QString& FileName);
  QString FindStringByWildcard(int WildID, const imaging::ReadParams* Params);

  // Token of the first entry whose description equals Des exactly (case-sensitive); empty
  // when none.
  QString FindWildCardByDes(const QString& Des) const;
  // Id of the entry whose description equals Des exactly; -1 when none.
  int IndexOf(const QString& Des) const;

  // I = I + 1, then 1-9 as "00I", 10-99 as "0I", anything else in plain decimal.
  static QString ConvertCounter(int& I);
  // DateStr in the EXIF layout "YYYY:MM:DD HH:MM:SS" formatted with FormatString (see
  // date_pattern.h). Empty or malformed DateStr: the current date-time.
  QString TimeDeal(const QString& DateStr, const QString& FormatString) const;
  // File-date pattern: "MM'/'DD'/'YYYY hh:mm:ss" (WarterMark) or "MM-DD-YYYY- hh-mm-ss" (Rename).
  QString ProcessDateAccordingtoJudge(const QString& DateStr) const;
  // EXIF date ("MM-DD-YYYY" / "MM/DD/YYYY") or time ("HH-MM-SS" / "HH:MM:SS") by flag.
  QString DateTimeOriginalDeal(const QString& DateStr, bool IsTime) const;
  // "1-N" (Rename) or "1/N" (WarterMark) with N = 1 / ExposureTime rounded half to even;
  // "-1" when there is no exposure time (-1, 0, negative, not finite or too short to count).
  QString DealExposureTime(long double ExposureTime) const;

  // The source of "now" for the date wildcards (tests pin it); the local clock by default.
  void SetClock(std::function<QDateTime()> clock);

 private:
  struct Source;
  void InitWildcatData();
  QString replace(const QString& Str, const Source& source);
  QString valueOf(int WildID, const Source& source);
  QDateTime now() const;

  PicFlag FFlag = PicFlag::WarterMark;
  int Counter = 0;
  WildcatTable Finfo;
  const TPBResizeManager* m_resizeManager = nullptr;
  std::function<QDateTime()> m_clock;
};

}  // namespace talvenor
