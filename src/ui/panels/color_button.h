// ColorButton: a button showing a colour swatch; a click opens the colour dialog.
#pragma once

#include <QToolButton>

#include "records.h"

namespace talvenor::ui {

class ColorButton : public QToolButton {
  Q_OBJECT

 public:
  explicit ColorButton(QWidget* parent = nullptr);
  TColor color() const { return m_color; }
  // Shows `color`; emits colorChanged when it differs.
  void setColor(TColor color);

 signals:
  void colorChanged(talvenor::TColor color);

 private:
  void choose();
  void updateSwatch();
  TColor m_color = 0;
};

// TColor (0x00BBGGRR) <-> QColor.
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

}  // namespace talvenor::ui
