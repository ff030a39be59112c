/*
 * Reads two data files from the data folder under the application directory. const.dat is a
 * line-based text whose recognised names fill a TProgramInfo. filter.xml lists file types that
 * become a filter string of "name|patterns|" pairs, and DialogNameFilters turns that string into
 * file-dialog entries. Each Load function reports a missing or unopenable file through `message`
 * and returns nullopt.
 */
#include "program_data.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "utility.h"

namespace talvenor {

namespace {

QString missingFileMessage(const QString& what, const QString& path) {
  return what + QStringLiteral("\n\rCheck file \"") + path + QStringLiteral("\" exists.");
}

}  // namespace

TProgramInfo ParseProgramData(const QString& input) {
  QString text = input;
  // A leading byte-order mark would otherwise stay on the first name and keep it from matching.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  TProgramInfo info;
  // Maps each recognised name to the member it fills; a line whose name matches none is ignored,
  // and a later line with the same name overwrites an earlier one.
  const std::pair<QLatin1String, QString TProgramInfo::*> keys[] = {
      {QLatin1String("AppName"), &TProgramInfo::AppName},
      {QLatin1String("AppVerName"), &TProgramInfo::AppVerName},
      {QLatin1String("VersionInfo"), &TProgramInfo::VersionInfo},
      {QLatin1String("VersionBuild"), &TProgramInfo::VersionBuild},
      {QLatin1String("AppCopyright"), &TProgramInfo::AppCopyright},
      {QLatin1String("AppPublisher"), &TProgramInfo::AppPublisher},
      {QLatin1String("AppPublisherURL"), &TProgramInfo::AppPublisherURL},
      {QLatin1String("AppHelpURL"), &TProgramInfo::AppHelpURL},
      {QLatin1String("AppSupportURL"), &TProgramInfo::AppSupportURL},
      {QLatin1String("AppUpdatesURL"), &TProgramInfo::AppUpdatesURL},
      {QLatin1String("SupportMail"), &TProgramInfo::SupportMail},
      {QLatin1String("AppfAQUR"), &TProgramInfo::FAQUR},
      {QLatin1String("AppDownloadFAQUR"), &TProgramInfo::DownloadFAQUR},
      {QLatin1String("AppFeedbackURL"), &TProgramInfo::FeedbackURL},
  };
  // Splitting on LF and chopping a trailing CR accepts both LF and CRLF files.
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line == QLatin1String("[Settings]")) continue;
    const QString key = GetNamePart(line);
    for (const auto& [name, field] : keys) {
      if (key == name) {
        info.*field = GetValuePart(line);
        break;
      }
    }
  }
  return info;
}

std::optional<TProgramInfo> LoadProgramData(const QString& appDir, QString* message) {
  const QString path = IncludeTrailingSlash(appDir) + QStringLiteral("data/const.dat");
  QFile file(path);
  // The isFile check turns away a folder or other non-file at that path before open is tried.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    if (message) *message = missingFileMessage(QStringLiteral("Can't load program data."), path);
    return std::nullopt;
  }
  return ParseProgramData(QString::fromUtf8(file.readAll()));
}

QString ParseImageFilter(const QByteArray& xml, QString* error) {
  QXmlStreamReader reader(xml);
  QString filter;
  // Depth 1 is the root, 2 a file type, 3 the children of a file type.
  int depth = 0;
  QString name;  // Name of the file type being read
  bool hasName = false;
  // Only the first child of each file type counts; if it is not an Extension carrying Value, that
  // type adds nothing even when a later child would. For example, a type named JPEG whose first
  // child is an Extension with Value "*.jpg;*.jpeg" adds "JPEG|*.jpg;*.jpeg|".
  bool sawFirstChild = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 2) {
        const QXmlStreamAttributes attributes = reader.attributes();
        // Kept apart from the value so that an empty Name still adds an entry, while a missing
        // Name skips the type.
        hasName = attributes.hasAttribute(QLatin1String("Name"));
        name = attributes.value(QLatin1String("Name")).toString();
        sawFirstChild = false;
      } else if (depth == 3 && !sawFirstChild) {
        sawFirstChild = true;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (hasName && reader.name() == QLatin1String("Extension") &&
            attributes.hasAttribute(QLatin1String("Value")))
          filter += name + u'|' + attributes.value(QLatin1String("Value")).toString() + u'|';
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (reader.hasError()) {
    // The entries read before the fault are kept.
    if (error)
      *error = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
  } else if (error) {
    // Cleared on success, so an empty error means the whole document parsed.
    error->clear();
  }
  return filter;
}

std::optional<QString> LoadImageFilter(const QString& appDir, QString* message) {
  const QString path = IncludeTrailingSlash(appDir) + QStringLiteral("data/filter.xml");
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    if (message) *message = missingFileMessage(QStringLiteral("Can't load image filter."), path);
    return std::nullopt;
  }
  QString error;
  const QString filter = ParseImageFilter(file.readAll(), &error);
  // A damaged file still yields the entries read before the fault; the message is set either way,
  // and nullopt comes back only when no entry was read.
  if (!error.isEmpty()) {
    if (message)
      *message = QStringLiteral("The image filter \"%1\" is damaged: %2.").arg(path, error);
    if (filter.isEmpty()) return std::nullopt;
  } else if (message) {
    message->clear();
  }
  return filter;
}

QStringList DialogNameFilters(const QString& filter) {
  QStringList parts = filter.split(u'|');
  QStringList result;
  // Parts come in name/patterns pairs, and the trailing "|" leaves an empty last part that the i +
  // 1 < size test drops. "JPEG|*.jpg;*.jpeg|" splits into "JPEG", "*.jpg;*.jpeg" and "", giving
  // the single entry "JPEG (*.jpg *.jpeg)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
    result << parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

}  // namespace talvenor
