// TextWatermarkPage: the text watermark sub-page - "Enable", the lines of text with the wildcard
// "+" menu and the special symbols, the effect sub-pages "Font" (family, bold, italic, underline,
// strike-out, colour, alignment), "Edge" (outline on/off, colour, thickness) and "Shadow" (on/off,
// colour, distance, blur, angle, opacity), the anchor pad with offsets, opacity and rotation.
// Its record is the TTextWatermarkInfo a conversion gets, with the lines as typed (wildcards
// unresolved) and the scale the preview sets.
//
// Fall-backs: enabling with no text puts "Text" into the field; removing the last line of text
// switches the watermark off. The text field stays editable while the watermark is off.
#pragma once

#include <QWidget>

#include "records.h"
#include "watermark_controls.h"

class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace talvenor::ui {

class TextWatermarkPage : public QWidget {
  Q_OBJECT

 public:
  explicit TextWatermarkPage(QWidget* parent = nullptr);

  bool isWatermarkEnabled() const;
  // At least one line of the text field is not empty (IstextValid).
  bool isTextValid() const;
  // The lines as typed.
  QStringList lines() const;
  // The record as the panels hold it; an invalid text reads as the single line "Text".
  TTextWatermarkInfo record() const;
  // Nil unless the shadow box is checked.
  std::optional<TShadowInfo> shadow() const;
  // Shows a record (a profile or the start values); never counts as a user edit. The shadow
  // box follows info.Shadow; `shadowFields`, when given, are shown in the shadow's fields even
  // while the box is unchecked.
  void setRecord(const TTextWatermarkInfo& info, bool enabled,
                 const TShadowInfo* shadowFields = nullptr);

  // Write-backs of the preview's editing: shown without a changed signal.
  void setAlign(const TAlignInfo& align);
  void setScale(float scale) { m_scale = scale; }
  void setRotation(float degrees);

  // Inserts `text` into the text field at the caret.
  void insertAtCaret(const QString& text);

  QCheckBox* enableBox() const { return m_enable; }
  QPlainTextEdit* textField() const { return m_text; }
  QToolButton* wildcardButton() const { return m_wildcard; }
  QMenu* wildcardMenu() const { return m_menu; }
  QToolButton* effectButton(int index) const;  // 0 Font, 1 Edge, 2 Shadow
  QStackedWidget* effectPages() const { return m_effects; }
  QFontComboBox* fontFamily() const { return m_font; }
  QToolButton* styleButton(int bit) const;  // FontStyleBold ... FontStyleStrikeout
  WatermarkColorButton* fontColor() const { return m_fontColor; }
  QToolButton* alignButton(TStringAlign align) const;
  QCheckBox* edgeBox() const { return m_edge; }
  WatermarkColorButton* edgeColor() const { return m_edgeColor; }
  SliderField* edgeThickness() const { return m_thickness; }
  QCheckBox* shadowBox() const { return m_shadow; }
  WatermarkColorButton* shadowColor() const { return m_shadowColor; }
  QSpinBox* shadowDistance() const { return m_distance; }
  QSpinBox* shadowBlur() const { return m_blur; }
  ShadowAngleBox* shadowAngle() const { return m_angle; }
  SliderField* shadowOpacity() const { return m_shadowOpacity; }
  AnchorPad* anchors() const { return m_anchors; }
  SliderField* opacity() const { return m_opacity; }
  SliderField* rotation() const { return m_rotation; }

 signals:
  void changed(talvenor::ui::WatermarkAspect aspect);
  void edited();

 private:
  QWidget* buildFontPage();
  QWidget* buildEdgePage();
  QWidget* buildShadowPage();
  void enableClicked(bool checked);
  void textEdited();
  void enableControls(bool on);
  void enableEdgeControls(bool on);
  void enableShadowControls(bool on);
  void userChange(WatermarkAspect aspect);

  QCheckBox* m_enable;
  QPlainTextEdit* m_text;
  QToolButton* m_wildcard;
  QMenu* m_menu;
  QButtonGroup* m_effectGroup;
  QStackedWidget* m_effects;
  QFontComboBox* m_font = nullptr;
  QToolButton* m_styles[4] = {};
  WatermarkColorButton* m_fontColor = nullptr;
  QButtonGroup* m_alignGroup = nullptr;
  QCheckBox* m_edge = nullptr;
  WatermarkColorButton* m_edgeColor = nullptr;
  SliderField* m_thickness = nullptr;
  QCheckBox* m_shadow = nullptr;
  WatermarkColorButton* m_shadowColor = nullptr;
  QSpinBox* m_distance = nullptr;
  QSpinBox* m_blur = nullptr;
  ShadowAngleBox* m_angle = nullptr;
  SliderField* m_shadowOpacity = nullptr;
  AnchorPad* m_anchors;
  SliderField* m_opacity;
  SliderField* m_rotation;
  float m_scale = 60;
  int m_filling = 0;
};

}  // namespace talvenor::ui
