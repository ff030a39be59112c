// A place in the main window's layout that another part of the window fills: it holds one
// widget, a placeholder until the real one is put in with replace().
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace talvenor::ui {

class FrameSlot : public QWidget {
  Q_OBJECT
 public:
  explicit FrameSlot(QWidget* placeholder, QWidget* parent = nullptr);
  // Puts `content` in (the slot owns it) and deletes what was there. Returns `content`.
  QWidget* replace(QWidget* content);
  QWidget* content() const { return m_content; }

 signals:
  void contentReplaced(QWidget* content);

 private:
  QVBoxLayout* m_layout;
  QPointer<QWidget> m_content;
};

}  // namespace talvenor::ui
