/*
 * Reads a JSON object into a caller's record one key at a time and keeps a single error message.
 * Every accessor starts with has(), which marks the key as known and returns false when the key is
 * missing, null, or an error has already been recorded; in that case the caller's value is left
 * untouched. The accessor then checks the JSON type and writes to `out` only when the check
 * passes. object() and objects() build child readers that are given the same error and base
 * folder. After all reads of an object, finish() must be called to refuse any keys that were never
 * asked for.
 */
#include "record_json.h"

namespace talvenor {

namespace {

// Gives the JSON type a name for error messages; null and undefined both fall through to "null".
QString typeName(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Bool:
      return QStringLiteral("a boolean");
    case QJsonValue::Double:
      return QStringLiteral("a number");
    case QJsonValue::String:
      return QStringLiteral("a string");
    case QJsonValue::Array:
      return QStringLiteral("an array");
    case QJsonValue::Object:
      return QStringLiteral("an object");
    default:
      return QStringLiteral("null");
  }
}

// Joins the value names with ", " for the "expected one of" messages, e.g. "saLeft, saCenter,
// saRight".
QString nameList(std::span<const fields::ValueName> names) {
  QStringList l;
  for (const fields::ValueName& n : names) l << QString::fromLatin1(n.Name);
  return l.join(QStringLiteral(", "));
}

}  // namespace

// The key is marked as known before the lookup, so a key that is present but null, or one skipped
// after a failure, is never also reported by finish() as unknown.
bool JsonObjectReader::has(const char* key) {
  m_known.insert(QString::fromLatin1(key));
  const auto it = m_obj.constFind(QLatin1String(key));
  return !failed() && it != m_obj.constEnd() && !it->isNull();
}

// Builds the dotted location: key "Width" under the path "PSizeInfo" gives "PSizeInfo.Width", and
// callers add "[i]" for array items.
QString JsonObjectReader::keyPath(const char* key) const {
  return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + u'.' + QLatin1String(key);
}

// Only the first problem is kept; later calls change nothing, so the message names the earliest
// fault found.
void JsonObjectReader::fail(const QString& keyPath, const QString& problem) {
  if (!failed()) m_error = keyPath + QStringLiteral(": ") + problem;
}

// Accepts only a whole JSON number within [lo, hi]; e.g. 2.5, or 300 with hi = 255, fails and
// records the allowed range.
bool JsonObjectReader::toInteger(const QJsonValue& v, const QString& where, std::int64_t& out,
                                 long double lo, long double hi) {
  if (!v.isDouble()) {
    fail(where, QStringLiteral("expected an integer, got ") + typeName(v));
    return false;
  }
  const double d = v.toDouble();
  if (d != std::floor(d) || d < lo || d > hi) {
    fail(where, QStringLiteral("expected an integer from %1 to %2, got %3")
                    .arg(static_cast<qlonglong>(lo))
                    .arg(static_cast<qulonglong>(hi))
                    .arg(d));
    return false;
  }
  out = static_cast<std::int64_t>(d);
  return true;
}

bool JsonObjectReader::number(const char* key, double& out) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  if (!v.isDouble()) {
    fail(key, QStringLiteral("expected a number, got ") + typeName(v));
    return false;
  }
  out = v.toDouble();
  return true;
}

bool JsonObjectReader::boolean(const char* key, bool& out) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  if (!v.isBool()) {
    fail(key, QStringLiteral("expected true or false, got ") + typeName(v));
    return false;
  }
  out = v.toBool();
  return true;
}

bool JsonObjectReader::string(const char* key, QString& out) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  if (!v.isString()) {
    fail(key, QStringLiteral("expected a string, got ") + typeName(v));
    return false;
  }
  out = v.toString();
  return true;
}

bool JsonObjectReader::path(const char* key, QString& out) {
  if (!string(key, out)) return false;
  out = resolve(out);
  return true;
}

// An empty path, an absolute path, or a reader with no base folder returns the path unchanged.
// Otherwise the path is joined to the base and cleaned, e.g. base "/jobs" with "../in/a.png" gives
// "/in/a.png".
QString JsonObjectReader::resolve(const QString& p) const {
  if (p.isEmpty() || m_baseDir.isEmpty() || QDir::isAbsolutePath(p)) return p;
  return QDir::cleanPath(m_baseDir + u'/' + p);
}

