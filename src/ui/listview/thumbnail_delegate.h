// Draws one entry of the image list: its thumbnail turned by the entry's rotation record (so the
// list always shows what the conversion will do), a frame, the selection, and the file name cut
// on the left so that its end stays visible. A thumbnail not loaded yet is drawn as an empty
// frame, one that could not be decoded with a cross.
#pragma once

#include <QSize>
#include <QStyledItemDelegate>

namespace talvenor::ui {

class ThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit ThumbnailDelegate(QObject* parent = nullptr);

  // The size of one cell (picture and caption).
  void setCellSize(QSize size) { m_cell = size; }
  QSize cellSize() const { return m_cell; }
  void setShowCaption(bool show) { m_caption = show; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The thumbnail as drawn: turned counter-clockwise by `degrees` (any angle).
  static QImage turned(const QImage& image, float degrees);

 private:
  QSize m_cell{118, 128};
  bool m_caption = true;
};

}  // namespace talvenor::ui
