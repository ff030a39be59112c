/*
 * Stops through the progress window's Cancel when one exists; otherwise reports the cancelled
 * flag.
 */
#include "frame_interaction.h"

#include "dialogs/process_dlg.h"

namespace talvenor::ui {

bool DialogProgress::askStop() {
  TprocessDlg* dlg = m_progress.dialog();
  if (!dlg) return m_progress.isCancelled();
  if (!dlg->IsCancel()) dlg->btn_cancelClick();
  return dlg->IsCancel();
}

}  // namespace talvenor::ui
