/*
 * Fills a list whose row 0 is a bold, non-selectable header and whose rows 1 onward are one per
 * task entry, so option page n always sits at row n + 1. setSummaries rewrites each entry's text,
 * tooltip and badge and keeps a copy, which caption and isActive read back; hint reads the tooltip
 * instead. A user's change of row emits pageRequested with the page number, while selectPage moves
 * the row with signals blocked.
 */
#include "task_list.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace talvenor::ui {

namespace {

// Turns carriage returns into newlines so each summary part shows on its own line; for example
// "a\r\nb" becomes "a\n\nb".
QString lines(const QString& summary) {
  QString s = summary;
  return s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A round badge with the task's initial: coloured when the task is on, grey when it is off.
QIcon badge(const QString& title, bool active) {
  static const QColor kColors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                   QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00),
                                   QColor(0xc6, 0x28, 0x28), QColor(0x00, 0x83, 0x8f)};
  static const QStringList kTitles = {"Formats", "Resize",      "Watermark",
                                      "Rename",  "Corrections", "Border"};
  // indexOf returns -1 for a title not in the list, which max turns into 0, so an unknown title
  // gets the first colour.
  const int i = std::max(0, static_cast<int>(kTitles.indexOf(title)));
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(active ? kColors[i] : QColor(0xb0, 0xb0, 0xb0));
  p.drawEllipse(QRectF(1, 1, 30, 30));
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(16);
  p.setFont(font);
  // The first character of the title is the initial; an empty title draws no letter.
  p.drawText(pixmap.rect(), Qt::AlignCenter, title.left(1));
  p.end();
  return QIcon(pixmap);
}

}  // namespace

TaskList::TaskList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("lst_Common"));
  setIconSize(QSize(32, 32));
  setSpacing(2);
  setWordWrap(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* header = new QListWidgetItem(tr("Task"), this);
  QFont bold = font();
  bold.setBold(true);
  header->setFont(bold);
  // Only enabled, not selectable, so the header row is never picked as a page.
  header->setFlags(Qt::ItemIsEnabled);
  for (int i = 0; i < kTaskEntryCount; ++i) {
    auto* item = new QListWidgetItem(this);
    // The title is kept in the item's user data so that setSummaries can rebuild the text without
    // a title table.
    item->setData(Qt::UserRole, TaskTitle(static_cast<TaskEntry>(i)));
  }
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row 0 is the header and -1 means no current row; neither asks for a page.
    if (row >= 1) emit pageRequested(row - 1);
  });
  // Default-constructed summaries give every entry its title, text and badge before the first real
  // summaries arrive.
  std::array<TaskSummary, kTaskEntryCount> none;
  setSummaries(none);
  selectPage(0);
}

void TaskList::setSummaries(const std::array<TaskSummary, kTaskEntryCount>& summaries) {
  m_summaries = summaries;
  for (int i = 0; i < kTaskEntryCount; ++i) {
    // Row i + 1 because row 0 is the header.
    QListWidgetItem* entry = item(i + 1);
    const QString title = entry->data(Qt::UserRole).toString();
    entry->setText(title + QLatin1Char('\n') + lines(summaries[i].Caption));
    entry->setToolTip(lines(summaries[i].Digest));
    entry->setIcon(badge(title, summaries[i].Active));
  }
}

void TaskList::selectPage(int page) {
  // currentRowChanged is blocked until the scope ends, so the lambda emits no pageRequested.
  const QSignalBlocker block(this);
  setCurrentRow(page + 1);
}

// page is 0-based and indexes the stored copy; hint instead returns the item's tooltip, which is
// the digest after lines().
QString TaskList::caption(int page) const { return m_summaries[page].Caption; }
QString TaskList::hint(int page) const { return item(page + 1)->toolTip(); }
bool TaskList::isActive(int page) const { return m_summaries[page].Active; }

}  // namespace talvenor::ui
