// TForm1: mini mode's small window. It converts the files of the command line with a stored
// profile into "Talvenor Converted" beside the first file, opens that folder and ends.
//
// The window (383 x 83 at the least) sits at the bottom-right corner of the screen's work area,
// above other windows, with the current file across the top and the progress bar and Cancel
// below. Cancel and closing the window stop the run through the engine (the output being written
// is abandoned, no temporary file stays) and end with meCancelled. Every refusal (command line,
// store, profile, destination) is shown (caption: the application title) and ends with
// meRefused; see mini_job.h for the command line and the exit statuses.
//
// The window is the engine's ProgressSink in mini mode. It includes nothing of the main window.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "common/app_locations.h"
#include "mini_job.h"
#include "progress.h"
#include "prompter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace talvenor {
class TPBImageManager;
}

namespace talvenor::ui {

class TForm1 : public QWidget, public ProgressSink {
  Q_OBJECT
 public:
  struct Options {
    AppLocations Where;
    QStringList Arguments;         // the arguments after "mini"
    Prompter* Messages = nullptr;  // null: message boxes
    // Opens the destination folder; null: the desktop's file manager.
    std::function<bool(const QString& folder)> OpenFolder;
    bool ApplySkin = true;
  };

  explicit TForm1(Options options, QWidget* parent = nullptr);
  ~TForm1() override;

  // Shows the window, converts, opens the folder; returns the exit status (MiniExit).
  int run();

  QLabel* fileLabel() const { return m_label; }           // lbl_FileName
  QProgressBar* progressBar() const { return m_bar; }     // ProgressBar1
  QPushButton* cancelButton() const { return m_cancel; }  // btn_cancel
  bool running() const { return m_running; }

  // ---- ProgressSink (mini mode) ----
  void begin(int, const QString&) override {}
  void step(int) override {}
  bool isCancelled() const override { return m_cancelled; }
  void end() override {}
  void processEvents() override;
  void miniStep() override;
  void setMiniLabel(const QString& text) override;
  int miniLabelWidth() const override;
  int textWidth(const QString& text) const override;

 signals:
  void started();  // the conversion is about to begin

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int StartConvert();
  int refuse(const QString& text);
  void placeAtCorner();

  Options m_options;
  std::unique_ptr<Prompter> m_ownMessages;
  Prompter* m_messages = nullptr;
  QLabel* m_label = nullptr;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_cancelled = false;
  bool m_running = false;
};

// Runs mini mode as the whole program: returns the exit status.
int RunMiniMode(TForm1::Options options);

}  // namespace talvenor::ui
