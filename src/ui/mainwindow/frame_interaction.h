// The window's progress for long work, as the frame needs it: the engine's ProgressSink plus a
// way to ask the running work to stop (closing the window during a run).
//
// DialogProgress drives the progress window of the dialogs folder (WindowProgress/TprocessDlg):
// askStop() presses its Cancel, so a conversion asks "Are you sure you want to stop
// converting?" first, exactly as the window's own Cancel, Esc and close button do.
#pragma once

#include "dialogs/window_progress.h"
#include "progress.h"

class QWidget;

namespace talvenor::ui {

inline const QString kCaption = QStringLiteral("Talvenor");

class StoppableProgress : public ProgressSink {
 public:
  // Asks to stop the running work (may ask the user first); true when it will stop.
  virtual bool askStop() = 0;
};

class DialogProgress : public StoppableProgress {
 public:
  explicit DialogProgress(QWidget* parent) : m_progress(parent) {}
  void begin(int count, const QString& text) override { m_progress.begin(count, text); }
  void step(int increment) override { m_progress.step(increment); }
  bool isCancelled() const override { return m_progress.isCancelled(); }
  void end() override { m_progress.end(); }
  void processEvents() override { m_progress.processEvents(); }
  void miniStep() override {}
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return m_progress.miniLabelWidth(); }
  int textWidth(const QString& text) const override { return m_progress.textWidth(text); }
  void sourceFailed(int index, const QString& path, const QString& reason) override {
    m_progress.sourceFailed(index, path, reason);
  }
  bool askStop() override;

  WindowProgress& window() { return m_progress; }

 private:
  WindowProgress m_progress;
};

}  // namespace talvenor::ui
