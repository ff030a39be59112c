// TLoadFromURLDlg: "Load From URL" - a grid of image addresses, one a row, and the folder the
// downloads go to.
//
// Use (created once at start-up and kept hidden between uses):
//   TLoadFromURLDlg dlg(mainWindow);
//   dlg.Initialize();                       // the folder field := the user's Pictures folder
//   if (dlg.exec() == mrOk) download(dlg.Urls(), dlg.Dir());
//
// Urls(): the non-empty rows in row order, taken as typed (3000 rows). Enter in a cell being
// edited ends the edit and goes to the next row; Enter otherwise is OK. Ending the dialog keeps a
// cell still being edited. Ctrl+V in the grid pastes several lines into consecutive rows from the
// current one; Delete clears the selected rows.
// "Browse..." changes the folder with ShowSelectFolder (New Folder, OK, Cancel).
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace talvenor {

class TLoadFromURLDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = 3000;

  explicit TLoadFromURLDlg(QWidget* parent = nullptr);

  void Initialize();
  QStringList Urls() const;
  QString Dir() const;
  void SetDir(const QString& dir);
  void btn_browseClick();

  // Puts `text` (one or more lines) into the grid from `row` down.
  void pasteRows(int row, const QString& text);

  QTableWidget* grid() const { return m_sgUrl; }
  QPushButton* browseButton() const { return m_btnBrowse; }

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidget* m_sgUrl = nullptr;
  QLineEdit* m_edtDir = nullptr;
  QPushButton* m_btnBrowse = nullptr;
};

}  // namespace talvenor
