/*
 * Builds the resize page: an Enable box, a By Size / By Percent button pair that picks one of two
 * sub-pages, and the controls of each. Both preset combos hold "Custom" at index 0 followed by the
 * presets, so combo index i maps to preset i - 1. Choosing a preset fills the fields under
 * FillGuard; a later user change to any field drops that combo back to "Custom". The size fields
 * are re-ranged whenever the unit or resolution changes, and m_recordedUnit holds the unit their
 * current values are in. m_allowed and the Enable box together decide whether the controls can be
 * used.
 */
#include "resize_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "color_button.h"
#include "panel_rules.h"
#include "panel_texts.h"

namespace talvenor::ui {

namespace {

const QString kAdvanced = QStringLiteral("Advanced >>");
const QString kSimple = QStringLiteral("<< Simple");

QString linkText(const QString& text) {
  return QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

// The C locale makes the decimal separator a dot whatever the system locale is. Keyboard tracking
// emits valueChanged on every keystroke, so the preset turns "Custom" while the user types.
QDoubleSpinBox* sizeField(QWidget* parent) {
  auto* field = new QDoubleSpinBox(parent);
  field->setLocale(QLocale::c());
  field->setKeyboardTracking(true);
  field->setMinimumWidth(90);
  return field;
}

}  // namespace

ResizePage::ResizePage(QWidget* parent) : PanelPage(parent) {
  // The pressed one of a group of buttons reads in bold, whatever the skin draws.
  setStyleSheet(QStringLiteral("QToolButton:checked { font-weight: bold; }"));
  setObjectName(QStringLiteral("ResizePage"));
  auto* layout = new QVBoxLayout(this);
  m_enable = new QCheckBox(tr("Enable"), this);
  m_enable->setObjectName(QStringLiteral("cb_originalSize"));
  layout->addWidget(m_enable);
  auto* typeRow = new QHBoxLayout;
  m_bySizeButton = new QToolButton(this);
  m_bySizeButton->setText(tr("By Size"));
  m_byPercentButton = new QToolButton(this);
  m_byPercentButton->setText(tr("By Percent"));
  auto* group = new QButtonGroup(this);
  // QButtonGroup is exclusive by default, so checking one button unchecks the other.
  for (QToolButton* b : {m_bySizeButton, m_byPercentButton}) {
    b->setCheckable(true);
    b->setMinimumWidth(90);
    group->addButton(b);
    typeRow->addWidget(b);
  }
  typeRow->addStretch(1);
  layout->addLayout(typeRow);
  m_sub = new QStackedWidget(this);
  auto* sizePage = new QWidget(m_sub);
  auto* percentPage = new QWidget(m_sub);
  buildSizePage(sizePage);
  buildPercentPage(percentPage);
  m_sub->addWidget(sizePage);
  m_sub->addWidget(percentPage);
  layout->addWidget(m_sub);
  layout->addStretch(1);

  // The controls follow both the box and m_allowed, so ticking Enable while resize is not allowed
  // leaves them off.
  connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
    setControlsEnabled(m_allowed && on);
    userEdit();
  });
  // clicked fires only for user clicks; showSubPage sets both buttons' checks itself.
  connect(m_bySizeButton, &QToolButton::clicked, this, [this] {
    showSubPage(false);
    userEdit();
  });
  connect(m_byPercentButton, &QToolButton::clicked, this, [this] {
    showSubPage(true);
    userEdit();
  });

  // Empty lists leave each preset combo with "Custom" alone before fillFrom picks indexes.
  setPresets({}, {});
  FillGuard guard(*this);
  fillFrom(PanelState{});
}

