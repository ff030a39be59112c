#include "profile_file.h"

#include <cmath>
#include <limits>
#include <vector>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace talvenor {

namespace {

const QString kRoot = QStringLiteral("TalvenorProfile");

// Maximum nesting and element count of a profile document; deeper or larger input is not ours.
constexpr int kMaxDepth = 16;
constexpr int kMaxElements = 200000;

bool xmlSafe(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n') return false;  // includes '\r' and NUL
    if (u == 0xFFFE || u == 0xFFFF) return false;
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())) return false;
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
  explicit Writer(QByteArray* out) : m_w(out) { m_w.setAutoFormatting(true); }
  QXmlStreamWriter& xml() { return m_w; }

  void text(const QString& element, const QString& value) {
    if (xmlSafe(value)) {
      m_w.writeTextElement(element, value);
      return;
    }
    m_w.writeStartElement(element);
    m_w.writeAttribute(QStringLiteral("enc"), QStringLiteral("utf16"));
    const QByteArray raw(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    m_w.writeCharacters(QString::fromLatin1(raw.toBase64()));
    m_w.writeEndElement();
  }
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
    m_w.writeAttribute(QLatin1String(name), QString::number(static_cast<double>(v), 'g', 9));
  }
  void d(const char* name, double v) {
    m_w.writeAttribute(QLatin1String(name), QString::number(v, 'g', 17));
  }
  void color(const char* name, std::uint32_t v) {
    m_w.writeAttribute(QLatin1String(name),
                       QStringLiteral("0x") +
                           QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0')));
  }

 private:
  QXmlStreamWriter m_w;
};

void writeShadow(Writer& w, const TShadowInfo& s) {
  w.xml().writeStartElement(QStringLiteral("Shadow"));
  w.i("Angle", s.Angle);
  w.i("Distance", s.Distance);
  w.i("Opacity", s.Opacity);
  w.f("Blur", s.Blur);
  w.color("Color", s.Color);
  w.xml().writeEndElement();
}

void writeAlign(Writer& w, const TAlignInfo& a) {
  w.xml().writeStartElement(QStringLiteral("Align"));
  w.i("ModeIdx", a.ModeIdx);
  w.i("OffsetX", a.OffsetX);
  w.i("OffsetY", a.OffsetY);
  w.xml().writeEndElement();
}

void writeFormat(Writer& w, const TProfileFormatInfo& format) {
  struct Visitor {
    Writer& w;
    void kind(const char* k) {
      w.xml().writeStartElement(QStringLiteral("FormatInfo"));
      w.xml().writeAttribute(QStringLiteral("kind"), QLatin1String(k));
    }
    void operator()(std::monostate) {}
    void operator()(const TJpegInfo& r) {
      kind("jpeg");
      w.i("Quality", r.Quality);
      w.i("Dpi", r.Dpi);
      w.i("Smooth", r.Smooth);
      w.b("OptimalHuffman", r.OptimalHuffman);
      w.b("Progressive", r.Progressive);
      w.b("UpdateExifThumbnail", r.UpdateExifThumbnail);
      w.b("KeepIptc", r.KeepIptc);
    }
    void operator()(const TBmpInfo& r) {
      kind("bmp");
      w.i("ColorMode", r.ColorMode);
      w.i("Compression", r.Compression);
    }
    void operator()(const TPngInfo& r) {
      kind("png");
      w.i("ColorMode", r.ColorMode);
      w.i("Compression", r.Compression);
      w.i("Filter", r.Filter);
      w.b("Interlaced", r.Interlaced);
    }
    void operator()(const TPdfProfileInfo& r) {
      kind("pdf");
      w.i("PageSizeIdx", r.PageSizeIdx);
      w.i("Compression", r.Compression);
      w.b("InOneDoc", r.InOneDoc);
    }
    void operator()(const TTgaInfo& r) {
      kind("tga");
      w.i("ColorMode", r.ColorMode);
      w.i("Compressed", r.Compressed);
      w.d("AspectRatio", r.AspectRatio);
    }
    void operator()(const TTiffProfileInfo& r) {
      kind("tiff");
      w.i("Compression", r.Compression);
      w.b("InOneDoc", r.InOneDoc);
      w.i("ColorMode", r.ColorMode);
      w.i("JpegQuality", r.JpegQuality);
      w.i("ZipLevel", r.ZipLevel);
      w.b("UpdateExifThumbnail", r.UpdateExifThumbnail);
      w.b("KeepIptc", r.KeepIptc);
    }
    void operator()(const TGifInfo& r) {
      kind("gif");
      w.i("DelayTime", r.DelayTime);
      w.b("Animated", r.Animated);
      w.b("Interlaced", r.Interlaced);
    }
    void operator()(const TPsdInfo& r) {
      kind("psd");
      w.i("ColorMode", r.ColorMode);
    }
    void operator()(const TPcxInfo& r) {
      kind("pcx");
      w.i("Compression", r.Compression);
      w.i("ColorMode", r.ColorMode);
    }
    void operator()(const TIcoInfo& r) {
      kind("ico");
      w.b("IncludeLowColor", r.IncludeLowColor);
      w.b("AutoSizes", r.AutoSizes);
      w.i("SizeMask", r.SizeMask);
    }
  };
  if (std::holds_alternative<std::monostate>(format)) return;
  std::visit(Visitor{w}, format);
  w.xml().writeEndElement();
}

