/*
 * Builds the text watermark editor: a text field with a wildcard menu, three effect sub-pages
 * switched by an exclusive button group, and the anchor, opacity and rotation fields. Every user
 * edit goes through userChange, which emits changed and then edited unless m_filling is non-zero.
 * record() reads all controls into a TTextWatermarkInfo, and setRecord writes one back under
 * m_filling so that only a single changed(Enable) goes out. The shadow colour is converted between
 * the button's ARGB and the record's 0x00BBGGRR form in both directions.
 */
#include "text_watermark_page.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvenor::ui {

namespace {

// The order matches m_styles and the B, I, U, ABC captions; index i of one is index i of the
// other.
constexpr int kStyleBits[4] = {FontStyleBold, FontStyleItalic, FontStyleUnderline,
                               FontStyleStrikeout};

// Maps a single style bit to its button index; a value that is not exactly one of the four bits,
// such as a combined mask, gives -1.
int styleIndex(int bit) {
  for (int i = 0; i < 4; ++i)
    if (kStyleBits[i] == bit) return i;
  return -1;
}

QToolButton* toggle(const QString& text, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(tip);
  b->setCheckable(true);
  b->setMinimumWidth(30);
  return b;
}

}  // namespace

TextWatermarkPage::TextWatermarkPage(QWidget* parent)
    : QWidget(parent),
      m_enable(new QCheckBox(tr("Enable"), this)),
      m_text(new QPlainTextEdit(this)),
      m_wildcard(new QToolButton(this)),
      m_menu(new QMenu(this)),
      m_effectGroup(new QButtonGroup(this)),
      m_effects(new QStackedWidget(this)),
      m_anchors(new AnchorPad(this)),
      m_opacity(new SliderField(0, 100, 85, this)),
      m_rotation(new SliderField(0, 360, 0, this)) {
  m_enable->setObjectName(QStringLiteral("cb_twmEnable"));
  m_text->setObjectName(QStringLiteral("edt_twmtext"));
  m_text->setPlainText(QStringLiteral("Text"));
  m_text->setFixedHeight(64);
  m_text->setToolTip(tr("The watermark text; one line per row, wildcards allowed"));
  m_wildcard->setText(QStringLiteral("+"));
  m_wildcard->setToolTip(tr("Insert a wildcard or a special symbol"));
  m_wildcard->setPopupMode(QToolButton::InstantPopup);
  BuildWatermarkWildcardMenu(m_menu);
  m_wildcard->setMenu(m_menu);
  connect(m_menu, &QMenu::triggered, this, [this](QAction* a) {
    // Only actions that carry data insert text; any other action in the menu is ignored.
    if (a->data().isValid()) insertAtCaret(a->data().toString());
  });

  // Cut and Copy only while there is a selection.
  m_text->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu lives on the stack, and exec blocks until it closes, so nothing outlives the call.
  connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* cut = menu.addAction(tr("Cut(&T)"), m_text, &QPlainTextEdit::cut);
    QAction* copy = menu.addAction(tr("Copy(&C)"), m_text, &QPlainTextEdit::copy);
    menu.addAction(tr("Paste(&P)"), m_text, &QPlainTextEdit::paste);
    const bool selected = m_text->textCursor().hasSelection();
    cut->setEnabled(selected);
    copy->setEnabled(selected);
    menu.exec(m_text->mapToGlobal(at));
  });

  // The effect buttons and their sub-pages.
  auto* effectRow = new QHBoxLayout;
  const QString effectNames[3] = {tr("Font"), tr("Edge"), tr("Shadow")};
  // Button ids 0, 1 and 2 are also the stack indices of the effect pages added below, so the order
  // of those addWidget calls must follow these names.
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(this);
    b->setText(effectNames[i]);
    b->setCheckable(true);
    b->setObjectName(QStringLiteral("btn_twmEffect%1").arg(i));
    m_effectGroup->addButton(b, i);
    effectRow->addWidget(b);
  }
  effectRow->addStretch(1);
  m_effectGroup->setExclusive(true);
  m_effectGroup->button(0)->setChecked(true);
  m_effects->addWidget(buildFontPage());
  m_effects->addWidget(buildEdgePage());
  m_effects->addWidget(buildShadowPage());
  // idClicked passes the button id straight to the stack as the page index.
  connect(m_effectGroup, &QButtonGroup::idClicked, m_effects, &QStackedWidget::setCurrentIndex);

  m_opacity->field()->setSuffix(QStringLiteral(" %"));
  m_rotation->field()->setSuffix(QStringLiteral("\u00B0"));
  m_opacity->setToolTip(tr("Opacity of the text"));
  m_rotation->setToolTip(tr("Clockwise rotation of the text"));

  auto* textRow = new QHBoxLayout;
  textRow->addWidget(m_text, 1);
  textRow->addWidget(m_wildcard, 0, Qt::AlignTop);
  auto* form = new QFormLayout;
  form->addRow(tr("Text:"), textRow);
  form->addRow(QString(), effectRow);
  form->addRow(QString(), m_effects);
  form->addRow(tr("Position:"), m_anchors);
  form->addRow(tr("Opacity:"), m_opacity);
  form->addRow(tr("Rotation:"), m_rotation);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_enable);
  column->addLayout(form);
  column->addStretch(1);

  connect(m_enable, &QCheckBox::clicked, this, &TextWatermarkPage::enableClicked);
  connect(m_text, &QPlainTextEdit::textChanged, this, &TextWatermarkPage::textEdited);
  connect(m_anchors, &AnchorPad::alignEdited, this, [this] { userChange(WatermarkAspect::Align); });
  connect(m_opacity, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Opacity); });
  connect(m_rotation, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Rotation); });
  // The page starts with Enable unchecked, so everything except the text field and the "+" button
  // starts disabled.
  enableControls(false);
}

