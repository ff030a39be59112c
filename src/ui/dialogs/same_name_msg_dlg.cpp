/*
 * Asks what to do about an output file whose name is taken: Rename, Overwrite, Skip or Cancel,
 * each button ending the dialog with its own result. Initialize sets the tip and whether the
 * "Apply to all" box is shown, and SetFileName fits the name into a fixed two-line area, keeping
 * the full name in a tooltip. GetApplyToALL reads the box after exec.
 */
#include "same_name_msg_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text_width.h"
#include "dialog_rules.h"
#include "engine_texts.h"
#include "prompter.h"

namespace talvenor {

namespace {
// Fixed width of the file name label in pixels; SetFileName also fits names to it when the label
// has no width yet.
constexpr int kFileNameWidth = 422;
}

TSameNameMsgDlg::TSameNameMsgDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TSameNameMsgDlg"));
  setWindowTitle(QStringLiteral("Such A File Already Exists"));

  m_lblTip = new QLabel(texts::kFileExists, this);
  m_lblTip->setObjectName(QStringLiteral("lbl_tip"));
  m_lblTip->setTextFormat(Qt::PlainText);
  m_lblFileName = new QLabel(this);
  m_lblFileName->setObjectName(QStringLiteral("lbl_fileName"));
  m_lblFileName->setTextFormat(Qt::PlainText);
  m_lblFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_lblFileName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_lblFileName->setFixedWidth(kFileNameWidth);
  // Room for exactly two lines plus 4 pixels, matching the two-line fitting in SetFileName.
  m_lblFileName->setFixedHeight(2 * m_lblFileName->fontMetrics().lineSpacing() + 4);

  m_cbApplyToAll = new QCheckBox(QStringLiteral("Apply to all"), this);
  m_cbApplyToAll->setObjectName(QStringLiteral("cb_applytoall"));

  struct ButtonSpec {
    const char* name;
    QString text;
    int result;
  };
  const ButtonSpec specs[] = {{"btn_Rename", QStringLiteral("&Rename"), mrRename},
                              {"btn_Overwrite", QStringLiteral("&Overwrite"), mrOverwrite},
                              {"btn_Skip", QStringLiteral("&Skip"), mrSkip},
                              {"btn_Cancel", QStringLiteral("Cancel"), mrCancel}};
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_cbApplyToAll);
  buttons->addStretch(1);
  QWidget* previous = nullptr;
  for (const ButtonSpec& spec : specs) {
    auto* button = new QPushButton(spec.text, this);
    button->setObjectName(QString::fromLatin1(spec.name));
    button->setMinimumWidth(75);
    const int result = spec.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    buttons->addWidget(button);
    // Tab goes through the buttons in the order of specs, then on to the checkbox.
    if (previous) setTabOrder(previous, button);
    previous = button;
  }
  setTabOrder(previous, m_cbApplyToAll);
  // Found by the object name set from specs, so the name here must match that entry.
  auto* rename = findChild<QPushButton*>(QStringLiteral("btn_Rename"));
  rename->setDefault(true);
  rename->setFocus();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 10, 10);
  layout->addWidget(m_lblTip);
  layout->addWidget(m_lblFileName);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSameNameMsgDlg::Initialize(const QString& tip, bool applyToAll) {
  m_lblTip->setText(tip);
  // Unchecked on every call, so an earlier choice never carries into the next question.
  m_cbApplyToAll->setChecked(false);
  m_cbApplyToAll->setVisible(applyToAll);
}

void TSameNameMsgDlg::SetFileName(const QString& fileName) {
  const QFontMetrics metrics = m_lblFileName->fontMetrics();
  // Uses the label's own width once it has one, else kFileNameWidth.
  const int width = m_lblFileName->contentsRect().width() > 0
                        ? m_lblFileName->contentsRect().width()
                        : kFileNameWidth;
  m_lblFileName->setText(FitFileName(
      fileName, [&metrics](const QString& text) { return ui::LabelTextWidth(metrics, text); },
      width));
  m_lblFileName->setToolTip(PlainToolTip(fileName));
}

bool TSameNameMsgDlg::GetApplyToALL() const {
  // isHidden reflects only the explicit hide from Initialize, so this also works after the dialog
  // has closed, when isVisible would be false.
  return !m_cbApplyToAll->isHidden() && m_cbApplyToAll->isChecked();
}

QString TSameNameMsgDlg::tipText() const { return m_lblTip->text(); }
QString TSameNameMsgDlg::fileNameText() const { return m_lblFileName->text(); }

// Esc and the close button give mrCancel, the same result as the Cancel button.
void TSameNameMsgDlg::reject() { done(mrCancel); }

}  // namespace talvenor
