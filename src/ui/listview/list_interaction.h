// What the image list panel asks of the window around it: the dialogs of the list commands, the
// progress window and report, and the busy state under which long work runs.
//
// The main window answers with its own dialogs and busy guard; WidgetListInteraction is a plain
// stand-alone answer; tests script it.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "list_progress.h"

namespace talvenor::ui {

class ListPanelInteraction {
 public:
  virtual ~ListPanelInteraction() = default;
  // The add-files dialog ("Select images", several files), opened in `folder`; empty: cancelled.
  virtual QStringList chooseFiles(const QString& folder) = 0;
  // The folder dialog ("Select A Folder") with the include-subfolders box; false: cancelled.
  virtual bool chooseFolder(QString& folder, bool& recursive) = 0;
  // The URL dialog: the addresses in row order and the destination folder; false: cancelled.
  virtual bool chooseUrls(QStringList& urls, QString& folder) = 0;
  virtual ListProgress& progress() = 0;
  virtual AddReport& report() = 0;
  // Runs long work (adding, downloading) with every command of the window off.
  virtual void runBusy(const std::function<void()>& work) { work(); }
};

}  // namespace talvenor::ui
