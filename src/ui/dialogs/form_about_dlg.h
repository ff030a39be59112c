// TFormAboutDlg: "About <program>" - name, version, copyright and the two web links of the
// program data (data/const.dat).
//
// Use:
//   ShowAbout(programInfoOrNull, mainWindow);   // "Invalid program data." when there is none
// or by hand:
//   TFormAboutDlg dlg(mainWindow);
//   if (dlg.Initialize(info)) dlg.exec();
//
// Everything from the data file is shown as plain text. The homepage and support links, and the
// program picture (homepage), open their address only when it is an http or https address
// (OpenWebAddress, web_link.h); any other address is shown as text and not clickable.
#pragma once

#include <QDialog>

#include "records.h"

class QLabel;

namespace talvenor {

class TFormAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAboutDlg(QWidget* parent = nullptr);

  // False (the window unchanged) when programInfo is null; else fills the window.
  bool Initialize(const TProgramInfo* programInfo);

  QLabel* programNameLabel() const { return m_lblProgramName; }
  QLabel* versionLabel() const { return m_lblVersion; }
  QLabel* copyrightLabel() const { return m_lblCopyright; }
  QLabel* homepageLink() const { return m_lblHomepageUrl; }
  QLabel* supportLink() const { return m_lblSupportUrl; }
  QLabel* programPicture() const { return m_imgProgram; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QLabel* m_lblProgramName = nullptr;
  QLabel* m_lblVersion = nullptr;
  QLabel* m_lblCopyright = nullptr;
  QLabel* m_lblHomepageUrl = nullptr;
  QLabel* m_lblSupportUrl = nullptr;
  QLabel* m_imgProgram = nullptr;
  QString m_pictureUrl;
  QString m_homepageUrl;
  QString m_supportUrl;

  void refreshLinks();
};

// Shows the About window modally, or the error "Invalid program data." when info is null.
void ShowAbout(const TProgramInfo* info, QWidget* parent = nullptr);

}  // namespace talvenor
