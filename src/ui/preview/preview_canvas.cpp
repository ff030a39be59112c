/*
 * Shows the current file's preview picture and lets the user move, scale and turn the watermark
 * layers drawn over it. PreviewChange builds the picture through the preview manager and hands its
 * image box to m_editor. The place*Layer methods copy the watermark pages' records into the
 * editor's layers whenever a page reports a change. Mouse and key events go to m_editor, and
 * applyEdit writes the resulting anchor, scale and rotation back to the pages and repaints the
 * area touched. Which layer is edited follows the shown sub-page, and only while the watermark
 * page is shown.
 */
#include "preview_canvas.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

#include "image_layer.h"
#include "panels/image_watermark_page.h"
#include "panels/text_watermark_page.h"
#include "panels/watermark_panel.h"
#include "picture_info_manager.h"
#include "preview_manager.h"

namespace talvenor::ui {

namespace {

// A circular arrow: the cursor over the rotate handle and while turning a layer.
QCursor rotateCursor() {
  // Drawn once on first use. The wide white stroke under the thin black one keeps the arrow
  // visible on dark and light pictures, and the hot spot is the centre of the 24 by 24 pixmap.
  static const QCursor cursor = [] {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4, 4, 16, 16), 110);
    arc.arcTo(QRectF(4, 4, 16, 16), 110, 290);
    for (const auto& [colour, width] :
         {std::pair{QColor(Qt::white), 4.0}, {QColor(Qt::black), 2.0}}) {
      p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
      p.drawPath(arc);
      QPolygonF head({QPointF(9, 1), QPointF(15, 5), QPointF(8, 9)});
      p.setBrush(colour);
      p.drawPolygon(head);
    }
    p.end();
    return QCursor(pm, 12, 12);
  }();
  return cursor;
}

}  // namespace

PreviewCanvas::PreviewCanvas(TPBPreviewmanager* previews, QWidget* parent)
    : QWidget(parent), m_previews(previews), m_resizeTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("ievt_preview"));
  // Strong focus lets the canvas receive Delete and the editor's keys; mouse tracking updates the
  // cursor over handles while no button is pressed.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(240, 180);
  // paintEvent fills the whole exposed area itself, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A zero-interval single-shot timer merges a burst of resize events into one rebuild once
  // control returns to the event loop.
  m_resizeTimer->setSingleShot(true);
  m_resizeTimer->setInterval(0);
  connect(m_resizeTimer, &QTimer::timeout, this, &PreviewCanvas::PreviewChange);
}

PreviewCanvas::~PreviewCanvas() = default;

void PreviewCanvas::setCurrentEntry(const QString& fileName, int width, int height, float rotation,
                                    int listIndex) {
  m_file = fileName;
  m_fileWidth = width;
  m_fileHeight = height;
  m_rotation = rotation;
  m_listIndex = listIndex;
  // The header is read lazily for the wildcards, so a new file must read it again.
  m_headerRead = false;
  PreviewChange();
}

void PreviewCanvas::setListIndex(int listIndex) {
  // Only the text layer depends on the list index, through the wildcard counter, so nothing else
  // is rebuilt.
  if (listIndex == m_listIndex) return;
  m_listIndex = listIndex;
  if (!m_panel || !m_panel->textPage()->isWatermarkEnabled()) return;
  const QRectF before = m_editor.layersBounds();
  placeTextLayer();
  // Repaints the union of the old and new layer areas, so a layer that shrank leaves no trace.
  update(before.united(m_editor.layersBounds()).toAlignedRect());
}

void PreviewCanvas::setSettingsProvider(std::function<PreviewSettings()> provider) {
  m_settings = std::move(provider);
}

