/*
 * Shows one entry large: it loads the preview image from the preview manager, keeps a copy turned
 * by the entry's rotation, and paints that copy centred, shrunk to fit inside an 8-pixel margin.
 * showEntry reloads only when the file name changes and turns again only when the rotation
 * changes; paintEvent only draws.
 */
#include "preview_pane.h"

#include <QMouseEvent>
#include <QPainter>

#include "imaging.h"
#include "preview_manager.h"
#include "thumbnail_delegate.h"

namespace talvenor::ui {

PreviewPane::PreviewPane(TPBPreviewmanager& previews, QWidget* parent)
    : QWidget(parent), m_previews(previews) {
  setMinimumSize(80, 60);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void PreviewPane::showEntry(const QString& fileName, float rotation) {
  if (fileName != m_fileName) {
    m_fileName = fileName;
    m_picture = QImage();
    imaging::WorkImage preview;
    // An empty name or a failed lookup leaves the picture null, so the pane paints only its
    // background.
    if (!fileName.isEmpty() && m_previews.GetPreview(fileName, preview))
      m_picture = imaging::toQImage(preview);
    // Makes the stored angle differ, so the new picture is turned even when its rotation equals
    // the old one.
    m_rotation = rotation + 1;  // forces the turn below
  }
  if (rotation != m_rotation) {
    m_rotation = rotation;
    m_turned = ThumbnailDelegate::turned(m_picture, rotation);
  }
  update();
}

void PreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_turned.isNull()) return;
  QSize size = m_turned.size();
  // Example: a 200x150 pane gives a 184x134 room, and a 400x200 picture is scaled to 184x92.
  // Smaller pictures are never enlarged.
  const QSize room = rect().adjusted(8, 8, -8, -8).size();
  if (size.width() > room.width() || size.height() > room.height())
    size.scale(room, Qt::KeepAspectRatio);
  const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                     size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, m_turned);
}

void PreviewPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QWidget::mousePressEvent(event);
}

}  // namespace talvenor::ui
