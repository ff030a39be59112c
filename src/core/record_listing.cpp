/*
 * Formats record values for the human-readable listing. QuotedText escapes text so that each value
 * stays on one output line. Listing::add and open append lines to the caller's list, indented two
 * spaces per level; open raises the level, and close in the header lowers it. integer, real and
 * lines turn values into text according to the field's options.
 */
#include "record_listing.h"

namespace talvenor {

QString QuotedText(const QString& text) {
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    switch (u) {
      case u'\\':
        out += QStringLiteral("\\\\");
        continue;
      case u'"':
        out += QStringLiteral("\\\"");
        continue;
      case u'\n':
        out += QStringLiteral("\\n");
        continue;
      case u'\r':
        out += QStringLiteral("\\r");
        continue;
      case u'\t':
        out += QStringLiteral("\\t");
        continue;
      default:
        break;
    }
    // A high surrogate followed by a low one is copied as a pair; a lone surrogate falls to the
    // escape branch below.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      out += text.mid(i, 2);  // a well-formed pair stays readable
      ++i;
    } else if (u < 0x20 || u == 0x7F || QChar::isSurrogate(u)) {
      out += QStringLiteral("\\u{%1}").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
    } else {
      out += QChar(u);
    }
  }
  return out + QLatin1Char('"');
}

namespace fields {

void Listing::add(const char* field, const QString& value) {
  m_out << QString(m_indent * 2, QLatin1Char(' ')) + QLatin1String(field) + QStringLiteral(": ") +
               value;
}

void Listing::open(const char* field, const char* kind) {
  m_out << QString(m_indent * 2, QLatin1Char(' ')) + QLatin1String(field) + QStringLiteral(":") +
               (kind ? QStringLiteral(" ") + QLatin1String(kind) : QString());
  ++m_indent;
}

QString Listing::integer(std::int64_t value, const Options& opt) {
  switch (opt.Show) {
    case Style::Colour:
      // The cast keeps the low 32 bits, and the digits are uppercased and padded to eight, so 255
      // gives 0x000000FF.
      return QStringLiteral("0x") + QString::number(static_cast<quint32>(value), 16)
                                        .toUpper()
                                        .rightJustified(8, QLatin1Char('0'));
    case Style::Hex:
      // At least two lowercase digits, so 10 gives 0x0a.
      return QStringLiteral("0x%1").arg(static_cast<qulonglong>(value), 2, 16, QLatin1Char('0'));
    default:
      break;
  }
  // A label is used only when the value indexes into Labels; any other value prints as a decimal
  // number.
  if (value >= 0 && value < static_cast<std::int64_t>(opt.Labels.size()))
    return QString::fromLatin1(opt.Labels[static_cast<std::size_t>(value)]);
  return QString::number(value);
}

// Nine significant digits are enough to round-trip any float.
QString Listing::real(double value) { return QString::number(value, 'g', 9); }

QString Listing::lines(const QStringList& values) {
  // Otherwise each line is quoted and the lines are joined with " | ".
  if (values.isEmpty()) return QStringLiteral("(none)");
  QStringList quoted;
  for (const QString& v : values) quoted << QuotedText(v);
  return quoted.join(QStringLiteral(" | "));
}

}  // namespace fields
}  // namespace talvenor
