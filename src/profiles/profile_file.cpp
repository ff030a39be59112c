/*
 * Writes a TProfile as XML and reads it back, both driven by the field descriptions. writeContent
 * walks the fields twice, first writing scalars as attributes and then texts, lists and records as
 * child elements. Reading first builds an in-memory Node tree with parseTree, which caps depth and
 * element count and refuses DTDs, entity references and a second root. readContent then walks the
 * same descriptions, filling each field from the node's attributes through Fields or from its
 * children. A single error string is shared throughout: the first problem is kept, and later
 * fields are skipped once it is set.
 */
#include "profile_file.h"

#include <cmath>
#include <limits>
#include <vector>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "profile_fields.h"

namespace talvenor {

namespace {

// Must equal Record<TProfile>::Xml, since the writer names the root with this constant.
const QString kRoot = QStringLiteral("TalvenorProfile");

// Maximum nesting and element count of a profile document; deeper or larger input is not ours.
constexpr int kMaxDepth = 16;
// Counts start tags across the whole document.
constexpr int kMaxElements = 200000;

// Tells whether XML can carry the text unchanged. XML readers turn CR into LF, so '\r' counts as
// unsafe, as do other controls below 0x20 except tab and newline, U+FFFE/U+FFFF and unpaired
// surrogates. Example: "a\rb" gives false.
bool xmlSafe(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n') return false;  // includes '\r' and NUL
    if (u == 0xFFFE || u == 0xFFFF) return false;
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())) return false;
      // Skips the low half of a valid pair.
      ++i;
    } else if (QChar::isLowSurrogate(u)) {
      return false;
    }
  }
  return true;
}

// ---- Writing ------------------------------------------------------------------------------

class Writer {
 public:
  // Auto-formatting only adds whitespace between elements; that whitespace lands in parents' text,
  // which the reader never uses for records.
  explicit Writer(QByteArray* out) : m_w(out) { m_w.setAutoFormatting(true); }
  QXmlStreamWriter& xml() { return m_w; }

