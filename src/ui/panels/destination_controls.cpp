/*
 * Drives a DestinationBar's widgets from outside, with the same behaviour as the bar's own code.
 * It enables the row by the same-folder box, handles Browse and Open, keeps the recent-folder list
 * capped at eight, and reads and fills the destination panel state. Changes it makes itself run
 * inside a Filling guard that raises m_filling while they last.
 */
#include "destination_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace talvenor::ui {

namespace {

constexpr int kRecentMax = 8;

// Counts nesting depth rather than setting a flag, so a guard inside another leaves filling raised
// until the outer one ends.
struct Filling {
  explicit Filling(int& depth) : m_depth(depth) { ++m_depth; }
  ~Filling() { --m_depth; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;
  int& m_depth;
};

}  // namespace

DestinationControls::DestinationControls(DestinationBar* bar, QObject* parent)
    : QObject(parent), m_bar(bar) {
  m_chooser = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(m_bar, tr("Select Folder"), start);
  };
  m_opener = [](const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  };
  connect(bar->sameFolderBox(), &QCheckBox::toggled, this, [this] {
    updateEnabled();
    userEdit();
  });
  connect(bar->folderBox(), &QComboBox::editTextChanged, this, [this] {
    updateEnabled();
    userEdit();
  });
  connect(bar->browseButton(), &QPushButton::clicked, this, [this] {
    const QString chosen = m_chooser(m_bar->folderBox()->currentText());
    // An empty result means the dialog was cancelled, and a chosen path is stored with forward
    // slashes.
    if (!chosen.isEmpty()) m_bar->folderBox()->setEditText(QDir::fromNativeSeparators(chosen));
  });
  connect(bar->openButton(), &QPushButton::clicked, this, &DestinationControls::openFolder);
  updateEnabled();
}

void DestinationControls::openFolder() {
  const QString folder = m_bar->destination();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    QMessageBox::critical(m_bar, QStringLiteral("Talvenor"),
                          QStringLiteral("The destination Folder does't exist."));
    return;
  }
  m_opener(folder);
}

void DestinationControls::updateEnabled() {
  const bool own = !m_bar->sameFolderBox()->isChecked();
  m_bar->label()->setEnabled(own);
  m_bar->folderBox()->setEnabled(own);
  m_bar->browseButton()->setEnabled(own);
  // Open is enabled only when the row is active and the destination text is also non-empty.
  m_bar->openButton()->setEnabled(own && !m_bar->destination().isEmpty());
}

void DestinationControls::setSameFolderAllowed(bool allowed) {
  Filling filling(m_filling);
  // The guard is raised while the box is unchecked, so the toggle it fires happens during filling.
  if (!allowed) m_bar->sameFolderBox()->setChecked(false);
  m_bar->sameFolderBox()->setEnabled(allowed);
}

void DestinationControls::addRecentFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  Filling filling(m_filling);
  QComboBox* box = m_bar->folderBox();
  const QString text = box->currentText();
  const int existing = box->findText(folder);
  // Moving an existing folder to the top keeps the list unique, so [A, B, C] plus C gives [C, A,
  // B].
  if (existing >= 0) box->removeItem(existing);
  box->insertItem(0, folder);
  while (box->count() > kRecentMax) box->removeItem(kRecentMax);
  // Restores the typed text, which item changes could replace.
  box->setEditText(text);
}

void DestinationControls::readInto(PanelState& state) const {
  DestinationPanelState& d = state.Destination;
  d.Folder = m_bar->destination();
  d.SameFolder = m_bar->sameFolderBox()->isChecked();
  d.RecentFolders.clear();
  for (int i = 0; i < m_bar->folderBox()->count(); ++i)
    d.RecentFolders << m_bar->folderBox()->itemText(i);
}

void DestinationControls::fillFrom(const PanelState& state) {
  Filling filling(m_filling);
  const DestinationPanelState& d = state.Destination;
  // At most the first eight stored folders are passed to the bar, together with the current
  // folder.
  m_bar->setFolders(d.RecentFolders.mid(0, kRecentMax), d.Folder);
  m_bar->sameFolderBox()->setChecked(d.SameFolder);
  updateEnabled();
}

}  // namespace talvenor::ui