QWidget* TextWatermarkPage::buildFontPage() {
  auto* page = new QWidget(this);
  m_font = new QFontComboBox(page);
  m_font->setObjectName(QStringLiteral("cbb_twmFont"));
  m_font->setCurrentText(QStringLiteral("Arial"));
  m_font->setToolTip(tr("Font family"));
  const QString captions[4] = {QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("U"),
                               QStringLiteral("ABC")};
  const QString tips[4] = {tr("Bold"), tr("Italic"), tr("Underline"), tr("Strike out")};
  auto* styles = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    m_styles[i] = toggle(captions[i], tips[i], page);
    QFont f = m_styles[i]->font();
    // Each style button shows its own caption in the style it toggles.
    f.setBold(i == 0);
    f.setItalic(i == 1);
    f.setUnderline(i == 2);
    f.setStrikeOut(i == 3);
    m_styles[i]->setFont(f);
    styles->addWidget(m_styles[i]);
    connect(m_styles[i], &QToolButton::clicked, this,
            [this] { userChange(WatermarkAspect::Look); });
  }
  m_fontColor = new WatermarkColorButton(QStringLiteral("A"), page);
  m_fontColor->setToolTip(tr("Text colour"));
  m_fontColor->setColor(0xFF000000);
  m_fontColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  styles->addSpacing(8);
  styles->addWidget(m_fontColor);
  styles->addStretch(1);
  auto* aligns = new QHBoxLayout;
  m_alignGroup = new QButtonGroup(page);
  const QString alignCaptions[3] = {tr("Left"), tr("Centre"), tr("Right")};
  const QString alignTips[3] = {tr("Align the lines left"), tr("Centre the lines"),
                                tr("Align the lines right")};
  for (int i = 0; i < 3; ++i) {
    QToolButton* b = toggle(alignCaptions[i], alignTips[i], page);
    // Ids 0, 1 and 2 follow the caption order; alignButton, record and setRecord use TStringAlign
    // values directly as these ids.
    m_alignGroup->addButton(b, i);
    aligns->addWidget(b);
  }
  m_alignGroup->setExclusive(true);
  m_alignGroup->button(saLeft)->setChecked(true);
  aligns->addStretch(1);
  connect(m_fontColor, &WatermarkColorButton::colorEdited, this,
          [this] { userChange(WatermarkAspect::Look); });
  connect(m_alignGroup, &QButtonGroup::idClicked, this,
          [this] { userChange(WatermarkAspect::Look); });
  connect(m_font, &QComboBox::currentTextChanged, this,
          [this] { userChange(WatermarkAspect::Look); });

  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("Font:"), m_font);
  form->addRow(tr("Style:"), styles);
  form->addRow(tr("Lines:"), aligns);
  return page;
}

