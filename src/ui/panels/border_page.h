// BorderPage: the border option page. "Enable"; "Simple" (one colour, one width for all four
// sides, method "pixel" / "percent") or "Advanced" (colour, left, right, top, bottom, method).
// A value is at most 2000 pixels or 50 percent.
//
// Changing the method converts the values with the size the engine takes percentages of for
// the current image (its resampled size, GetBorderBaseSize); without a current image the numbers
// stay and are reinterpreted.
#pragma once

#include <functional>

#include "panel_page.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace talvenor::ui {

class ColorButton;

class BorderPage : public PanelPage {
  Q_OBJECT

 public:
  explicit BorderPage(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  // Gives the base size for conversions (false: no current image). Set by the panel set.
  using BaseSizeSource = std::function<bool(int& width, int& height)>;
  void setBaseSizeSource(BaseSizeSource source) { m_baseSize = std::move(source); }

  QCheckBox* enableBox() const { return m_enable; }
  QToolButton* simpleButton() const { return m_simpleButton; }
  QToolButton* advancedButton() const { return m_advancedButton; }
  QSpinBox* widthField() const { return m_width; }
  QComboBox* simpleMethod() const { return m_simpleMethod; }
  QComboBox* advancedMethod() const { return m_method; }
  QSpinBox* sideField(int i) const { return m_sides[i]; }  // 0 left, 1 right, 2 top, 3 bottom

 private:
  void showAdvanced(bool advanced);
  void enableControls();
  void methodChanged(int method, bool simple);
  void showValues(const BorderPanelState& border);
  BorderPanelState current() const;

  BaseSizeSource m_baseSize;
  bool m_advanced = false;
  QCheckBox* m_enable = nullptr;
  QToolButton* m_simpleButton = nullptr;
  QToolButton* m_advancedButton = nullptr;
  QStackedWidget* m_sub = nullptr;
  ColorButton* m_simpleColor = nullptr;
  QSpinBox* m_width = nullptr;
  QComboBox* m_simpleMethod = nullptr;
  ColorButton* m_color = nullptr;
  QSpinBox* m_sides[4] = {};
  QComboBox* m_method = nullptr;
};

}  // namespace talvenor::ui