void writeResize(Writer& w, const TResizeInfo& r) {
  w.xml().writeStartElement(QStringLiteral("Size"));
  w.i("ResizeType", r.ResizeType);
  w.i("Width", r.Width);
  w.i("Height", r.Height);
  if (const auto* s = std::get_if<TBySizeInfo>(&r.PInfo)) {
    w.xml().writeStartElement(QStringLiteral("BySize"));
    w.f("Width", s->Width);
    w.f("Height", s->Height);
    w.i("Unit", s->Unit);
    w.i("Resolution", s->Resolution);
    w.i("Rule", s->Rule);
    w.b("Switch", s->Switch);
    w.i("Mode", s->Mode);
    w.i("Filter", s->Filter);
    w.color("Background", s->Background);
    w.xml().writeEndElement();
  } else if (const auto* p = std::get_if<TByPercentInfo>(&r.PInfo)) {
    w.xml().writeStartElement(QStringLiteral("ByPercent"));
    w.i("Percent", p->Percent);
    w.i("Filter", p->Filter);
    w.xml().writeEndElement();
  }
  w.xml().writeEndElement();
}

void writeWatermark(Writer& w, const TWatermarkInfo& wm) {
  w.xml().writeStartElement(QStringLiteral("Watermark"));
  if (wm.TwmInfo) {
    const TTextWatermarkInfo& t = *wm.TwmInfo;
    w.xml().writeStartElement(QStringLiteral("Text"));
    w.i("Mode", t.Mode);
    w.f("Scale", t.Scale);
    w.f("Rotate", t.Rotate);
    w.i("Gap", t.Gap);
    w.i("Opacity", t.Opacity);
    const TTextInfo& ti = t.TextInfo;
    w.xml().writeStartElement(QStringLiteral("TextInfo"));
    w.b("EdgeEnable", ti.EdgeEnable);
    w.f("EdgeThickness", ti.EdgeThickness);
    w.color("EdgeColor", ti.EdgeColor);
    w.color("FontColor", ti.FontColor);
    w.i("FontStyle", ti.FontStyle);
    w.i("FontAlign", ti.FontAlign);
    w.i("Count", ti.Count);
    w.b("IsPre", ti.IsPre);
    w.text(QStringLiteral("FontName"), ti.FontName);
    w.lines(QStringLiteral("Lines"), ti.Text);
    w.xml().writeStartElement(QStringLiteral("Resolved"));
    for (const QStringList& perSource : ti.WarterMarkList)
      w.lines(QStringLiteral("Lines"), perSource);
    w.xml().writeEndElement();
    w.xml().writeEndElement();  // TextInfo
    if (t.Shadow) writeShadow(w, *t.Shadow);
    writeAlign(w, t.Align);
    w.xml().writeEndElement();
  }
  if (wm.IwmInfo) {
    const TImageWatermarkInfo& im = *wm.IwmInfo;
    w.xml().writeStartElement(QStringLiteral("Image"));
    w.i("Mode", im.Mode);
    w.f("Scale", im.Scale);
    w.f("rotate", im.rotate);
    w.i("Gap", im.Gap);
    w.i("Opacity", im.Opacity);
    w.text(QStringLiteral("ImageFileName"), im.ImageFileName);
    if (im.Shadow) writeShadow(w, *im.Shadow);
    writeAlign(w, im.Align);
    w.xml().writeEndElement();
  }
  w.xml().writeEndElement();
}

