// WindowPrompter: the engine's questions (Prompter) answered with modal windows.
//
// Use:
//   WindowPrompter prompter(mainWindow);
//   WindowProgress progress(mainWindow);
//   TPBImageManager engine(&prompter, &progress);
//
// showMessage opens a message box captioned "Talvenor" (setCaption changes it, e.g. for mini
// mode) with the message's kind as its icon and its buttons; the text is plain (line breaks
// "\r\n" and "\r" become line breaks). Esc or closing the box gives Cancel or No when the box has
// one, else OK. askSameName opens TSameNameMsgDlg. Both block until answered; call them on the
// window's thread (the parallel runner already marshals its questions there).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "prompter.h"

namespace talvenor {

class WindowPrompter : public Prompter {
 public:
  explicit WindowPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

  void setCaption(const QString& caption) { m_caption = caption; }
  QString caption() const;

  int showMessage(const Message& message) override;
  SameNameAnswer askSameName(const QString& tip, const QString& fileName,
                             bool showApplyToAll) override;

  // The message text as the box shows it.
  static QString displayText(const QString& text);

 private:
  QPointer<QWidget> m_parent;
  QString m_caption;
};

}  // namespace talvenor