  void text(const QString& element, const QString& value) {
    if (xmlSafe(value)) {
      m_w.writeTextElement(element, value);
      return;
    }
    m_w.writeStartElement(element);
    m_w.writeAttribute(QStringLiteral("enc"), QStringLiteral("utf16"));
    // The bytes of the UTF-16 code units as laid out in memory; readText reinterprets them the
    // same way.
    const QByteArray raw(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    m_w.writeCharacters(QString::fromLatin1(raw.toBase64()));
    m_w.writeEndElement();
  }
  // Each line gets its own Line element, so lines that hold newlines survive.
  void lines(const QString& element, const QStringList& lines) {
    m_w.writeStartElement(element);
    for (const QString& line : lines) text(QStringLiteral("Line"), line);
    m_w.writeEndElement();
  }
  void i(const char* name, qint64 v) {
    m_w.writeAttribute(QLatin1String(name), QString::number(v));
  }
  void b(const char* name, bool v) {
    m_w.writeAttribute(QLatin1String(name), v ? QStringLiteral("true") : QStringLiteral("false"));
  }
  void f(const char* name, float v) {
    // Nine significant digits are enough to give back the same float, and 17 the same double.
    m_w.writeAttribute(QLatin1String(name), QString::number(static_cast<double>(v), 'g', 9));
  }
  void d(const char* name, double v) {
    m_w.writeAttribute(QLatin1String(name), QString::number(v, 'g', 17));
  }
  // Example: 0xFF00 is written as "0x0000FF00"; the reader parses with base 0, so it accepts the
  // 0x prefix.
  void color(const char* name, std::uint32_t v) {
    m_w.writeAttribute(QLatin1String(name),
                       QStringLiteral("0x") +
                           QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0')));
  }

 private:
  QXmlStreamWriter m_w;
};

bool isScalar(const auto& value) {
  using T = std::remove_cvref_t<decltype(value)>;
  // This decides attribute versus element; readValue's type branches make the same split.
  return std::is_arithmetic_v<T> || std::is_enum_v<T>;
}

template <fields::Described R>
void writeContent(Writer& w, const R& record);

template <fields::Described R>
void writeRecord(Writer& w, const char* element, const R& record, const char* kind = nullptr) {
  w.xml().writeStartElement(QLatin1String(element));
  // A kind attribute is written only for variants whose field asks for KindAttribute.
  if (kind) w.xml().writeAttribute(QStringLiteral("kind"), QLatin1String(kind));
  writeContent(w, record);
  w.xml().writeEndElement();
}

// Numbers, flags and enumerations as attributes of the record's element.
template <typename F, typename T>
void writeAttribute(Writer& w, const F& f, const T& value) {
  const char* name = f.xmlName();
  // bool is tested before the integral branch because bool is itself integral.
  if constexpr (std::is_same_v<T, bool>)
    w.b(name, value);
  else if constexpr (std::is_enum_v<T>)
    w.i(name, static_cast<qint64>(value));
  else if constexpr (std::is_integral_v<T>)
    f.Opt.Show == fields::Style::Colour ? w.color(name, static_cast<std::uint32_t>(value))
                                        : w.i(name, static_cast<qint64>(value));
  else if constexpr (std::is_same_v<T, float>)
    w.f(name, value);
  else if constexpr (std::is_same_v<T, double>)
    w.d(name, value);
}

// Texts and records as child elements.
template <typename F, typename T>
void writeElement(Writer& w, const F& f, const T& value) {
  const char* name = f.xmlName();
  if constexpr (std::is_same_v<T, QString>) {
    w.text(QLatin1String(name), value);
  } else if constexpr (std::is_same_v<T, QStringList>) {
    w.lines(QLatin1String(name), value);
  } else if constexpr (std::is_same_v<T, std::vector<QStringList>>) {
    w.xml().writeStartElement(QLatin1String(name));
    for (const QStringList& lines : value) w.lines(QStringLiteral("Lines"), lines);
    w.xml().writeEndElement();
  } else if constexpr (fields::IsVector<T>) {
    w.xml().writeStartElement(QLatin1String(name));
    for (const auto& item : value)
      writeRecord(w, fields::Record<typename T::value_type>::Xml, item);
    w.xml().writeEndElement();
  } else if constexpr (fields::IsOptional<T>) {
    // An absent optional writes nothing, and on reading the field keeps its value.
    if (value) writeRecord(w, name, *value);
  } else if constexpr (fields::IsVariant<T>) {
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          if constexpr (fields::Described<A>) {
            // With KindAttribute the element takes the field's name and kind names the
            // alternative; otherwise the alternative's Xml name is the element. Monostate and
            // undescribed alternatives write nothing.
            if (f.Opt.KindAttribute)
              writeRecord(w, name, alt, fields::Record<A>::Xml);
            else
              writeRecord(w, fields::Record<A>::Xml, alt);
          }
        },
        value);
  } else if constexpr (fields::Described<T>) {
    writeRecord(w, name, value);
  }
}

template <fields::Described R>
void writeContent(Writer& w, const R& record) {
  // Two passes, because QXmlStreamWriter accepts attributes only before the first child of an
  // element.
  fields::ForEachField(record, [&](const auto& f, const auto& value) {
    if (isScalar(value)) writeAttribute(w, f, value);
  });
  fields::ForEachField(record, [&](const auto& f, const auto& value) {
    if (!isScalar(value)) writeElement(w, f, value);
  });
}

// ---- Reading ------------------------------------------------------------------------------

struct Node {
  QString name;
  QXmlStreamAttributes attributes;
  QString text;
  std::vector<Node> children;

  // Returns the first child with that name; later duplicates are ignored.
  const Node* child(QStringView childName) const {
    for (const Node& c : children)
      if (c.name == childName) return &c;
    return nullptr;
  }
};

