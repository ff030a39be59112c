// Records as JSON objects, walked through their field descriptions (record_fields.h).
//
// Keys are the field names; enumerations are their value names (a field may also accept one
// number, see Options::JsonNumber); colours and other integers are numbers; texts are strings,
// lines are arrays of strings; nested records are objects; a nil optional or variant is an
// absent key or null. A variant's alternative is the one its selector field picks; its object
// is read only when the selector is a named alternative ("must be null" otherwise).
//
// Reading is strict: a value of the wrong type, an integer out of the field type's range, a
// number outside the field's file range (Options::FileMin), an unknown enumeration name or an
// unknown key is an error naming the key's full path and the problem ("PSizeInfo.PInfo.Rule:
// expected an integer, got a string"). Relative paths (fields with Style Path) are resolved
// against the reader's base folder.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <utility>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "record_fields.h"

namespace talvenor {

// Reads the keys of one JSON object, keeping the first error (with the key's full path) and
// which keys were asked for, so that unknown keys can be reported by finish().
class JsonObjectReader {
 public:
  JsonObjectReader(const QJsonObject& obj, QString path, QString& error, QString baseDir)
      : m_obj(obj), m_path(std::move(path)), m_error(error), m_baseDir(std::move(baseDir)) {}

  bool failed() const { return !m_error.isEmpty(); }
  const QString& baseDir() const { return m_baseDir; }

  // True when the key is present and not null (and marks it as known).
  bool has(const char* key);
  QJsonValue value(const char* key) const { return m_obj.value(QLatin1String(key)); }
  QString keyPath(const char* key) const;
  void fail(const QString& keyPath, const QString& problem);
  void fail(const char* key, const QString& problem) { fail(keyPath(key), problem); }

  template <typename Int>
  bool integer(const char* key, Int& out) {
    if (!has(key)) return false;
    return toInteger(value(key), keyPath(key), out);
  }
  template <typename Int>
  bool toInteger(const QJsonValue& v, const QString& where, Int& out) {
    std::int64_t n = 0;
    if (!toInteger(v, where, n, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()))
      return false;
    out = static_cast<Int>(n);
    return true;
  }
  bool toInteger(const QJsonValue& v, const QString& where, std::int64_t& out, long double lo,
                 long double hi);
  template <typename Real>
  bool real(const char* key, Real& out) {
    double d = 0;
    if (!number(key, d)) return false;
    out = static_cast<Real>(d);
    return true;
  }
  bool number(const char* key, double& out);
  bool boolean(const char* key, bool& out);
  bool string(const char* key, QString& out);
  bool path(const char* key, QString& out);
  QString resolve(const QString& p) const;
  bool toStringList(const QJsonValue& v, const QString& where, QStringList& out);
  bool stringList(const char* key, QStringList& out);
  bool stringLists(const char* key, std::vector<QStringList>& out);
  // One of `names`, or (when given) the number `alsoNumber`.
  bool enumeration(const char* key, std::int64_t& out, std::span<const fields::ValueName> names,
                   std::optional<std::int64_t> alsoNumber = std::nullopt);
  // Calls read(sub-reader) for a nested object; false when absent or null.
  bool object(const char* key, const std::function<void(JsonObjectReader&)>& read);
  // Calls read(sub-reader) for every object of an array; false when absent or null.
  bool objects(const char* key, const std::function<void(JsonObjectReader&)>& read);
  // Reports the first key that no reader asked for.
  void finish();

