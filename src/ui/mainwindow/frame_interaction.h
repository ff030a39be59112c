// The window's plain answers to the engine's questions and its plain progress window, used
// until the dialogs of the dialogs/ folder take over (TMainForm::setInteraction).
//
// FramePrompter shows message boxes with the caption "Talvenor" and asks the same-name question
// with Rename/Overwrite/Skip/Cancel buttons. FrameProgress is a progress dialog whose Cancel,
// Esc and close button all ask to stop; askStop() is what the window calls when it is closed
// during a run.
#pragma once

#include <QPointer>

#include "progress.h"
#include "prompter.h"

class QProgressDialog;
class QWidget;

namespace talvenor::ui {

inline const QString kCaption = QStringLiteral("Talvenor");

class FramePrompter : public Prompter {
 public:
  explicit FramePrompter(QWidget* parent) : m_parent(parent) {}
  int showMessage(const Message& message) override;
  SameNameAnswer askSameName(const QString& tip, const QString& fileName,
                             bool showApplyToAll) override;

 private:
  QPointer<QWidget> m_parent;
};

// A progress window that can be stopped; what the window needs besides ProgressSink.
class StoppableProgress : public ProgressSink {
 public:
  // Asks to stop the running work (may ask the user first); true when it will stop.
  virtual bool askStop() = 0;
};

class FrameProgress : public StoppableProgress {
 public:
  explicit FrameProgress(QWidget* parent) : m_parent(parent) {}
  ~FrameProgress() override;
  void begin(int count, const QString& text) override;
  void step(int increment) override;
  bool isCancelled() const override { return m_cancelled; }
  void end() override;
  void processEvents() override;
  void miniStep() override {}
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return 300; }
  int textWidth(const QString& text) const override;
  bool askStop() override;

 private:
  QPointer<QWidget> m_parent;
  QPointer<QProgressDialog> m_dialog;
  bool m_cancelled = false;
  bool m_asking = false;
};

}  // namespace talvenor::ui