// ---- Reading ------------------------------------------------------------------------------

struct Node {
  QString name;
  QXmlStreamAttributes attributes;
  QString text;
  std::vector<Node> children;

  const Node* child(QStringView childName) const {
    for (const Node& c : children)
      if (c.name == childName) return &c;
    return nullptr;
  }
};

std::optional<Node> parseTree(const QByteArray& xml, QString* error) {
  QXmlStreamReader reader(xml);
  std::vector<Node> stack;
  std::optional<Node> root;
  int elements = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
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
        if (!stack.empty()) stack.back().text += reader.text();
        break;
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        *error = QStringLiteral("document type declarations are not allowed");
        return std::nullopt;
      default:
        break;
    }
  }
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
  Fields(const Node& node, QString& error) : m_node(node), m_error(error) {}

  template <typename T>
  void i(const char* name, T& out, qint64 min = std::numeric_limits<T>::min(),
         qint64 max = std::numeric_limits<T>::max()) {
    const QString v = raw(name);
    if (v.isNull()) return;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < min || n > max) return fail(name);
    out = static_cast<T>(n);
  }
  template <typename E>
  void e(const char* name, E& out, int max) {
    int n = static_cast<int>(out);
    i(name, n, 0, max);
    out = static_cast<E>(n);
  }
  void b(const char* name, bool& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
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
  void color(const char* name, std::uint32_t& out) {
    const QString v = raw(name);
    if (v.isNull()) return;
    bool ok = false;
    const qulonglong n = v.toULongLong(&ok, 0);
    if (!ok || n > 0xFFFFFFFFull) return fail(name);
    out = static_cast<std::uint32_t>(n);
  }

 private:
  QString raw(const char* name) const {
    const QLatin1String key(name);
    if (!m_node.attributes.hasAttribute(key)) return QString();
    return m_node.attributes.value(key).toString().trimmed();
  }
  void fail(const char* name) {
    if (m_error.isEmpty())
      m_error = QStringLiteral("bad value of %1 in <%2>").arg(QLatin1String(name), m_node.name);
  }

  const Node& m_node;
  QString& m_error;
};

bool readText(const Node* node, QString& out, QString& error) {
  if (!node) return true;
  const QStringView enc = node->attributes.value(QLatin1String("enc"));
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
    if (c.name != QLatin1String("Line")) continue;
    QString line;
    if (!readText(&c, line, error)) return false;
    out.append(line);
  }
  return true;
}

TShadowInfo readShadow(const Node& n, QString& error) {
  TShadowInfo s;
  Fields f(n, error);
  f.i("Angle", s.Angle);
  f.i("Distance", s.Distance);
  f.i("Opacity", s.Opacity);
  f.f("Blur", s.Blur);
  f.color("Color", s.Color);
  return s;
}

void readAlign(const Node* n, TAlignInfo& a, QString& error) {
  if (!n) return;
  Fields f(*n, error);
  f.e("ModeIdx", a.ModeIdx, amButtomRight);
  f.i("OffsetX", a.OffsetX);
  f.i("OffsetY", a.OffsetY);
}

