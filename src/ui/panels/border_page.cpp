/*
 * Builds the border page as an enable box, a Simple/Advanced pair of checkable buttons and a
 * stacked widget holding the two forms, and keeps the two forms in step. The advanced colour,
 * method and side fields hold the values that current() reads, and the simple width, method and
 * colour are mirrored into them as they change. showValues writes a BorderPanelState into both
 * forms under FillGuard, so the handlers that test filling() skip those writes. methodChanged
 * converts the values through the base-size source before showing them.
 */
#include "border_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "color_button.h"
#include "panel_rules.h"
#include "panel_texts.h"
#include "utility.h"

namespace talvenor::ui {

BorderPage::BorderPage(QWidget* parent) : PanelPage(parent) {
  // The pressed one of a group of buttons reads in bold, whatever the skin draws.
  setStyleSheet(QStringLiteral("QToolButton:checked { font-weight: bold; }"));
  setObjectName(QStringLiteral("BorderPage"));
  auto* layout = new QVBoxLayout(this);
  m_enable = new QCheckBox(tr("Enable"), this);
  layout->addWidget(m_enable);
  auto* typeRow = new QHBoxLayout;
  m_simpleButton = new QToolButton(this);
  m_simpleButton->setText(tr("Simple"));
  m_advancedButton = new QToolButton(this);
  m_advancedButton->setText(tr("Advanced"));
  // The group makes the two checkable buttons exclusive, and showAdvanced decides which one is
  // checked.
  auto* group = new QButtonGroup(this);
  for (QToolButton* b : {m_simpleButton, m_advancedButton}) {
    b->setCheckable(true);
    b->setMinimumWidth(90);
    group->addButton(b);
    typeRow->addWidget(b);
  }
  typeRow->addStretch(1);
  layout->addLayout(typeRow);

  m_sub = new QStackedWidget(this);
  auto* simple = new QWidget(m_sub);
  auto* simpleForm = new QFormLayout(simple);
  m_simpleColor = new ColorButton(simple);
  simpleForm->addRow(tr("Color:"), m_simpleColor);
  m_width = new QSpinBox(simple);
  simpleForm->addRow(tr("Width:"), m_width);
  m_simpleMethod = new QComboBox(simple);
  m_simpleMethod->addItems(BorderMethodNames());
  simpleForm->addRow(tr("Method:"), m_simpleMethod);
  auto* advanced = new QWidget(m_sub);
  auto* advancedForm = new QFormLayout(advanced);
  m_color = new ColorButton(advanced);
  advancedForm->addRow(tr("Color:"), m_color);
  const QString names[] = {tr("Left:"), tr("Right:"), tr("Top:"), tr("Bottom:")};
  for (int i = 0; i < 4; ++i) {
    m_sides[i] = new QSpinBox(advanced);
    advancedForm->addRow(names[i], m_sides[i]);
  }
  m_method = new QComboBox(advanced);
  m_method->addItems(BorderMethodNames());
  advancedForm->addRow(tr("Method:"), m_method);
  // Page 0 is the simple form and page 1 the advanced one, which is the index showAdvanced
  // selects.
  m_sub->addWidget(simple);
  m_sub->addWidget(advanced);
  layout->addWidget(m_sub);
  layout->addStretch(1);

  connect(m_enable, &QCheckBox::toggled, this, [this] {
    enableControls();
    userEdit();
  });
  connect(m_simpleButton, &QToolButton::clicked, this, [this] {
    // Going back to Simple keeps the left width for every side, so left 10 and right 20 become 10
    // on all four sides.
    if (!m_advanced) return;
    BorderPanelState b = current();
    b.Right = b.Top = b.Bottom = b.Left;  // the simple page holds one width for all sides
    b.Advanced = false;
    showValues(b);
    showAdvanced(false);
    userEdit();
  });
  connect(m_advancedButton, &QToolButton::clicked, this, [this] {
    // The advanced fields already hold the mirrored simple values, so only the shown page and the
    // flag change.
    if (m_advanced) return;
    showAdvanced(true);
    userEdit();
  });
  connect(m_width, &QSpinBox::valueChanged, this, [this](int v) {
    // The guard makes the method handler return at once while the sides and the advanced method
    // are set, and a single userEdit follows.
    if (filling()) return;
    {
      FillGuard guard(*this);
      for (QSpinBox* s : m_sides) s->setValue(v);
      m_method->setCurrentIndex(m_simpleMethod->currentIndex());
    }
    userEdit();
  });
  for (QSpinBox* s : m_sides) connect(s, &QSpinBox::valueChanged, this, [this] { userEdit(); });
  connect(m_simpleMethod, &QComboBox::currentIndexChanged, this,
          [this](int m) { methodChanged(m, true); });
  connect(m_method, &QComboBox::currentIndexChanged, this,
          [this](int m) { methodChanged(m, false); });
  // This only mirrors the colour. The advanced button's colorChanged then calls userEdit, and
  // setColor's equality check stops the echo back into this button.
  connect(m_simpleColor, &ColorButton::colorChanged, this,
          [this](TColor c) { m_color->setColor(c); });
  connect(m_color, &ColorButton::colorChanged, this, [this](TColor c) {
    m_simpleColor->setColor(c);
    userEdit();
  });

  // Starting from a default PanelState gives the fields their ranges and values before any profile
  // is shown.
  fillFrom(PanelState{});
}

// Reads only the advanced fields, because the simple ones are kept mirrored into them.
BorderPanelState BorderPage::current() const {
  BorderPanelState b;
  b.Enabled = m_enable->isChecked();
  b.Advanced = m_advanced;
  b.Color = m_color->color();
  b.Method = m_method->currentIndex();
  b.Left = m_sides[0]->value();
  b.Right = m_sides[1]->value();
  b.Top = m_sides[2]->value();
  b.Bottom = m_sides[3]->value();
  return b;
}

void BorderPage::showValues(const BorderPanelState& b) {
  FillGuard guard(*this);
  // Ranges are set before values so that each value is clamped to the new method's maximum rather
  // than the old one.
  const int max = BorderMaximum(b.Method);
  m_method->setCurrentIndex(b.Method);
  m_simpleMethod->setCurrentIndex(b.Method);
  m_width->setRange(0, max);
  const double values[] = {b.Left, b.Right, b.Top, b.Bottom};
  for (int i = 0; i < 4; ++i) {
    m_sides[i]->setRange(0, max);
    // Stored values are doubles rounded half to even, so 2.5 shows as 2 and 3.5 as 4.
    m_sides[i]->setValue(static_cast<int>(RoundHalfEven(values[i])));
  }
  m_width->setValue(static_cast<int>(RoundHalfEven(b.Left)));
  m_color->setColor(b.Color);
  m_simpleColor->setColor(b.Color);
}

void BorderPage::showAdvanced(bool advanced) {
  m_advanced = advanced;
  m_simpleButton->setChecked(!advanced);
  m_advancedButton->setChecked(advanced);
  m_sub->setCurrentIndex(advanced ? 1 : 0);
}

void BorderPage::enableControls() {
  const bool on = m_enable->isChecked();
  m_simpleButton->setEnabled(on);
  m_advancedButton->setEnabled(on);
  m_sub->setEnabled(on);
}

void BorderPage::methodChanged(int method, bool simple) {
  if (filling()) return;
  // The state is rebuilt with the previous method so that the converter knows which units it
  // starts from. With two methods, choosing index 1 in the advanced selector means it was 0.
  BorderPanelState b = current();
  // The advanced selector already shows the new method; the simple one has not passed it on.
  b.Method = simple ? m_method->currentIndex() : 1 - method;
  int w = 0, h = 0;
  // With no source, or a source that reports no image, the converters get a size of 0 × 0.
  if (!m_baseSize || !m_baseSize(w, h)) w = h = 0;
  // The simple converter takes only the width, because all sides follow the left one.
  if (simple)
    ChangeSimpleBorderMethod(b, method, w);
  else
    ChangeBorderMethod(b, method, w, h);
  showValues(b);
  userEdit();
}

void BorderPage::readInto(PanelState& state) const { state.Border = current(); }

void BorderPage::fillFrom(const PanelState& state) {
  FillGuard guard(*this);
  m_enable->setChecked(state.Border.Enabled);
  showValues(state.Border);
  showAdvanced(state.Border.Advanced);
  enableControls();
}

}  // namespace talvenor::ui
