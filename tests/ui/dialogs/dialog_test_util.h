// Helpers for the dialog tests: answering a modal window that a click is about to open.
//
// A modal dialog runs its own event loop, so the test arranges the answer beforehand: a timer
// waits for the next modal widget of the wanted type and hands it to `action` (which usually
// clicks one of its buttons). Modal widgets of another type are left alone. When a check inside
// `action` fails, the modal is closed, so that the test reports the failure instead of hanging.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace talvenor::test {

template <typename W>
void onNextModal(std::function<void(W*)> action, int timeoutMs = 5000) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  const QDeadlineTimer deadline(timeoutMs);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, action] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      const QPointer<W> modal(w);
      action(w);
      if (QTest::currentTestFailed() && modal && modal->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
          dialog->reject();
        else
          modal->close();
      }
    } else if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

// What a message box showed, and the answer given to it.
struct SeenBox {
  bool shown = false;
  QString caption;
  QString text;
};

// Presses `button` on the next message box and records what it said.
inline void answerNextMessageBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr) {
  onNextModal<QMessageBox>([button, seen](QMessageBox* box) {
    if (seen) *seen = SeenBox{true, box->windowTitle(), box->text()};
    if (QAbstractButton* b = box->button(button)) b->click();
  });
}

}  // namespace talvenor::test