TProfileFormatInfo readFormat(const Node& n, QString& error) {
  Fields f(n, error);
  const QStringView kind = n.attributes.value(QLatin1String("kind"));
  if (kind == QLatin1String("jpeg")) {
    TJpegInfo r;
    f.i("Quality", r.Quality);
    f.i("Dpi", r.Dpi);
    f.i("Smooth", r.Smooth);
    f.b("OptimalHuffman", r.OptimalHuffman);
    f.b("Progressive", r.Progressive);
    f.b("UpdateExifThumbnail", r.UpdateExifThumbnail);
    f.b("KeepIptc", r.KeepIptc);
    return r;
  }
  if (kind == QLatin1String("bmp")) {
    TBmpInfo r;
    f.i("ColorMode", r.ColorMode);
    f.i("Compression", r.Compression);
    return r;
  }
  if (kind == QLatin1String("png")) {
    TPngInfo r;
    f.i("ColorMode", r.ColorMode);
    f.i("Compression", r.Compression);
    f.i("Filter", r.Filter);
    f.b("Interlaced", r.Interlaced);
    return r;
  }
  if (kind == QLatin1String("pdf")) {
    TPdfProfileInfo r;
    f.i("PageSizeIdx", r.PageSizeIdx);
    f.i("Compression", r.Compression);
    f.b("InOneDoc", r.InOneDoc);
    return r;
  }
  if (kind == QLatin1String("tga")) {
    TTgaInfo r;
    f.i("ColorMode", r.ColorMode);
    f.i("Compressed", r.Compressed);
    f.d("AspectRatio", r.AspectRatio);
    return r;
  }
  if (kind == QLatin1String("tiff")) {
    TTiffProfileInfo r;
    f.i("Compression", r.Compression);
    f.b("InOneDoc", r.InOneDoc);
    f.i("ColorMode", r.ColorMode);
    f.i("JpegQuality", r.JpegQuality);
    f.i("ZipLevel", r.ZipLevel);
    f.b("UpdateExifThumbnail", r.UpdateExifThumbnail);
    f.b("KeepIptc", r.KeepIptc);
    return r;
  }
  if (kind == QLatin1String("gif")) {
    TGifInfo r;
    f.i("DelayTime", r.DelayTime);
    f.b("Animated", r.Animated);
    f.b("Interlaced", r.Interlaced);
    return r;
  }
  if (kind == QLatin1String("psd")) {
    TPsdInfo r;
    f.i("ColorMode", r.ColorMode);
    return r;
  }
  if (kind == QLatin1String("pcx")) {
    TPcxInfo r;
    f.i("Compression", r.Compression);
    f.i("ColorMode", r.ColorMode);
    return r;
  }
  if (kind == QLatin1String("ico")) {
    TIcoInfo r;
    f.b("IncludeLowColor", r.IncludeLowColor);
    f.b("AutoSizes", r.AutoSizes);
    f.i("SizeMask", r.SizeMask);
    return r;
  }
  error = QStringLiteral("unknown format record \"%1\"").arg(kind);
  return std::monostate{};
}

TResizeInfo readResize(const Node& n, QString& error) {
  TResizeInfo r;
  Fields f(n, error);
  int type = r.ResizeType;
  f.i("ResizeType", type, 0, 255);
  if (type != rtBySize && type != rtByPercent && type != rtNone)
    error = QStringLiteral("bad value of ResizeType in <Size>");
  r.ResizeType = static_cast<TResizeType>(type);
  f.i("Width", r.Width);
  f.i("Height", r.Height);
  if (const Node* s = n.child(u"BySize")) {
    TBySizeInfo b;
    Fields g(*s, error);
    g.f("Width", b.Width);
    g.f("Height", b.Height);
    g.i("Unit", b.Unit);
    g.i("Resolution", b.Resolution);
    g.i("Rule", b.Rule);
    g.b("Switch", b.Switch);
    g.i("Mode", b.Mode);
    g.i("Filter", b.Filter);
    g.color("Background", b.Background);
    r.PInfo = b;
  } else if (const Node* p = n.child(u"ByPercent")) {
    TByPercentInfo b;
    Fields g(*p, error);
    g.i("Percent", b.Percent);
    g.i("Filter", b.Filter);
    r.PInfo = b;
  }
  return r;
}

