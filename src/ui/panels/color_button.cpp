/*
 * Shows a TColor as a bordered swatch icon, and a click picks a new colour through the colour
 * dialog. setColor is the one place the colour changes and colorChanged is emitted.
 */
#include "color_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace talvenor::ui {

// Red is the low byte, so 0x000080FF gives red 255, green 128 and blue 0.
QColor toQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColor fromQColor(const QColor& c) {
  return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
         (static_cast<TColor>(c.blue()) << 16);
}

ColorButton::ColorButton(QWidget* parent) : QToolButton(parent) {
  setToolTip(tr("Choose a colour"));
  setIconSize(QSize(32, 14));
  connect(this, &QToolButton::clicked, this, &ColorButton::choose);
  updateSwatch();
}

void ColorButton::setColor(TColor color) {
  // Equal colours return early, which lets two buttons that mirror each other stop after one
  // round.
  if (color == m_color) return;
  m_color = color;
  updateSwatch();
  emit colorChanged(m_color);
}

void ColorButton::choose() {
  const QColor chosen = QColorDialog::getColor(toQColor(m_color), this, tr("Colour"));
  // A cancelled dialog returns an invalid colour and leaves the colour unchanged.
  if (chosen.isValid()) setColor(fromQColor(chosen));
}

void ColorButton::updateSwatch() {
  QPixmap swatch(iconSize());
  swatch.fill(toQColor(m_color));
  QPainter p(&swatch);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  p.end();
  setIcon(QIcon(swatch));
}

}  // namespace talvenor::ui
