/*
 * Paints each list cell from the model's thumbnail, rotation and thumbnail-state roles, and gives
 * the view the fixed cell size it lays out with. turned() is also used by the preview pane, so
 * both turn pictures the same way. paint() draws in layers: the selection fill, then either the
 * picture with a shadow or a dashed placeholder (crossed in red for a failed thumbnail), then the
 * caption, and the focus outline on top.
 */
#include "thumbnail_delegate.h"

#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QTransform>

#include "image_list_model.h"

namespace talvenor::ui {

ThumbnailDelegate::ThumbnailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Ignores option and index, so every cell has the same size.
QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return m_cell;
}

QImage ThumbnailDelegate::turned(const QImage& image, float degrees) {
  // fmod keeps the sign: -450 gives -90, and 360 gives 0, which returns the image unturned.
  const double angle = std::fmod(static_cast<double>(degrees), 360.0);
  if (image.isNull() || angle == 0.0) return image;
  // Positive angles turn counter-clockwise; QTransform turns clockwise on screen (y down).
  QTransform turn;
  turn.rotate(-angle);
  // Right-angle turns such as 90, -180 or 270 need no interpolation, so they use fast
  // transformation; other angles are smoothed.
  const bool square = std::fmod(std::abs(angle), 90.0) == 0.0;
  return image.transformed(turn, square ? Qt::FastTransformation : Qt::SmoothTransformation);
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // Saving and restoring keeps this cell's pen, brush and render hints from carrying over to the
  // next cell.
  painter->save();
  const QRect cell = option.rect.adjusted(2, 2, -2, -2);
  const bool selected = option.state & QStyle::State_Selected;
  const bool current = option.state & QStyle::State_HasFocus;
  const QPalette& palette = option.palette;

  // In the strip the caption height is zero, so the picture gets the whole cell.
  const int captionHeight = m_caption ? option.fontMetrics.height() + 4 : 0;
  if (selected) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 214, 0, 110));  // the list's yellow selection
    painter->drawRoundedRect(cell, 4, 4);
  }
  // Example: a 118x128 cell becomes 114x124 after the 2-pixel gap; with a 16-pixel font the
  // caption takes 20, leaving a 102x92 picture box.
  const QRect pictureBox = cell.adjusted(6, 6, -6, -6 - captionHeight);

  const QImage thumb = turned(index.data(ImageListModel::ThumbnailRole).value<QImage>(),
                              index.data(ImageListModel::RotationRole).toFloat());
  const int state = index.data(ImageListModel::ThumbnailStateRole).toInt();
  if (!thumb.isNull()) {
    QSize size = thumb.size();
    if (size.width() > pictureBox.width() || size.height() > pictureBox.height())
      size.scale(pictureBox.size(), Qt::KeepAspectRatio);
    const QRect target(pictureBox.x() + (pictureBox.width() - size.width()) / 2,
                       pictureBox.y() + (pictureBox.height() - size.height()) / 2, size.width(),
                       size.height());
    // A soft shadow under the picture.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 45));
    // The shadow is drawn first and offset by 2,2, so only its right and bottom edges show past
    // the picture.
    painter->drawRect(target.translated(2, 2));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, thumb);
  } else {
    painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // The placeholder is inset by a sixth on each side: a 102x92 box gives a frame of about 68x62.
    const QRect frame = pictureBox.adjusted(pictureBox.width() / 6, pictureBox.height() / 6,
                                            -pictureBox.width() / 6, -pictureBox.height() / 6);
    painter->drawRect(frame);
    // A thumbnail not loaded yet gets only the dashed frame; a failed one also gets the red cross.
    if (state == ImageListModel::ThumbnailFailed) {
      painter->setPen(QPen(QColor(200, 40, 40), 2));
      painter->drawLine(frame.topLeft(), frame.bottomRight());
      painter->drawLine(frame.topRight(), frame.bottomLeft());
    }
  }

  if (m_caption) {
    const QRect textRect(cell.x() + 2, cell.bottom() - captionHeight + 1, cell.width() - 4,
                         captionHeight - 2);
    // Eliding on the left keeps the end of the file name visible.
    const QString caption = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                          Qt::ElideLeft, textRect.width());
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, caption);
  }
  // Drawn last so the dotted focus outline sits above the selection fill.
  if (current) {
    painter->setPen(QPen(palette.color(QPalette::Highlight), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(cell, 4, 4);
  }
  painter->restore();
}

}  // namespace talvenor::ui