TWatermarkInfo readWatermark(const Node& n, QString& error) {
  TWatermarkInfo wm;
  if (const Node* t = n.child(u"Text")) {
    TTextWatermarkInfo tw;
    Fields f(*t, error);
    f.e("Mode", tw.Mode, wmTile);
    f.f("Scale", tw.Scale);
    f.f("Rotate", tw.Rotate);
    f.i("Gap", tw.Gap);
    f.i("Opacity", tw.Opacity);
    if (const Node* ti = t->child(u"TextInfo")) {
      TTextInfo& info = tw.TextInfo;
      Fields g(*ti, error);
      g.b("EdgeEnable", info.EdgeEnable);
      g.f("EdgeThickness", info.EdgeThickness);
      g.color("EdgeColor", info.EdgeColor);
      g.color("FontColor", info.FontColor);
      g.i("FontStyle", info.FontStyle);
      g.e("FontAlign", info.FontAlign, saRight);
      g.i("Count", info.Count);
      g.b("IsPre", info.IsPre);
      if (!readText(ti->child(u"FontName"), info.FontName, error)) return wm;
      if (const Node* lines = ti->child(u"Lines"))
        if (!readLines(*lines, info.Text, error)) return wm;
      if (const Node* resolved = ti->child(u"Resolved")) {
        for (const Node& c : resolved->children) {
          if (c.name != QLatin1String("Lines")) continue;
          QStringList perSource;
          if (!readLines(c, perSource, error)) return wm;
          info.WarterMarkList.push_back(perSource);
        }
      }
    }
    if (const Node* s = t->child(u"Shadow")) tw.Shadow = readShadow(*s, error);
    readAlign(t->child(u"Align"), tw.Align, error);
    wm.TwmInfo = tw;
  }
  if (const Node* im = n.child(u"Image")) {
    TImageWatermarkInfo iw;
    Fields f(*im, error);
    f.e("Mode", iw.Mode, wmTile);
    f.f("Scale", iw.Scale);
    f.f("rotate", iw.rotate);
    f.i("Gap", iw.Gap);
    f.i("Opacity", iw.Opacity);
    if (!readText(im->child(u"ImageFileName"), iw.ImageFileName, error)) return wm;
    if (const Node* s = im->child(u"Shadow")) iw.Shadow = readShadow(*s, error);
    readAlign(im->child(u"Align"), iw.Align, error);
    wm.IwmInfo = iw;
  }
  return wm;
}

}  // namespace

