/*
 * Holds one widget in a margin-free layout. replace() takes the old one out, hides it, schedules
 * its deletion, adds the new one and emits contentReplaced, even for null.
 */
#include "frame_slot.h"

#include <QVBoxLayout>

namespace talvenor::ui {

FrameSlot::FrameSlot(QWidget* placeholder, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  replace(placeholder);
}

QWidget* FrameSlot::replace(QWidget* content) {
  if (m_content) {
    m_layout->removeWidget(m_content);
    m_content->deleteLater();
    m_content->hide();
  }
  m_content = content;
  if (content) m_layout->addWidget(content);
  emit contentReplaced(content);
  return content;
}

}  // namespace talvenor::ui