QWidget* TextWatermarkPage::buildEdgePage() {
  auto* page = new QWidget(this);
  m_edge = new QCheckBox(tr("Enabled"), page);
  // The outline starts on while the shadow starts off; enableControls later enables the
  // sub-controls to match these boxes.
  m_edge->setChecked(true);
  m_edge->setToolTip(tr("Draw an outline around the letters"));
  m_edgeColor = new WatermarkColorButton(QString(), page);
  m_edgeColor->setToolTip(tr("Outline colour"));
  m_edgeColor->setColor(0xFFFFFFFF);
  m_thickness = new SliderField(0, 100, 40, page);
  m_thickness->setToolTip(tr("Outline thickness"));
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(m_edge);
  form->addRow(tr("Colour:"), m_edgeColor);
  form->addRow(tr("Thickness:"), m_thickness);
  connect(m_edge, &QCheckBox::clicked, this, [this](bool on) {
    enableEdgeControls(on);
    userChange(WatermarkAspect::Look);
  });
  connect(m_edgeColor, &WatermarkColorButton::colorEdited, this,
          [this] { userChange(WatermarkAspect::Look); });
  connect(m_thickness, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Look); });
  return page;
}

QWidget* TextWatermarkPage::buildShadowPage() {
  auto* page = new QWidget(this);
  m_shadow = new QCheckBox(tr("Enabled"), page);
  m_shadow->setToolTip(tr("Draw a soft shadow under the text"));
  m_shadowColor = new WatermarkColorButton(QString(), page);
  m_shadowColor->setToolTip(tr("Shadow colour"));
  m_shadowColor->setColor(0xFF000000);
  m_distance = new QSpinBox(page);
  m_distance->setRange(0, 100);
  m_distance->setValue(5);
  m_distance->setToolTip(tr("Distance of the shadow, in percent of the text height"));
  m_blur = new QSpinBox(page);
  m_blur->setRange(0, 100);
  m_blur->setValue(40);
  m_blur->setToolTip(tr("Softness of the shadow"));
  m_angle = new ShadowAngleBox(page);
  m_angle->setObjectName(QStringLiteral("edt_twmShadowAngle"));
  m_angle->setToolTip(tr("Direction of the shadow"));
  m_shadowOpacity = new SliderField(0, 100, 85, page);
  m_shadowOpacity->setToolTip(tr("Opacity of the shadow"));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Distance:"), page));
  row->addWidget(m_distance);
  row->addWidget(new QLabel(tr("Blur:"), page));
  row->addWidget(m_blur);
  row->addWidget(new QLabel(tr("Angle:"), page));
  row->addWidget(m_angle);
  row->addStretch(1);
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(m_shadow);
  top->addWidget(m_shadowColor);
  top->addStretch(1);
  form->addRow(top);
  form->addRow(row);
  form->addRow(tr("Opacity:"), m_shadowOpacity);
  connect(m_shadow, &QCheckBox::clicked, this, [this](bool on) {
    enableShadowControls(on);
    userChange(WatermarkAspect::Look);
  });
  connect(m_shadowColor, &WatermarkColorButton::colorEdited, this,
          [this] { userChange(WatermarkAspect::Look); });
  // The angle box is connected as a QSpinBox, so every value change, including one set by code,
  // reaches userChange, where m_filling filters the ones made by setRecord.
  for (QSpinBox* s : {m_distance, m_blur, static_cast<QSpinBox*>(m_angle)})
    connect(s, &QSpinBox::valueChanged, this, [this] { userChange(WatermarkAspect::Look); });
  connect(m_shadowOpacity, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Look); });
  // The shadow box starts unchecked, so its fields start disabled.
  enableShadowControls(false);
  return page;
}

QToolButton* TextWatermarkPage::effectButton(int index) const {
  return static_cast<QToolButton*>(m_effectGroup->button(index));
}

