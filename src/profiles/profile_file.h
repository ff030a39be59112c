// The profile file: one XML document per profile, holding every record a TProfile carries.
//
//   <TalvenorProfile version="1" format="0">
//     <Name>..</Name> <Category/> <Description/>
//     <FormatInfo kind="jpeg" Quality=".." .../>
//     <Size ..> <BySize ../> | <ByPercent ../> </Size>
//     <Watermark> <Text ..>..</Text> <Image ..>..</Image> </Watermark>
//     <Correction ../> <Rename ..>..</Rename> <Border ../> <Crop> <Auto ../> <Manual ../> </Crop>
//   </TalvenorProfile>
//
// Numbers are attributes; texts are elements. A text holding characters XML 1.0 cannot carry
// (control characters, unpaired surrogates, carriage returns) is written as base64 of its UTF-16
// code units with enc="utf16", so every text survives exactly. Reading is strict about what is
// present (a malformed number, a number outside its field's file range or an enumeration value
// out of range makes the file invalid) and lenient about what is absent (a missing attribute
// keeps the record's default).
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "profile_records.h"

namespace talvenor {

constexpr int kProfileFileVersion = 1;
// Larger files are not profiles; they are refused before parsing.
constexpr qint64 kMaxProfileFileSize = 16 * 1024 * 1024;

QByteArray ProfileToXml(const TProfile& profile);

// The profile in `xml`, or nullopt with a one-line reason in `error` (when given).
std::optional<TProfile> ProfileFromXml(const QByteArray& xml, QString* error = nullptr);

// True when `name` can be kept as the single file name + ".xml" inside the profile folder:
// not empty, no "/" or "\", no control character (NUL included), not "." or "..", no unpaired
// surrogate, and name + ".xml" at most 255 bytes in UTF-8.
bool IsValidProfileName(const QString& name);

// The file name of a profile: name + ".xml".
QString ProfileFileName(const QString& name);

}  // namespace talvenor
