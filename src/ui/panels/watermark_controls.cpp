/*
 * Builds the small watermark widgets and the watermark wildcard menu. AnchorPad and SliderField
 * each combine several Qt widgets and use an m_filling flag, set through QScopedValueRollback.
 * That flag makes the mirroring between their parts emit one edited signal per user action, and
 * makes setAlign and setValue emit none. ShadowAngleBox replaces stepping so the arrows wrap at
 * the ends of 0 to 360. WatermarkColorButton keeps an opaque colour and redraws its swatch icon on
 * each change. BuildWatermarkWildcardMenu fills a menu from the picture-information table, adding
 * separators and a symbol submenu.
 */
#include "watermark_controls.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSlider>

#include "picture_info_manager.h"

namespace talvenor::ui {

namespace {

// Arrows pointing at the anchor, in the order of TAlignMode.
const char* const kAnchorGlyphs[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25CF",
                                      "\u2192", "\u2199", "\u2193", "\u2198"};
// Tool tips in the same order as kAnchorGlyphs, translated through tr() when each button is made.
const char* const kAnchorTips[9] = {"Top left",    "Top centre",    "Top right",
                                    "Centre left", "Centre",        "Centre right",
                                    "Bottom left", "Bottom centre", "Bottom right"};

}  // namespace

// ---- AnchorPad --------------------------------------------------------------------------------

AnchorPad::AnchorPad(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)) {
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  // A button's id is its index, so it matches the TAlignMode value; its grid cell is row i / 3,
  // column i % 3, e.g. index 5 lands in row 1, column 2.
  for (int i = 0; i < 9; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(kAnchorGlyphs[i]));
    b->setToolTip(tr(kAnchorTips[i]));
    b->setCheckable(true);
    b->setFixedSize(26, 26);
    b->setObjectName(QStringLiteral("anchor%1").arg(i));
    m_group->addButton(b, i);
    grid->addWidget(b, i / 3, i % 3);
  }
  // Exclusive mode unchecks the previous anchor when another is checked, so at most one id is
  // checked.
  m_group->setExclusive(true);
  // The pad starts on the centre anchor with both offsets at 0.
  m_group->button(amCenter)->setChecked(true);

  m_x = new QSpinBox(this);
  m_y = new QSpinBox(this);
  for (QSpinBox* s : {m_x, m_y}) {
    // Values set from a record outside -100..100 are clamped by QSpinBox.
    s->setRange(-100, 100);
    s->setSuffix(QStringLiteral(" %"));
    s->setValue(0);
  }
  m_x->setObjectName(QStringLiteral("offsetX"));
  m_y->setObjectName(QStringLiteral("offsetY"));
  m_x->setToolTip(tr("Horizontal offset from the anchor, in percent of the image width"));
  m_y->setToolTip(tr("Vertical offset from the anchor, in percent of the image height"));
  auto* offsets = new QGridLayout;
  offsets->addWidget(new QLabel(tr("X offset:"), this), 0, 0);
  offsets->addWidget(m_x, 0, 1);
  offsets->addWidget(new QLabel(tr("Y offset:"), this), 1, 0);
  offsets->addWidget(m_y, 1, 1);
  offsets->setRowStretch(2, 1);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addLayout(grid);
  row->addSpacing(12);
  row->addLayout(offsets);
  row->addStretch(1);

  // The offsets are reset while m_filling is held, so their valueChanged handlers stay silent and
  // one anchor press emits alignEdited once, after both offsets are 0.
  connect(m_group, &QButtonGroup::idClicked, this, [this] {
    if (m_filling) return;
    {
      const QScopedValueRollback filling(m_filling, true);
      m_x->setValue(0);
      m_y->setValue(0);
    }
    emit alignEdited();
  });
  for (QSpinBox* s : {m_x, m_y})
    connect(s, &QSpinBox::valueChanged, this, [this] {
      if (!m_filling) emit alignEdited();
    });
}

TAlignInfo AnchorPad::align() const {
  // checkedId() is -1 when no button is checked; that case falls back to the top-left anchor.
  const int id = m_group->checkedId();
  return {static_cast<TAlignMode>(id < 0 ? amTopLeft : id), m_x->value(), m_y->value()};
}

void AnchorPad::setAlign(const TAlignInfo& align) {
  // The flag stays set until the function returns, so none of the changes below emit alignEdited.
  const QScopedValueRollback filling(m_filling, true);
  // ModeIdx is clamped to 0..8, so an out-of-range index checks the nearest end button instead of
  // none, e.g. 12 checks bottom right.
  if (QAbstractButton* b = m_group->button(std::clamp<int>(align.ModeIdx, 0, 8)))
    b->setChecked(true);
  m_x->setValue(align.OffsetX);
  m_y->setValue(align.OffsetY);
}

QToolButton* AnchorPad::anchorButton(TAlignMode mode) const {
  // QButtonGroup::button returns null for an id outside 0..8, and the cast keeps that null.
  return static_cast<QToolButton*>(m_group->button(mode));
}

// ---- SliderField ------------------------------------------------------------------------------

SliderField::SliderField(int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_field(new QSpinBox(this)) {
  // Both parts get the same range, so a value copied from one to the other is clamped the same
  // way.
  m_slider->setRange(minimum, maximum);
  m_field->setRange(minimum, maximum);
  m_slider->setValue(value);
  m_field->setValue(value);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_slider, 1);
  row->addWidget(m_field);
  // Each side copies its value to the other while m_filling is held, so the echoed valueChanged is
  // ignored and one edit emits valueEdited once.
  connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
    if (m_filling) return;
    {
      const QScopedValueRollback filling(m_filling, true);
      m_field->setValue(v);
    }
    emit valueEdited(v);
  });
  connect(m_field, &QSpinBox::valueChanged, this, [this](int v) {
    if (m_filling) return;
    {
      const QScopedValueRollback filling(m_filling, true);
      m_slider->setValue(v);
    }
    emit valueEdited(v);
  });
}

