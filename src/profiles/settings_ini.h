// A small INI text of sections and "key=value" lines, read and updated in place.
//
// Reading follows the classic INI rules: section and key names are compared without regard to
// letter case and trimmed, values are trimmed and one pair of enclosing quotes is removed, lines
// starting with ";" and lines that are neither a section header nor hold a "=" are ignored, and
// the first of several equal keys wins. Writing changes only the line of the key (or adds it at
// the end of its section, or adds the section at the end of the text), so everything else in the
// file - comments, other sections, keys of earlier runs - stays as it was. Values are written
// as they are, without escaping ("Folder0=/home/me/Pictures"); a value that would not read back
// the same (leading or trailing blanks, enclosing quotes) is written inside double quotes.
// Booleans are written as 1 and 0.
//
// Malformed text never fails: what cannot be read as a section or a key is skipped.
#pragma once

#include <QString>
#include <QStringList>

namespace talvenor {

class SettingsIni {
 public:
  // Reads path. A missing file gives an empty text and true; false when the file exists but
  // cannot be read (error then says why).
  bool load(const QString& path, QString* error = nullptr);
  // Writes the text to path through a temporary file renamed into place; false with error when
  // that fails (the previous file is then unchanged).
  bool save(const QString& path, QString* error = nullptr) const;

  void setText(const QString& text);
  QString text() const;

  // The section "" holds the keys before the first section header.
  bool contains(const QString& section, const QString& key) const;
  QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
  // An integer value; fallback when the key is missing or its value is not an integer.
  int intValue(const QString& section, const QString& key, int fallback) const;
  // Integer values other than 0 are true; fallback as for intValue.
  bool boolValue(const QString& section, const QString& key, bool fallback) const;

  // Sets a value; false (nothing changed) when the value holds a line break or a NUL, which
  // a line of an INI file cannot carry, or when section or key are unusable (empty, "]" or
  // "=" in them, line breaks).
  bool setValue(const QString& section, const QString& key, const QString& value);
  bool setBool(const QString& section, const QString& key, bool value);
  // Removes the key's line; false when there was none.
  bool remove(const QString& section, const QString& key);

 private:
  // Index of the line of key in section, or -1; sectionEnd receives the index after the last
  // line of the section (-1 when the section is missing).
  int find(const QString& section, const QString& key, int* sectionEnd) const;

  QStringList m_lines;
  QString m_lineEnd = QStringLiteral("\n");
};

}  // namespace talvenor
