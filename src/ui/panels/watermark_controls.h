// Small controls shared by the two watermark pages: the nine-anchor pad with its two offset
// fields, a track bar paired with a number field, the shadow-angle field whose arrows wrap
// around, the colour swatch button, and the wildcard menu of the watermark text.
#pragma once

#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include "records.h"

class QButtonGroup;
class QMenu;
class QSlider;

namespace talvenor::ui {

// What a change of a watermark page touched (the argument of the pages' changed signal).
enum class WatermarkAspect {
  Enable,  // the watermark was switched on or off
  File,    // another picture for the image watermark
  Align,   // anchor or offsets
  Opacity,
  Rotation,
  Text,  // the lines of the text
  Look,  // font, style, colours, alignment, edge, shadow
};

// Nine exclusive anchor buttons (top-left ... bottom-right) and the X and Y offset fields
// (whole percent, -100 .. 100). Pressing an anchor sets both offsets to 0.
class AnchorPad : public QWidget {
  Q_OBJECT

 public:
  explicit AnchorPad(QWidget* parent = nullptr);
  TAlignInfo align() const;
  // Shows `align` without emitting anything.
  void setAlign(const TAlignInfo& align);
  QToolButton* anchorButton(TAlignMode mode) const;
  QSpinBox* offsetX() const { return m_x; }
  QSpinBox* offsetY() const { return m_y; }

 signals:
  // The user pressed an anchor or changed an offset.
  void alignEdited();

 private:
  QButtonGroup* m_group;
  QSpinBox* m_x;
  QSpinBox* m_y;
  bool m_filling = false;
};

// A horizontal track bar and a number field that follow each other.
class SliderField : public QWidget {
  Q_OBJECT

 public:
  SliderField(int minimum, int maximum, int value, QWidget* parent = nullptr);
  int value() const;
  // Shows `value` without emitting anything.
  void setValue(int value);
  QSlider* slider() const { return m_slider; }
  QSpinBox* field() const { return m_field; }

 signals:
  void valueEdited(int value);

 private:
  QSlider* m_slider;
  QSpinBox* m_field;
  bool m_filling = false;
};

// The shadow angle: 0 .. 360 in steps of 5; its arrows wrap (up from 355 gives 0, down from 5
// or 0 gives 360).
class ShadowAngleBox : public QSpinBox {
  Q_OBJECT

 public:
  explicit ShadowAngleBox(QWidget* parent = nullptr);
  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// A button that shows a colour swatch and opens the colour dialog when clicked.
class WatermarkColorButton : public QToolButton {
  Q_OBJECT

 public:
  explicit WatermarkColorButton(const QString& text, QWidget* parent = nullptr);
  // 0xAARRGGBB, always opaque.
  TGPColor color() const { return m_color; }
  // Shows `color` without emitting anything.
  void setColor(TGPColor color);

 signals:
  void colorEdited(talvenor::TGPColor color);

 private:
  void choose();
  void updateSwatch();
  TGPColor m_color = 0xFF000000;
};

// Fills `menu` with the wildcards of the picture information (26 entries with the separators)
// and the "Special Symbol" submenu at position 2; each action's data is the text it inserts.
void BuildWatermarkWildcardMenu(QMenu* menu);

}  // namespace talvenor::ui
