// The exact texts the engine shows. They are the program's own words, spelling included.
#pragma once

#include <QString>

namespace talvenor::texts {

inline const QString kConverting = QStringLiteral("Converting...");
inline const QString kConvertingLabel = QStringLiteral("Converting: ");
inline const QString kSourceMissingBeforeRun = QStringLiteral("Source file does't exist.Skip all?");
inline const QString kSourceMissingDuringRun =
    QStringLiteral("Source file does not exist. Skip all?");
inline const QString kFileNameEmpty = QStringLiteral("File name can't be empty");
inline const QString kCannotOpen = QStringLiteral("Can not open file:");      // + source path
inline const QString kCannotCreate = QStringLiteral("Can not create file:");  // + output path
inline const QString kSizeExceeded = QStringLiteral(
    "Some output image(s) size exceeded 9999 x 9999 pixel,"
    "which may casue conversion failure.\r"
    "Click OK to continue or cancel the conversion.");
inline const QString kFileExists = QStringLiteral("The file already exists");
// "Can't overwrite file \"<path>\"\r\nClick yes to rename this file, or no to skip this file"
inline QString cantOverwrite(const QString& path) {
  return QStringLiteral("Can't overwrite file \"") + path +
         QStringLiteral("\"\r\nClick yes to rename this file, or no to skip this file");
}

}  // namespace talvenor::texts