QToolButton* TextWatermarkPage::styleButton(int bit) const {
  const int i = styleIndex(bit);
  // Returns null for any value that styleIndex does not recognise.
  return i < 0 ? nullptr : m_styles[i];
}

QToolButton* TextWatermarkPage::alignButton(TStringAlign align) const {
  return static_cast<QToolButton*>(m_alignGroup->button(align));
}

bool TextWatermarkPage::isWatermarkEnabled() const { return m_enable->isChecked(); }

QStringList TextWatermarkPage::lines() const {
  // An empty field gives one empty line, and a trailing newline adds an empty last line.
  return m_text->toPlainText().split(QLatin1Char('\n'));
}

bool TextWatermarkPage::isTextValid() const {
  // A line of spaces counts as text; "\n\nA" is valid, while "\n" (two empty lines) is not.
  for (const QString& line : lines())
    if (!line.isEmpty()) return true;
  return false;
}

std::optional<TShadowInfo> TextWatermarkPage::shadow() const {
  if (!m_shadow->isChecked()) return std::nullopt;
  TShadowInfo s;
  s.Angle = m_angle->value();
  s.Distance = m_distance->value();
  // The spin box holds tenths: 0 .. 100 becomes 0.0 .. 10.0, so 40 is a blur of 4.0.
  s.Blur = static_cast<float>(m_blur->value()) / 10;
  s.Opacity = m_shadowOpacity->value();
  const TGPColor c = m_shadowColor->color();
  // The alpha is dropped; for example 0xFF112233 becomes 0x332211.
  s.Color = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);  // ARGB -> 0x00BBGGRR
  return s;
}

TTextWatermarkInfo TextWatermarkPage::record() const {
  TTextWatermarkInfo info;
  TTextInfo& t = info.TextInfo;
  // An invalid text is replaced here, not in the field, so the field can stay empty while the
  // record still carries one line.
  t.Text = isTextValid() ? lines() : QStringList{QStringLiteral("Text")};
  t.EdgeEnable = m_edge->isChecked();
  t.EdgeThickness = static_cast<float>(m_thickness->value());
  // Alpha is forced to opaque whatever the button holds; the font colour below is treated the same
  // way.
  t.EdgeColor = m_edgeColor->color() | 0xFF000000u;
  // An empty family name falls back to "Arial".
  t.FontName = m_font->currentText().isEmpty() ? QStringLiteral("Arial") : m_font->currentText();
  t.FontStyle = 0;
  for (int i = 0; i < 4; ++i)
    if (m_styles[i]->isChecked()) t.FontStyle |= kStyleBits[i];
  const int align = m_alignGroup->checkedId();
  // checkedId is -1 when no button is checked, which falls back to left.
  t.FontAlign = static_cast<TStringAlign>(align < 0 ? saLeft : align);
  t.FontColor = m_fontColor->color() | 0xFF000000u;
  t.IsPre = true;
  info.Shadow = shadow();
  info.Mode = wmManual;
  info.Align = m_anchors->align();
  info.Rotate = static_cast<float>(m_rotation->value());
  info.Scale = m_scale;
  info.Opacity = m_opacity->value();
  return info;
}

