// Opening web addresses that come from data files (the About window, the Help and Home Page
// commands).
//
// Only absolute http and https addresses are handed to the desktop (IsWebAddress); anything else
// (file:, javascript:, a program path) is refused without being opened. Tests replace the opener
// to see what would be opened.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

namespace talvenor {

using UrlOpener = std::function<bool(const QUrl&)>;

// Opens `address` when it is a web address; false when it is not, or the desktop failed.
bool OpenWebAddress(const QString& address);

// Replaces the desktop's opener (QDesktopServices::openUrl); an empty function restores it.
void SetUrlOpener(UrlOpener opener);

}  // namespace talvenor