// The two parts are kept equal by the handlers and by setValue, so reading the slider is enough.
int SliderField::value() const { return m_slider->value(); }

void SliderField::setValue(int value) {
  // Both parts are set directly while the flag is held, so neither handler mirrors the value or
  // emits.
  const QScopedValueRollback filling(m_filling, true);
  m_slider->setValue(value);
  m_field->setValue(value);
}

// ---- ShadowAngleBox ---------------------------------------------------------------------------

ShadowAngleBox::ShadowAngleBox(QWidget* parent) : QSpinBox(parent) {
  // Default 45; the degree sign is only a suffix, so value() stays a plain integer.
  setRange(0, 360);
  setSingleStep(5);
  setValue(45);
  setSuffix(QStringLiteral("\u00B0"));
}

void ShadowAngleBox::stepBy(int steps) {
  // The step is clamped to the range first, and a step that lands on an end then wraps to the
  // other end. From 355 up, 360 becomes 0; from 5 down, 0 becomes 360; from 0 down, the clamped 0
  // also becomes 360.
  int v = std::clamp(value() + steps * singleStep(), minimum(), maximum());
  if (steps > 0 && v == maximum()) v = minimum();
  if (steps < 0 && v == minimum()) v = maximum();
  setValue(v);
  // Selects the text so that typing right after an arrow press replaces the new value.
  selectAll();
}

// ---- WatermarkColorButton ---------------------------------------------------------------------

WatermarkColorButton::WatermarkColorButton(const QString& text, QWidget* parent)
    : QToolButton(parent) {
  setText(text);
  // An empty caption shows only the swatch; otherwise the caption sits under it.
  setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(28, 10));
  updateSwatch();
  connect(this, &QToolButton::clicked, this, &WatermarkColorButton::choose);
}

void WatermarkColorButton::setColor(TGPColor color) {
  // The alpha byte is forced to FF, e.g. 0x00336699 becomes 0xFF336699, so the swatch and color()
  // are opaque.
  m_color = color | 0xFF000000u;
  updateSwatch();
}

void WatermarkColorButton::choose() {
  // getColor returns an invalid colour when the dialog is cancelled; nothing changes then.
  const QColor chosen = QColorDialog::getColor(QColor::fromRgba(m_color), this);
  if (!chosen.isValid()) return;
  const TGPColor c = chosen.rgba() | 0xFF000000u;
  // Choosing the current colour again emits nothing.
  if (c == m_color) return;
  setColor(c);
  emit colorEdited(m_color);
}

void WatermarkColorButton::updateSwatch() {
  // Redrawn at the button's icon size on each colour change. The grey frame is drawn one pixel in,
  // so its right and bottom edges stay inside the pixmap.
  QPixmap swatch(iconSize());
  swatch.fill(QColor::fromRgba(m_color));
  QPainter p(&swatch);
  p.setPen(Qt::gray);
  p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  p.end();
  setIcon(QIcon(swatch));
}

// ---- Wildcard menu ----------------------------------------------------------------------------

void BuildWatermarkWildcardMenu(QMenu* menu) {
  // Earlier contents are dropped, so the menu can be rebuilt.
  menu->clear();
  const TPBPictureInfoManager info;
  const auto& table = info.info();
  // Separators after the groups of the table (picture, date, camera and output entries).
  auto lastOf = [&](int type) {
    int last = -1;
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
      if (table[static_cast<std::size_t>(i)].InfoType == type) last = i;
    return last;
  };
  // Positions count menu items including separators, so each group's separator lies after its last
  // entry plus the separators before it. Sorting lets the walk below meet them in order.
  std::vector<int> separators = {2, lastOf(22) + 3, lastOf(21) + 4, lastOf(20) + 6};
  std::sort(separators.begin(), separators.end());
  int item = 0;
  std::size_t next = 0;
  for (const TWildcatData& w : table) {
    // Adds the separators due at the current position before the next entry. A separator position
    // past the last entry is never reached and adds nothing.
    while (next < separators.size() && separators[next] == item) {
      menu->addSeparator();
      ++item;
      ++next;
    }
    QAction* a = menu->addAction(w.strWildcatDesc);
    // The action data is the token the caller inserts.
    a->setData(w.strWildcat);
    ++item;
  }
  auto* symbols = new QMenu(QObject::tr("Special Symbol"), menu);
  symbols->setObjectName(QStringLiteral("mni_insetSpChar"));
  const struct {
    const char* Caption;
    const char* Symbol;
    const char* Name;
  } kSymbols[] = {{"Copyright(\u00A9)", "\u00A9", "mni_Copyright"},
                  {"Registered(\u00AE)", "\u00AE", "mni_Registered"},
                  {"Trademark(\u2122)", "\u2122", "mni_Brand"}};
  for (const auto& s : kSymbols) {
    QAction* a = symbols->addAction(QString::fromUtf8(s.Caption));
    a->setData(QString::fromUtf8(s.Symbol));
    a->setObjectName(QString::fromLatin1(s.Name));
  }
  const QList<QAction*> actions = menu->actions();
  // The submenu goes before the third action, i.e. at position 2; with fewer than three actions it
  // is appended.
  menu->insertMenu(actions.size() > 2 ? actions[2] : nullptr, symbols);
}

}  // namespace talvenor::ui
