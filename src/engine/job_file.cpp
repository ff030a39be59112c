#include "job_file.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include "scripted_interaction.h"
#include "watermark_step.h"

namespace talvenor {

void JobFile::applyTo(ScriptedInteraction& interaction) const {
  for (const auto& [id, answer] : Answers) interaction.setAnswer(id, answer);
  if (SameNameAnswer) interaction.setSameNameAnswer(*SameNameAnswer);
  interaction.setCancelAfter(CancelAfter);
}

namespace {

QString typeName(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    default: return QStringLiteral("null");
  }
}

template <typename E>
using NameTable = std::vector<std::pair<const char*, E>>;

// Reads the fields of one JSON object, remembering the first error (with the key's full path)
// and which keys were used, so that unknown keys can be reported.
class ObjReader {
 public:
  ObjReader(const QJsonObject& obj, QString path, QString& error, const QString& baseDir)
      : m_obj(obj), m_path(std::move(path)), m_error(error), m_baseDir(baseDir) {}

  bool failed() const { return !m_error.isEmpty(); }
  const QString& baseDir() const { return m_baseDir; }

  // True when the key is present and not null (and marks it as known).
  bool has(const char* key) {
    m_known.insert(QString::fromLatin1(key));
    const auto it = m_obj.constFind(QLatin1String(key));
    return !failed() && it != m_obj.constEnd() && !it->isNull();
  }
  QJsonValue value(const char* key) const { return m_obj.value(QLatin1String(key)); }
  QString keyPath(const char* key) const {
    return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + u'.' + QLatin1String(key);
  }
  void fail(const QString& keyPath, const QString& problem) {
    if (!failed()) m_error = keyPath + QStringLiteral(": ") + problem;
  }
  void fail(const char* key, const QString& problem) { fail(keyPath(key), problem); }

