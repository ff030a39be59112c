/*
 * Implements the dialog rules declared in the header; each builds its result from its arguments,
 * and NewFolderPath reaches the file system only through its default existence check.
 */
#include "dialog_rules.h"

#include <cstdlib>

#include <QFileInfo>
#include <QUrl>

#include "deal_str.h"
#include "utility.h"

namespace talvenor {

QString NewFolderPath(const QString& folder, const std::function<bool(const QString&)>& exists) {
  // An empty std::function falls back to QFileInfo::exists, so a caller can pass its own set of
  // taken paths.
  const auto taken = exists ? exists : [](const QString& path) { return QFileInfo::exists(path); };
  const QString base = IncludeTrailingSlash(folder) + QStringLiteral("New Folder");
  QString path = base;
  // Numbering starts at 1 after the bare name is taken: with "New Folder" and "New Folder(1)"
  // taken, the result is "New Folder(2)".
  for (int n = 1; taken(path); ++n)
    path = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
  return path;
}

QStringList UrlsFromRows(const QStringList& rows) {
  QStringList urls;
  for (const QString& row : rows)
    if (!row.isEmpty()) urls << row;
  return urls;
}

QStringList PastedRows(const QString& text) {
  QString plain = text;
  // CR LF is folded to LF before splitting, so no row keeps a stray CR; a lone CR is not treated
  // as a line break.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList rows = plain.split(QLatin1Char('\n'));
  // Only one trailing empty piece is dropped: "a\n" gives one row, "a\n\n" gives two, and empty
  // text keeps its single empty row.
  if (rows.size() > 1 && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

QString FilterProfileName(const QString& text) {
  QString name = text;
  name.remove(QLatin1Char('/'));
  name.remove(QLatin1Char('\\'));
  return name;
}

bool IsWebAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QColor ReadableLinkColor(const QColor& link, const QColor& background) {
  const int bg = background.lightness();
  // A lightness gap of 100 or more on the 0-255 scale counts as readable; a link of lightness 40
  // on a background of 240 is returned unchanged.
  if (std::abs(link.lightness() - bg) >= 100) return link;
  QColor readable = link.toHsl();
  // A dark background of 30 gives lightness 180, a light one of 200 gives 50, clamped to 0-255;
  // hue and saturation are kept.
  const int lightness = bg < 128 ? std::min(255, bg + 150) : std::max(0, bg - 150);
  readable.setHsl(readable.hslHue(), readable.hslSaturation(), lightness);
  return readable.toRgb();
}

QString AboutVersionText(const TProgramInfo& info) {
  return QStringLiteral("Version ") + info.VersionInfo + QStringLiteral("(Build ") +
         info.VersionBuild + QLatin1Char(')');
}

QString CompletionInfoText(int converted, int total) {
  return QString::number(converted) + QLatin1Char('/') + QString::number(total) +
         QStringLiteral(" image(s) are converted.");
}

std::vector<ReportRow> ReportRows(const QStringList& existing, const QStringList& invalid) {
  std::vector<ReportRow> rows;
  rows.reserve(existing.size() + invalid.size());
  for (const QString& name : existing) rows.push_back({name, QStringLiteral("Existing image")});
  for (const QString& name : invalid) rows.push_back({name, QStringLiteral("Invalid image")});
  return rows;
}

QString ReportCaption(int rows) {
  return rows == 1 ? QStringLiteral("Can't Add This Image")
                   : QStringLiteral("Can't Add These Images");
}

QString ReportLabel(int rows) {
  return rows == 1 ? QStringLiteral("Can't add this image to image list.")
                   : QStringLiteral("Can't add these images to image list.");
}

QString PlainToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString FitFileName(const QString& fileName, const std::function<int(const QString&)>& textWidth,
                    int width) {
  QString fitted = DealStr(fileName, textWidth, width);
  // Any CR LF in DealStr's result becomes a single "\n", the separator promised for the two lines.
  fitted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return fitted;
}

}  // namespace talvenor