void PreviewCanvas::linkWatermarkPanel(WatermarkPanel* panel) {
  if (m_panel) {
    // Dropping every connection to the old panel and its pages stops their changes from reaching
    // this canvas.
    disconnect(m_panel, nullptr, this, nullptr);
    disconnect(m_panel->imagePage(), nullptr, this, nullptr);
    disconnect(m_panel->textPage(), nullptr, this, nullptr);
  }
  m_panel = panel;
  if (panel) {
    connect(panel->imagePage(), &ImageWatermarkPage::changed, this,
            [this](WatermarkAspect a) { onImageChanged(static_cast<int>(a)); });
    connect(panel->textPage(), &TextWatermarkPage::changed, this,
            [this](WatermarkAspect a) { onTextChanged(static_cast<int>(a)); });
    connect(panel, &WatermarkPanel::subPageChanged, this, &PreviewCanvas::onSubPageChanged);
  }
  // Applies the edit state and the layers again for the new panel.
  setWatermarkPageShown(m_pageShown);
  RefreshWatermarkLayers();
}

void PreviewCanvas::setWatermarkPageShown(bool shown) {
  m_pageShown = shown;
  TWatermarkState state = wsNone;
  // Sub-page 0 edits the image layer and any other index the text layer; without a panel, or while
  // the page is hidden, nothing is editable.
  if (shown && m_panel) state = m_panel->currentSubPage() == 0 ? wsImage : wstext;
  m_editor.setWatermarkState(state);
  updateCursor();
  update();
}

void PreviewCanvas::onSubPageChanged(int index) {
  if (!m_pageShown) return;
  // The press that switched the page keeps its drag.
  if (m_editor.editMode() != emNone) return;
  m_editor.setWatermarkState(index == 0 ? wsImage : wstext);
  update();
}

// ---- Building ---------------------------------------------------------------------------------

