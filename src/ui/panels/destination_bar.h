// DestinationBar: where the outputs go. The destination folder with its recent folders (most
// recent first, at most 8), "Save in the same folder as source", "Browse..." and "Open".
#pragma once

#include <functional>

#include "panel_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace talvenor::ui {

class DestinationBar : public PanelPage {
  Q_OBJECT

 public:
  explicit DestinationBar(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  // Puts `folder` first among the recent folders (after a conversion).
  void addRecentFolder(const QString& folder);
  // A one-document output allows no same-folder choice: unchecks and disables the box.
  void setSameFolderAllowed(bool allowed);

  // The folder dialog ("Select Folder" at the given start; empty result: cancelled) and the
  // file explorer. The frame puts its own dialog in; the defaults are Qt's.
  void setFolderChooser(std::function<QString(const QString& start)> chooser) {
    m_chooser = std::move(chooser);
  }
  void setFolderOpener(std::function<bool(const QString& folder)> opener) {
    m_opener = std::move(opener);
  }
  // Opens the destination folder; tells the user when it does not exist.
  void openFolder();

  QComboBox* folderBox() const { return m_folder; }
  QCheckBox* sameFolderBox() const { return m_sameFolder; }
  QPushButton* browseButton() const { return m_browse; }
  QPushButton* openButton() const { return m_open; }

 private:
  void updateEnabled();

  std::function<QString(const QString&)> m_chooser;
  std::function<bool(const QString&)> m_opener;
  QLabel* m_label = nullptr;
  QComboBox* m_folder = nullptr;
  QCheckBox* m_sameFolder = nullptr;
  QPushButton* m_browse = nullptr;
  QPushButton* m_open = nullptr;
};

}  // namespace talvenor::ui
