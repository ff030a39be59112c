#include "select_folder_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "prompter.h"
#include "utility.h"

namespace talvenor {

// The tree view with access to its editor, so that "New Folder" can end an edit.
class FolderTree : public QTreeView {
 public:
  using QTreeView::QTreeView;

  // The view leaves its editing state whenever rows come or go under the folder being renamed
  // (a listing update), though the editor stays open: the editor itself is what counts.
  bool editing() const { return openEditor() != nullptr; }

  // Ends the edit in progress, keeping what was typed.
  void finishEditing() {
    if (QWidget* editor = openEditor()) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }

 private:
  QWidget* openEditor() const {
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible()) return child;
    return nullptr;
  }
};

TselectFolderDlg::TselectFolderDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TselectFolderDlg"));
  setWindowTitle(QStringLiteral("Select A Folder"));
  setSizeGripEnabled(true);

  m_model = new QFileSystemModel(this);
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(false);  // names are editable in place
  m_model->setRootPath(QDir::rootPath());

  m_tree = new FolderTree(this);
  m_tree->setObjectName(QStringLiteral("TreeView"));
  m_tree->setModel(m_model);
  for (int c = 1; c < m_model->columnCount(); ++c) m_tree->hideColumn(c);
  m_tree->setHeaderHidden(true);
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setContextMenuPolicy(Qt::NoContextMenu);
  m_tree->setAnimated(false);
  m_tree->setUniformRowHeights(true);
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TselectFolderDlg::TreeViewChange);
  // A rename replaces the model's row, and a late listing of the folder may still bring back the
  // old name for a moment: keep the renamed folder selected by its path.
  connect(m_model, &QFileSystemModel::fileRenamed, this,
          [this](const QString& folder, const QString&, const QString& newName) {
            const QModelIndex renamed = m_model->index(QDir(folder).filePath(newName));
            if (renamed.isValid() && renamed != m_tree->currentIndex()) {
              m_tree->setCurrentIndex(renamed);
              m_tree->scrollTo(renamed);
            }
            TreeViewChange();
          });
  // The model lists folders in the background, so rows keep arriving above the selected folder:
  // keep it in view until the user scrolls, clicks or types in the tree.
  m_follow = new QTimer(this);
  m_follow->setSingleShot(true);
  m_follow->setInterval(30);
  connect(m_follow, &QTimer::timeout, this, [this] {
    if (m_followCurrent && m_tree->currentIndex().isValid())
      m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
  connect(m_model, &QAbstractItemModel::rowsInserted, m_follow, [this] {
    if (m_followCurrent) m_follow->start();
  });
  connect(m_model, &QAbstractItemModel::layoutChanged, m_follow, [this] {
    if (m_followCurrent) m_follow->start();
  });
  m_tree->viewport()->installEventFilter(this);
  m_tree->installEventFilter(this);
  connect(m_model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex& parent, int first, int last) {
            if (m_pendingFolder.isEmpty()) return;
            for (int row = first; row <= last; ++row) {
              if (m_model->filePath(m_model->index(row, 0, parent)) == m_pendingFolder) {
                // The view takes the new rows in first; edit once it has.
                QTimer::singleShot(0, this, [this] { AdoptPendingFolder(false); });
                return;
              }
            }
          });
  // Without a file-system watcher no listing may come: after a while the row is made anyway.
  m_pendingWait = new QTimer(this);
  m_pendingWait->setSingleShot(true);
  m_pendingWait->setInterval(5000);
  connect(m_pendingWait, &QTimer::timeout, this, [this] { AdoptPendingFolder(true); });

  m_cbTraverse = new QCheckBox(QStringLiteral("Include sub-directory"), this);
  m_cbTraverse->setObjectName(QStringLiteral("cb_traverse"));
  m_btnNewFolder = new QPushButton(QStringLiteral("New Folder"), this);
  m_btnNewFolder->setObjectName(QStringLiteral("btn_newFolder"));
  m_btnNewFolder->setAutoDefault(false);
  // Clicking it must not take the focus: that would end a name edit before the click arrives,
  // and the click would then make a folder inside the one just created.
  m_btnNewFolder->setFocusPolicy(Qt::NoFocus);
  m_btnNewFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  m_btnNewFolder->setToolTip(
      QStringLiteral("Create a folder inside the selected one (Ctrl+Shift+N)"));
  m_btnOk = new QPushButton(QStringLiteral("OK"), this);
  m_btnOk->setObjectName(QStringLiteral("btn_ok"));
  m_btnOk->setDefault(true);
  m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_btnCancel->setObjectName(QStringLiteral("btn_cancel"));
  for (QPushButton* b : {m_btnNewFolder, m_btnOk, m_btnCancel}) b->setMinimumWidth(85);
  connect(m_btnNewFolder, &QPushButton::clicked, this, &TselectFolderDlg::btn_newFolderClick);
  connect(m_btnOk, &QPushButton::clicked, this, [this] {
    // Only a folder that exists now: the row may stand for one renamed or removed meanwhile.
    if (QFileInfo(CurrentFolder()).isDir())
      done(mrOk);
    else
      TreeViewChange();
  });
  connect(m_btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* row = new QHBoxLayout;
  row->addWidget(m_cbTraverse);
  row->addWidget(m_btnNewFolder);
  row->addStretch(1);
  row->addWidget(m_btnOk);
  row->addWidget(m_btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 10, 8, 10);
  layout->addWidget(m_tree, 1);
  layout->addSpacing(6);
  layout->addLayout(row);
  resize(382, 443);
  TreeViewChange();
}

QTreeView* TselectFolderDlg::tree() const { return m_tree; }

void TselectFolderDlg::SetFlags(int flags) {
  m_cbTraverse->setVisible(flags & sfTraverseBox);
  m_btnNewFolder->setVisible(flags & sfNewFolder);
  m_btnOk->setVisible(flags & sfOk);
  m_btnCancel->setVisible(flags & sfCancel);
}

void TselectFolderDlg::SetTraverse(bool traverse) { m_cbTraverse->setChecked(traverse); }
bool TselectFolderDlg::Traverse() const { return m_cbTraverse->isChecked(); }

bool TselectFolderDlg::SelectPath(const QString& path) {
  const QModelIndex index = m_model->index(path);
  if (!index.isValid() || !m_model->isDir(index)) return false;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_tree->expand(up);
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  m_followCurrent = true;
  return true;
}

QString TselectFolderDlg::CurrentFolder() const {
  const QModelIndex index = m_tree->currentIndex();
  return index.isValid() ? m_model->filePath(index) : QString();
}

bool TselectFolderDlg::isEditingName() const { return m_tree->editing(); }

void TselectFolderDlg::TreeViewChange() {
  const QString folder = CurrentFolder();
  m_btnOk->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
  m_btnNewFolder->setEnabled(!folder.isEmpty() && CheckDestFolder(folder) == 1);
}

void TselectFolderDlg::btn_newFolderClick() {
  if (m_tree->editing()) {
    m_tree->finishEditing();
    return;
  }
  if (!m_pendingFolder.isEmpty()) return;  // the last one made is not in the tree yet
  const QModelIndex parent = m_tree->currentIndex();
  if (parent.isValid()) {
    const QString folder = m_model->filePath(parent);
    const QString path = NewFolderPath(folder);
    if (QDir(folder).mkdir(ExtractLastPart(path))) {
      m_pendingFolder = path;
      m_tree->expand(parent);  // lists the folder if it has not been yet
      m_pendingWait->start();
    }
  }
  TreeViewChange();
}

void TselectFolderDlg::AdoptPendingFolder(bool force) {
  if (m_pendingFolder.isEmpty()) return;
  const QModelIndex parent = m_model->index(QFileInfo(m_pendingFolder).path());
  QModelIndex created;
  for (int row = 0, rows = m_model->rowCount(parent); row < rows && !created.isValid(); ++row) {
    const QModelIndex child = m_model->index(row, 0, parent);
    if (m_model->filePath(child) == m_pendingFolder) created = child;
  }
  if (!created.isValid() && force) created = m_model->index(m_pendingFolder);
  if (!created.isValid()) return;
  m_pendingFolder.clear();
  m_pendingWait->stop();
  m_tree->expand(created.parent());
  m_tree->setCurrentIndex(created);
  m_tree->scrollTo(created);
  m_tree->setFocus();
  m_tree->edit(created);
  TreeViewChange();
}

bool TselectFolderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_tree || watched == m_tree->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::KeyPress:
        m_followCurrent = false;
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TselectFolderDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc that reach the dialog during an edit belong to the edit, not to OK or Cancel.
  if (m_tree->editing() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                            event->key() == Qt::Key_Escape)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowSelectFolder(QString& Path, bool& Traverse, int Flags, const QString& Caption,
                      QWidget* parent) {
  const QString pictures = ExcludeTrailingSlashes(GetSpecialFolder(CSIDL_MYPICTURES));
  TselectFolderDlg dlg(parent);
  dlg.setWindowTitle(Caption);
  dlg.SetTraverse(Traverse);
  dlg.SetFlags(Flags);

  QString folder = ExcludeTrailingSlashes(Path);
  if (folder.isEmpty() && !Path.isEmpty() && (Path[0] == u'/' || Path[0] == u'\\'))
    folder = QDir::rootPath();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dlg.SelectPath(folder);
  if (dlg.CurrentFolder().isEmpty() && !pictures.isEmpty()) dlg.SelectPath(pictures);
  if (parent) dlg.move(parent->window()->geometry().center() - dlg.rect().center());

  const bool ok = dlg.exec() == mrOk && !dlg.CurrentFolder().isEmpty();
  if (ok) {
    Path = dlg.CurrentFolder();
    Traverse = dlg.Traverse();
  }
  if (parent) parent->window()->activateWindow();
  return ok;
}

}  // namespace talvenor
