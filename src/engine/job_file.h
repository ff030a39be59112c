// Reading a conversion job from a JSON file (talvenor-cli run, tests, other tools).
//
// Keys are the field names of the records (records.h): "Format", "DesFolder", "EdtName",
// "ImageCount", "SrcFiles", "DesFiles" (the literal "skip" allowed), "InOneDoc", "PFormatInfo",
// "PSizeInfo", "PRotate", "PWMInfo", "PCorrect", "PBorder", "PCrop", and the rest of TConvertInfo;
// nested records by their field names. Enumerations by their value names ("ifJpg", "rtBySize",
// "amCenter", "wmTile", "coFit", "saLeft"); ResizeType also as the number 255 (no resize).
// PInfo of PSizeInfo is read by the ResizeType, PFormatInfo by the job's Format. Colours and font
// styles are integers. A missing key or null leaves the field nil (or at its default).
// "ImageCount" defaults to the number of sources. Relative paths are taken from the folder of
// the job file.
//
// Besides the job: "Answers" (the scripted answer to each kind of question) and "CancelAfter"
// (press the progress window's Cancel after that many converted sources).
//
// Errors: a malformed file gives false and a message naming the key and the problem
// ("PSizeInfo.PInfo.Rule: expected an integer, got a string"). Unknown keys are errors too.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

#include "prompter.h"
#include "records.h"

namespace talvenor {

class ScriptedInteraction;

struct JobFile {
  TConvertInfo Job;
  std::map<MessageId, int> Answers;   // modal results by question
  std::optional<int> SameNameAnswer;  // mrRename, mrOverwrite, mrSkip or mrCancel
  std::optional<int> CancelAfter;

  // Gives the scripted answers and the cancel point to `interaction`.
  void applyTo(ScriptedInteraction& interaction) const;
};

// Parses a job; `baseDir` resolves relative paths. False with `error` set when malformed.
bool ParseJob(const QByteArray& json, const QString& baseDir, JobFile& job, QString& error);
// Reads and parses the file at `path`.
bool ReadJobFile(const QString& path, JobFile& job, QString& error);

}  // namespace talvenor
