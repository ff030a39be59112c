/*
 * Implements the nesting busy state. Only the outermost enter() records and switches off roots,
 * drop targets, actions and shortcuts, and installs an application-wide event filter. Only the
 * matching outermost leave() undoes all of that and emits idle(). A nested enter() only holds
 * actions created since the outer one began. BusyGuard pairs enter() with leave() by scope and
 * swaps in its cancel handler for its lifetime, putting the previous handler back before leaving.
 */
#include "busy_guard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QShortcut>
#include <QWidget>

namespace talvenor::ui {

BusyState::BusyState(QObject* parent) : QObject(parent) {}

BusyState::~BusyState() {
  // The watch connections capture this, so they are cut here and a watched action can't call into
  // a destroyed state.
  for (const auto& c : m_watch) disconnect(c);
}

void BusyState::addRoot(QWidget* widget) {
  if (widget) m_roots.emplace_back(widget);
}
void BusyState::addActionOwner(QObject* window) {
  if (window) m_actionOwners.emplace_back(window);
}
void BusyState::addDropTarget(QWidget* widget) {
  if (widget) m_dropTargets.emplace_back(widget);
}

bool BusyState::requestCancel() {
  if (!isBusy() || !m_cancel) return false;
  return m_cancel();
}

void BusyState::holdAction(QAction* action) {
  // An action that is already held keeps its recorded wanted state; recording it again would store
  // false, the state the guard itself set.
  if (m_wanted.count(action)) return;
  m_wanted[action] = action->isEnabled();
  // The flag tells the enabledChanged watcher that this change comes from the guard, so it is not
  // taken as a wanted state.
  m_settingFromGuard = true;
  action->setEnabled(false);
  m_settingFromGuard = false;
  // Code that switches the action during the work sets what it gets afterwards.
  m_watch.push_back(connect(action, &QAction::enabledChanged, this, [this, action](bool on) {
    // Example: code enables Remove mid-run, so m_wanted becomes true, the action is switched off
    // again, and leave() enables it.
    if (m_settingFromGuard || !isBusy()) return;
    m_wanted[action] = on;
    if (on) {
      m_settingFromGuard = true;
      action->setEnabled(false);
      m_settingFromGuard = false;
    }
  }));
  // A deleted action is dropped from m_wanted so leave() never calls setEnabled on it.
  m_watch.push_back(
      connect(action, &QObject::destroyed, this, [this, action] { m_wanted.erase(action); }));
}

bool BusyState::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // Only drag enter, drag move and drop are refused; every other event passes on.
  if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  for (const auto& owner : m_actionOwners)
    if (owner && widget->window() == owner) {
      // Refused: the drag shows "no drop here" and nothing is added during the work.
      event->ignore();
      // DragEnter and DragMove events derive from QDropEvent, so the cast holds; returning true
      // keeps the event from the widget.
      if (t != QEvent::Drop) static_cast<QDropEvent*>(event)->setDropAction(Qt::IgnoreAction);
      return true;
    }
  return false;
}

void BusyState::enter() {
  // The post-increment means depth 0 becomes 1 and falls through to the full setup, while deeper
  // calls only hold new actions.
  if (m_depth++ > 0) {
    // Actions made since the outer work began are held as well.
    for (const auto& owner : m_actionOwners)
      if (owner)
        for (QAction* a : owner->findChildren<QAction*>()) holdAction(a);
    return;
  }
  for (const auto& w : m_roots)
    if (w) {
      // States are recorded only at the outermost entry, so leave() restores what was there before
      // any work began.
      m_rootWasEnabled[w] = w->isEnabled();
      w->setEnabled(false);
    }
  for (const auto& w : m_dropTargets)
    if (w) {
      m_dropsWereAccepted[w] = w->acceptDrops();
      w->setAcceptDrops(false);
    }
  for (const auto& owner : m_actionOwners)
    if (owner) {
      for (QAction* a : owner->findChildren<QAction*>()) holdAction(a);
      for (QShortcut* sc : owner->findChildren<QShortcut*>()) {
        m_shortcutsWereEnabled.emplace_back(sc, sc->isEnabled());
        sc->setEnabled(false);
      }
    }
  // A filter on the application sees drag events for every widget, which covers views that accept
  // drops on their own.
  QCoreApplication::instance()->installEventFilter(this);
  emit busyChanged(true);
}

void BusyState::leave() {
  // An unmatched leave() at depth 0 does nothing, and inner leaves only count down.
  if (m_depth == 0 || --m_depth > 0) return;
  QCoreApplication::instance()->removeEventFilter(this);
  for (const auto& [shortcut, on] : m_shortcutsWereEnabled)
    if (shortcut) shortcut->setEnabled(on);
  m_shortcutsWereEnabled.clear();
  // Watchers are cut before the wanted states are written back, so those writes are not recorded
  // again.
  for (const auto& c : m_watch) disconnect(c);
  m_watch.clear();
  m_settingFromGuard = true;
  for (const auto& [action, on] : m_wanted) action->setEnabled(on);
  m_settingFromGuard = false;
  m_wanted.clear();
  for (const auto& w : m_roots)
    if (w && m_rootWasEnabled.count(w)) w->setEnabled(m_rootWasEnabled[w]);
  m_rootWasEnabled.clear();
  for (const auto& w : m_dropTargets)
    if (w && m_dropsWereAccepted.count(w)) w->setAcceptDrops(m_dropsWereAccepted[w]);
  m_dropsWereAccepted.clear();
  emit busyChanged(false);
  emit idle();
}

BusyGuard::BusyGuard(BusyState& state, std::function<bool()> cancel)
    : m_state(state), m_ownsCancel(static_cast<bool>(cancel)) {
  if (m_ownsCancel) {
    m_previousCancel = m_state.cancelHandler();
    m_state.setCancelHandler(std::move(cancel));
  }
  m_state.enter();
}

BusyGuard::~BusyGuard() {
  if (m_ownsCancel) m_state.setCancelHandler(std::move(m_previousCancel));
  m_state.leave();
}

}  // namespace talvenor::ui