  template <typename Int>
  bool integer(const char* key, Int& out) {
    if (!has(key)) return false;
    return toInteger(value(key), keyPath(key), out);
  }
  template <typename Int>
  bool toInteger(const QJsonValue& v, const QString& where, Int& out) {
    const long double lo = std::numeric_limits<Int>::min();
    const long double hi = std::numeric_limits<Int>::max();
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
    out = static_cast<Int>(d);
    return true;
  }
  template <typename Real>
  bool real(const char* key, Real& out) {
    if (!has(key)) return false;
    const QJsonValue v = value(key);
    if (!v.isDouble()) {
      fail(key, QStringLiteral("expected a number, got ") + typeName(v));
      return false;
    }
    out = static_cast<Real>(v.toDouble());
    return true;
  }
  bool boolean(const char* key, bool& out) {
    if (!has(key)) return false;
    const QJsonValue v = value(key);
    if (!v.isBool()) {
      fail(key, QStringLiteral("expected true or false, got ") + typeName(v));
      return false;
    }
    out = v.toBool();
    return true;
  }
  bool string(const char* key, QString& out) {
    if (!has(key)) return false;
    const QJsonValue v = value(key);
    if (!v.isString()) {
      fail(key, QStringLiteral("expected a string, got ") + typeName(v));
      return false;
    }
    out = v.toString();
    return true;
  }
  bool path(const char* key, QString& out) {
    if (!string(key, out)) return false;
    out = resolve(out);
    return true;
  }
  QString resolve(const QString& p) const {
    if (p.isEmpty() || m_baseDir.isEmpty() || QDir::isAbsolutePath(p)) return p;
    return QDir::cleanPath(m_baseDir + u'/' + p);
  }
  bool toStringList(const QJsonValue& v, const QString& where, QStringList& out) {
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
  bool stringList(const char* key, QStringList& out) {
    if (!has(key)) return false;
    return toStringList(value(key), keyPath(key), out);
  }
  template <typename E>
  bool enumeration(const char* key, E& out, const NameTable<E>& names) {
    if (!has(key)) return false;
    const QJsonValue v = value(key);
    if (!v.isString()) {
      fail(key, QStringLiteral("expected one of %1, got %2").arg(list(names), typeName(v)));
      return false;
    }
    for (const auto& [name, e] : names)
      if (v.toString() == QLatin1String(name)) {
        out = e;
        return true;
      }
    fail(key, QStringLiteral("unknown value \"%1\" (expected one of %2)")
                  .arg(v.toString(), list(names)));
    return false;
  }
  template <typename E>
  static QString list(const NameTable<E>& names) {
    QStringList l;
    for (const auto& n : names) l << QString::fromLatin1(n.first);
    return l.join(QStringLiteral(", "));
  }
  // Calls read(sub-reader) for a nested object; false when absent or null.
  bool object(const char* key, const std::function<void(ObjReader&)>& read) {
    if (!has(key)) return false;
    const QJsonValue v = value(key);
    if (!v.isObject()) {
      fail(key, QStringLiteral("expected an object, got ") + typeName(v));
      return false;
    }
    ObjReader sub(v.toObject(), keyPath(key), m_error, m_baseDir);
    read(sub);
    sub.finish();
    return !failed();
  }
  template <typename Rec>
  bool optional(const char* key, std::optional<Rec>& out,
                const std::function<void(ObjReader&, Rec&)>& read) {
    Rec rec;
    if (!object(key, [&](ObjReader& sub) { read(sub, rec); })) return false;
    out = std::move(rec);
    return true;
  }
  // A reader of a nested object at `path` that shares this reader's error.
  ObjReader child(const QJsonObject& obj, const QString& path) const {
    return ObjReader(obj, path, m_error, m_baseDir);
  }
  // Reports the first key that no reader asked for.
  void finish() {
    if (failed()) return;
    for (auto it = m_obj.constBegin(); it != m_obj.constEnd(); ++it)
      if (!m_known.count(it.key())) {
        fail(m_path.isEmpty() ? it.key() : m_path + u'.' + it.key(), QStringLiteral("unknown key"));
        return;
      }
  }

 private:
  QJsonObject m_obj;
  QString m_path;
  QString& m_error;
  QString m_baseDir;
  std::set<QString> m_known;
};

const NameTable<TImageFormat> kFormats{{"ifJpg", ifJpg}, {"ifBmp", ifBmp}, {"ifPng", ifPng},
                                       {"ifPdf", ifPdf}, {"ifTga", ifTga}, {"ifTiff", ifTiff},
                                       {"ifGif", ifGif}, {"ifPsd", ifPsd}, {"ifPcx", ifPcx},
                                       {"ifIco", ifIco}};
const NameTable<TResizeType> kResizeTypes{
    {"rtBySize", rtBySize}, {"rtByPercent", rtByPercent}, {"rtNone", rtNone}};
const NameTable<TAlignMode> kAlignModes{
    {"amTopLeft", amTopLeft},         {"amTopCenter", amTopCenter},
    {"amTopRight", amTopRight},       {"amCenterLeft", amCenterLeft},
    {"amCenter", amCenter},           {"amCenterRight", amCenterRight},
    {"amButtomLeft", amButtomLeft},   {"amButtomCenter", amButtomCenter},
    {"amButtomRight", amButtomRight}};
const NameTable<TStringAlign> kStringAligns{
    {"saLeft", saLeft}, {"saCenter", saCenter}, {"saRight", saRight}};
const NameTable<TWrapMode> kWrapModes{{"wmManual", wmManual}, {"wmTile", wmTile}};
const NameTable<TCropOrientation> kCropOrientations{
    {"coFit", coFit}, {"coHorizontal", coHorizontal}, {"coVertical", coVertical}};
const NameTable<ConvertMode> kConvertModes{{"cmMiniMode", cmMiniMode},
                                           {"cmNormalMode", cmNormalMode}};
const NameTable<TMetadataStrip> kMetadataStrips{{"gps", mdsGps}, {"all", mdsAll}};

void readBySize(ObjReader& r, TBySizeInfo& s) {
  r.real("Width", s.Width);
  r.real("Height", s.Height);
  r.integer("Unit", s.Unit);
  r.integer("Resolution", s.Resolution);
  r.integer("Rule", s.Rule);
  r.boolean("Switch", s.Switch);
  r.integer("Mode", s.Mode);
  r.integer("Filter", s.Filter);
  r.integer("Background", s.Background);
}

void readResize(ObjReader& r, TResizeInfo& info) {
  if (r.has("ResizeType")) {
    const QJsonValue v = r.value("ResizeType");
    if (v.isDouble()) {
      if (v.toDouble() == 255)
        info.ResizeType = rtNone;
      else
        r.fail("ResizeType", QStringLiteral("expected rtBySize, rtByPercent or 255, got %1")
                                 .arg(v.toDouble()));
    } else {
      r.enumeration("ResizeType", info.ResizeType, kResizeTypes);
    }
  }
  if (info.ResizeType == rtBySize) {
    TBySizeInfo s;
    if (r.object("PInfo", [&](ObjReader& sub) { readBySize(sub, s); })) info.PInfo = s;
  } else if (info.ResizeType == rtByPercent) {
    TByPercentInfo p;
    if (r.object("PInfo", [&](ObjReader& sub) {
          sub.integer("Percent", p.Percent);
          sub.integer("Filter", p.Filter);
        }))
      info.PInfo = p;
  } else if (r.has("PInfo")) {
    r.fail("PInfo", QStringLiteral("must be null when ResizeType is 255"));
  }
  r.integer("Width", info.Width);
  r.integer("Height", info.Height);
}

void readShadow(ObjReader& r, TShadowInfo& s) {
  r.integer("Angle", s.Angle);
  r.integer("Distance", s.Distance);
  r.integer("Opacity", s.Opacity);
  r.real("Blur", s.Blur);
  r.integer("Color", s.Color);
}

void readAlign(ObjReader& r, TAlignInfo& a) {
  r.enumeration("ModeIdx", a.ModeIdx, kAlignModes);
  r.integer("OffsetX", a.OffsetX);
  r.integer("OffsetY", a.OffsetY);
}

void readTextInfo(ObjReader& r, TTextInfo& t) {
  r.stringList("Text", t.Text);
  r.boolean("EdgeEnable", t.EdgeEnable);
  r.real("EdgeThickness", t.EdgeThickness);
  r.integer("EdgeColor", t.EdgeColor);
  r.string("FontName", t.FontName);
  r.integer("FontColor", t.FontColor);
  r.integer("FontStyle", t.FontStyle);
  r.enumeration("FontAlign", t.FontAlign, kStringAligns);
  r.integer("Count", t.Count);
  r.boolean("IsPre", t.IsPre);
  if (r.has("WarterMarkList")) {
    const QJsonValue v = r.value("WarterMarkList");
    const QString where = r.keyPath("WarterMarkList");
    if (!v.isArray()) {
      r.fail(where, QStringLiteral("expected an array of arrays of strings, got ") + typeName(v));
      return;
    }
    const QJsonArray arr = v.toArray();
    t.WarterMarkList.clear();
    for (qsizetype i = 0; i < arr.size() && !r.failed(); ++i) {
      QStringList lines;
      if (r.toStringList(arr[i], where + QStringLiteral("[%1]").arg(i), lines))
        t.WarterMarkList.push_back(lines);
    }
  }
}

void readTextWatermark(ObjReader& r, TTextWatermarkInfo& w) {
  r.object("TextInfo", [&](ObjReader& sub) { readTextInfo(sub, w.TextInfo); });
  r.optional<TShadowInfo>("Shadow", w.Shadow, readShadow);
  r.object("Align", [&](ObjReader& sub) { readAlign(sub, w.Align); });
  r.enumeration("Mode", w.Mode, kWrapModes);
  r.real("Scale", w.Scale);
  r.real("Rotate", w.Rotate);
  r.integer("Gap", w.Gap);
  r.integer("Opacity", w.Opacity);
}

void readImageWatermark(ObjReader& r, TImageWatermarkInfo& w) {
  r.path("ImageFileName", w.ImageFileName);
  r.optional<TShadowInfo>("Shadow", w.Shadow, readShadow);
  r.object("Align", [&](ObjReader& sub) { readAlign(sub, w.Align); });
  r.enumeration("Mode", w.Mode, kWrapModes);
  r.real("Scale", w.Scale);
  r.real("rotate", w.rotate);
  r.integer("Gap", w.Gap);
  r.integer("Opacity", w.Opacity);
}

void readWatermark(ObjReader& r, TWatermarkInfo& w) {
  r.optional<TTextWatermarkInfo>("TwmInfo", w.TwmInfo, readTextWatermark);
  r.optional<TImageWatermarkInfo>("IwmInfo", w.IwmInfo, readImageWatermark);
}

void readCorrection(ObjReader& r, TCorrectionInfo& c) {
  r.integer("Brightness", c.Brightness);
  r.integer("Contrast", c.Contrast);
  r.integer("Saturation", c.Saturation);
  r.integer("Blur", c.Blur);
  r.integer("Sharpen", c.Sharpen);
  r.boolean("Grayscale", c.Grayscale);
  r.boolean("IsPre", c.IsPre);
}

void readCrop(ObjReader& r, TCropInfo& c) {
  r.optional<TCropAutoInfo>("PCropAuto", c.PCropAuto, [](ObjReader& s, TCropAutoInfo& a) {
    s.integer("RatioIdx", a.RatioIdx);
    s.integer("ScaleWidth", a.ScaleWidth);
    s.integer("ScaleHeight", a.ScaleHeight);
    s.enumeration("Orientation", a.Orientation, kCropOrientations);
  });
  r.optional<TCropManualInfo>("PCropManual", c.PCropManual, [](ObjReader& s, TCropManualInfo& m) {
    s.integer("Top", m.Top);
    s.integer("Left", m.Left);
    s.integer("Width", m.Width);
    s.integer("Height", m.Height);
  });
}

void readBorder(ObjReader& r, TBorderInfo& b) {
  r.integer("Left", b.Left);
  r.integer("Right", b.Right);
  r.integer("Top", b.Top);
  r.integer("Bottom", b.Bottom);
  r.integer("Color", b.Color);
  r.integer("BorderMethod", b.BorderMethod);
  r.boolean("ApplyBorder", b.ApplyBorder);
  r.boolean("Mode", b.Mode);
}

void readRotateList(ObjReader& r, TRotateInfoList& list) {
  if (!r.has("InfoList")) return;
  const QJsonValue v = r.value("InfoList");
  const QString where = r.keyPath("InfoList");
  if (!v.isArray()) {
    r.fail(where, QStringLiteral("expected an array of objects, got ") + typeName(v));
    return;
  }
  const QJsonArray arr = v.toArray();
  for (qsizetype i = 0; i < arr.size() && !r.failed(); ++i) {
    const QString itemPath = where + QStringLiteral("[%1]").arg(i);
    if (!arr[i].isObject()) {
      r.fail(itemPath, QStringLiteral("expected an object, got ") + typeName(arr[i]));
      return;
    }
    TRotateInfo info;
    ObjReader item = r.child(arr[i].toObject(), itemPath);
    item.path("FileName", info.FileName);
    item.real("Rotate", info.Rotate);
    item.finish();
    if (r.failed()) return;
    list.InfoList.push_back(info);
  }
}

void readFormatInfo(ObjReader& r, TImageFormat format, TFormatInfo& out) {
  const auto read = [&](auto record, const auto& fill) {
    if (r.object("PFormatInfo", [&](ObjReader& s) { fill(s, record); })) out = record;
  };
  switch (format) {
    case ifJpg:
      read(TJpegInfo{}, [](ObjReader& s, TJpegInfo& f) {
        s.integer("Quality", f.Quality);
        s.integer("Dpi", f.Dpi);
        s.integer("Smooth", f.Smooth);
        s.boolean("OptimalHuffman", f.OptimalHuffman);
        s.boolean("Progressive", f.Progressive);
        s.boolean("UpdateExifThumbnail", f.UpdateExifThumbnail);
        s.boolean("KeepIptc", f.KeepIptc);
      });
      break;
    case ifBmp:
      read(TBmpInfo{}, [](ObjReader& s, TBmpInfo& f) {
        s.integer("ColorMode", f.ColorMode);
        s.integer("Compression", f.Compression);
      });
      break;
    case ifPng:
      read(TPngInfo{}, [](ObjReader& s, TPngInfo& f) {
        s.integer("ColorMode", f.ColorMode);
        s.integer("Compression", f.Compression);
        s.integer("Filter", f.Filter);
        s.boolean("Interlaced", f.Interlaced);
      });
      break;
    case ifPdf:
      read(TPdfFormatInfo{}, [](ObjReader& s, TPdfFormatInfo& f) {
        s.integer("Compression", f.Compression);
        s.integer("PageW", f.PageW);
        s.integer("pageH", f.pageH);
        s.string("Author", f.Author);
        s.string("Creator", f.Creator);
        s.string("KeyWords", f.KeyWords);
        s.string("Producer", f.Producer);
        s.string("Subject", f.Subject);
        s.string("Title", f.Title);
      });
      break;
    case ifTga:
      read(TTgaInfo{}, [](ObjReader& s, TTgaInfo& f) {
        s.integer("ColorMode", f.ColorMode);
        s.integer("Compressed", f.Compressed);
        s.real("AspectRatio", f.AspectRatio);
      });
      break;
    case ifTiff:
      read(TTiffInfo{}, [](ObjReader& s, TTiffInfo& f) {
        s.integer("Compression", f.Compression);
        s.integer("ColorMode", f.ColorMode);
        s.integer("JpegQuality", f.JpegQuality);
        s.integer("ZipLevel", f.ZipLevel);
        s.boolean("UpdateExifThumbnail", f.UpdateExifThumbnail);
        s.boolean("KeepIptc", f.KeepIptc);
      });
      break;
    case ifGif:
      read(TGifInfo{}, [](ObjReader& s, TGifInfo& f) {
        s.integer("DelayTime", f.DelayTime);
        s.boolean("Animated", f.Animated);
        s.boolean("Interlaced", f.Interlaced);
      });
      break;
    case ifPsd:
      read(TPsdInfo{}, [](ObjReader& s, TPsdInfo& f) { s.integer("ColorMode", f.ColorMode); });
      break;
    case ifPcx:
      read(TPcxInfo{}, [](ObjReader& s, TPcxInfo& f) {
        s.integer("Compression", f.Compression);
        s.integer("ColorMode", f.ColorMode);
      });
      break;
    case ifIco:
      read(TIcoInfo{}, [](ObjReader& s, TIcoInfo& f) {
        s.boolean("IncludeLowColor", f.IncludeLowColor);
        s.boolean("AutoSizes", f.AutoSizes);
        s.integer("SizeMask", f.SizeMask);
      });
      break;
  }
}

struct AnswerKey {
  const char* key;
  MessageId id;
  NameTable<int> answers;
};

void readAnswers(ObjReader& r, JobFile& job) {
  static const std::vector<AnswerKey> kKeys{
      {"SourceMissingBeforeRun", MessageId::SourceMissingBeforeRun,
       {{"OK", mrOk}, {"Cancel", mrCancel}}},
      {"SourceMissingDuringRun", MessageId::SourceMissingDuringRun,
       {{"Yes", mrYes}, {"No", mrNo}}},
      {"SizeExceeded", MessageId::SizeExceeded, {{"OK", mrOk}, {"Cancel", mrCancel}}},
      {"CantOverwrite", MessageId::CantOverwrite, {{"Yes", mrYes}, {"No", mrNo}}},
  };
  for (const AnswerKey& k : kKeys) {
    int answer = mrNone;
    if (r.enumeration(k.key, answer, k.answers)) job.Answers[k.id] = answer;
  }
  int sameName = mrNone;
  if (r.enumeration("SameName", sameName,
                    NameTable<int>{{"Rename", mrRename},
                                   {"Overwrite", mrOverwrite},
                                   {"Skip", mrSkip},
                                   {"Cancel", mrCancel}}))
    job.SameNameAnswer = sameName;
}

// The first key that appears twice in one object of valid JSON text, as "outer.key", or empty.
// (The JSON reader keeps the last of them without a word; a job must say each thing once.)
QString firstDuplicateKey(const QByteArray& json) {
  struct Level {
    bool object = false;
    QSet<QByteArray> keys;
    QByteArray name;  // the key this value belongs to
  };
  std::vector<Level> levels;
  QByteArray lastString;
  bool expectKey = false;
  QByteArray pendingKey;
  for (qsizetype i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      QByteArray text;
      for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) text.append(json[i++]);
        text.append(json[i]);
      }
      if (expectKey && !levels.empty() && levels.back().object) {
        if (levels.back().keys.contains(text)) {
          QByteArray path;
          for (const Level& l : levels)
            if (!l.name.isEmpty()) path += l.name + '.';
          return QString::fromUtf8(path + text);
        }
        levels.back().keys.insert(text);
        pendingKey = text;
        expectKey = false;
      }
    } else if (c == '{' || c == '[') {
      levels.push_back(Level{c == '{', {}, pendingKey});
      pendingKey.clear();
      expectKey = c == '{';
    } else if (c == '}' || c == ']') {
      if (!levels.empty()) levels.pop_back();
      pendingKey.clear();
    } else if (c == ',') {
      expectKey = !levels.empty() && levels.back().object;
      pendingKey.clear();
    }
  }
  return {};
}

