/*
 * Builds the destination row: an editable folder box whose items are the recent folders, Browse
 * and Open buttons, and the same-folder check box, which disables the row while checked. Typed
 * text never becomes an item. Only addRecentFolder and fillFrom change the list, both under
 * FillGuard and both capped at eight entries. The folder dialog and the opener are kept as
 * replaceable functions that default to Qt's.
 */
#include "destination_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace talvenor::ui {

namespace {
constexpr int kRecentMax = 8;
}

DestinationBar::DestinationBar(QWidget* parent) : PanelPage(parent) {
  setObjectName(QStringLiteral("DestinationBar"));
  auto* grid = new QGridLayout(this);
  m_label = new QLabel(tr("Destination:"), this);
  m_folder = new QComboBox(this);
  m_folder->setEditable(true);
  m_folder->setInsertPolicy(QComboBox::NoInsert);
  m_folder->setMinimumContentsLength(24);
  m_folder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_folder->setToolTip(tr("Folder the converted images are saved in"));
  m_label->setBuddy(m_folder);
  m_browse = new QPushButton(tr("Browse..."), this);
  m_browse->setToolTip(tr("Choose the destination folder"));
  m_open = new QPushButton(tr("Open"), this);
  m_open->setToolTip(tr("Open the destination folder"));
  m_sameFolder = new QCheckBox(tr("Save in the same folder as source"), this);
  grid->addWidget(m_label, 0, 0);
  grid->addWidget(m_folder, 0, 1);
  grid->addWidget(m_browse, 0, 2);
  grid->addWidget(m_open, 0, 3);
  grid->addWidget(m_sameFolder, 1, 1, 1, 3);
  grid->setColumnStretch(1, 1);

  m_chooser = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, tr("Select Folder"), start);
  };
  m_opener = [](const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  };
  connect(m_sameFolder, &QCheckBox::toggled, this, [this] {
    updateEnabled();
    userEdit();
  });
  connect(m_folder, &QComboBox::editTextChanged, this, [this] {
    updateEnabled();
    userEdit();
  });
  connect(m_browse, &QPushButton::clicked, this, [this] {
    const QString chosen = m_chooser(m_folder->currentText());
    // An empty result means the dialog was cancelled. A chosen folder is stored with forward
    // slashes and then goes through editTextChanged like typed text.
    if (!chosen.isEmpty()) m_folder->setEditText(QDir::fromNativeSeparators(chosen));
  });
  connect(m_open, &QPushButton::clicked, this, &DestinationBar::openFolder);
  updateEnabled();
}

void DestinationBar::openFolder() {
  const QString folder = m_folder->currentText();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    QMessageBox::critical(this, QStringLiteral("Talvenor"),
                          QStringLiteral("The destination Folder does't exist."));
    return;
  }
  m_opener(folder);
}

void DestinationBar::updateEnabled() {
  const bool own = !m_sameFolder->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m_label, m_folder, m_browse, m_open})
    w->setEnabled(own);
  // Open also needs a typed folder, so it is set again after the loop enabled it.
  m_open->setEnabled(own && !m_folder->currentText().isEmpty());
}

void DestinationBar::setSameFolderAllowed(bool allowed) {
  // Unchecking a checked box fires the toggle handler, which re-enables the folder controls before
  // the box itself is disabled.
  if (!allowed) m_sameFolder->setChecked(false);
  m_sameFolder->setEnabled(allowed);
}

void DestinationBar::addRecentFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  FillGuard guard(*this);
  // The edit text is kept and restored, because inserting and removing items can change what the
  // box shows.
  const QString text = m_folder->currentText();
  const int existing = m_folder->findText(folder);
  // A folder already in the list moves to the top rather than appearing twice, so [A, B, C] plus B
  // gives [B, A, C].
  if (existing >= 0) m_folder->removeItem(existing);
  m_folder->insertItem(0, folder);
  while (m_folder->count() > kRecentMax) m_folder->removeItem(kRecentMax);
  m_folder->setEditText(text);
}

void DestinationBar::readInto(PanelState& state) const {
  DestinationPanelState& d = state.Destination;
  d.Folder = m_folder->currentText();
  d.SameFolder = m_sameFolder->isChecked();
  d.RecentFolders.clear();
  // Every item is read back in order, so the list order stays the recent order.
  for (int i = 0; i < m_folder->count(); ++i) d.RecentFolders << m_folder->itemText(i);
}

void DestinationBar::fillFrom(const PanelState& state) {
  FillGuard guard(*this);
  const DestinationPanelState& d = state.Destination;
  m_folder->clear();
  // Only the first eight stored folders are loaded.
  m_folder->addItems(d.RecentFolders.mid(0, kRecentMax));
  m_folder->setEditText(d.Folder);
  m_sameFolder->setChecked(d.SameFolder);
  updateEnabled();
}

}  // namespace talvenor::ui