// Keeps a stack of open elements; each closed element joins its parent or, at depth 0, becomes the
// root.
std::optional<Node> parseTree(const QByteArray& xml, QString* error) {
  QXmlStreamReader reader(xml);
  std::vector<Node> stack;
  std::optional<Node> root;
  int elements = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        // Checked before the push: a second top-level element, more than 16 levels of nesting, or
        // more than 200000 elements ends the parse.
        if (root || static_cast<int>(stack.size()) >= kMaxDepth || ++elements > kMaxElements) {
          *error = QStringLiteral("unexpected document structure");
          return std::nullopt;
        }
        Node node;
        node.name = reader.name().toString();
        node.attributes = reader.attributes();
        stack.push_back(std::move(node));
        break;
      }
      case QXmlStreamReader::EndElement: {
        Node done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty())
          root = std::move(done);
        else
          stack.back().children.push_back(std::move(done));
        break;
      }
      case QXmlStreamReader::Characters:
        // Text events are concatenated, so split character data and whitespace between children
        // both land here.
        if (!stack.empty()) stack.back().text += reader.text();
        break;
      // Declarations and entity references are refused outright rather than expanded.
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        *error = QStringLiteral("document type declarations are not allowed");
        return std::nullopt;
      default:
        break;
    }
  }
  // Malformed or truncated input shows up here as a reader error.
  if (reader.hasError()) {
    *error = QStringLiteral("XML error at line %1: %2")
                 .arg(reader.lineNumber())
                 .arg(reader.errorString());
    return std::nullopt;
  }
  if (!root) {
    *error = QStringLiteral("empty document");
    return std::nullopt;
  }
  return root;
}

// Reads attributes of one element; the first problem is kept and makes the whole read fail.
class Fields {
 public:
  // The error string is the caller's, so every reader of a document feeds one first problem.
  Fields(const Node& node, QString& error) : m_node(node), m_error(error) {}

  template <typename T>
  void i(const char* name, T& out, qint64 min = std::numeric_limits<T>::min(),
         qint64 max = std::numeric_limits<T>::max()) {
    const QString v = raw(name);
    // A null result means the attribute is absent, and the field keeps its value.
    if (v.isNull()) return;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < min || n > max) return fail(name);
    out = static_cast<T>(n);
  }
  // An enumeration stored as its number; numbers without a value name are refused.
  template <typename E>
  void e(const char* name, E& out) {
    // Starts from the current value, so an absent attribute leaves it as it is.
    qint64 n = static_cast<qint64>(out);
    i(name, n);
    // Stops on any error in the shared string, including one set earlier.
    if (!m_error.isEmpty()) return;
    if (!fields::IsNamedValue<E>(n)) return fail(name);
    out = static_cast<E>(n);
  }
  void b(const char* name, bool& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
    // Only "true", "false", "1" and "0" are accepted, after trimming.
    if (v == QLatin1String("true") || v == QLatin1String("1"))
      out = true;
    else if (v == QLatin1String("false") || v == QLatin1String("0"))
      out = false;
    else
      fail(name);
  }
  void f(const char* name, float& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
    bool ok = false;
    const float x = v.toFloat(&ok);
    if (!ok) return fail(name);
    out = x;
  }
  void d(const char* name, double& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok) return fail(name);
    out = x;
  }
  template <typename T>
  void color(const char* name, T& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
    bool ok = false;
    // Base 0: a 0x prefix reads as hex, a leading 0 as octal, otherwise decimal.
    const qulonglong n = v.toULongLong(&ok, 0);
    if (!ok || n > static_cast<qulonglong>(std::numeric_limits<T>::max())) return fail(name);
    out = static_cast<T>(n);
  }

 private:
  QString raw(const char* name) const {
    const QLatin1String key(name);
    if (!m_node.attributes.hasAttribute(key)) return QString();
    // Trimmed, so padding around attribute values is ignored.
    return m_node.attributes.value(key).toString().trimmed();
  }
  void fail(const char* name) {
    // Only the first problem is recorded.
    if (m_error.isEmpty())
      m_error = QStringLiteral("bad value of %1 in <%2>").arg(QLatin1String(name), m_node.name);
  }

  const Node& m_node;
  QString& m_error;
};