void ResizePage::buildSizePage(QWidget* page) {
  auto* form = new QFormLayout(page);
  m_sizePreset = new QComboBox(page);
  form->addRow(tr("Preset:"), m_sizePreset);
  m_width = sizeField(page);
  m_height = sizeField(page);
  m_unit = new QComboBox(page);
  m_unit->addItems(SizeUnitNames());
  form->addRow(tr("Width:"), m_width);
  form->addRow(tr("Height:"), m_height);
  form->addRow(tr("Unit:"), m_unit);
  m_resolution = new QSpinBox(page);
  m_resolution->setRange(kResolutionMin, kResolutionMax);
  m_resolution->setSuffix(tr(" DPI"));
  form->addRow(tr("Resolution:"), m_resolution);
  m_rule = new QComboBox(page);
  m_rule->addItems(ResizeRuleNames());
  form->addRow(tr("Rule:"), m_rule);
  m_ratio = new QCheckBox(tr("Preserve aspect ratio"), page);
  form->addRow(m_ratio);
  m_backgroundLabel = new QLabel(tr("Background:"), page);
  m_background = new ColorButton(page);
  form->addRow(m_backgroundLabel, m_background);
  m_policyLabel = new QLabel(tr("Policy:"), page);
  m_policy = new QComboBox(page);
  m_policy->addItems(ResizePolicyNames());
  form->addRow(m_policyLabel, m_policy);
  m_filterLabel = new QLabel(tr("Filter:"), page);
  m_filter = new QComboBox(page);
  m_filter->addItems(ResizeFilterNames());
  form->addRow(m_filterLabel, m_filter);
  m_switch = new QCheckBox(tr("Switch width and height to match long side"), page);
  form->addRow(m_switch);
  m_advancedLink = new QLabel(page);
  m_advancedLink->setTextFormat(Qt::RichText);
  m_advancedLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
  form->addRow(m_advancedLink);

  // activated fires only when the user picks an item, not on setCurrentIndex, so the page's own
  // index changes never apply a preset again.
  connect(m_sizePreset, &QComboBox::activated, this, [this](int i) { applySizePreset(i); });
  // Converts the current width and height into the new unit before reporting the edit. During a
  // fill the values already come in the stated unit, so nothing is converted.
  connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int unit) {
    if (filling()) return;
    changeUnit(unit);
    userEdit();
  });
  // The field limits depend on the resolution as well as the unit, so they are worked out before
  // the edit is reported.
  connect(m_resolution, &QSpinBox::valueChanged, this, [this] {
    applyUnitLimits();
    sizeEdited();
  });
  connect(m_width, &QDoubleSpinBox::valueChanged, this, [this] { sizeEdited(); });
  connect(m_height, &QDoubleSpinBox::valueChanged, this, [this] { sizeEdited(); });
  // ruleChanged shows the background colour for rule 2 and keeps the ratio box in step.
  connect(m_rule, &QComboBox::currentIndexChanged, this, [this] {
    ruleChanged();
    sizeEdited();
  });
  // The ratio box maps onto the rule: checked selects rule 0, unchecked rule 1. Inside the guard
  // the rule handler's sizeEdited returns early, so the change is reported once, by the sizeEdited
  // below.
  connect(m_ratio, &QCheckBox::clicked, this, [this](bool checked) {
    {
      FillGuard guard(*this);
      m_rule->setCurrentIndex(checked ? 0 : 1);
      ruleChanged();
    }
    sizeEdited();
  });
  connect(m_background, &ColorButton::colorChanged, this, [this] { sizeEdited(); });
  connect(m_policy, &QComboBox::currentIndexChanged, this, [this] { sizeEdited(); });
  connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { sizeEdited(); });
  connect(m_switch, &QCheckBox::toggled, this, [this] { sizeEdited(); });
  // Showing or hiding the advanced controls is not reported as an edit.
  connect(m_advancedLink, &QLabel::linkActivated, this, [this] { setAdvancedShown(!m_advanced); });
}

void ResizePage::buildPercentPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  m_percentPreset = new QComboBox(page);
  form->addRow(tr("Preset:"), m_percentPreset);
  m_percent = new QSpinBox(page);
  m_percent->setRange(kPercentMin, kPercentMax);
  m_percent->setSuffix(QStringLiteral(" %"));
  form->addRow(tr("Percent:"), m_percent);
  m_percentFilter = new QComboBox(page);
  m_percentFilter->addItems(ResizeFilterNames());
  form->addRow(tr("Filter:"), m_percentFilter);
  connect(m_percentPreset, &QComboBox::activated, this, [this](int i) { applyPercentPreset(i); });
  connect(m_percent, &QSpinBox::valueChanged, this, [this] { percentEdited(); });
  connect(m_percentFilter, &QComboBox::currentIndexChanged, this, [this] { percentEdited(); });
}

