#include "frame_interaction.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace talvenor::ui {

int FramePrompter::showMessage(const Message& message) {
  QMessageBox box(m_parent);
  box.setWindowTitle(kCaption);
  box.setText(message.Text);
  switch (message.Kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButtons buttons;
  if (message.Buttons & mbOK) buttons |= QMessageBox::Ok;
  if (message.Buttons & mbCancel) buttons |= QMessageBox::Cancel;
  if (message.Buttons & mbYes) buttons |= QMessageBox::Yes;
  if (message.Buttons & mbNo) buttons |= QMessageBox::No;
  box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
  switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
  }
}

SameNameAnswer FramePrompter::askSameName(const QString& tip, const QString& fileName,
                                          bool showApplyToAll) {
  QMessageBox box(m_parent);
  box.setWindowTitle(QStringLiteral("Such A File Already Exists"));
  box.setText(tip + u'\n' + fileName);
  QPushButton* rename = box.addButton(QObject::tr("Rename"), QMessageBox::AcceptRole);
  QPushButton* overwrite = box.addButton(QObject::tr("Overwrite"), QMessageBox::DestructiveRole);
  QPushButton* skip = box.addButton(QObject::tr("Skip"), QMessageBox::RejectRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(rename);
  box.setEscapeButton(cancel);
  QCheckBox* all = nullptr;
  if (showApplyToAll) {
    all = new QCheckBox(QObject::tr("Apply to all"));
    box.setCheckBox(all);
  }
  box.exec();
  SameNameAnswer answer;
  const auto* clicked = box.clickedButton();
  answer.Choice = clicked == rename ? mrRename
                  : clicked == overwrite ? mrOverwrite
                  : clicked == skip      ? mrSkip
                                         : mrCancel;
  answer.ApplyToAll = all && all->isChecked() && answer.Choice != mrCancel;
  return answer;
}

FrameProgress::~FrameProgress() { delete m_dialog; }

void FrameProgress::begin(int count, const QString& text) {
  delete m_dialog;
  m_cancelled = false;
  m_dialog = new QProgressDialog(text, QObject::tr("Cancel"), 0, count, m_parent);
  m_dialog->setWindowTitle(kCaption);
  m_dialog->setWindowModality(Qt::NonModal);
  m_dialog->setAutoClose(false);
  m_dialog->setAutoReset(false);
  m_dialog->setMinimumDuration(0);
  // Cancel, Esc and the close button all end up here: ask before stopping a run.
  QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
    if (!askStop() && m_dialog) m_dialog->show();
  });
  m_dialog->show();
}

void FrameProgress::step(int increment) {
  if (m_dialog) m_dialog->setValue(m_dialog->value() + increment);
}

void FrameProgress::end() {
  if (m_dialog) m_dialog->deleteLater();
  m_dialog = nullptr;
}

void FrameProgress::processEvents() { QCoreApplication::processEvents(); }

int FrameProgress::textWidth(const QString& text) const {
  return QFontMetrics(m_dialog ? m_dialog->font() : QFont()).horizontalAdvance(text);
}

bool FrameProgress::askStop() {
  if (m_cancelled) return true;
  if (m_asking) return false;
  m_asking = true;
  const auto answer = QMessageBox::question(m_parent, kCaption,
                                            QObject::tr("Do you want to stop the conversion?"));
  m_asking = false;
  m_cancelled = answer == QMessageBox::Yes;
  return m_cancelled;
}

}  // namespace talvenor::ui