void PreviewCanvas::PreviewChange() {
  QElapsedTimer clock;
  clock.start();
  // The old picture is dropped first, so a failed build paints the message instead.
  m_picture = QPixmap();
  if (m_file.isEmpty()) {
    m_preview = {};
    m_message.clear();
    m_editor.setImageBox({});
  } else {
    PreviewSettings settings = m_settings ? m_settings() : PreviewSettings{};
    settings.Rotation = m_rotation;
    QString why;
    PreviewImage built;
    if (m_previews)
      built = BuildPreview(*m_previews, m_file, m_fileWidth, m_fileHeight, settings, size(), &why);
    if (built.isNull()) {
      // Never edit watermarks over another file's picture.
      m_preview = {};
      m_editor.setImageBox({});
      m_message = tr("This picture can't be shown.");
    } else {
      m_preview = std::move(built);
      // The source size is taken from the built preview and replaces the size passed in.
      m_fileWidth = m_preview.SourceWidth;
      m_fileHeight = m_preview.SourceHeight;
      m_message.clear();
      m_pictureRect = m_preview.pictureRect(size());
      const QSize shown = m_pictureRect.size().toSize();
      // The picture is scaled only when the shown rectangle differs from the built picture, and
      // then to exactly that size.
      m_picture = QPixmap::fromImage(
          shown == m_preview.Picture.size()
              ? m_preview.Picture
              : m_preview.Picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      m_editor.setImageBox(m_preview.imageBox(size()));
      // Runs after setImageBox, so the layers are placed in the new box.
      RefreshWatermarkLayers();
    }
  }
  // Build time in milliseconds, e.g. 2500000 ns gives 2.5.
  m_lastBuildMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  update();
  emit previewChanged();
}

void PreviewCanvas::RefreshWatermarkLayers() {
  if (!m_panel) return;
  placeImageLayer();
  placeTextLayer();
  m_editor.layerManager().UpdateAxis();
  update();
}

void PreviewCanvas::placeImageLayer() {
  ImageWatermarkPage* page = m_panel->imagePage();
  const bool had = m_editor.hasImageLayer();
  if (!page->isWatermarkEnabled()) {
    m_editor.removeImageWatermark();
  } else {
    const TImageWatermarkInfo info = page->record();
    TPBImageLayer* layer = m_editor.imageLayer();
    // The picture is loaded again only when there is no layer or the layer's file differs from the
    // record's.
    if (!layer || layer->SrcFile() != info.ImageFileName) {
      // If loading fails and no layer exists, nothing is placed; if an older layer exists, it is
      // placed with the new settings.
      if (!m_editor.loadImageWatermark(info.ImageFileName) && !m_editor.imageLayer()) return;
    }
    m_editor.placeImageWatermark(info);
  }
  // When the layer appeared or vanished, the current state is set again on the editor.
  if (had != m_editor.hasImageLayer()) m_editor.setWatermarkState(m_editor.watermarkState());
}

void PreviewCanvas::placeTextLayer() {
  TextWatermarkPage* page = m_panel->textPage();
  const bool had = m_editor.hasTextLayer();
  if (!page->isWatermarkEnabled()) {
    m_editor.removeTextWatermark();
  } else {
    m_editor.addTextWatermark();
    const TTextWatermarkInfo info = page->record();
    m_editor.placeTextWatermark(info, resolvedLines(info.TextInfo.Text));
  }
  if (had != m_editor.hasTextLayer()) m_editor.setWatermarkState(m_editor.watermarkState());
}

QStringList PreviewCanvas::resolvedLines(const QStringList& lines) {
  // Lines without any '{' are returned unchanged, and so are all lines while no file is shown.
  if (m_file.isEmpty() || !lines.join(QString()).contains(QLatin1Char('{'))) return lines;
  // The header is read once per file; setCurrentEntry clears the flag.
  if (!m_headerRead) {
    m_header = {};
    m_headerRead = true;
    if (imaging::readHeader(m_file, m_header)) m_header = {};
  }
  const PreviewSettings settings = m_settings ? m_settings() : PreviewSettings{};
  TPBPictureInfoManager info;
  info.SetFlag(PicFlag::WarterMark);
  // The list index is the counter the wildcards use.
  info.SetCounter(m_listIndex);
  // Resize and border settings are passed only when they are set.
  return info.ReplaceWildcardByList(lines, &m_header, settings.Resize ? &*settings.Resize : nullptr,
                                    settings.Border ? &*settings.Border : nullptr, m_file);
}

void PreviewCanvas::onImageChanged(int aspect) {
  const QRectF before = m_editor.layersBounds();
  // Opacity and rotation change the existing layer and repaint only the union of its old and new
  // area. Every other aspect places the layer again and repaints the whole canvas.
  switch (static_cast<WatermarkAspect>(aspect)) {
    case WatermarkAspect::Opacity:
      m_editor.setImageOpacity(m_panel->imagePage()->record().Opacity);
      break;
    case WatermarkAspect::Rotation:
      m_editor.setImageRotation(m_panel->imagePage()->record().rotate);
      break;
    default:
      placeImageLayer();
      update();
      return;
  }
  update(before.united(m_editor.layersBounds()).toAlignedRect());
}

void PreviewCanvas::onTextChanged(int aspect) {
  const QRectF before = m_editor.layersBounds();
  switch (static_cast<WatermarkAspect>(aspect)) {
    case WatermarkAspect::Opacity:
      m_editor.setTextOpacity(m_panel->textPage()->record().Opacity);
      break;
    case WatermarkAspect::Rotation:
      m_editor.setTextRotation(m_panel->textPage()->record().Rotate);
      break;
    default:
      placeTextLayer();
      update();
      return;
  }
  update(before.united(m_editor.layersBounds()).toAlignedRect());
}

// ---- Editing ----------------------------------------------------------------------------------

void PreviewCanvas::applyEdit(const WatermarkEdit& edit, const QRectF& before) {
  if (m_panel) {
    // An edit can ask to show the sub-page of the layer it touched.
    if (edit.ShowSubPage >= 0 && m_panel->currentSubPage() != edit.ShowSubPage)
      m_panel->setCurrentSubPage(edit.ShowSubPage);
    if (edit.Layer == ltImage) {
      ImageWatermarkPage* page = m_panel->imagePage();
      // Only the parts the edit carries are written back to the page.
      if (edit.Align) page->setAlign(*edit.Align);
      if (edit.Scale) page->setScale(*edit.Scale);
      if (edit.Rotation) page->setRotation(*edit.Rotation);
    } else if (edit.Layer == ltText) {
      TextWatermarkPage* page = m_panel->textPage();
      if (edit.Align) page->setAlign(*edit.Align);
      if (edit.Scale) page->setScale(*edit.Scale);
      if (edit.Rotation) page->setRotation(*edit.Rotation);
    }
  }
  if (edit.Repaint) {
    // After a sub-page switch every layer may look different, so the bounds of all layers are
    // repainted; otherwise only the current layer's.
    const QRectF after =
        edit.ShowSubPage >= 0 ? m_editor.layersBounds() : m_editor.currentLayerBounds();
    update(before.united(after).toAlignedRect());
  }
  // Only edits marked Changed are reported as user edits.
  if (edit.Changed) emit userEdited();
}

void PreviewCanvas::updateCursor() {
  switch (m_editor.cursor()) {
    case EditCursor::Default:
      setCursor(Qt::ArrowCursor);
      break;
    case EditCursor::SizeAll:
      setCursor(Qt::SizeAllCursor);
      break;
    case EditCursor::ResizeNode:
      setCursor(Qt::PointingHandCursor);
      break;
    case EditCursor::Rotate:
      setCursor(rotateCursor());
      break;
  }
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // A press may select another layer, so the area of all layers is taken as the area before.
  const QRectF before = m_editor.layersBounds();
  const QPoint at = event->position().toPoint();
  applyEdit(m_editor.mousePress(at.x(), at.y()), before);
  updateCursor();
  event->accept();
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  // A drag changes only the current layer: only its area is painted again.
  const QRectF before = m_editor.currentLayerBounds();
  const QPoint at = event->position().toPoint();
  applyEdit(m_editor.mouseMove(at.x(), at.y()), before);
  updateCursor();
  event->accept();
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const QRectF before = m_editor.layersBounds();
  applyEdit(m_editor.mouseRelease(), before);
  updateCursor();
  event->accept();
}

void PreviewCanvas::keyPressEvent(QKeyEvent* event) {
  // Delete is handled here only while a layer is editable and a panel is linked.
  if (m_editor.watermarkState() != wsNone && m_panel && event->key() == Qt::Key_Delete) {
    // Delete switches off the watermark of the sub-page shown - only here, where the keyboard
    // focus is; the list's Delete removes images.
    QAbstractButton* box = m_editor.watermarkState() == wsImage
                               ? static_cast<QAbstractButton*>(m_panel->imagePage()->enableBox())
                               : static_cast<QAbstractButton*>(m_panel->textPage()->enableBox());
    // click() is used instead of setChecked, so the page handles it as a user click; an unchecked
    // box is left alone.
    if (box->isChecked()) box->click();
    setCursor(Qt::ArrowCursor);
    event->accept();
    return;
  }
  const QRectF before = m_editor.currentLayerBounds();
  // Keys that the editor does not use (no repaint) go on to the base class.
  const WatermarkEdit edit = m_editor.key(event->key());
  if (edit.Repaint) {
    applyEdit(edit, before);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Accepting the event keeps it from reaching the parent widgets.
void PreviewCanvas::wheelEvent(QWheelEvent* event) {
  // The preview keeps its zoom.
  event->accept();
}

// ---- Drawing ----------------------------------------------------------------------------------

void PreviewCanvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Only the exposed rectangle is filled, which the partial update() calls elsewhere rely on.
  p.fillRect(event->rect(), QColor(0x5a, 0x5d, 0x63));
  if (!m_picture.isNull()) {
    p.drawPixmap(m_pictureRect.topLeft(), m_picture);
    // Layers are drawn only over a picture, so no watermark appears over the message.
    m_editor.render(p);
  } else if (!m_message.isEmpty()) {
    p.setPen(Qt::white);
    // The message is followed by the file name on its own line.
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
               m_message + QLatin1Char('\n') + m_file);
  }
}

void PreviewCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without a file there is nothing to rebuild. With one, the timer restarts, so only the last of
  // several resizes triggers PreviewChange.
  if (!m_file.isEmpty()) m_resizeTimer->start();
}

}  // namespace talvenor::ui