// Replaces both preset lists; the guard keeps the combo changes from counting as edits. With more
// than three percent presets, combo index 4 is selected and its values are copied into the fields.
// Example: five presets give count 6, so start = 4 and m_percentPresets[3] is used. Otherwise the
// percent combo shows "Custom" and the fields stay as they are.
void ResizePage::setPresets(std::vector<TResizePreset> sizePresets,
                            std::vector<TResizePreset> percentPresets) {
  FillGuard guard(*this);
  m_sizePresets = std::move(sizePresets);
  m_percentPresets = std::move(percentPresets);
  m_sizePreset->clear();
  m_sizePreset->addItem(tr("Custom"));
  for (const TResizePreset& p : m_sizePresets) m_sizePreset->addItem(p.Name);
  m_percentPreset->clear();
  m_percentPreset->addItem(tr("Custom"));
  for (const TResizePreset& p : m_percentPresets) m_percentPreset->addItem(p.Name);
  const int start = m_percentPreset->count() > 4 ? 4 : 0;
  m_percentPreset->setCurrentIndex(start);
  if (const TByPercentInfo* p =
          start > 0 ? m_percentPresets[static_cast<std::size_t>(start - 1)].Info.byPercent()
                    : nullptr) {
    m_percent->setValue(p->Percent);
    m_percentFilter->setCurrentIndex(p->Filter);
  }
}

// The Enable box follows m_allowed alone; the other controls also need it checked.
void ResizePage::setResizeAllowed(bool allowed) {
  m_allowed = allowed;
  m_enable->setEnabled(allowed);
  setControlsEnabled(allowed && m_enable->isChecked());
}

void ResizePage::setControlsEnabled(bool enabled) {
  // Every control, whatever state one of them has now.
  for (QWidget* w : std::initializer_list<QWidget*>{m_bySizeButton, m_byPercentButton, m_sub})
    w->setEnabled(enabled);
}

// Stack index 0 is By Size and 1 is By Percent; readInto derives ByPercent from this index.
void ResizePage::showSubPage(bool byPercent) {
  m_bySizeButton->setChecked(!byPercent);
  m_byPercentButton->setChecked(byPercent);
  m_sub->setCurrentIndex(byPercent ? 1 : 0);
}

// Hidden controls keep their values, and readInto still reads them.
void ResizePage::setAdvancedShown(bool shown) {
  m_advanced = shown;
  m_advancedLink->setText(linkText(shown ? kSimple : kAdvanced));
  for (QWidget* w :
       std::initializer_list<QWidget*>{m_switch, m_policyLabel, m_policy, m_filterLabel, m_filter})
    w->setVisible(shown);
}

// Each field's value is read first and set again after setDecimals and setRange, so precision lost
// to rounding is restored and out-of-range values are clamped. The guard keeps the valueChanged
// these calls emit from dropping the preset to "Custom". It uses m_recordedUnit, not the combo, so
// callers must record the unit first.
void ResizePage::applyUnitLimits() {
  FillGuard guard(*this);
  const SizeFieldLimits l = SizeLimitsOf(m_recordedUnit, m_resolution->value());
  for (QDoubleSpinBox* f : {m_width, m_height}) {
    const double v = f->value();
    f->setDecimals(l.Decimals);
    f->setSingleStep(l.Decimals == 0 ? 1.0 : 0.1);
    f->setRange(l.Minimum, l.Maximum);
    f->setValue(v);
  }
}

// ChangeSizeUnit converts from the unit the values are in (m_recordedUnit) to the new one. The new
// unit's limits are set before the converted values, so the old unit's range can't clamp them. The
// caller reports the edit.
void ResizePage::changeUnit(int unit) {
  ResizePanelState r;
  r.Width = m_width->value();
  r.Height = m_height->value();
  r.Unit = m_recordedUnit;
  r.Resolution = m_resolution->value();
  ChangeSizeUnit(r, unit);
  m_recordedUnit = unit;
  applyUnitLimits();
  FillGuard guard(*this);
  m_width->setValue(r.Width);
  m_height->setValue(r.Height);
}

// Rule 0 is the only one that checks the ratio box; setChecked does not emit the clicked signal
// the ratio handler listens to.
void ResizePage::ruleChanged() {
  const int rule = m_rule->currentIndex();
  m_backgroundLabel->setVisible(rule == 2);
  m_background->setVisible(rule == 2);
  FillGuard guard(*this);
  m_ratio->setChecked(rule == 0);
}

// A user change to any size field turns the size preset to "Custom" and is reported once.
void ResizePage::sizeEdited() {
  if (filling()) return;
  {
    FillGuard guard(*this);
    m_sizePreset->setCurrentIndex(0);
  }
  userEdit();
}

void ResizePage::percentEdited() {
  if (filling()) return;
  {
    FillGuard guard(*this);
    m_percentPreset->setCurrentIndex(0);
  }
  userEdit();
}