bool JsonObjectReader::toStringList(const QJsonValue& v, const QString& where, QStringList& out) {
  if (!v.isArray()) {
    fail(where, QStringLiteral("expected an array of strings, got ") + typeName(v));
    return false;
  }
  out.clear();
  const QJsonArray arr = v.toArray();
  for (qsizetype i = 0; i < arr.size(); ++i) {
    if (!arr[i].isString()) {
      fail(where + QStringLiteral("[%1]").arg(i),
           QStringLiteral("expected a string, got ") + typeName(arr[i]));
      return false;
    }
    out << arr[i].toString();
  }
  return true;
}

bool JsonObjectReader::stringList(const char* key, QStringList& out) {
  if (!has(key)) return false;
  return toStringList(value(key), keyPath(key), out);
}

bool JsonObjectReader::stringLists(const char* key, std::vector<QStringList>& out) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  const QString where = keyPath(key);
  if (!v.isArray()) {
    fail(where, QStringLiteral("expected an array of arrays of strings, got ") + typeName(v));
    return false;
  }
  const QJsonArray arr = v.toArray();
  out.clear();
  // Stops at the first inner list that fails; `out` keeps the lists read before it.
  for (qsizetype i = 0; i < arr.size() && !failed(); ++i) {
    QStringList lines;
    if (toStringList(arr[i], where + QStringLiteral("[%1]").arg(i), lines)) out.push_back(lines);
  }
  return !failed();
}

bool JsonObjectReader::enumeration(const char* key, std::int64_t& out,
                                   std::span<const fields::ValueName> names,
                                   std::optional<std::int64_t> alsoNumber) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  // When a number is allowed, only that exact number is accepted. Any other number is refused, and
  // the message lists the names other than that number's value.
  if (alsoNumber && v.isDouble()) {
    if (v.toDouble() == static_cast<double>(*alsoNumber)) {
      out = *alsoNumber;
      return true;
    }
    QStringList others;
    for (const fields::ValueName& n : names)
      if (n.Value != *alsoNumber) others << QString::fromLatin1(n.Name);
    fail(key, QStringLiteral("expected %1 or %2, got %3")
                  .arg(others.join(QStringLiteral(", ")))
                  .arg(*alsoNumber)
                  .arg(v.toDouble()));
    return false;
  }
  if (!v.isString()) {
    fail(key, QStringLiteral("expected one of %1, got %2").arg(nameList(names), typeName(v)));
    return false;
  }
  // Names are compared exactly and are case-sensitive.
  for (const fields::ValueName& n : names)
    if (v.toString() == QLatin1String(n.Name)) {
      out = n.Value;
      return true;
    }
  fail(key, QStringLiteral("unknown value \"%1\" (expected one of %2)")
                .arg(v.toString(), nameList(names)));
  return false;
}

bool JsonObjectReader::object(const char* key, const std::function<void(JsonObjectReader&)>& read) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  if (!v.isObject()) {
    fail(key, QStringLiteral("expected an object, got ") + typeName(v));
    return false;
  }
  // The child reader gets the nested object, the dotted path, the error and the base folder, so
  // nested relative paths resolve against the same folder. Its finish() checks for unknown keys
  // before this reader reports success.
  JsonObjectReader sub(v.toObject(), keyPath(key), m_error, m_baseDir);
  read(sub);
  sub.finish();
  return !failed();
}

bool JsonObjectReader::objects(const char* key,
                               const std::function<void(JsonObjectReader&)>& read) {
  if (!has(key)) return false;
  const QJsonValue v = value(key);
  const QString where = keyPath(key);
  if (!v.isArray()) {
    fail(where, QStringLiteral("expected an array of objects, got ") + typeName(v));
    return false;
  }
  const QJsonArray arr = v.toArray();
  // Reading stops at the first failure; an item that is not an object ends the read at once, with
  // its index in the path.
  for (qsizetype i = 0; i < arr.size() && !failed(); ++i) {
    const QString itemPath = where + QStringLiteral("[%1]").arg(i);
    if (!arr[i].isObject()) {
      fail(itemPath, QStringLiteral("expected an object, got ") + typeName(arr[i]));
      return false;
    }
    JsonObjectReader item(arr[i].toObject(), itemPath, m_error, m_baseDir);
    read(item);
    item.finish();
  }
  return !failed();
}

// Any key that no accessor asked about is an error, reported with its full path. The check is
// skipped when an error already exists, so that error stays the one reported.
void JsonObjectReader::finish() {
  if (failed()) return;
  for (auto it = m_obj.constBegin(); it != m_obj.constEnd(); ++it)
    if (!m_known.count(it.key())) {
      fail(m_path.isEmpty() ? it.key() : m_path + u'.' + it.key(), QStringLiteral("unknown key"));
      return;
    }
}

}  // namespace talvenor