QByteArray ProfileToXml(const TProfile& profile) {
  QByteArray out;
  Writer w(&out);
  QXmlStreamWriter& x = w.xml();
  x.writeStartDocument();
  x.writeStartElement(kRoot);
  w.i("version", kProfileFileVersion);
  w.i("format", profile.Format);
  w.text(QStringLiteral("Name"), profile.Name);
  w.text(QStringLiteral("Category"), profile.Category);
  w.text(QStringLiteral("Description"), profile.Description);
  writeFormat(w, profile.FormatPointer);
  if (profile.SizePointer) writeResize(w, *profile.SizePointer);
  if (profile.WatermarkPointer) writeWatermark(w, *profile.WatermarkPointer);
  if (profile.CorrectionPointer) {
    const TCorrectionInfo& c = *profile.CorrectionPointer;
    x.writeStartElement(QStringLiteral("Correction"));
    w.i("Brightness", c.Brightness);
    w.i("Contrast", c.Contrast);
    w.i("Saturation", c.Saturation);
    w.i("Blur", c.Blur);
    w.i("Sharpen", c.Sharpen);
    w.b("Grayscale", c.Grayscale);
    w.b("IsPre", c.IsPre);
    x.writeEndElement();
  }
  if (profile.RenamePointer) {
    const TRenameInfo& r = *profile.RenamePointer;
    x.writeStartElement(QStringLiteral("Rename"));
    w.i("Index", r.Index);
    w.b("IsAdvance", r.IsAdvance);
    w.text(QStringLiteral("Wild"), r.Wild);
    x.writeEndElement();
  }
  if (profile.BorderPointer) {
    const TBorderInfo& b = *profile.BorderPointer;
    x.writeStartElement(QStringLiteral("Border"));
    w.i("Left", b.Left);
    w.i("Right", b.Right);
    w.i("Top", b.Top);
    w.i("Bottom", b.Bottom);
    w.color("Color", b.Color);
    w.i("BorderMethod", b.BorderMethod);
    w.b("ApplyBorder", b.ApplyBorder);
    w.b("Mode", b.Mode);
    x.writeEndElement();
  }
  if (profile.CropPointer) {
    const TCropInfo& c = *profile.CropPointer;
    x.writeStartElement(QStringLiteral("Crop"));
    if (c.PCropAuto) {
      x.writeStartElement(QStringLiteral("Auto"));
      w.i("RatioIdx", c.PCropAuto->RatioIdx);
      w.i("ScaleWidth", c.PCropAuto->ScaleWidth);
      w.i("ScaleHeight", c.PCropAuto->ScaleHeight);
      w.i("Orientation", c.PCropAuto->Orientation);
      x.writeEndElement();
    }
    if (c.PCropManual) {
      x.writeStartElement(QStringLiteral("Manual"));
      w.i("Top", c.PCropManual->Top);
      w.i("Left", c.PCropManual->Left);
      w.i("Width", c.PCropManual->Width);
      w.i("Height", c.PCropManual->Height);
      x.writeEndElement();
    }
    x.writeEndElement();
  }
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

  TProfile p = InitProfile();
  {
    Fields f(*root, error);
    int version = 0;
    if (!root->attributes.hasAttribute(QLatin1String("version")))
      error = QStringLiteral("missing version");
    f.i("version", version);
    if (error.isEmpty() && (version < 1 || version > kProfileFileVersion))
      error = QStringLiteral("unsupported profile version %1").arg(version);
    f.e("format", p.Format, ifIco);
  }
  if (!error.isEmpty()) return fail();

  if (!readText(root->child(u"Name"), p.Name, error) ||
      !readText(root->child(u"Category"), p.Category, error) ||
      !readText(root->child(u"Description"), p.Description, error))
    return fail();
  if (const Node* n = root->child(u"FormatInfo")) p.FormatPointer = readFormat(*n, error);
  if (const Node* n = root->child(u"Size")) p.SizePointer = readResize(*n, error);
  if (const Node* n = root->child(u"Watermark")) p.WatermarkPointer = readWatermark(*n, error);
  if (const Node* n = root->child(u"Correction")) {
    TCorrectionInfo c;
    Fields f(*n, error);
    f.i("Brightness", c.Brightness);
    f.i("Contrast", c.Contrast);
    f.i("Saturation", c.Saturation);
    f.i("Blur", c.Blur);
    f.i("Sharpen", c.Sharpen);
    f.b("Grayscale", c.Grayscale);
    f.b("IsPre", c.IsPre);
    p.CorrectionPointer = c;
  }
  if (const Node* n = root->child(u"Rename")) {
    TRenameInfo r;
    Fields f(*n, error);
    f.i("Index", r.Index);
    f.b("IsAdvance", r.IsAdvance);
    if (!readText(n->child(u"Wild"), r.Wild, error)) return fail();
    p.RenamePointer = r;
  }
  if (const Node* n = root->child(u"Border")) {
    TBorderInfo b;
    Fields f(*n, error);
    f.i("Left", b.Left);
    f.i("Right", b.Right);
    f.i("Top", b.Top);
    f.i("Bottom", b.Bottom);
    f.color("Color", b.Color);
    f.i("BorderMethod", b.BorderMethod);
    f.b("ApplyBorder", b.ApplyBorder);
    f.b("Mode", b.Mode);
    p.BorderPointer = b;
  }
  if (const Node* n = root->child(u"Crop")) {
    TCropInfo c;
    if (const Node* a = n->child(u"Auto")) {
      TCropAutoInfo ai;
      Fields f(*a, error);
      f.i("RatioIdx", ai.RatioIdx);
      f.i("ScaleWidth", ai.ScaleWidth);
      f.i("ScaleHeight", ai.ScaleHeight);
      f.e("Orientation", ai.Orientation, coVertical);
      c.PCropAuto = ai;
    }
    if (const Node* m = n->child(u"Manual")) {
      TCropManualInfo mi;
      Fields f(*m, error);
      f.i("Top", mi.Top);
      f.i("Left", mi.Left);
      f.i("Width", mi.Width);
      f.i("Height", mi.Height);
      c.PCropManual = mi;
    }
    p.CropPointer = c;
  }
  if (!error.isEmpty()) return fail();
  return p;
}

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
  return ProfileFileName(name).toUtf8().size() <= 255;
}

QString ProfileFileName(const QString& name) { return name + QStringLiteral(".xml"); }

}  // namespace talvenor