 private:
  QJsonObject m_obj;
  QString m_path;
  QString& m_error;
  QString m_baseDir;
  std::set<QString> m_known;
};

namespace fields {

template <Described R>
void ReadJsonFields(JsonObjectReader& r, R& record);

// Reads the value of field `f` (key f.Name) of `record` into `value`.
template <typename R, typename F, typename T>
void ReadJsonValue(JsonObjectReader& r, R& record, const F& f, T& value) {
  const char* key = f.Name;
  const Style show = f.Opt.Show;
  if constexpr (std::is_same_v<T, bool>) {
    r.boolean(key, value);
  } else if constexpr (std::is_enum_v<T>) {
    std::int64_t n = static_cast<std::int64_t>(value);
    if (r.enumeration(key, n, EnumNames<T>::Values, f.Opt.JsonNumber)) value = static_cast<T>(n);
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    // Checked before a float is narrowed, so that the message shows the number as written.
    double number = 0;
    bool read = false;
    if constexpr (std::is_integral_v<T>) {
      read = r.integer(key, value);
      number = static_cast<double>(value);
    } else {
      read = r.number(key, number);
    }
    if (read && !InFileRange(f.Opt, number))
      r.fail(key, FileRangeProblem(f.Opt, number));
    else if constexpr (std::is_floating_point_v<T>)
      if (read) value = static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, QString>) {
    if (show == Style::Path || show == Style::PathOrSkip)
      r.path(key, value);
    else
      r.string(key, value);
  } else if constexpr (std::is_same_v<T, QStringList>) {
    if (r.stringList(key, value) && (show == Style::Path || show == Style::PathOrSkip))
      for (QString& p : value)
        if (show == Style::Path || p != kSkipEntry) p = r.resolve(p);
  } else if constexpr (std::is_same_v<T, std::vector<QStringList>>) {
    r.stringLists(key, value);
  } else if constexpr (IsVector<T>) {
    T items;
    if (r.objects(key, [&](JsonObjectReader& sub) {
          typename T::value_type item;
          ReadJsonFields(sub, item);
          items.push_back(std::move(item));
        }))
      value = std::move(items);
  } else if constexpr (OptionalEnum<T>) {
    using E = typename T::value_type;
    std::int64_t n = 0;
    if (r.enumeration(key, n, EnumNames<E>::Values, f.Opt.JsonNumber)) value = static_cast<E>(n);
  } else if constexpr (IsOptional<T>) {
    typename T::value_type nested;
    if (r.object(key, [&](JsonObjectReader& sub) { ReadJsonFields(sub, nested); }))
      value = std::move(nested);
  } else if constexpr (IsVariant<T>) {
    const std::size_t alternative = SelectedAlternative<R, T>(record, f.Opt);
    if (alternative == 0) {
      if (r.has(key))
        r.fail(key, QStringLiteral("must be null when %1 is %2")
                        .arg(QLatin1String(f.Opt.SelectedBy))
                        .arg(*IntegerField(record, f.Opt.SelectedBy)));
      return;
    }
    T chosen;
    EmplaceAlternative(chosen, alternative);
    bool present = false;
    std::visit(
        [&](auto& alt) {
          if constexpr (Described<std::remove_cvref_t<decltype(alt)>>)
            present = r.object(key, [&](JsonObjectReader& sub) { ReadJsonFields(sub, alt); });
        },
        chosen);
    if (present) value = std::move(chosen);
  } else {
    static_assert(Described<T>, "a field type the JSON reader does not know");
    r.object(key, [&](JsonObjectReader& sub) { ReadJsonFields(sub, value); });
  }
}

// Reads the fields of `record` present in the reader's object; absent ones keep their values.
template <Described R>
void ReadJsonFields(JsonObjectReader& r, R& record) {
  ForEachField(record, [&](const auto& f, auto& value) {
    if (!r.failed()) ReadJsonValue(r, record, f, value);
  });
}

template <Described R>
QJsonObject ToJson(const R& record);

template <typename T>
QJsonValue ToJsonValue(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    const char* name = EnumName(value);
    return name ? QJsonValue(QLatin1String(name)) : QJsonValue(static_cast<qint64>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<qint64>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, QString>) {
    return value;
  } else if constexpr (std::is_same_v<T, QStringList>) {
    return QJsonArray::fromStringList(value);
  } else if constexpr (IsVector<T>) {
    QJsonArray items;
    for (const auto& item : value) items.append(ToJsonValue(item));
    return items;
  } else if constexpr (IsOptional<T>) {
    return value ? ToJsonValue(*value) : QJsonValue();
  } else if constexpr (IsVariant<T>) {
    return std::visit(
        [](const auto& alt) -> QJsonValue {
          if constexpr (Described<std::remove_cvref_t<decltype(alt)>>)
            return ToJson(alt);
          else
            return QJsonValue();
        },
        value);
  } else {
    static_assert(Described<T>, "a field type the JSON writer does not know");
    return ToJson(value);
  }
}

// The record as a JSON object; nil optionals and variants are left out.
template <Described R>
QJsonObject ToJson(const R& record) {
  QJsonObject out;
  ForEachField(record, [&](const auto& f, const auto& value) {
    const QJsonValue v = ToJsonValue(value);
    if (!v.isNull()) out.insert(QLatin1String(f.Name), v);
  });
  return out;
}

}  // namespace fields
}  // namespace talvenor
