#include "job_file.h"

#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "record_json.h"
#include "scripted_interaction.h"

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
      {"SourceMissingBeforeRun", MessageId::SourceMissingBeforeRun,
       {{mrOk, "OK"}, {mrCancel, "Cancel"}}},
      {"SourceMissingDuringRun", MessageId::SourceMissingDuringRun,
       {{mrYes, "Yes"}, {mrNo, "No"}}},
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

  ObjReader r(doc.object(), QString(), error, baseDir);
  TConvertInfo& info = job.Job;
  fields::ReadJsonFields(r, info);
  if (doc.object().value(QLatin1String("ImageCount")).isNull() ||
      doc.object().value(QLatin1String("ImageCount")).isUndefined())
    info.ImageCount = static_cast<std::int32_t>(info.SrcFiles.size());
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
