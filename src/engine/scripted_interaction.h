// ScriptedInteraction: a Prompter and ProgressSink that answers from a script instead of a user.
//
// Used by the tests and by talvenor-cli. Each kind of question has one scripted answer, applied
// every time it is asked; a question without a scripted answer gets the safe answer (skip the
// missing source, continue despite the size, rename rather than overwrite) and the record says
// it was defaulted. Messages with only an OK button are answered OK. CancelAfter(n) presses the
// progress window's Cancel during the first processEvents after n sources were counted (n steps).
// Every message and same-name question is recorded in order; an optional observer sees each
// record as it happens (the CLI prints them).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QStringList>

#include "progress.h"
#include "prompter.h"

namespace talvenor {

class ScriptedInteraction : public Prompter, public ProgressSink {
 public:
  struct Record {
    MessageKind Kind = MessageKind::Information;
    MessageId Id = MessageId::Other;
    bool SameName = false;  // the same-name window rather than a message box
    QString Text;           // message text, or the file name of the same-name window
    int Answer = mrNone;
    bool Defaulted = false;  // no scripted answer: the safe answer was taken
  };

  // ---- Script ----
  void setAnswer(MessageId id, int modalResult) { m_answers[id] = modalResult; }
  void setSameNameAnswer(int choice, bool applyToAll = false) {
    m_sameName = SameNameAnswer{choice, applyToAll};
  }
  void setCancelAfter(std::optional<int> steps) { m_cancelAfter = steps; }
  void setObserver(std::function<void(const Record&)> observer) {
    m_observer = std::move(observer);
  }
  void setMiniLabelWidth(int pixels) { m_labelWidth = pixels; }

  // The safe answer of a question (what an unanswered question gets).
  static int safeAnswer(MessageId id);

  // ---- What happened ----
  const std::vector<Record>& records() const { return m_records; }
  std::vector<Record> recordsWithId(MessageId id) const;
  int begins() const { return m_begins; }  // progress windows opened
  int ends() const { return m_ends; }
  int steps() const { return m_steps; }  // total normal-mode steps
  int miniSteps() const { return m_miniSteps; }
  QString beginText() const { return m_beginText; }
  int beginCount() const { return m_beginCount; }
  const QStringList& miniLabels() const { return m_miniLabels; }
  bool windowOpen() const { return m_open; }

  // ---- Prompter ----
  int showMessage(const Message& message) override;
  SameNameAnswer askSameName(const QString& tip, const QString& fileName,
                             bool showApplyToAll) override;

  // ---- ProgressSink ----
  void begin(int count, const QString& text) override;
  void step(int increment) override;
  bool isCancelled() const override { return m_cancelled; }
  void end() override;
  void processEvents() override;
  void miniStep() override { ++m_miniSteps; }
  void setMiniLabel(const QString& text) override { m_miniLabels << text; }
  int miniLabelWidth() const override { return m_labelWidth; }
  // Every character counts 7 pixels: a stable measure for tests without fonts.
  int textWidth(const QString& text) const override { return 7 * static_cast<int>(text.size()); }

 private:
  void record(Record r);

  std::map<MessageId, int> m_answers;
  std::optional<SameNameAnswer> m_sameName;
  std::optional<int> m_cancelAfter;
  std::function<void(const Record&)> m_observer;
  std::vector<Record> m_records;
  int m_labelWidth = 420;
  int m_begins = 0, m_ends = 0, m_steps = 0, m_stepsThisWindow = 0, m_miniSteps = 0;
  int m_beginCount = 0;
  QString m_beginText;
  QStringList m_miniLabels;
  bool m_open = false;
  bool m_cancelled = false;
};

}  // namespace talvenor
