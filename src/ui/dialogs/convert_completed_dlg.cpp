/*
 * Builds the completion dialog: an info label, a folder question, a don't-show box and Yes/No
 * buttons that close it with mrYes or mrNo. Callers fill the label with Initialize before exec,
 * may call HideFolderQuestion to leave one OK button that still answers mrNo, and read AlwaysShow
 * afterwards.
 */
#include "convert_completed_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "prompter.h"

namespace talvenor {

TconvertCompletedDlg::TconvertCompletedDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TconvertCompletedDlg"));
  setWindowTitle(QStringLiteral("Convertion Is Completed"));
  m_lblInfo = new QLabel(this);
  m_lblInfo->setObjectName(QStringLiteral("lbl_info"));
  // Plain text, so a '<' in the info is shown as typed instead of being guessed as rich text.
  m_lblInfo->setTextFormat(Qt::PlainText);
  m_lblInfo->setMinimumWidth(385);
  m_lblTip = new QLabel(QStringLiteral("Do you want to open the folder?"), this);
  m_lblTip->setObjectName(QStringLiteral("lbl_tip"));
  m_cbAlwaysShow = new QCheckBox(QStringLiteral("Don't show when conversion completed"), this);
  m_cbAlwaysShow->setObjectName(QStringLiteral("cb_alwysShow"));
  m_btnYes = new QPushButton(QStringLiteral("&Yes"), this);
  m_btnYes->setObjectName(QStringLiteral("btn_yes"));
  m_btnNo = new QPushButton(QStringLiteral("&No"), this);
  m_btnNo->setObjectName(QStringLiteral("btn_no"));
  for (QPushButton* button : {m_btnYes, m_btnNo}) button->setMinimumWidth(75);
  m_btnYes->setDefault(true);
  connect(m_btnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(m_btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });

  auto* row = new QHBoxLayout;
  row->addWidget(m_cbAlwaysShow);
  row->addStretch(1);
  row->addWidget(m_btnYes);
  row->addWidget(m_btnNo);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 10, 10);
  layout->addWidget(m_lblInfo);
  layout->addWidget(m_lblTip);
  layout->addSpacing(8);
  layout->addLayout(row);
  // SetFixedSize keeps the window at its layout's size hint, so hiding Yes and the question in
  // HideFolderQuestion shrinks the window too.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TconvertCompletedDlg::Initialize(const QString& info) { m_lblInfo->setText(info); }

void TconvertCompletedDlg::HideFolderQuestion() {
  m_btnYes->hide();
  m_lblTip->hide();
  m_btnNo->setText(QStringLiteral("OK"));
  // OK becomes the default so Enter still closes the dialog once Yes, the first default, is
  // hidden.
  m_btnNo->setDefault(true);
}

bool TconvertCompletedDlg::AlwaysShow() const { return !m_cbAlwaysShow->isChecked(); }

QString TconvertCompletedDlg::infoText() const { return m_lblInfo->text(); }

// Esc and the title-bar close button end here, so they give the same answer as No.
void TconvertCompletedDlg::reject() { done(mrNo); }

}  // namespace talvenor
