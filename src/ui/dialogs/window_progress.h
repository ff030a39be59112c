// WindowProgress: the engine's progress (ProgressSink) shown in a TprocessDlg.
//
// Use: hand it to TPBImageManager with a WindowPrompter (see window_prompter.h). begin() creates
// and shows the progress window over `parent`, step() advances it, isCancelled() reads its Cancel
// flag, end() deletes it; processEvents() lets window events run (the only moment Cancel can be
// pressed). The same object serves long operations of the window (adding, downloading,
// rotating): begin(count, "Loading...") ... end().
//
// The mini-mode calls (miniStep, setMiniLabel) do nothing here: the mini window is its own sink.
// textWidth measures with the application font, miniLabelWidth is 0.
#pragma once

#include <QPointer>
#include <QWidget>

#include "process_dlg.h"
#include "progress.h"

namespace talvenor {

class WindowProgress : public ProgressSink {
 public:
  explicit WindowProgress(QWidget* parent = nullptr) : m_parent(parent) {}
  ~WindowProgress() override;

  void begin(int count, const QString& text) override;
  void step(int increment) override;
  bool isCancelled() const override;
  void end() override;
  void processEvents() override;

  void miniStep() override {}
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return 0; }
  int textWidth(const QString& text) const override;

  // The open progress window, or nullptr between end() and the next begin().
  TprocessDlg* dialog() const { return m_dialog.data(); }

 private:
  QPointer<QWidget> m_parent;
  QPointer<TprocessDlg> m_dialog;  // owned; also a child of m_parent
};

}  // namespace talvenor
