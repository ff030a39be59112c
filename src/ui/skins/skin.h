// Skins: a skin is a Qt style sheet kept in a file.
//
// The file name decides how it is read, by its lower-case extension: ".skn" is a gzip-compressed
// style sheet (make one with `gzip -c look.qss > look.skn`), ".ini" a plain-text one. Any other
// extension, a missing file or a file that does not unpack gives no sheet, and the window keeps
// its current look. Sheets larger than 4 MiB (unpacked) are refused.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

class QApplication;

namespace talvenor::ui {

// The style sheet of the skin file `path`, or std::nullopt (see above).
std::optional<QString> LoadSkinSheet(const QString& path);
// The plain text of gzip data, std::nullopt when it is not gzip or too large.
std::optional<QByteArray> GunzipSkin(const QByteArray& data);

// Loads the skin file and gives its sheet to the whole application. False (nothing changed)
// when the file gives no sheet.
bool ApplySkin(QApplication& app, const QString& path);

}  // namespace talvenor::ui
