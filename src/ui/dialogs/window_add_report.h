// WindowAddReport: the image list's AddReport answered with the "Can't Add These Images" window.
//
// Use:
//   WindowAddReport report(mainWindow);
//   model.AddImages(info, progress, &report);   // shows TimageExistDlg when something was left out
#pragma once

#include <QPointer>
#include <QWidget>

#include "list_progress.h"

namespace talvenor {

class WindowAddReport : public AddReport {
 public:
  explicit WindowAddReport(QWidget* parent = nullptr) : m_parent(parent) {}
  // Shows the report modally (files already in the list first, then the invalid ones).
  void showReport(const QStringList& existing, const QStringList& invalid) override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace talvenor