bool readText(const Node* node, QString& out, QString& error) {
  // An absent element leaves `out` unchanged and counts as success.
  if (!node) return true;
  const QStringView enc = node->attributes.value(QLatin1String("enc"));
  // No enc attribute means the text is stored as it reads.
  if (enc.isEmpty()) {
    out = node->text;
    return true;
  }
  if (enc != QLatin1String("utf16")) {
    error = QStringLiteral("unknown text encoding in <%1>").arg(node->name);
    return false;
  }
  const auto decoded = QByteArray::fromBase64Encoding(node->text.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // An odd byte count cannot hold whole UTF-16 units.
  if (!decoded || decoded.decoded.size() % 2 != 0) {
    error = QStringLiteral("bad encoded text in <%1>").arg(node->name);
    return false;
  }
  out = QString(reinterpret_cast<const QChar*>(decoded.decoded.constData()),
                decoded.decoded.size() / 2);
  return true;
}

bool readLines(const Node& node, QStringList& out, QString& error) {
  out.clear();
  for (const Node& c : node.children) {
    // Children other than Line are skipped.
    if (c.name != QLatin1String("Line")) continue;
    QString line;
    if (!readText(&c, line, error)) return false;
    out.append(line);
  }
  return true;
}

template <fields::Described R>
void readContent(const Node& n, R& record, QString& error);

// The alternative of `value` whose element (or kind) is `name`; false when none is.
template <typename V, std::size_t I = 1>
bool readAlternative(const Node& n, QStringView name, V& value, QString& error) {
  // The search starts at index 1, so alternative 0 is never matched by name; each later
  // alternative needs a Record.
  if constexpr (I < std::variant_size_v<V>) {
    using A = std::variant_alternative_t<I, V>;
    if (name != QLatin1String(fields::Record<A>::Xml))
      return readAlternative<V, I + 1>(n, name, value, error);
    A alt;
    // A problem inside the record is left in `error`; the alternative is still assigned and true
    // returned.
    readContent(n, alt, error);
    value = std::move(alt);
    return true;
  }
  return false;
}

template <typename F, typename T>
void readValue(const Node& n, Fields& attributes, const F& f, T& value, QString& error) {
  const char* name = f.xmlName();
  const QString element = QLatin1String(name);
  if constexpr (std::is_same_v<T, bool>) {
    attributes.b(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    attributes.e(name, value);
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    if constexpr (std::is_same_v<T, float>)
      attributes.f(name, value);
    else if constexpr (std::is_same_v<T, double>)
      attributes.d(name, value);
    else if (f.Opt.Show == fields::Style::Colour)
      attributes.color(name, value);
    else
      attributes.i(name, value);
    // The range check runs only after a clean parse. It works in double, and a field without
    // limits always passes.
    if (error.isEmpty() && !fields::InFileRange(f.Opt, static_cast<double>(value)))
      error = QStringLiteral("bad value of %1 in <%2>: %3")
                  .arg(QLatin1String(name), n.name,
                       fields::FileRangeProblem(f.Opt, static_cast<double>(value)));
  } else if constexpr (std::is_same_v<T, QString>) {
    // An absent child leaves the text unchanged.
    readText(n.child(element), value, error);
  } else if constexpr (std::is_same_v<T, QStringList>) {
    if (const Node* c = n.child(element)) readLines(*c, value, error);
  } else if constexpr (std::is_same_v<T, std::vector<QStringList>>) {
    if (const Node* c = n.child(element)) {
      // Cleared only when the container element is present; an absent container keeps the old
      // list.
      value.clear();
      for (const Node& lines : c->children) {
        if (lines.name != QLatin1String("Lines")) continue;
        QStringList perSource;
        // The first bad line ends the read, keeping the lists read so far.
        if (!readLines(lines, perSource, error)) return;
        value.push_back(perSource);
      }
    }
  } else if constexpr (fields::IsVector<T>) {
    if (const Node* c = n.child(element)) {
      value.clear();
      for (const Node& item : c->children) {
        // Children whose names are not the item's Xml name are skipped.
        if (item.name != QLatin1String(fields::Record<typename T::value_type>::Xml)) continue;
        typename T::value_type record;
        readContent(item, record, error);
        value.push_back(std::move(record));
      }
    }
  } else if constexpr (fields::IsOptional<T>) {
    if (const Node* c = n.child(element)) {
      typename T::value_type record;
      // The element's presence sets the optional, filled from a default-constructed record.
      readContent(*c, record, error);
      value = std::move(record);
    }
  } else if constexpr (fields::IsVariant<T>) {
    if (f.Opt.KindAttribute) {
      if (const Node* c = n.child(element)) {
        const QStringView kind = c->attributes.value(QLatin1String("kind"));
        // A missing kind reads as empty, matches nothing and is reported as unknown.
        if (!readAlternative(*c, kind, value, error))
          error = QStringLiteral("unknown format record \"%1\"").arg(kind);
      }
    } else {
      // Without a kind attribute, the first child named after an alternative wins.
      for (const Node& c : n.children)
        if (readAlternative(c, c.name, value, error)) break;
    }
  } else if constexpr (fields::Described<T>) {
    if (const Node* c = n.child(element)) readContent(*c, value, error);
  }
}

// Reads the record's fields from the attributes and children of `n`; what is absent keeps its
// value. The first problem is kept in `error`.
template <fields::Described R>
void readContent(const Node& n, R& record, QString& error) {
  Fields attributes(n, error);
  fields::ForEachField(record, [&](const auto& f, auto& value) {
    // Once an error is set, the remaining fields are skipped.
    if (error.isEmpty()) readValue(n, attributes, f, value, error);
  });
}

}  // namespace

QByteArray ProfileToXml(const TProfile& profile) {
  QByteArray out;
  Writer w(&out);
  QXmlStreamWriter& x = w.xml();
  x.writeStartDocument();
  x.writeStartElement(kRoot);
  // version goes on the root first; writeContent then writes the profile's own attributes onto the
  // same root element.
  w.i("version", kProfileFileVersion);
  writeContent(w, profile);
  x.writeEndElement();
  x.writeEndDocument();
  return out;
}

std::optional<TProfile> ProfileFromXml(const QByteArray& xml, QString* errorOut) {
  QString error;
  const auto fail = [&]() -> std::optional<TProfile> {
    if (errorOut) *errorOut = error;
    return std::nullopt;
  };
  // The size is checked before any parsing.
  if (xml.size() > kMaxProfileFileSize) {
    error = QStringLiteral("file too large");
    return fail();
  }
  const std::optional<Node> root = parseTree(xml, &error);
  if (!root) return fail();
  if (root->name != kRoot) {
    error = QStringLiteral("not a profile document");
    return fail();
  }
  {
    Fields f(*root, error);
    int version = 0;
    // The version is still read after this error is set, but only the first message is kept.
    if (!root->attributes.hasAttribute(QLatin1String("version")))
      error = QStringLiteral("missing version");
    f.i("version", version);
    // Example: version 0, or anything above kProfileFileVersion, is refused.
    if (error.isEmpty() && (version < 1 || version > kProfileFileVersion))
      error = QStringLiteral("unsupported profile version %1").arg(version);
  }
  if (!error.isEmpty()) return fail();

  // Starts from InitProfile, so fields missing from the file keep those values.
  TProfile p = InitProfile();
  readContent(*root, p, error);
  if (!error.isEmpty()) return fail();
  return p;
}

// Refuses "." and "..", controls, DEL, slashes, backslashes and unpaired surrogates, so the name
// stays a single file name.
bool IsValidProfileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name.at(i).unicode();
    if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\') return false;
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 >= name.size() || !QChar::isLowSurrogate(name.at(i + 1).unicode())) return false;
      ++i;
    } else if (QChar::isLowSurrogate(u)) {
      return false;
    }
  }
  // Example: 252 ASCII characters plus ".xml" make 256 bytes, which is over the 255-byte limit.
  return ProfileFileName(name).toUtf8().size() <= 255;
}

QString ProfileFileName(const QString& name) { return name + QStringLiteral(".xml"); }

}  // namespace talvenor
