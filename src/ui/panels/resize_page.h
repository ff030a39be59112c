// ResizePage: the resize option page. "Enable", "By Size" / "By Percent"; by size: preset,
// width and height in a unit ("pixel", "inches", "mm") at a resolution, rule with "Preserve
// aspect ratio" and the Center rule's background colour, and behind "Advanced >>" the policy,
// the filter and the long-side switch; by percent: preset, percent and filter.
//
// The width and height fields always hold the equivalent of 1 .. 9999 pixels: their limits are
// recomputed on every unit and resolution change. Choosing a preset fills the page; any later
// edit of its sub-page puts the preset selector back to "Custom".
#pragma once

#include <vector>

#include "panel_page.h"
#include "resize_manager.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace talvenor::ui {

class ColorButton;

class ResizePage : public PanelPage {
  Q_OBJECT

 public:
  explicit ResizePage(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  // The preset selectors: "Custom", then these names. The percent selector starts at its
  // fifth entry when there is one.
  void setPresets(std::vector<TResizePreset> sizePresets,
                  std::vector<TResizePreset> percentPresets);
  // PDF disables the whole panel, "Enable" included, without unchecking it.
  void setResizeAllowed(bool allowed);

  QCheckBox* enableBox() const { return m_enable; }
  QToolButton* bySizeButton() const { return m_bySizeButton; }
  QToolButton* byPercentButton() const { return m_byPercentButton; }
  QComboBox* sizePreset() const { return m_sizePreset; }
  QComboBox* percentPreset() const { return m_percentPreset; }
  QDoubleSpinBox* widthField() const { return m_width; }
  QDoubleSpinBox* heightField() const { return m_height; }
  QComboBox* unitBox() const { return m_unit; }
  QSpinBox* resolutionField() const { return m_resolution; }
  QComboBox* ruleBox() const { return m_rule; }
  QCheckBox* ratioBox() const { return m_ratio; }
  QLabel* advancedLink() const { return m_advancedLink; }
  QSpinBox* percentField() const { return m_percent; }

 private:
  void buildSizePage(QWidget* page);
  void buildPercentPage(QWidget* page);
  void showSubPage(bool byPercent);
  void setControlsEnabled(bool enabled);
  void setAdvancedShown(bool shown);
  void applyUnitLimits();
  void changeUnit(int unit);
  void ruleChanged();
  void sizeEdited();
  void percentEdited();
  void applySizePreset(int index);
  void applyPercentPreset(int index);

  std::vector<TResizePreset> m_sizePresets, m_percentPresets;
  bool m_allowed = true;
  bool m_advanced = false;
  int m_recordedUnit = suPixel;
  QCheckBox* m_enable = nullptr;
  QToolButton* m_bySizeButton = nullptr;
  QToolButton* m_byPercentButton = nullptr;
  QStackedWidget* m_sub = nullptr;
  QComboBox* m_sizePreset = nullptr;
  QDoubleSpinBox* m_width = nullptr;
  QDoubleSpinBox* m_height = nullptr;
  QComboBox* m_unit = nullptr;
  QSpinBox* m_resolution = nullptr;
  QComboBox* m_rule = nullptr;
  QCheckBox* m_ratio = nullptr;
  QLabel* m_backgroundLabel = nullptr;
  ColorButton* m_background = nullptr;
  QLabel* m_policyLabel = nullptr;
  QComboBox* m_policy = nullptr;
  QLabel* m_filterLabel = nullptr;
  QComboBox* m_filter = nullptr;
  QCheckBox* m_switch = nullptr;
  QLabel* m_advancedLink = nullptr;
  QComboBox* m_percentPreset = nullptr;
  QSpinBox* m_percent = nullptr;
  QComboBox* m_percentFilter = nullptr;
};

}  // namespace talvenor::ui
