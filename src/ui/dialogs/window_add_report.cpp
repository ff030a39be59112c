/*
 * Shows TimageExistDlg modally over the parent with both lists, and shows nothing when both are
 * empty.
 */
#include "window_add_report.h"

#include "image_exist_dlg.h"

namespace talvenor {

void WindowAddReport::showReport(const QStringList& existing, const QStringList& invalid) {
  if (existing.isEmpty() && invalid.isEmpty()) return;
  TimageExistDlg dlg(m_parent);
  dlg.FillFileList(existing, invalid);
  dlg.exec();
}

}  // namespace talvenor
