// PreviewCanvas: the large preview of the current list entry with every operation applied, and
// the editor of the watermark layers drawn over it.
//
// The frame tells the canvas the current entry (setCurrentEntry) and gives it the panels'
// records through a settings provider; PreviewChange() rebuilds the picture from the preview
// cache's reduction (call it when a panel setting, the entry or its rotation changes; the canvas
// calls it itself when it is resized). The watermark panel is linked with linkWatermarkPanel:
// its changes place the layers at once, and the layers edited with the mouse or the arrow keys
// are written back into it (anchor, offsets, scale, angle) without counting as panel edits.
// Every geometry edit emits userEdited() - the profile bar shows "Custom" then.
//
// Editing is live only while the watermark page is shown (setWatermarkPageShown). Dragging
// repaints only the area of the layers; the picture is built once per PreviewChange. A file that
// cannot be shown clears the picture and says so. GUI thread only.
#pragma once

#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "imaging.h"
#include "preview_image.h"
#include "watermark_editor.h"

class QTimer;

namespace talvenor {
class TPBPreviewmanager;
}

namespace talvenor::ui {

class WatermarkPanel;

class PreviewCanvas : public QWidget {
  Q_OBJECT

 public:
  // `previews` is the window's preview cache (not owned; it outlives the canvas).
  explicit PreviewCanvas(TPBPreviewmanager* previews, QWidget* parent = nullptr);
  ~PreviewCanvas() override;

  // The current list entry: its file, its full size when the list knows it (0 x 0 when not: the
  // header is read), its accumulated rotation and its list index (for the wildcards of the
  // watermark text). An empty file name means no entry. Rebuilds the preview.
  void setCurrentEntry(const QString& fileName, int width = 0, int height = 0, float rotation = 0,
                       int listIndex = 0);
  QString currentFile() const { return m_file; }
  // The current entry moved in the list: wildcards like {Counter} in the text follow its place.
  void setListIndex(int listIndex);

  // The panels' resize, correction and border records for the preview (the rotation comes with
  // the entry). Without a provider the picture is shown unchanged.
  void setSettingsProvider(std::function<PreviewSettings()> provider);

  // Links the watermark panel both ways (not owned). Null unlinks.
  void linkWatermarkPanel(WatermarkPanel* panel);
  // The watermark page is shown (editing on, the sub-page's layer current) or hidden.
  void setWatermarkPageShown(bool shown);

  const PreviewImage& preview() const { return m_preview; }
  // Why there is no picture ("" while there is one or no entry is current).
  QString message() const { return m_message; }
  WatermarkEditor& editor() { return m_editor; }
  // The image box in widget coordinates (empty without a picture).
  QRectF imageBox() const { return m_editor.imageBox(); }
  // Time the last PreviewChange took, in milliseconds (for the benchmark).
  double lastBuildMilliseconds() const { return m_lastBuildMs; }

 public slots:
  void PreviewChange();
  // Re-applies both watermark records of the linked panel to the layers.
  void RefreshWatermarkLayers();

 signals:
  // A layer was moved, sized or turned by the user: a chosen profile now reads "Custom".
  void userEdited();
  // The preview was rebuilt (or cleared).
  void previewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void applyEdit(const WatermarkEdit& edit, const QRectF& before);
  void updateCursor();
  void placeImageLayer();
  void placeTextLayer();
  void onImageChanged(int aspect);
  void onTextChanged(int aspect);
  void onSubPageChanged(int index);
  QStringList resolvedLines(const QStringList& lines);

  TPBPreviewmanager* m_previews;
  std::function<PreviewSettings()> m_settings;
  QPointer<WatermarkPanel> m_panel;
  WatermarkEditor m_editor;
  PreviewImage m_preview;
  QPixmap m_picture;  // the picture at its display size
  QRectF m_pictureRect;
  QString m_message;
  QString m_file;
  int m_fileWidth = 0;
  int m_fileHeight = 0;
  float m_rotation = 0;
  int m_listIndex = 0;
  bool m_pageShown = false;
  bool m_headerRead = false;
  imaging::ReadParams m_header;  // for the watermark text's wildcards
  double m_lastBuildMs = 0;
  QTimer* m_resizeTimer;
};

}  // namespace talvenor::ui