// A path with a NUL character would be cut short by every file function.
bool holdsNul(const QStringList& paths) {
  for (const QString& p : paths)
    if (p.contains(QChar(u'\0'))) return true;
  return false;
}

}  // namespace

bool ParseJob(const QByteArray& json, const QString& baseDir, JobFile& job, QString& error) {
  error.clear();
  job = JobFile{};
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    error = QStringLiteral("not valid JSON at offset %1: %2")
                .arg(parseError.offset)
                .arg(parseError.errorString());
    return false;
  }
  if (!doc.isObject()) {
    error = QStringLiteral("the job must be a JSON object");
    return false;
  }
  if (const QString key = firstDuplicateKey(json); !key.isEmpty()) {
    error = QStringLiteral("%1: given twice").arg(key);
    return false;
  }

  ObjReader r(doc.object(), QString(), error, baseDir);
  TConvertInfo& info = job.Job;
  r.string("ProgramName", info.ProgramName);
  r.path("DesFolder", info.DesFolder);
  r.string("EdtName", info.EdtName);
  r.enumeration("Format", info.Format, kFormats);
  if (r.stringList("SrcFiles", info.SrcFiles))
    for (QString& p : info.SrcFiles) p = r.resolve(p);
  if (r.stringList("DesFiles", info.DesFiles))
    for (QString& p : info.DesFiles)
      if (p != kSkipEntry) p = r.resolve(p);
  if (holdsNul(info.SrcFiles)) r.fail("SrcFiles", QStringLiteral("a path holds a NUL character"));
  if (holdsNul(info.DesFiles)) r.fail("DesFiles", QStringLiteral("a path holds a NUL character"));
  if (info.DesFolder.contains(QChar(u'\0')))
    r.fail("DesFolder", QStringLiteral("the path holds a NUL character"));
  info.ImageCount = static_cast<std::int32_t>(info.SrcFiles.size());
  r.integer("ImageCount", info.ImageCount);
  readFormatInfo(r, info.Format, info.PFormatInfo);
  r.optional<TResizeInfo>("PSizeInfo", info.PSizeInfo, readResize);
  r.optional<TRotateInfoList>("PRotate", info.PRotate, readRotateList);
  r.optional<TWatermarkInfo>("PWMInfo", info.PWMInfo, readWatermark);
  if (info.PWMInfo && info.PWMInfo->TwmInfo)
    if (const QString reason = CheckWatermarkText(info.PWMInfo->TwmInfo->TextInfo); !reason.isEmpty())
      r.fail("PWMInfo", reason);
  r.optional<TCorrectionInfo>("PCorrect", info.PCorrect, readCorrection);
  r.optional<TBorderInfo>("PBorder", info.PBorder, readBorder);
  r.optional<TCropInfo>("PCrop", info.PCrop, readCrop);
  r.integer("PreNameIdx", info.PreNameIdx);
  r.integer("sufNameIdx", info.sufNameIdx);
  r.boolean("InOneDoc", info.InOneDoc);
  r.enumeration("ConvertMode", info.ConvertMode, kConvertModes);
  if (TMetadataStrip strip{}; r.enumeration("StripMetadata", strip, kMetadataStrips))
    info.StripMetadata = strip;
  r.object("Answers", [&](ObjReader& sub) { readAnswers(sub, job); });
  int cancelAfter = 0;
  if (r.integer("CancelAfter", cancelAfter)) {
    if (cancelAfter < 0)
      r.fail("CancelAfter", QStringLiteral("must not be negative"));
    else
      job.CancelAfter = cancelAfter;
  }
  r.finish();
  return error.isEmpty();
}

bool ReadJobFile(const QString& path, JobFile& job, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  // Read with a ceiling: a job is a few kilobytes, and a path such as /dev/zero or a pipe would
  // otherwise be read until memory runs out.
  constexpr qint64 kMaxJobFileSize = 64 * 1024 * 1024;
  const QByteArray bytes = file.read(kMaxJobFileSize + 1);
  if (bytes.size() > kMaxJobFileSize) {
    error = QStringLiteral("larger than %1 MiB: not a job file").arg(kMaxJobFileSize / (1024 * 1024));
    return false;
  }
  return ParseJob(bytes, QFileInfo(path).absolutePath(), job, error);
}

}  // namespace talvenor
