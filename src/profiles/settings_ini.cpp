/*
 * Holds an INI file as the list of its text lines and answers every read and write by scanning
 * those lines again, so lines that are not touched are written back as they were. load or setText
 * fill the list and remember the line ending. find is the one scanner used by value, contains,
 * setValue and remove; it reports the key's line and where its section ends. save joins the lines
 * with the remembered ending and writes them through QSaveFile.
 */
#include "settings_ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace talvenor {

namespace {

// The section name of a header line "[name]", or a null string for any other line.
QString sectionOf(const QString& trimmed) {
  if (!trimmed.startsWith(u'[')) return {};
  const qsizetype close = trimmed.indexOf(u']');
  const QString name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
  // Callers take only a null result to mean "not a header", so a name that comes out null becomes
  // an empty one, and the line still counts as a header.
  return name.isNull() ? QStringLiteral("") : name;
}

QString unquote(const QString& value) {
  // Only a matching pair is removed: "'a'" gives a, while "\"a'" and a lone quote stay as they
  // are.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

bool hasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

}  // namespace

bool SettingsIni::load(const QString& path, QString* error) {
  m_lines.clear();
  m_lineEnd = QStringLiteral("\n");
  // A missing file counts as an empty configuration. A directory at path exists but is not a file,
  // so it fails below.
  if (!QFileInfo::exists(path)) return true;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Can't read \"%1\".").arg(path);
    return false;
  }
  setText(QString::fromUtf8(file.readAll()));
  return true;
}

void SettingsIni::setText(const QString& input) {
  QString text = input;
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // A single CR LF anywhere makes the whole text be written back with CR LF.
  m_lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  m_lines = text.split(u'\n');
  // split leaves an empty last element after the final line ending. Dropping it turns "a\nb\n"
  // into two lines, so text() gives back "a\nb\n" and no blank line is added.
  if (!m_lines.isEmpty() && m_lines.back().isEmpty()) m_lines.removeLast();
}

QString SettingsIni::text() const {
  QString out;
  for (const QString& line : m_lines) out += line + m_lineEnd;
  return out;
}

bool SettingsIni::save(const QString& path, QString* error) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  file.write(text().toUtf8());
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

int SettingsIni::find(const QString& section, const QString& key, int* sectionEnd) const {
  // Lines before the first header form the unnamed section "".
  bool inSection = section.isEmpty();
  int found = -1;
  int end = -1;
  for (int i = 0; i < m_lines.size(); ++i) {
    const QString trimmed = m_lines.at(i).trimmed();
    const QString name = sectionOf(trimmed);
    if (!name.isNull()) {
      // A section that appears twice is read as one: keys are looked for in both parts.
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      // end moves past the header and then past each non-blank line, comments included. A new key
      // therefore goes after the section's last non-blank line and ahead of any blank lines before
      // the next header; in a repeated section, it goes in the last part.
      if (inSection) end = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!trimmed.isEmpty()) end = i + 1;
    // After the first match the scan goes on only to find the section's end, so later equal keys
    // are never returned.
    if (found >= 0 || trimmed.startsWith(u';')) continue;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) continue;
    if (trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) found = i;
  }
  if (sectionEnd) *sectionEnd = end;
  return found;
}

bool SettingsIni::contains(const QString& section, const QString& key) const {
  return find(section, key, nullptr) >= 0;
}

QString SettingsIni::value(const QString& section, const QString& key,
                           const QString& fallback) const {
  const int i = find(section, key, nullptr);
  if (i < 0) return fallback;
  const QString& line = m_lines.at(i);
  // The value is the text after the first "=" of the raw line, trimmed and then unquoted. For
  // example, Folder0 = "/a b " reads as /a b with its trailing blank kept.
  return unquote(line.mid(line.indexOf(u'=') + 1).trimmed());
}

int SettingsIni::intValue(const QString& section, const QString& key, int fallback) const {
  if (!contains(section, key)) return fallback;
  bool ok = false;
  const int v = value(section, key).toInt(&ok);
  return ok ? v : fallback;
}

bool SettingsIni::boolValue(const QString& section, const QString& key, bool fallback) const {
  return intValue(section, key, fallback ? 1 : 0) != 0;
}

bool SettingsIni::setValue(const QString& section, const QString& key, const QString& value) {
  const QString s = section.trimmed();
  const QString k = key.trimmed();
  if (s.isEmpty() || k.isEmpty() || s.contains(u']') || k.contains(u'=') || k.startsWith(u'[') ||
      k.startsWith(u';') || hasLineBreak(s) || hasLineBreak(k) || hasLineBreak(value))
    return false;
  QString stored = value;
  // Quoting makes the value read back unchanged: " x" is stored inside double quotes, and 'a'
  // becomes "'a'" so that value() strips only the outer pair. An empty value is stored as "k=".
  if (stored != stored.trimmed() || unquote(stored) != stored) stored = u'"' + stored + u'"';
  const QString line = k + u'=' + stored;
  int sectionEnd = -1;
  const int i = find(s, k, &sectionEnd);
  if (i >= 0) {
    // The whole line is rewritten, so the key's former spacing and quoting are lost.
    m_lines[i] = line;
  } else if (sectionEnd >= 0) {
    m_lines.insert(sectionEnd, line);
  } else {
    m_lines << u'[' + s + u']' << line;
  }
  return true;
}

bool SettingsIni::remove(const QString& section, const QString& key) {
  int sectionEnd = -1;
  const int at = find(section, key, &sectionEnd);
  if (at < 0) return false;
  m_lines.removeAt(at);
  return true;
}

bool SettingsIni::setBool(const QString& section, const QString& key, bool value) {
  return setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace talvenor
