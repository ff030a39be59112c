/*
 * Keeps at most one TprocessDlg open for both progress interfaces. begin replaces any open window,
 * step, setMaximum and isCancelled act only while a window exists, and end or the destructor
 * deletes it.
 */
#include "window_progress.h"

#include <QApplication>
#include <QFontMetrics>

#include "common/text_width.h"

namespace talvenor {

WindowProgress::~WindowProgress() { end(); }

void WindowProgress::begin(int count, const QString& text) {
  // Deletes a window left open by an earlier begin, so two calls to begin never leave two windows.
  end();
  m_dialog = new TprocessDlg(m_parent);
  m_dialog->InitDialog(count, text);
  m_dialog->show();
  m_dialog->raise();
  // Lets the new window paint before the caller starts its work.
  QApplication::processEvents();
}

void WindowProgress::step(int increment) {
  if (m_dialog) m_dialog->ProgressBarStep(increment);
}

void WindowProgress::setMaximum(int count) {
  if (m_dialog) m_dialog->SetProgressMaxValue(count);
}

bool WindowProgress::isCancelled() const { return m_dialog && m_dialog->IsCancel(); }

// The window may already be gone with its parent; QPointer then holds null.
void WindowProgress::end() {
  delete m_dialog.data();
  m_dialog = nullptr;
}

bool WindowProgress::askStop() {
  if (!m_dialog) return true;
  m_dialog->btn_cancelClick();
  // m_dialog is read again because the window may be deleted while the Cancel question is open,
  // and the QPointer then holds null.
  return m_dialog && m_dialog->IsCancel();
}

void WindowProgress::processEvents() { QApplication::processEvents(); }

int WindowProgress::textWidth(const QString& text) const {
  return ui::LabelTextWidth(QFontMetrics(QApplication::font()), text);
}

}  // namespace talvenor
