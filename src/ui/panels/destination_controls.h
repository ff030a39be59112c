// DestinationControls: the rules and the panel-state binding of the frame's destination bar
// (the destination folder with its recent folders, most recent first and at most 8, "Save in
// the same folder as source", "Browse..." and "Open"). The bar holds the controls; this object
// gives them their behaviour.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "mainwindow/frame_bars.h"
#include "panel_state.h"

namespace talvenor::ui {

class DestinationControls : public QObject {
  Q_OBJECT

 public:
  // Binds to `bar` (not owned).
  explicit DestinationControls(DestinationBar* bar, QObject* parent = nullptr);

  DestinationBar* bar() const { return m_bar; }

  void readInto(PanelState& state) const;
  // Never counts as a user edit.
  void fillFrom(const PanelState& state);

  // Puts `folder` first among the recent folders (after a conversion).
  void addRecentFolder(const QString& folder);
  // A one-document output allows no same-folder choice: unchecks and disables the box.
  void setSameFolderAllowed(bool allowed);

  // The folder dialog ("Select Folder" at `start`; an empty result means cancelled) and the
  // file explorer. The defaults are Qt's.
  void setFolderChooser(std::function<QString(const QString& start)> chooser) {
    m_chooser = std::move(chooser);
  }
  void setFolderOpener(std::function<bool(const QString& folder)> opener) {
    m_opener = std::move(opener);
  }
  // "Open": opens the destination folder, or says that it does not exist.
  void openFolder();

 signals:
  void edited();

 private:
  void updateEnabled();
  void userEdit() {
    if (m_filling == 0) emit edited();
  }

  QPointer<DestinationBar> m_bar;
  std::function<QString(const QString&)> m_chooser;
  std::function<bool(const QString&)> m_opener;
  int m_filling = 0;
};

}  // namespace talvenor::ui
