/*
 * Collects image addresses typed or pasted into a one-column grid of kRows rows, plus a
 * destination folder chosen with ShowSelectFolder. The grid subclass UrlGrid lets done() commit a
 * cell still being edited, so Urls() reads every row as last typed. The event filter takes over
 * paste and delete keys on the grid while no cell is edited, and a delegate hook moves to the next
 * row after Enter. Initialize should be called before showing to preset the folder.
 */
#include "load_from_url_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "prompter.h"
#include "select_folder_dlg.h"
#include "utility.h"

namespace talvenor {

// The grid with access to its cell editor, so that ending the dialog keeps a cell being edited.
class UrlGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

  // Does nothing unless a cell editor is open; it then commits that editor's text to its item
  // before closing it.
  void finishEditing() {
    if (state() != QAbstractItemView::EditingState) return;
    for (QWidget* editor : viewport()->findChildren<QWidget*>()) {
      // Only a visible direct child of the viewport counts as the cell editor; nested children
      // found by findChildren are skipped.
      if (!editor->isVisible() || editor->parentWidget() != viewport()) continue;
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
      return;
    }
  }
};

TLoadFromURLDlg::TLoadFromURLDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TLoadFromURLDlg"));
  setWindowTitle(QStringLiteral("Load From URL"));

  auto* lblFileList = new QLabel(QStringLiteral("Insert image location"), this);
  lblFileList->setObjectName(QStringLiteral("lbl_fileList"));
  m_sgUrl = new UrlGrid(kRows, 1, this);
  m_sgUrl->setObjectName(QStringLiteral("sg_URL"));
  m_sgUrl->horizontalHeader()->hide();
  m_sgUrl->verticalHeader()->hide();
  m_sgUrl->horizontalHeader()->setStretchLastSection(true);
  // Row height follows the font: text height plus 6 pixels of padding.
  m_sgUrl->verticalHeader()->setDefaultSectionSize(m_sgUrl->fontMetrics().height() + 6);
  m_sgUrl->setShowGrid(true);
  m_sgUrl->setWordWrap(false);
  m_sgUrl->setEditTriggers(QAbstractItemView::AllEditTriggers);
  m_sgUrl->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // With Tab navigation off, Tab leaves the grid for the next control instead of moving between
  // cells.
  m_sgUrl->setTabKeyNavigation(false);
  m_sgUrl->installEventFilter(this);
  // Enter ends a cell's edit (the delegate then asks to submit): go on to the next row, so that
  // the next address typed does not replace this one.
  connect(m_sgUrl->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // Only SubmitModelCache, the hint Enter gives, moves on; Esc and focus changes leave
            // the current row. On the last row (2999) there is no next row, so it stays.
            if (hint != QAbstractItemDelegate::SubmitModelCache) return;
            const int row = m_sgUrl->currentRow();
            if (row >= 0 && row + 1 < m_sgUrl->rowCount()) m_sgUrl->setCurrentCell(row + 1, 0);
          });
  lblFileList->setBuddy(m_sgUrl);

  auto* lblDir = new QLabel(QStringLiteral("Directionary:"), this);
  lblDir->setObjectName(QStringLiteral("lbl_dir"));
  m_edtDir = new QLineEdit(this);
  m_edtDir->setObjectName(QStringLiteral("edt_dir"));
  m_edtDir->setReadOnly(true);
  m_btnBrowse = new QPushButton(QStringLiteral("Browse..."), this);
  m_btnBrowse->setObjectName(QStringLiteral("btn_browse"));
  // Not auto-default, so Enter never presses Browse while it has focus.
  m_btnBrowse->setAutoDefault(false);
  connect(m_btnBrowse, &QPushButton::clicked, this, &TLoadFromURLDlg::btn_browseClick);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btn_Ok"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btn_Cancel"));
  cancel->setAutoDefault(false);
  for (QPushButton* b : {m_btnBrowse, ok, cancel}) b->setMinimumWidth(75);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(lblDir);
  dirRow->addWidget(m_edtDir, 1);
  dirRow->addWidget(m_btnBrowse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 10, 15);
  layout->addWidget(lblFileList);
  layout->addWidget(m_sgUrl, 1);
  layout->addSpacing(10);
  layout->addLayout(dirRow);
  layout->addSpacing(10);
  layout->addLayout(buttons);
  resize(460, 340);
}

// The folder field starts at the user's Pictures folder as GetSpecialFolder reports it.
void TLoadFromURLDlg::Initialize() { SetDir(GetSpecialFolder(CSIDL_MYPICTURES)); }

QStringList TLoadFromURLDlg::Urls() const {
  QStringList rows;
  rows.reserve(m_sgUrl->rowCount());
  for (int r = 0; r < m_sgUrl->rowCount(); ++r) {
    const QTableWidgetItem* item = m_sgUrl->item(r, 0);
    // Cells never edited have no item and count as empty rows; UrlsFromRows turns the row texts
    // into the result.
    rows << (item ? item->text() : QString());
  }
  return UrlsFromRows(rows);
}

QString TLoadFromURLDlg::Dir() const { return m_edtDir->text(); }
void TLoadFromURLDlg::SetDir(const QString& dir) {
  m_edtDir->setText(dir);
  // Cursor at 0 so a long path shows its beginning in the read-only field.
  m_edtDir->setCursorPosition(0);
  m_edtDir->setToolTip(PlainToolTip(dir));
}

void TLoadFromURLDlg::btn_browseClick() {
  QString path = m_edtDir->text();
  bool traverse = false;
  // The folder changes only when the chooser is accepted; the traverse output is not used here.
  if (ShowSelectFolder(path, traverse, kSelectFolderForOutput, QStringLiteral("Select a folder"),
                       this))
    SetDir(path);
}

void TLoadFromURLDlg::pasteRows(int row, const QString& text) {
  const QStringList lines = PastedRows(text);
  // Lines past the last row are dropped: pasting 5 lines at row 2998 fills rows 2998 and 2999
  // only.
  for (int i = 0; i < lines.size() && row + i < m_sgUrl->rowCount(); ++i) {
    QTableWidgetItem* item = m_sgUrl->item(row + i, 0);
    // Cells never edited have no item yet, so one is created for them.
    if (!item) m_sgUrl->setItem(row + i, 0, item = new QTableWidgetItem);
    item->setText(lines[i]);
  }
}

void TLoadFromURLDlg::done(int result) {
  // The cast holds because the constructor creates m_sgUrl as a UrlGrid. Committing first means an
  // address still in the editor is kept for Urls().
  static_cast<UrlGrid*>(m_sgUrl)->finishEditing();
  QDialog::done(result);
}

bool TLoadFromURLDlg::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the grid itself only while no cell is being edited (the editor gets them then).
  if (watched == m_sgUrl && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
      // With no current row (-1), pasting starts at row 0.
      pasteRows(std::max(0, m_sgUrl->currentRow()), QApplication::clipboard()->text());
      return true;
    }
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
      // Texts are emptied but the items stay, so the cells read as empty in Urls().
      for (QTableWidgetItem* item : m_sgUrl->selectedItems()) item->setText(QString());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace talvenor
