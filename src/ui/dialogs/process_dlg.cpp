/*
 * A progress window for a long operation run on the UI thread: a tip label, a percent gauge and a
 * Cancel button. InitDialog resets the gauge, the texts and the Cancel flag before each run, and
 * the operation advances the gauge and polls IsCancel. The Cancel button, Esc (reject) and the
 * close button all go through btn_cancelClick, which sets the flag and emits cancelRequested. A
 * conversion asks first, while other operations cancel at once.
 */
#include "process_dlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "engine_texts.h"

namespace talvenor {

TprocessDlg::TprocessDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TprocessDlg"));
  m_lblTip = new QLabel(texts::kConverting, this);
  m_lblTip->setObjectName(QStringLiteral("lbl_tip"));
  m_lblTip->setTextFormat(Qt::PlainText);
  m_gauge = new QProgressBar(this);
  m_gauge->setObjectName(QStringLiteral("sg_progress"));
  m_gauge->setRange(0, 100);
  m_gauge->setValue(0);
  m_gauge->setFormat(QStringLiteral("%p%"));
  m_gauge->setMinimumWidth(306);
  m_btnCancel = new QPushButton(tr("Cancel"), this);
  m_btnCancel->setObjectName(QStringLiteral("btn_cancel"));
  m_btnCancel->setAutoDefault(false);
  connect(m_btnCancel, &QPushButton::clicked, this, &TprocessDlg::btn_cancelClick);

  auto* row = new QHBoxLayout;
  row->addWidget(m_gauge, 1);
  row->addWidget(m_btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 10, 15, 15);
  layout->addWidget(m_lblTip);
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(421);
  setWindowTitle(texts::kConverting);
}

void TprocessDlg::InitDialog(int count, const QString& str) {
  // Only the exact text texts::kConverting turns on the confirmation question.
  m_bConvert = str == texts::kConverting;
  m_bCancel = false;
  m_btnCancel->setEnabled(true);
  m_lblTip->setText(str);
  setWindowTitle(str);
  // A negative count becomes 0, giving a 0..0 range.
  m_gauge->setRange(0, std::max(0, count));
  m_gauge->setValue(0);
  if (parentWidget()) {
    adjustSize();
    const QRect owner = parentWidget()->window()->geometry();
    // rect() is local, so this aligns the two centres: owner centre (800,450) and a 421x100 window
    // (rect centre (210,49)) put its corner at (590,401).
    move(owner.center() - rect().center());
  }
}

void TprocessDlg::ProgressBarStep(int inc) {
  // Clamped at the maximum: value 98, maximum 100, step 5 gives 100.
  m_gauge->setValue(std::min(m_gauge->maximum(), m_gauge->value() + inc));
}

void TprocessDlg::SetProgressMaxValue(int max) { m_gauge->setMaximum(std::max(0, max)); }

void TprocessDlg::SetProgressValue(int value) {
  m_gauge->setValue(value);
  // Repainting now shows the new value even if no events are processed before the next item.
  m_gauge->repaint();
}

void TprocessDlg::SetCancelClick(bool bClick) { m_bCancel = bClick; }

int TprocessDlg::progressValue() const { return m_gauge->value(); }
int TprocessDlg::progressMaximum() const { return m_gauge->maximum(); }
QString TprocessDlg::tipText() const { return m_lblTip->text(); }

void TprocessDlg::btn_cancelClick() {
  // Ignored once cancelled or while the question is open, so a second Esc or close click cannot
  // open another box or emit twice.
  if (m_bCancel || m_asking) return;
  if (m_bConvert) {
    m_asking = true;
    QMessageBox box(QMessageBox::Question, kMessageCaption,
                    QStringLiteral("Are you sure you want to stop converting?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    m_asking = false;
    if (answer != QMessageBox::Yes) return;
    m_bCancel = true;
    // Hidden only after a confirmed Yes; the owner still deletes the window when the operation
    // stops.
    hide();
    if (parentWidget()) parentWidget()->window()->activateWindow();
  } else {
    m_bCancel = true;
    // For other operations the window stays up with Cancel disabled until its owner removes it.
    m_btnCancel->setEnabled(false);
  }
  emit cancelRequested();
}

// The window is freed by its owner when the operation has stopped: closing it means Cancel.
void TprocessDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the close keeps the window until its owner deletes it; the click is treated as
  // Cancel.
  event->ignore();
  btn_cancelClick();
}

// Esc goes through the same Cancel path instead of closing the dialog.
void TprocessDlg::reject() { btn_cancelClick(); }

}  // namespace talvenor
