// Every command of the main window's menus, created in one place.
//
// The window builds its menu bar from these actions; the parts of the window that carry out a
// command connect to the action's triggered signal (the image list to add/remove, the panel set
// to the format items, and so on). Actions nobody has connected yet stay visible and do nothing.
// The actions are children of the window, so the busy guard holds them off during long work.
#pragma once

#include <array>

#include <QObject>

#include "records.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

namespace talvenor::ui {

// The formats the window offers, in TImageFormat order ("Jpeg" .. "Psd").
constexpr int kWindowFormatCount = 8;
QString FormatName(TImageFormat format);

struct MainActions {
  // "&File": list commands and the end of the program.
  QAction* add = nullptr;         // "&Add"
  QAction* addFolder = nullptr;   // "Add &Folder"
  QAction* addFromUrl = nullptr;  // "Add from &URL"
  QAction* remove = nullptr;      // "Remove"
  QAction* removeAll = nullptr;   // "&Remove All"
  QAction* exit = nullptr;        // "Ex&it"
  // "Convert &to": one checkable item per format, in format order, exclusive.
  std::array<QAction*, kWindowFormatCount> convertTo{};
  QActionGroup* formatGroup = nullptr;
  // "&Options"
  QAction* chooseSkin = nullptr;           // "Choose &Skin"
  QAction* alwaysShowCompleted = nullptr;  // "Always show conversion completed dialog"
  // "&Help"
  QAction* help = nullptr;      // "Help"
  QAction* feedback = nullptr;  // "Submit Feedback"
  QAction* homePage = nullptr;  // "Home Page"
  QAction* about = nullptr;     // "About"
  // The convert picture's command (the button and Ctrl+Return).
  QAction* convert = nullptr;

  QMenu* fileMenu = nullptr;
  QMenu* convertToMenu = nullptr;
  QMenu* optionsMenu = nullptr;
  QMenu* helpMenu = nullptr;

  // Creates the actions as children of `window` and fills its menu bar.
  void create(QMainWindow* window);
};

}  // namespace talvenor::ui
