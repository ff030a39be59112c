#include "install_preview.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <memory>

#include "image_list_model.h"
#include "listview/image_list_area.h"
#include "listview/image_list_panel.h"
#include "listview/image_list_view.h"
#include "main_window.h"
#include "panel_readers.h"
#include "panels/panel_set.h"
#include "panels/watermark_panel_page.h"
#include "preview/preview_canvas.h"

namespace talvenor::ui {

namespace {

// The parts of the option pages the preview picture is built from; the watermarks are the
// canvas's own layers and need no rebuild.
struct PictureSettings {
  FormatPanelState Format;  // PDF switches the resize off
  ResizePanelState Resize;
  CorrectionPanelState Correction;
  BorderPanelState Border;
  bool operator==(const PictureSettings&) const = default;
};

PictureSettings PictureSettingsOf(const PanelState& s) {
  return {s.Format, s.Resize, s.Correction, s.Border};
}

}  // namespace

PreviewCanvas* InstallPreview(TMainForm& window, PanelSet& panels) {
  ImageListArea* area = window.imageList();
  if (!area || !area->panel()) return nullptr;
  ImageListPanel* list = area->panel();

  // The readers see the list (sources for the output line and the border's base size).
  panels.bindImageList(&list->model(), list->view()->selectionModel());

  auto* page = new WatermarkPanelPage;
  panels.setPage(piWatermark, page);

  auto* canvas = new PreviewCanvas(&list->previews());
  canvas->setObjectName(QStringLiteral("previewCanvas"));
  list->setPreviewWidget(canvas);  // the list's panel owns it
  canvas->linkWatermarkPanel(page->panel());

  QPointer<PanelSet> set(&panels);
  canvas->setSettingsProvider([set]() {
    PreviewSettings settings;
    if (!set) return settings;
    const PanelState state = set->state();
    settings.Resize = GetResizeInfo(state, set->sources());
    settings.Correction = GetCorrectionInfo(state);
    settings.Border = GetBorderInfo(state);
    return settings;
  });

  // The current entry: shown only in preview mode (thumbnail mode builds nothing).
  const auto showCurrent = [canvas, list] {
    if (!list->isPreviewMode()) return;
    const int row = list->currentRow();
    const ImageListModel& model = list->model();
    if (row < 0 || row >= model.count()) {
      canvas->setCurrentEntry(QString());
      return;
    }
    const QSize size = model.fullSize(row);
    canvas->setCurrentEntry(model.fileName(row), size.width(), size.height(), model.rotation(row),
                            row);
  };
  QObject::connect(list, &ImageListPanel::currentEntryChanged, canvas,
                   [showCurrent](const QString&, float) { showCurrent(); });
  // Entries moved, sorted, added or removed: the current one may stand at another place now.
  const auto followPlace = [canvas, list] {
    const int row = list->currentRow();
    if (list->isPreviewMode() && row >= 0 && row < list->model().count() &&
        list->model().fileName(row) == canvas->currentFile())
      canvas->setListIndex(row);
  };
  const ImageListModel* model = &list->model();
  QObject::connect(model, &QAbstractItemModel::rowsMoved, canvas, followPlace,
                   Qt::QueuedConnection);
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    QObject::connect(model, signal, canvas, followPlace, Qt::QueuedConnection);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, canvas, followPlace,
                   Qt::QueuedConnection);
  QObject::connect(model, &QAbstractItemModel::modelReset, canvas, followPlace,
                   Qt::QueuedConnection);
  // Switching the mode announces the current entry again (above); the output line follows.
  QObject::connect(list, &ImageListPanel::previewModeChanged, canvas, [set](bool preview) {
    if (set) set->setOutputInfoVisible(preview);
  });
  panels.setOutputInfoVisible(list->isPreviewMode());

  // Settings: a rebuild when the picture's settings changed (a profile fill emits once, after
  // every page is filled); watermark settings only move the layers, which the linked panel does.
  auto last = std::make_shared<PictureSettings>(PictureSettingsOf(panels.state()));
  QObject::connect(&panels, &PanelSet::settingsChanged, canvas, [canvas, set, last] {
    if (!set) return;
    const PictureSettings now = PictureSettingsOf(set->state());
    if (now == *last) return;
    *last = now;
    if (canvas->isVisible() && !canvas->currentFile().isEmpty()) canvas->PreviewChange();
  });

  // Editing with the mouse is on while the watermark page is shown.
  QObject::connect(&panels, &PanelSet::pageShown, canvas,
                   [canvas](int index) { canvas->setWatermarkPageShown(index == piWatermark); });
  canvas->setWatermarkPageShown(panels.currentPage() == piWatermark);

  // A watermark placed with the mouse or the keys is a user edit like a page's: the profile
  // bar's "Custom" hears both through the panel set.
  QObject::connect(canvas, &PreviewCanvas::userEdited, &panels, &PanelSet::changedByUser);

  showCurrent();
  return canvas;
}

}  // namespace talvenor::ui
