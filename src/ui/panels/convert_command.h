// The convert command of the main window (the convert picture, the "Convert" action and
// Ctrl+Return): checks the rename pattern and the destination, assembles the job from the
// image list (in list order) and the panels, runs it under the busy guard, shows the completion
// window and then the sources that failed, and remembers the destination.
#pragma once

#include <QObject>

namespace talvenor::ui {

class PanelSet;
class TMainForm;

class ConvertCommand : public QObject {
 public:
  ConvertCommand(TMainForm& window, PanelSet& panels);
  // One run of the command; false when a check refused or nothing was converted.
  bool run();

 private:
  TMainForm& m_window;
  PanelSet& m_panels;
};

// Connects the window's convert action to a command owned by the window.
ConvertCommand* InstallConvertCommand(TMainForm& window, PanelSet& panels);

}  // namespace talvenor::ui
