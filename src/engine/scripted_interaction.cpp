/*
 * Answers questions from a script and logs them: showMessage and askSameName take the scripted
 * answer or a safe default, and each passes through record, which also feeds the observer. The
 * progress side only counts, and processEvents is the only place where the CancelAfter threshold
 * turns into a cancel.
 */
#include "scripted_interaction.h"

#include <QStringList>

namespace talvenor {

int ScriptedInteraction::safeAnswer(MessageId id) {
  switch (id) {
    case MessageId::SourceMissingBeforeRun:
      return mrOk;  // drop the missing sources
    case MessageId::SourceMissingDuringRun:
      return mrYes;  // skip them
    case MessageId::SizeExceeded:
      return mrOk;  // continue
    case MessageId::CantOverwrite:
      return mrYes;  // rename rather than lose the file
    default:
      return mrOk;
  }
}

std::vector<ScriptedInteraction::Record> ScriptedInteraction::recordsWithId(MessageId id) const {
  std::vector<Record> out;
  for (const Record& r : m_records)
    if (!r.SameName && r.Id == id) out.push_back(r);
  return out;
}

void ScriptedInteraction::record(Record r) {
  m_records.push_back(r);
  if (m_observer) m_observer(m_records.back());
}

int ScriptedInteraction::showMessage(const Message& message) {
  Record r;
  r.Kind = message.Kind;
  r.Id = message.Id;
  r.Text = message.Text;
  // Any button besides OK makes the message a choice; an OK-only box is answered OK even when its
  // Id has a scripted answer.
  const bool choice = (message.Buttons & ~MessageButtons(mbOK)) != 0;
  if (!choice) {
    r.Answer = mrOk;
  } else if (auto it = m_answers.find(message.Id); it != m_answers.end()) {
    r.Answer = it->second;
  } else {
    r.Answer = safeAnswer(message.Id);
    r.Defaulted = true;
  }
  record(r);
  return r.Answer;
}

SameNameAnswer ScriptedInteraction::askSameName(const QString& tip, const QString& fileName,
                                                bool showApplyToAll) {
  Q_UNUSED(tip);
  Record r;
  r.Kind = MessageKind::Confirmation;
  r.SameName = true;
  r.Text = fileName;
  SameNameAnswer answer;
  if (m_sameName) {
    answer = *m_sameName;
  } else {
    answer = SameNameAnswer{mrRename, false};
    r.Defaulted = true;
  }
  // A scripted apply-to-all is dropped where the window would not offer it.
  if (!showApplyToAll) answer.ApplyToAll = false;
  r.Answer = answer.Choice;
  record(r);
  return answer;
}

void ScriptedInteraction::begin(int count, const QString& text) {
  ++m_begins;
  m_open = true;
  m_cancelled = false;
  // Steps are counted per window, so CancelAfter counts within the current window; begin also
  // clears an earlier window's cancel.
  m_stepsThisWindow = 0;
  m_beginCount = count;
  m_beginText = text;
}

void ScriptedInteraction::step(int increment) {
  m_steps += increment;
  m_stepsThisWindow += increment;
}

void ScriptedInteraction::end() {
  ++m_ends;
  m_open = false;
}

void ScriptedInteraction::processEvents() {
  // With CancelAfter(0), the first processEvents of an open window cancels.
  if (m_open && m_cancelAfter && m_stepsThisWindow >= *m_cancelAfter) m_cancelled = true;
}

}  // namespace talvenor
