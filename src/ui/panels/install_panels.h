// Puts the panel set into the main window's frame: the task list and the option pages into
// their slots, the destination rules onto the frame's destination bar (Browse opens the folder
// chooser), the frame's "Convert to" items in step with the format buttons, the resize presets
// of the window's resize manager, and the output-information line under the image area.
#pragma once

namespace talvenor::ui {

class PanelSet;
class TMainForm;

// The set is a child of `window` and lives as long as it.
PanelSet* InstallPanelSet(TMainForm& window);

}  // namespace talvenor::ui
