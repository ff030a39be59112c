// The rules behind the dialogs that need no window: folder numbering, URL rows, profile names,
// web addresses, and the texts the dialogs build from their inputs.
//
// Free functions without state and without QtWidgets, so that they run headless. The dialogs in
// this folder call them; the main window may call them too (IsWebAddress for its menu links).
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor {

// The caption of every message box of the window program.
inline const QString kMessageCaption = QStringLiteral("Talvenor");

// ---- Folder chooser ----
// The path of the folder "New Folder" would create inside `folder`: folder + "New Folder", or,
// while a folder of that name exists, folder + "New Folder(n)" for n = 1, 2, ... (no blank
// before the parenthesis). `exists` answers whether a path is taken; by default the file system.
QString NewFolderPath(const QString& folder,
                      const std::function<bool(const QString&)>& exists = {});

// Bits of ShowSelectFolder's Flags: which of the four controls are shown.
enum SelectFolderFlag : int {
  sfTraverseBox = 1,  // "Include sub-directory"
  sfNewFolder = 2,    // "New Folder"
  sfOk = 4,
  sfCancel = 8,
};
constexpr int kSelectFolderToAdd = sfTraverseBox | sfOk | sfCancel;    // 13: add a folder of images
constexpr int kSelectFolderForOutput = sfNewFolder | sfOk | sfCancel;  // 14: destination, downloads

// ---- URL dialog ----
// The addresses of the URL grid: every non-empty row in row order, taken as typed.
QStringList UrlsFromRows(const QStringList& rows);
// Text pasted into the grid at `row`: its lines (LF or CR LF), one row each, empty lines kept so
// that the rows below keep their places. A trailing line break adds no row.
QStringList PastedRows(const QString& text);

// ---- Profile names ----
// A profile name as the save dialog lets it be typed or pasted: "/" and "\" removed.
QString FilterProfileName(const QString& text);

// ---- About window and links ----
// True for an absolute http or https address with a host: the only addresses the program opens.
bool IsWebAddress(const QString& address);
// The colour for a link on `background`: `link` itself when it stands out, else the same hue made
// light on a dark background (or dark on a light one), so that a dark skin keeps links readable.
QColor ReadableLinkColor(const QColor& link, const QColor& background);
// "Version " + VersionInfo + "(Build " + VersionBuild + ")".
QString AboutVersionText(const TProgramInfo& info);

// ---- Completion window ----
// "<converted>/<total> image(s) are converted."
QString CompletionInfoText(int converted, int total);

// ---- "Can't Add These Images" report ----
struct ReportRow {
  QString Name;  // a path or an address, as given
  QString Type;  // "Existing image" or "Invalid image"
};
// Every existing file, then every invalid one, each list in its own order.
std::vector<ReportRow> ReportRows(const QStringList& existing, const QStringList& invalid);
// Caption and label for `rows` rows: singular forms for exactly one row.
QString ReportCaption(int rows);
QString ReportLabel(int rows);

// A tool tip that shows `text` literally (tool tips guess rich text from "<" otherwise).
QString PlainToolTip(const QString& text);

// ---- Same-name window ----
// A file name fitted into a label `width` pixels wide on at most two lines (the status-line
// fitting of the engine), with "\n" between the lines.
QString FitFileName(const QString& fileName, const std::function<int(const QString&)>& textWidth,
                    int width);

}  // namespace talvenor
