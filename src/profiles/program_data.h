// The two data files installed with the program in <program folder>/data/:
//
//   const.dat   the program information, "Key=Value" lines split at the first "=", keys compared
//               exactly (AppName, AppVerName, VersionInfo, VersionBuild, AppCopyright,
//               AppPublisher, AppPublisherURL, AppHelpURL, AppSupportURL, AppUpdatesURL,
//               SupportMail, AppfAQUR, AppDownloadFAQUR, AppFeedbackURL); the line "[Settings]"
//               and unknown keys are ignored, later lines win.
//   filter.xml  the file-type filter of the add-images dialog: every child element of the root
//               that has a "Name" attribute and whose first child element is an "Extension"
//               with a "Value" attribute adds "Name|Value|" to the filter.
//
// Neither function shows anything: a failure comes back as no result with the message the
// window shows (as an error with the button OK).
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor {

// Program information from appDir + "data/const.dat" (appDir: the program's folder, with or
// without trailing separator). Missing or unreadable file: std::nullopt and message
// "Can't load program data.\n\rCheck file "<path>" exists.".
std::optional<TProgramInfo> LoadProgramData(const QString& appDir, QString* message = nullptr);
// The same from const.dat text (lines ended by LF or CR LF).
TProgramInfo ParseProgramData(const QString& text);

// The dialog filter ("Name|Value|Name|Value|") from appDir + "data/filter.xml".
// Missing file: std::nullopt and "Can't load image filter.\n\rCheck file "<path>" exists." -
// the dialog keeps its built-in filter. A document that is not well-formed gives the entries read
// before the fault, with a message naming the fault and its line; std::nullopt when there were
// none, so the built-in filter stays.
std::optional<QString> LoadImageFilter(const QString& appDir, QString* message = nullptr);
// The same from XML text; error receives the reader's message when the text is not well-formed.
QString ParseImageFilter(const QByteArray& xml, QString* error = nullptr);

// A "Name|Value|..." filter as the name filters of a Qt file dialog: "Name (*.a *.b)".
QStringList DialogNameFilters(const QString& filter);

}  // namespace talvenor
