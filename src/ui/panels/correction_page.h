// CorrectionPage: brightness, contrast, saturation and blur/sharpen (positive blurs, negative
// sharpens), each a track bar with a whole-number field (-100 .. 100) and a "Reset" button, and
// the effect "Original Photo" / "Grayscale".
#pragma once

#include "panel_page.h"

class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace talvenor::ui {

class CorrectionPage : public PanelPage {
  Q_OBJECT

 public:
  explicit CorrectionPage(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  enum Row { Brightness, Contrast, Saturation, BlurSharpen };
  QSlider* slider(Row row) const { return m_sliders[row]; }
  QSpinBox* field(Row row) const { return m_fields[row]; }
  QPushButton* resetButton(Row row) const { return m_resets[row]; }
  QComboBox* effectBox() const { return m_effect; }

 private:
  QSlider* m_sliders[4] = {};
  QSpinBox* m_fields[4] = {};
  QPushButton* m_resets[4] = {};
  QComboBox* m_effect = nullptr;
};

}  // namespace talvenor::ui
