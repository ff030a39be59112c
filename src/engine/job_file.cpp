#include "job_file.h"

#include <vector>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include "local_files.h"
#include "record_json.h"
#include "scripted_interaction.h"
#include "utility.h"
#include "watermark_step.h"

namespace talvenor {

void JobFile::applyTo(ScriptedInteraction& interaction) const {
  for (const auto& [id, answer] : Answers) interaction.setAnswer(id, answer);
  if (SameNameAnswer) interaction.setSameNameAnswer(*SameNameAnswer);
  interaction.setCancelAfter(CancelAfter);
}

namespace {

using ObjReader = JsonObjectReader;

struct AnswerKey {
  const char* key;
  MessageId id;
  std::vector<fields::ValueName> answers;
};

void readAnswers(ObjReader& r, JobFile& job) {
  static const std::vector<AnswerKey> kKeys{
      {"SourceMissingBeforeRun",
       MessageId::SourceMissingBeforeRun,
       {{mrOk, "OK"}, {mrCancel, "Cancel"}}},
      {"SourceMissingDuringRun", MessageId::SourceMissingDuringRun, {{mrYes, "Yes"}, {mrNo, "No"}}},
      {"SizeExceeded", MessageId::SizeExceeded, {{mrOk, "OK"}, {mrCancel, "Cancel"}}},
      {"CantOverwrite", MessageId::CantOverwrite, {{mrYes, "Yes"}, {mrNo, "No"}}},
  };
  for (const AnswerKey& k : kKeys) {
    std::int64_t answer = mrNone;
    if (r.enumeration(k.key, answer, k.answers)) job.Answers[k.id] = static_cast<int>(answer);
  }
  static const fields::ValueName kSameName[] = {
      {mrRename, "Rename"}, {mrOverwrite, "Overwrite"}, {mrSkip, "Skip"}, {mrCancel, "Cancel"}};
  std::int64_t sameName = mrNone;
  if (r.enumeration("SameName", sameName, kSameName))
    job.SameNameAnswer = static_cast<int>(sameName);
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

// JSON text is UTF-8, but a job written by a script may hold a file name's bytes as the disk has
// them. Each byte outside valid UTF-8 reaches the JSON reader as the \u escape of the code unit
// that keeps it (local_files.h), so that such a name names its file.
QByteArray escapeRawBytes(const QByteArray& json) {
  const QString text = DecodeFileName(json);
  if (!HoldsRawBytes(text)) return json;
  QString escaped;
  escaped.reserve(text.size() + 64);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    const bool kept = u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
    if (kept)
      escaped += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
    else
      escaped += text[i];
  }
  return escaped.toUtf8();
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
  const QJsonDocument doc = QJsonDocument::fromJson(escapeRawBytes(json), &parseError);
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
  fields::ReadJsonFields(r, info);
  if (doc.object().value(QLatin1String("ImageCount")).isNull() ||
      doc.object().value(QLatin1String("ImageCount")).isUndefined())
    info.ImageCount = static_cast<std::int32_t>(info.SrcFiles.size());
  if (holdsNul(info.SrcFiles)) r.fail("SrcFiles", QStringLiteral("a path holds a NUL character"));
  if (holdsNul(info.DesFiles)) r.fail("DesFiles", QStringLiteral("a path holds a NUL character"));
  if (info.DesFolder.contains(QChar(u'\0')))
    r.fail("DesFolder", QStringLiteral("the path holds a NUL character"));
  if (info.PWMInfo && info.PWMInfo->TwmInfo)
    if (const QString reason = CheckWatermarkText(info.PWMInfo->TwmInfo->TextInfo);
        !reason.isEmpty())
      r.fail("PWMInfo", reason);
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
  QFile file;
  QString why;
  if (!OpenFile(file, path, QIODevice::ReadOnly, &why)) {
    error = QStringLiteral("cannot read %1: %2").arg(path, why);
    return false;
  }
  // Read with a ceiling: a job is a few kilobytes, and a path such as /dev/zero or a pipe would
  // otherwise be read until memory runs out.
  constexpr qint64 kMaxJobFileSize = 64 * 1024 * 1024;
  const QByteArray bytes = file.read(kMaxJobFileSize + 1);
  if (bytes.size() > kMaxJobFileSize) {
    error =
        QStringLiteral("larger than %1 MiB: not a job file").arg(kMaxJobFileSize / (1024 * 1024));
    return false;
  }
  const QString folder = FolderOf(AbsoluteFilePath(path));
  return ParseJob(bytes, folder.isEmpty() ? QStringLiteral("/") : folder, job, error);
}

}  // namespace talvenor
