/*
 * Answers the engine's Prompter questions with modal windows. showMessage turns the message's kind
 * into a QMessageBox icon, turns its button bits into standard buttons, and maps the pressed
 * button back to a modal result. askSameName runs TSameNameMsgDlg and reduces its result to one of
 * four choices.
 */
#include "window_prompter.h"

#include <QMessageBox>

#include "dialog_rules.h"
#include "same_name_msg_dlg.h"

namespace talvenor {

QString WindowPrompter::caption() const {
  return m_caption.isEmpty() ? kMessageCaption : m_caption;
}

// "\r\n" is replaced first; otherwise its "\r" would become a second break. For example,
// "a\r\nb\rc" becomes "a\nb\nc".
QString WindowPrompter::displayText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

int WindowPrompter::showMessage(const Message& message) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (message.Kind) {
    case MessageKind::Information:
      icon = QMessageBox::Information;
      break;
    case MessageKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case MessageKind::Error:
      icon = QMessageBox::Critical;
      break;
    case MessageKind::Confirmation:
      icon = QMessageBox::Question;
      break;
  }
  struct Pair {
    MessageButton ours;
    QMessageBox::StandardButton box;
    int result;
  };
  // One table serves both directions: from message bits to box buttons, and from the pressed box
  // button to the returned result.
  const Pair pairs[] = {{mbOK, QMessageBox::Ok, mrOk},
                        {mbYes, QMessageBox::Yes, mrYes},
                        {mbNo, QMessageBox::No, mrNo},
                        {mbCancel, QMessageBox::Cancel, mrCancel}};
  QMessageBox::StandardButtons buttons;
  for (const Pair& p : pairs)
    if (message.Buttons & p.ours) buttons |= p.box;
  // A message with no known button bits still gets an OK button, so the box always has a way to
  // close.
  if (!buttons) buttons = QMessageBox::Ok;

  QMessageBox box(icon, caption(), displayText(message.Text), buttons, m_parent);
  box.setTextFormat(Qt::PlainText);
  const int pressed = box.exec();
  for (const Pair& p : pairs)
    if (pressed == p.box) return p.result;
  // Used when the result matches none of the four buttons, as when the box is closed. Cancel is
  // preferred, then No, then OK. For example, a Yes/No message closed this way returns mrNo.
  return (message.Buttons & mbCancel) ? mrCancel : (message.Buttons & mbNo) ? mrNo : mrOk;
}

SameNameAnswer WindowPrompter::askSameName(const QString& tip, const QString& fileName,
                                           bool showApplyToAll) {
  TSameNameMsgDlg dlg(m_parent);
  dlg.Initialize(tip, showApplyToAll);
  dlg.SetFileName(fileName);
  SameNameAnswer answer;
  answer.Choice = dlg.exec();
  // Any other result, such as closing the dialog, counts as Cancel, so callers only ever see
  // Rename, Overwrite, Skip or Cancel.
  if (answer.Choice != mrRename && answer.Choice != mrOverwrite && answer.Choice != mrSkip)
    answer.Choice = mrCancel;
  answer.ApplyToAll = dlg.GetApplyToALL();
  return answer;
}

}  // namespace talvenor
