// The image list's view: a grid of thumbnails with multiple selection (thumbnail mode) or a
// one-row strip with one selection and a horizontal scroll bar (preview mode). It asks the model
// for the thumbnails of the rows it shows (and a screenful around them) whenever what it shows
// changes, and tells which rows those are.
#pragma once

#include <QListView>
#include <QTimer>

namespace talvenor {
class ImageListModel;
}

namespace talvenor::ui {

class ThumbnailDelegate;

class ImageListView : public QListView {
  Q_OBJECT
 public:
  explicit ImageListView(QWidget* parent = nullptr);

  void setListModel(ImageListModel* model);
  ImageListModel* listModel() const { return m_model; }

  void setStripMode(bool strip);  // preview mode's one-row strip
  bool isStrip() const { return m_strip; }
  void setCellSize(QSize size);
  QSize cellSize() const;

  // Rows shown now (first..last); (-1, -1) when none.
  std::pair<int, int> visibleRows() const;
  // The row at the left edge of the strip, or the first selected row in the grid; -1 when none.
  int centreRow() const;

 signals:
  // What the view shows changed (scroll, resize, rows added or removed, layout); debounced.
  void viewChanged();
  void deletePressed();
  void emptyAreaClicked();
  void emptyAreaDoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void scheduleViewChange();
  void applyViewChange();

  ImageListModel* m_model = nullptr;
  ThumbnailDelegate* m_delegate;
  QTimer m_viewTimer;
  bool m_strip = false;
};

}  // namespace talvenor::ui