// Index 0 ("Custom"), an index past the list, or a preset with no by-size data does nothing. The
// unit, the recorded unit and the resolution are set, and the limits applied, before width and
// height, so the new values are not clamped by the old range. The preset's index is shown last,
// and the whole fill counts as one edit.
void ResizePage::applySizePreset(int index) {
  if (index < 1 || index > static_cast<int>(m_sizePresets.size())) return;
  const TBySizeInfo* p = m_sizePresets[static_cast<std::size_t>(index - 1)].Info.bySize();
  if (!p) return;
  {
    FillGuard guard(*this);
    m_unit->setCurrentIndex(p->Unit);
    m_recordedUnit = p->Unit;
    m_resolution->setValue(p->Resolution);
    applyUnitLimits();
    m_width->setValue(p->Width);
    m_height->setValue(p->Height);
    m_rule->setCurrentIndex(p->Rule);
    ruleChanged();
    m_background->setColor(p->Background);
    m_policy->setCurrentIndex(p->Mode);
    m_filter->setCurrentIndex(p->Filter);
    m_switch->setChecked(p->Switch);
    m_sizePreset->setCurrentIndex(index);
  }
  userEdit();
}

// Same guards as for size presets: "Custom", an index past the list, or a preset without
// by-percent data is ignored.
void ResizePage::applyPercentPreset(int index) {
  if (index < 1 || index > static_cast<int>(m_percentPresets.size())) return;
  const TByPercentInfo* p = m_percentPresets[static_cast<std::size_t>(index - 1)].Info.byPercent();
  if (!p) return;
  {
    FillGuard guard(*this);
    m_percent->setValue(p->Percent);
    m_percentFilter->setCurrentIndex(p->Filter);
    m_percentPreset->setCurrentIndex(index);
  }
  userEdit();
}

// Reads both sub-pages and the hidden advanced controls, so switching mode loses nothing.
void ResizePage::readInto(PanelState& state) const {
  ResizePanelState& r = state.Resize;
  r.Enabled = m_enable->isChecked();
  r.ByPercent = m_sub->currentIndex() == 1;
  r.SizePresetIdx = m_sizePreset->currentIndex();
  r.Width = m_width->value();
  r.Height = m_height->value();
  r.Unit = m_unit->currentIndex();
  r.Resolution = m_resolution->value();
  r.Rule = m_rule->currentIndex();
  r.Background = m_background->color();
  r.Mode = m_policy->currentIndex();
  r.Filter = m_filter->currentIndex();
  r.Switch = m_switch->isChecked();
  r.Advanced = m_advanced;
  r.PercentPresetIdx = m_percentPreset->currentIndex();
  r.Percent = m_percent->value();
  r.PercentFilter = m_percentFilter->currentIndex();
}

// The order matters: a negative unit becomes 0 and is recorded, then the resolution and the limits
// are set before width and height. Percent is narrowed to the spin box's int.
void ResizePage::fillFrom(const PanelState& state) {
  FillGuard guard(*this);
  const ResizePanelState& r = state.Resize;
  m_enable->setChecked(r.Enabled);
  showSubPage(r.ByPercent);
  m_unit->setCurrentIndex(r.Unit < 0 ? 0 : r.Unit);
  m_recordedUnit = m_unit->currentIndex();
  m_resolution->setValue(r.Resolution);
  applyUnitLimits();
  m_width->setValue(r.Width);
  m_height->setValue(r.Height);
  m_rule->setCurrentIndex(r.Rule);
  ruleChanged();
  m_background->setColor(r.Background);
  m_policy->setCurrentIndex(r.Mode);
  m_filter->setCurrentIndex(r.Filter);
  m_switch->setChecked(r.Switch);
  setAdvancedShown(r.Advanced);
  m_percent->setValue(static_cast<int>(r.Percent));
  m_percentFilter->setCurrentIndex(r.PercentFilter);
  // A stored preset index the combo doesn't have falls back to "Custom": index 5 with three size
  // presets (count 4) gives 0.
  m_sizePreset->setCurrentIndex(r.SizePresetIdx < m_sizePreset->count() ? r.SizePresetIdx : 0);
  m_percentPreset->setCurrentIndex(
      r.PercentPresetIdx < m_percentPreset->count() ? r.PercentPresetIdx : 0);
  // Set explicitly, because toggled fires only when the Enable box's state actually changes.
  setControlsEnabled(m_allowed && r.Enabled);
}

}  // namespace talvenor::ui
