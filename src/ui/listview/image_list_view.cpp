/*
 * Sets up a QListView as either a wrapping thumbnail grid or a one-row strip drawn by a
 * ThumbnailDelegate, and keeps the model's thumbnail requests in step with what is on screen.
 * After setListModel, model row changes, resizes, scrolls and cell-size changes all call
 * scheduleViewChange, which starts a 30 ms single-shot timer unless it is already running. When
 * the timer fires, applyViewChange works out the visible rows from the scroll position and grid
 * size, asks the model for their thumbnails and emits viewChanged. The event overrides turn Delete
 * and empty-area clicks into signals, and in the strip they make the wheel scroll sideways.
 */
#include "image_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "image_list_model.h"
#include "thumbnail_delegate.h"

namespace talvenor::ui {

ImageListView::ImageListView(QWidget* parent)
    : QListView(parent), m_delegate(new ThumbnailDelegate(this)) {
  setItemDelegate(m_delegate);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  // Every cell has the same size, because the delegate's sizeHint always returns its one cell
  // size, so the view need not ask each item.
  setUniformItemSizes(true);
  // Batched layout places items 500 at a time, so a long list does not hold up the interface while
  // it is laid out.
  setLayoutMode(QListView::Batched);
  setBatchSize(500);
  setSelectionRectVisible(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Applies the grid settings: wrapping, extended selection, captions and 118x128 cells.
  setStripMode(false);
  // The timer collapses a burst of scroll or model events into one thumbnail request.
  m_viewTimer.setSingleShot(true);
  m_viewTimer.setInterval(30);
  connect(&m_viewTimer, &QTimer::timeout, this, &ImageListView::applyViewChange);
}

void ImageListView::setListModel(ImageListModel* model) {
  m_model = model;
  setModel(model);
  // Each of these changes can put different entries into the visible rows, so each one reschedules
  // the request.
  connect(model, &QAbstractItemModel::rowsInserted, this, &ImageListView::scheduleViewChange);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &ImageListView::scheduleViewChange);
  connect(model, &QAbstractItemModel::rowsMoved, this, &ImageListView::scheduleViewChange);
  connect(model, &QAbstractItemModel::layoutChanged, this, &ImageListView::scheduleViewChange);
  connect(model, &QAbstractItemModel::modelReset, this, &ImageListView::scheduleViewChange);
}

void ImageListView::setCellSize(QSize size) {
  m_delegate->setCellSize(size);
  // The icon-mode grid matches the delegate's cell, so cells sit edge to edge with no extra
  // spacing.
  setGridSize(size);
  scheduleDelayedItemsLayout();
  scheduleViewChange();
}

QSize ImageListView::cellSize() const { return m_delegate->cellSize(); }

void ImageListView::setStripMode(bool strip) {
  m_strip = strip;
  if (strip) {
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_delegate->setShowCaption(false);
    // Strip cells are 80x70 with no caption; grid cells are 118x128 with the file name below.
    setCellSize(QSize(80, 70));
  } else {
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_delegate->setShowCaption(true);
    setCellSize(QSize(118, 128));
  }
  // Keep one selected entry (the current one) when multiple selection goes.
  if (strip && selectionModel() && currentIndex().isValid())
    selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}

// Works out the range from the scroll bar values alone. Grid example: a viewport of 500x400 with
// 118x128 cells gives 4 per line; at y = 300, first = (300/128)*4 = 8 and last = ((700/128)+1)*4-1
// = 23. The extra line counts the partly shown bottom row.
std::pair<int, int> ImageListView::visibleRows() const {
  if (!m_model || m_model->count() == 0) return {-1, -1};
  // Falls back to the delegate's cell when no grid size is set.
  const QSize grid = gridSize().isValid() ? gridSize() : cellSize();
  const int n = m_model->count();
  int first = 0, last = 0;
  if (m_strip || !isWrapping()) {
    const int x = horizontalScrollBar()->value();
    first = x / std::max(1, grid.width());
    last = (x + viewport()->width()) / std::max(1, grid.width());
  } else {
    const int perLine = std::max(1, viewport()->width() / std::max(1, grid.width()));
    const int y = verticalScrollBar()->value();
    first = (y / std::max(1, grid.height())) * perLine;
    last = ((y + viewport()->height()) / std::max(1, grid.height()) + 1) * perLine - 1;
  }
  // Clamping keeps both ends inside 0..n-1, and last never below first, even when the scroll
  // position lies past the final entry.
  first = std::clamp(first, 0, n - 1);
  last = std::clamp(last, first, n - 1);
  return {first, last};
}

int ImageListView::centreRow() const {
  if (!m_model || m_model->count() == 0) return -1;
  // In the strip this is the leftmost visible row. In the grid it is the lowest selected row, and
  // -1 when nothing is selected.
  if (m_strip) return visibleRows().first;
  const QModelIndexList selected =
      selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  int row = -1;
  // selectedIndexes has no promised order, so the loop takes the minimum row.
  for (const QModelIndex& index : selected)
    if (row < 0 || index.row() < row) row = index.row();
  return row;
}

void ImageListView::scheduleViewChange() {
  // A running timer is not restarted, so the request fires 30 ms after the first change of a
  // burst, not the last.
  if (!m_viewTimer.isActive()) m_viewTimer.start();
}

void ImageListView::applyViewChange() {
  if (m_model) {
    const auto [first, last] = visibleRows();
    // The third argument is the number of visible rows; rows 8..23 give 16.
    if (first >= 0) m_model->requestThumbnails(first, last, last - first + 1);
  }
  // Emitted even when there is no model or no rows.
  emit viewChanged();
}

void ImageListView::keyPressEvent(QKeyEvent* event) {
  // A plain Delete is always consumed, but it is signalled only when the list has entries. Delete
  // with a modifier goes to QListView.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    if (m_model && m_model->count() > 0) emit deletePressed();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void ImageListView::mousePressEvent(QMouseEvent* event) {
  // Taken before the base handler runs. It means the list has no entries, not that the click
  // missed an item.
  const bool empty = !m_model || m_model->count() == 0;
  QListView::mousePressEvent(event);
  if (empty && event->button() == Qt::LeftButton) emit emptyAreaClicked();
}

void ImageListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click on an item goes to QListView, which handles it the usual way.
  if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
    emit emptyAreaDoubleClicked();
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ImageListView::wheelEvent(QWheelEvent* event) {
  if (m_strip) {
    // The strip scrolls sideways with the wheel.
    QScrollBar* bar = horizontalScrollBar();
    // The vertical wheel is used first, with the horizontal one as fallback; a positive delta
    // (wheel up) moves the strip left.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // QScrollBar clamps the value to its range, so scrolling past either end stops there.
    bar->setValue(bar->value() - delta);
    event->accept();
    return;
  }
  QListView::wheelEvent(event);
}

void ImageListView::resizeEvent(QResizeEvent* event) {
  // Resizing changes how many cells fit, so the visible rows are worked out again.
  QListView::resizeEvent(event);
  scheduleViewChange();
}

void ImageListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  scheduleViewChange();
}

}  // namespace talvenor::ui
