// RenamePage: the rename preset ("Custom", "Original Name", "Original Name + Counter"), the
// preview of the name pattern, and behind "Advanced >>" the pattern field with its "+" menu of
// wildcards (inserted at the caret). Typing a pattern other than the preset's own switches the
// preset to "Custom".
#pragma once

#include "panel_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace talvenor::ui {

class RenamePage : public PanelPage {
  Q_OBJECT

 public:
  explicit RenamePage(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  // The output format whose extension the preview shows.
  void setFormat(TImageFormat format);

  QComboBox* presetBox() const { return m_preset; }
  QLineEdit* patternField() const { return m_pattern; }
  QLabel* previewLabel() const { return m_preview; }
  QLabel* advancedLink() const { return m_advancedLink; }
  QToolButton* wildcardButton() const { return m_plus; }
  QMenu* wildcardMenu() const { return m_menu; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void setAdvancedShown(bool shown);
  void updatePreview();

  TImageFormat m_format = ifJpg;
  bool m_advanced = false;
  QComboBox* m_preset = nullptr;
  QLabel* m_preview = nullptr;
  QLabel* m_advancedLink = nullptr;
  QWidget* m_advancedPanel = nullptr;
  QLineEdit* m_pattern = nullptr;
  QToolButton* m_plus = nullptr;
  QMenu* m_menu = nullptr;
  QLabel* m_oneDocumentNote = nullptr;
};

}  // namespace talvenor::ui
