// A readable listing of a record for people (talvenor-cli profiles show, logs), walked through
// the field descriptions (record_fields.h): one field a line as "Field: value", nested records
// indented by two spaces under "Field:" (a variant's line names the record it holds), nil
// records as "none". Enumerations show their value names, coded integers their labels, colours
// and masks hexadecimal; texts are quoted with line breaks, tabs and other control characters
// written as escapes, so a line of the listing is always one line of output.
#pragma once

#include <QString>
#include <QStringList>

#include "record_fields.h"

namespace talvenor {

// `text` in double quotes with \\, \", \n, \r, \t and \u{XXXX} escapes for control characters.
QString QuotedText(const QString& text);

namespace fields {

class Listing {
 public:
  explicit Listing(QStringList& out) : m_out(out) {}
  void add(const char* field, const QString& value);
  void open(const char* field, const char* kind = nullptr);
  void close() { --m_indent; }

  static QString integer(std::int64_t value, const Options& opt);
  static QString real(double value);
  static QString lines(const QStringList& values);

 private:
  QStringList& m_out;
  int m_indent = 0;
};

template <Described R>
void ListFields(Listing& l, const R& record);

template <typename F, typename T>
void ListValue(Listing& l, const F& f, const T& value) {
  const char* name = f.Name;
  if constexpr (std::is_same_v<T, bool>) {
    l.add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
  } else if constexpr (std::is_enum_v<T>) {
    const char* valueName = EnumName(value);
    l.add(name, valueName ? QString::fromLatin1(valueName)
                          : QString::number(static_cast<std::int64_t>(value)));
  } else if constexpr (std::is_integral_v<T>) {
    l.add(name, Listing::integer(static_cast<std::int64_t>(value), f.Opt));
  } else if constexpr (std::is_floating_point_v<T>) {
    l.add(name, Listing::real(static_cast<double>(value)));
  } else if constexpr (std::is_same_v<T, QString>) {
    l.add(name, QuotedText(value));
  } else if constexpr (std::is_same_v<T, QStringList>) {
    l.add(name, Listing::lines(value));
  } else if constexpr (std::is_same_v<T, std::vector<QStringList>>) {
    if (value.empty()) return l.add(name, QStringLiteral("(none)"));
    l.open(name);
    for (std::size_t i = 0; i < value.size(); ++i)
      l.add(QStringLiteral("[%1]").arg(i).toLatin1().constData(), Listing::lines(value[i]));
    l.close();
  } else if constexpr (IsVector<T>) {
    if (value.empty()) return l.add(name, QStringLiteral("(none)"));
    l.open(name);
    for (std::size_t i = 0; i < value.size(); ++i) {
      l.open(QStringLiteral("[%1]").arg(i).toLatin1().constData());
      ListFields(l, value[i]);
      l.close();
    }
    l.close();
  } else if constexpr (IsOptional<T>) {
    if (!value) return l.add(name, QStringLiteral("none"));
    if constexpr (Described<typename T::value_type>) {
      l.open(name);
      ListFields(l, *value);
      l.close();
    } else {
      ListValue(l, f, *value);
    }
  } else if constexpr (IsVariant<T>) {
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          if constexpr (Described<A>) {
            l.open(name, Record<A>::Name);
            ListFields(l, alt);
            l.close();
          } else {
            l.add(name, QStringLiteral("none"));
          }
        },
        value);
  } else {
    static_assert(Described<T>, "a field type the listing does not know");
    l.open(name);
    ListFields(l, value);
    l.close();
  }
}

template <Described R>
void ListFields(Listing& l, const R& record) {
  ForEachField(record, [&](const auto& f, const auto& value) { ListValue(l, f, value); });
}

}  // namespace fields

// The listing of any described record.
template <fields::Described R>
QStringList DescribeRecord(const R& record) {
  QStringList out;
  fields::Listing l(out);
  fields::ListFields(l, record);
  return out;
}

}  // namespace talvenor
