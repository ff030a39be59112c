/*
 * Builds four rows, each a slider, a number field and a Reset button, for the correction values,
 * plus the effect selector, and keeps each slider and its field showing the same number. readInto
 * takes the values from the sliders, and fillFrom writes both controls under FillGuard.
 */
#include "correction_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "panel_texts.h"

namespace talvenor::ui {

CorrectionPage::CorrectionPage(QWidget* parent) : PanelPage(parent) {
  setObjectName(QStringLiteral("CorrectionPage"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QString names[] = {tr("Brightness:"), tr("Contrast:"), tr("Saturation:"),
                           tr("Blur/Sharpen:")};
  const QString tips[] = {QString(), QString(), QString(),
                          tr("Positive values blur, negative values sharpen")};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(names[i], this);
    m_sliders[i] = new QSlider(Qt::Horizontal, this);
    m_sliders[i]->setRange(-100, 100);
    m_sliders[i]->setToolTip(tips[i]);
    m_fields[i] = new QSpinBox(this);
    m_fields[i]->setRange(-100, 100);
    m_resets[i] = new QPushButton(tr("Reset"), this);
    m_resets[i]->setToolTip(tr("Set back to 0"));
    grid->addWidget(label, i, 0);
    grid->addWidget(m_sliders[i], i, 1);
    grid->addWidget(m_fields[i], i, 2);
    grid->addWidget(m_resets[i], i, 3);
    QSlider* slider = m_sliders[i];
    QSpinBox* field = m_fields[i];
    // The slider reports the edit. The field then echoes back into the slider, which emits nothing
    // because its value is already equal, so the pair does not loop.
    connect(slider, &QSlider::valueChanged, this, [this, field](int v) {
      field->setValue(v);
      userEdit();
    });
    connect(field, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    // Reset sets only the slider, and the slider handler carries the 0 to the field.
    connect(m_resets[i], &QPushButton::clicked, slider, [slider] { slider->setValue(0); });
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  auto* effectRow = new QHBoxLayout;
  effectRow->addWidget(new QLabel(tr("Effect:"), this));
  m_effect = new QComboBox(this);
  m_effect->addItems(EffectNames());
  effectRow->addWidget(m_effect);
  effectRow->addStretch(1);
  layout->addLayout(effectRow);
  layout->addStretch(1);
  connect(m_effect, &QComboBox::currentIndexChanged, this, [this] { userEdit(); });
}

void CorrectionPage::readInto(PanelState& state) const {
  CorrectionPanelState& c = state.Correction;
  c.Brightness = m_sliders[Brightness]->value();
  c.Contrast = m_sliders[Contrast]->value();
  c.Saturation = m_sliders[Saturation]->value();
  c.BlurSharpen = m_sliders[BlurSharpen]->value();
  // Index 1 of the effect list is grayscale, and every other index reads as the original photo.
  c.Grayscale = m_effect->currentIndex() == 1;
}

void CorrectionPage::fillFrom(const PanelState& state) {
  FillGuard guard(*this);
  const CorrectionPanelState& c = state.Correction;
  const int values[] = {c.Brightness, c.Contrast, c.Saturation, c.BlurSharpen};
  for (int i = 0; i < 4; ++i) {
    // Both controls clamp to -100..100, so an out-of-range stored value shows as the nearest end.
    m_sliders[i]->setValue(values[i]);
    m_fields[i]->setValue(values[i]);
  }
  m_effect->setCurrentIndex(c.Grayscale ? 1 : 0);
}

}  // namespace talvenor::ui
