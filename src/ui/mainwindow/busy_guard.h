// One busy state per window for long work on the window's thread (conversion, adding images,
// downloading, rotating thumbnails), which keeps pumping window events while it runs.
//
// While busy, every command of the window is off: the registered roots (the window's central
// widget and menu bar) are disabled, every QAction and QShortcut below the registered windows is
// disabled, registered drop targets refuse drops, and no drag reaches any widget of those windows
// (so a list view that accepts drops on its own needs no registration). Work that ends restores
// exactly the enabled states the commands would have had: an action switched on or off by code
// during the run gets that state back afterwards, not its state from before the run.
//
// Closing the window while busy is the window's business (see TMainForm::closeEvent): it asks
// the running work to stop through requestCancel() and closes once idle() is emitted.
//
// BusyGuard marks one piece of work (scoped; guards nest). GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QObject>
#include <QPointer>

class QAction;
class QShortcut;
class QWidget;

namespace talvenor::ui {

class BusyState : public QObject {
  Q_OBJECT
 public:
  explicit BusyState(QObject* parent = nullptr);
  ~BusyState() override;

  // A widget disabled as a whole while busy (its children keep their own states).
  void addRoot(QWidget* widget);
  // Every QAction that is a descendant of `window` is held off while busy (found at the start
  // of each piece of work, so actions made later count too).
  void addActionOwner(QObject* window);
  // A widget whose acceptDrops is off while busy.
  void addDropTarget(QWidget* widget);

  bool isBusy() const { return m_depth > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The running work's stop request: returns true when the work agreed to stop (a progress
  // window may first ask the user). Set by whoever starts the work, for the guard's duration.
  void setCancelHandler(std::function<bool()> handler) { m_cancel = std::move(handler); }
  // Asks the running work to stop; false when nothing runs, there is no handler, or the user
  // chose to go on.
  bool requestCancel();
  // True when the running work can be asked to stop.
  bool canCancel() const { return isBusy() && static_cast<bool>(m_cancel); }

 signals:
  void busyChanged(bool busy);
  void idle();  // the outermost piece of work has ended

 private:
  friend class BusyGuard;
  std::function<bool()> cancelHandler() const { return m_cancel; }
  void enter();
  void leave();
  void holdAction(QAction* action);

  int m_depth = 0;
  bool m_settingFromGuard = false;
  std::vector<QPointer<QWidget>> m_roots;
  std::vector<QPointer<QObject>> m_actionOwners;
  std::vector<QPointer<QWidget>> m_dropTargets;
  std::map<QWidget*, bool> m_rootWasEnabled;
  std::map<QWidget*, bool> m_dropsWereAccepted;
  // The enabled state each held action should have after the work (updated when code sets it).
  std::map<QAction*, bool> m_wanted;
  std::vector<std::pair<QPointer<QShortcut>, bool>> m_shortcutsWereEnabled;
  std::vector<QMetaObject::Connection> m_watch;
  std::function<bool()> m_cancel;
};

// Marks the owner busy for its lifetime; the optional cancel handler is installed for the same
// lifetime.
class BusyGuard {
 public:
  explicit BusyGuard(BusyState& state, std::function<bool()> cancel = {});
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  BusyState& m_state;
  bool m_ownsCancel;
  std::function<bool()> m_previousCancel;
};

}  // namespace talvenor::ui
