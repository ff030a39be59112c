// TaskList: the left column of the main window. A header "Task" and one entry per option page
// (Formats, Resize, Watermark, Rename, Corrections, Border): its title, its short summary and
// an icon that shows whether the task is on; the full summary is the entry's tooltip. Choosing
// an entry asks for its page.
#pragma once

#include <array>

#include <QListWidget>

#include "task_summary.h"

namespace talvenor::ui {

class TaskList : public QListWidget {
  Q_OBJECT

 public:
  explicit TaskList(QWidget* parent = nullptr);

  void setSummaries(const std::array<TaskSummary, kTaskEntryCount>& summaries);
  // Selects the entry of an option page (0 .. 5) without asking for it again.
  void selectPage(int page);

  // The entry of an option page: caption (summary lines after the title), hint, active icon.
  QString caption(int page) const;
  QString hint(int page) const;
  bool isActive(int page) const;

 signals:
  void pageRequested(int page);

 private:
  std::array<TaskSummary, kTaskEntryCount> m_summaries;
};

}  // namespace talvenor::ui