void TextWatermarkPage::setRecord(const TTextWatermarkInfo& info, bool enabled,
                                  const TShadowInfo* shadowFields) {
  {
    // m_filling goes up by one and is restored when the block ends, so nested fills nest; while it
    // is non-zero, userChange and textEdited do nothing.
    const QScopedValueRollback filling(m_filling, m_filling + 1);
    const TTextInfo& t = info.TextInfo;
    m_text->setPlainText(t.Text.join(QLatin1Char('\n')));
    m_edge->setChecked(t.EdgeEnable);
    m_thickness->setValue(static_cast<int>(std::lround(t.EdgeThickness)));
    m_edgeColor->setColor(t.EdgeColor);
    m_font->setCurrentText(t.FontName);
    for (int i = 0; i < 4; ++i) m_styles[i]->setChecked(t.FontStyle & kStyleBits[i]);
    // A FontAlign with no matching button id leaves the previous choice checked.
    if (QAbstractButton* b = m_alignGroup->button(t.FontAlign)) b->setChecked(true);
    m_fontColor->setColor(t.FontColor);
    m_shadow->setChecked(info.Shadow.has_value());
    // Without explicit shadow fields, the record's own shadow fills them; with neither, the fields
    // keep their current values.
    if (!shadowFields && info.Shadow) shadowFields = &*info.Shadow;
    if (shadowFields) {
      const TShadowInfo& s = *shadowFields;
      m_angle->setValue(s.Angle);
      m_distance->setValue(s.Distance);
      // The inverse of shadow(): a blur of 4.0 shows as 40, rounded to the nearest tenth.
      m_blur->setValue(static_cast<int>(std::lround(s.Blur * 10)));
      m_shadowOpacity->setValue(s.Opacity);
      const TColor c = s.Color;
      // Swaps 0x00BBGGRR back to RGB order and adds an opaque alpha; 0x332211 becomes 0xFF112233.
      m_shadowColor->setColor(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
    m_anchors->setAlign(info.Align);
    m_rotation->setValue(static_cast<int>(std::lround(info.Rotate)));
    m_opacity->setValue(info.Opacity);
    // A scale of zero or less keeps the current scale, which starts at 60.
    if (info.Scale > 0) m_scale = info.Scale;
    m_enable->setChecked(enabled);
    enableControls(enabled);
  }
  // Emitted after the block, so m_filling is back to its old value; it sends changed but never
  // edited.
  emit changed(WatermarkAspect::Enable);
}

void TextWatermarkPage::setAlign(const TAlignInfo& align) { m_anchors->setAlign(align); }

void TextWatermarkPage::setRotation(float degrees) {
  // Keeps a non-negative angle within 0 .. 360; for example 361 becomes 0 and 400 becomes 39.
  m_rotation->setValue(static_cast<int>(std::lround(degrees)) % 361);
}

void TextWatermarkPage::insertAtCaret(const QString& text) {
  m_text->setFocus();
  // Inserting through a cursor taken from the field edits its document at the caret and replaces
  // any selected text.
  m_text->textCursor().insertText(text);
}

void TextWatermarkPage::userChange(WatermarkAspect aspect) {
  if (m_filling) return;
  // changed comes first and edited second, and both are skipped while a record is being filled.
  emit changed(aspect);
  emit edited();
}

void TextWatermarkPage::enableControls(bool on) {
  // The text field stays editable, so that text can be typed before the watermark is on.
  m_wildcard->setEnabled(true);
  for (int i = 0; i < 3; ++i) m_effectGroup->button(i)->setEnabled(on);
  m_effects->setEnabled(on);
  m_anchors->setEnabled(on);
  m_opacity->setEnabled(on);
  m_rotation->setEnabled(on);
  // When turning off, the sub-controls are covered by disabling the whole effect stack; when
  // turning on, each sub-page's fields follow their own box.
  if (on) {
    enableEdgeControls(m_edge->isChecked());
    enableShadowControls(m_shadow->isChecked());
  }
}

void TextWatermarkPage::enableEdgeControls(bool on) {
  m_edgeColor->setEnabled(on);
  m_thickness->setEnabled(on);
}

void TextWatermarkPage::enableShadowControls(bool on) {
  m_shadowColor->setEnabled(on);
  m_distance->setEnabled(on);
  m_blur->setEnabled(on);
  m_angle->setEnabled(on);
  m_shadowOpacity->setEnabled(on);
}

void TextWatermarkPage::enableClicked(bool checked) {
  if (checked && !isTextValid()) {
    // The fallback text is set under m_filling so that textEdited does not also report a Text
    // change.
    const QScopedValueRollback filling(m_filling, m_filling + 1);
    m_text->setPlainText(QStringLiteral("Text"));
  }
  enableControls(checked);
  userChange(WatermarkAspect::Enable);
}

void TextWatermarkPage::textEdited() {
  // Text set by setRecord or enableClicked is not a user edit.
  if (m_filling) return;
  if (m_enable->isChecked() && !isTextValid()) {
    // The last line of text is gone: the watermark is switched off.
    m_enable->setChecked(false);
    enableControls(false);
    userChange(WatermarkAspect::Enable);
    return;
  }
  userChange(WatermarkAspect::Text);
}

}  // namespace talvenor::ui
