// WindowProgress: the engine's progress (ProgressSink) and the image list's (ListProgress) shown
// in a TprocessDlg.
//
// Use: hand it to TPBImageManager with a WindowPrompter (see window_prompter.h). begin() creates
// and shows the progress window over `parent`, step() advances it, isCancelled() reads its Cancel
// flag, end() deletes it; processEvents() lets window events run (the only moment Cancel can be
// pressed). The same object serves the image list's adding and downloading (ImageListModel::
// AddImages, UrlDownloader::DownloadImages take it as their ListProgress) and the window's own
// long work such as rotating: begin(count, "Rotating...") ... end().
//
// The mini-mode calls (miniStep, setMiniLabel) do nothing here: the mini window is its own sink.
// textWidth measures with the application font, miniLabelWidth is 0.
#pragma once

#include <QPointer>
#include <QWidget>

#include "list_progress.h"
#include "process_dlg.h"
#include "progress.h"

namespace talvenor {

class WindowProgress : public ProgressSink, public ListProgress {
 public:
  explicit WindowProgress(QWidget* parent = nullptr) : m_parent(parent) {}
  ~WindowProgress() override;

  // Both interfaces share these.
  void begin(int count, const QString& text) override;
  void step(int increment) override;
  bool isCancelled() const override;
  void end() override;
  void processEvents() override;
  void setMaximum(int count) override;  // the list's count once a folder scan knows it

  void miniStep() override {}
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return 0; }
  int textWidth(const QString& text) const override;

  // What the window calls when it is closed during a run: asks as the Cancel button does (a
  // conversion asks "Are you sure you want to stop converting?"). True when the work will stop,
  // also when nothing is running.
  bool askStop();

  // The open progress window, or nullptr between end() and the next begin().
  TprocessDlg* dialog() const { return m_dialog.data(); }

 private:
  QPointer<QWidget> m_parent;
  QPointer<TprocessDlg> m_dialog;  // owned; also a child of m_parent
};

}  // namespace talvenor
