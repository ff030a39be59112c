/*
 * Builds the rename page: a preset combo, a plain-text preview, an "Advanced" link that toggles a
 * pattern field with a wildcard menu, and a note shown while the page is disabled. The preset and
 * the pattern keep each other in step: picking a preset writes its pattern, and typing a pattern
 * picks the preset that RenamePresetForPattern finds for it. Each change made in code runs under
 * FillGuard, so handlers that return early on filling() don't take it for a user edit. Each real
 * edit refreshes the preview and then calls userEdit().
 */
#include "rename_page.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "panel_texts.h"
#include "picture_info_manager.h"
#include "task_summary.h"
#include "wildcard_menu.h"

namespace talvenor::ui {

namespace {
// Escapes the text so it shows literally in the rich-text label. The "#" target is never followed;
// only linkActivated is handled.
QString linkText(const QString& text) {
  return QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}
}  // namespace

RenamePage::RenamePage(QWidget* parent) : PanelPage(parent) {
  setObjectName(QStringLiteral("RenamePage"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_preset = new QComboBox(this);
  m_preset->addItems(RenamePresetNames());
  form->addRow(tr("Output name:"), m_preset);
  m_preview = new QLabel(this);
  // Plain text, so a pattern holding markup characters shows as typed.
  m_preview->setTextFormat(Qt::PlainText);
  m_preview->setToolTip(tr("How the output files are named"));
  form->addRow(tr("Preview:"), m_preview);
  layout->addLayout(form);
  m_advancedLink = new QLabel(this);
  m_advancedLink->setTextFormat(Qt::RichText);
  layout->addWidget(m_advancedLink);
  m_advancedPanel = new QWidget(this);
  auto* row = new QHBoxLayout(m_advancedPanel);
  row->setContentsMargins(0, 0, 0, 0);
  m_pattern = new QLineEdit(m_advancedPanel);
  m_pattern->setObjectName(QStringLiteral("edt_renametext"));
  m_pattern->setToolTip(
      tr("Output name pattern; wildcards such as {Counter} are filled per image"));
  m_plus = new QToolButton(m_advancedPanel);
  m_plus->setText(QStringLiteral("+"));
  m_plus->setToolTip(tr("Insert a wildcard"));
  row->addWidget(m_pattern, 1);
  row->addWidget(m_plus);
  layout->addWidget(m_advancedPanel);
  // Why the page is off: a one-document output is named on the Formats page.
  m_oneDocumentNote =
      new QLabel(tr("All images go into one document, named on the Formats page."), this);
  m_oneDocumentNote->setWordWrap(true);
  m_oneDocumentNote->setVisible(false);
  layout->addWidget(m_oneDocumentNote);
  layout->addStretch(1);

  m_menu = new QMenu(this);
  TPBPictureInfoManager table;
  BuildWildcardMenu(m_menu, table, [this](const QString& token) {
    InsertWildcard(token, m_pattern);  // raises textChanged: the edit handler runs
  });
  connect(m_plus, &QToolButton::clicked, this,
          [this] { m_menu->popup(m_plus->mapToGlobal(QPoint(m_plus->width(), 0))); });
  // Preset 0 ("Custom") keeps the pattern and opens the advanced panel for editing; any other
  // preset overwrites the pattern. The guard keeps the pattern's textChanged handler from mapping
  // the new text back to a preset.
  connect(m_preset, &QComboBox::currentIndexChanged, this, [this](int preset) {
    if (filling()) return;
    {
      FillGuard guard(*this);
      if (preset == 0)
        setAdvancedShown(true);
      else
        m_pattern->setText(RenamePresetPattern(preset));
    }
    updatePreview();
    userEdit();
  });
  // The guard keeps the preset handler from rewriting the pattern that was just typed.
  connect(m_pattern, &QLineEdit::textChanged, this, [this] {
    if (filling()) return;
    {
      FillGuard guard(*this);
      m_preset->setCurrentIndex(
          RenamePresetForPattern(m_preset->currentIndex(), m_pattern->text()));
    }
    updatePreview();
    userEdit();
  });
  // Has no filling() check. With a preset selected, it first copies that preset's pattern into the
  // field, so the advanced field shows the pattern in use. The flip counts as an edit because
  // Advanced is part of the read state.
  connect(m_advancedLink, &QLabel::linkActivated, this, [this] {
    {
      FillGuard guard(*this);
      const int preset = m_preset->currentIndex();
      if (preset != 0) m_pattern->setText(RenamePresetPattern(preset));
      setAdvancedShown(!m_advanced);
    }
    updatePreview();
    userEdit();
  });
  // Gives every widget a defined value before any setState reaches the page.
  fillFrom(PanelState{});
}

void RenamePage::changeEvent(QEvent* event) {
  PanelPage::changeEvent(event);
  // The note follows the page's enabled state, since the page is disabled when all output goes
  // into one document.
  if (event->type() == QEvent::EnabledChange) m_oneDocumentNote->setVisible(!isEnabled());
}

void RenamePage::setAdvancedShown(bool shown) {
  m_advanced = shown;
  m_advancedLink->setText(
      linkText(shown ? QStringLiteral("<< Simple") : QStringLiteral("Advanced >>")));
  m_advancedPanel->setVisible(shown);
}

// The format belongs to the Formats page; it is kept here only so the preview shows its extension.
void RenamePage::setFormat(TImageFormat format) {
  m_format = format;
  updatePreview();
}

// Builds the preview from this page's fields plus the remembered format, so it refreshes without
// the rest of the panel state.
void RenamePage::updatePreview() {
  PanelState s;
  readInto(s);
  s.Format.Format = m_format;
  m_preview->setText(RenamePreviewText(s));
}

void RenamePage::readInto(PanelState& state) const {
  state.Rename.Preset = m_preset->currentIndex();
  state.Rename.Pattern = m_pattern->text();
  state.Rename.Advanced = m_advanced;
}

// Preset and pattern are set under the guard, so neither handler maps one onto the other. The
// format is taken from the state, so the preview's extension matches it.
void RenamePage::fillFrom(const PanelState& state) {
  FillGuard guard(*this);
  m_preset->setCurrentIndex(state.Rename.Preset);
  m_pattern->setText(state.Rename.Pattern);
  setAdvancedShown(state.Rename.Advanced);
  m_format = state.Format.Format;
  updatePreview();
}

}  // namespace talvenor::ui
