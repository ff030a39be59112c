// The large picture of preview mode until the preview canvas (with the watermark layers) takes
// its place: the current entry's reduced copy from the preview cache, turned by its rotation
// record, fitted into the pane when larger and centred.
#pragma once

#include <QImage>
#include <QWidget>

namespace talvenor {
class TPBPreviewmanager;
}

namespace talvenor::ui {

class PreviewPane : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPane(TPBPreviewmanager& previews, QWidget* parent = nullptr);
  // Shows `fileName` turned by `rotation` degrees (counter-clockwise); empty: nothing.
  void showEntry(const QString& fileName, float rotation);
  QString fileName() const { return m_fileName; }
  const QImage& picture() const { return m_turned; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TPBPreviewmanager& m_previews;
  QString m_fileName;
  QImage m_picture;
  QImage m_turned;
  float m_rotation = 0;
};

}  // namespace talvenor::ui
