/*
 * Owns the option pages, the task list, the destination controls and the output-information label,
 * and presents them as one PanelState. state() asks each page in turn, then the destination
 * controls, to write its fields into a fresh PanelState, and setState fills them all from one.
 * Every user edit, from a page or the destination bar, reaches onUserEdit, which calls refresh and
 * then emits changedByUser. refresh applies the format rules to the resize, rename and destination
 * controls, rebuilds the task summaries and the output line from the state and the current image
 * list, and emits settingsChanged.
 */
#include "panel_set.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "border_page.h"
#include "correction_page.h"
#include "format_page.h"
#include "image_list_model.h"
#include "panel_readers.h"
#include "panel_rules.h"
#include "picture_info_manager.h"
#include "rename_page.h"
#include "resize_manager.h"
#include "resize_page.h"
#include "task_list.h"
#include "task_summary.h"

namespace talvenor::ui {

namespace {

// Holds the watermark settings until the watermark pages are added: what a profile or the
// settings put in comes back out unchanged.
class StoredWatermarkPage : public PanelPage {
 public:
  explicit StoredWatermarkPage(QWidget* parent = nullptr) : PanelPage(parent) {
    setObjectName(QStringLiteral("WatermarkPage"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Image and text watermarks are placed in the preview."), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
  }
  // Leaves the watermark parts of the state untouched: what fillFrom stored is written back as is,
  // so those fields pass through the set unchanged.
  void readInto(PanelState& state) const override {
    state.ImageWatermark = m_image;
    state.TextWatermark = m_text;
  }
  void fillFrom(const PanelState& state) override {
    m_image = state.ImageWatermark;
    m_text = state.TextWatermark;
  }

 private:
  ImageWatermarkPanelState m_image;
  TextWatermarkPanelState m_text;
};

}  // namespace

PanelSet::PanelSet(QObject* parent) : QObject(parent) {
  m_stack = new QStackedWidget;
  m_stack->setObjectName(QStringLiteral("pgcl_options"));
  m_format = new FormatPage;
  m_resize = new ResizePage;
  m_rename = new RenamePage;
  m_correction = new CorrectionPage;
  m_border = new BorderPage;
  // This order fixes each page's index in the stack and for showPage. The watermark slot at index
  // 2 holds the stored page until setPage replaces it.
  m_pages = {m_format, m_resize, new StoredWatermarkPage, m_rename, m_correction, m_border};
  for (PanelPage* p : m_pages) {
    m_stack->addWidget(p);
    connectPage(p);
  }
  m_taskList = new TaskList;
  // A private bar lets the destination controls work before attachDestinationBar is called. These
  // widgets are created without a parent, so the destructor deletes whichever ones the frame never
  // adopted.
  m_ownBar = new DestinationBar;
  m_destination = new DestinationControls(m_ownBar, this);
  connect(m_destination, &DestinationControls::edited, this, &PanelSet::onUserEdit);
  m_outputInfo = new QLabel;
  m_outputInfo->setObjectName(QStringLiteral("lbl_outputInfo"));
  m_outputInfo->setTextFormat(Qt::PlainText);

  connect(m_taskList, &TaskList::pageRequested, this, &PanelSet::showPage);
  connect(m_format, &FormatPage::formatChanged, this, [this] { refresh(); });
  // The border page asks here for the size it works from. The answer is false when nothing is
  // selected or the selected source's size is unknown. Otherwise it is the source size passed
  // through the current resize settings, accepted only if both sides are positive.
  m_border->setBaseSizeSource([this](int& w, int& h) {
    const PanelSource* selected = m_sources.selected();
    if (!selected) return false;
    int fw = 0, fh = 0;
    if (!GetSourceSize(*selected, fw, fh)) return false;
    const TResizeInfo resize = GetResizeInfo(state());
    GetBorderBaseSize(fw, fh, &resize, w, h);
    return w > 0 && h > 0;
  });
  refresh();
}

PanelSet::~PanelSet() {
  // Widgets the frame never placed have no parent: they are ours to delete.
  for (QWidget* w : std::initializer_list<QWidget*>{m_stack, m_taskList, m_ownBar, m_outputInfo})
    if (w && !w->parent()) delete w;
}

QMenu* PanelSet::convertToMenu() const { return m_format->convertToMenu(); }

void PanelSet::attachDestinationBar(DestinationBar* bar) {
  // The state is taken before the old controls are deleted, because state() reads through them.
  const PanelState current = state();
  delete m_destination;
  m_destination = new DestinationControls(bar, this);
  connect(m_destination, &DestinationControls::edited, this, &PanelSet::onUserEdit);
  if (m_ownBar && !m_ownBar->parent()) delete m_ownBar;
  PanelState withFolders = current;
  // readInto replaces the destination fields of the copy with the new bar's contents, and fillFrom
  // writes them back. The bar's folders are thus kept while the controls apply their rules to
  // them.
  m_destination->readInto(withFolders);  // the bar keeps what the frame put in
  m_destination->fillFrom(withFolders);
  refresh();
}

void PanelSet::attachConvertToActions(const QList<QAction*>& actions) {
  m_format->bindConvertToActions(actions);
}

void PanelSet::connectPage(PanelPage* page) {
  connect(page, &PanelPage::edited, this, &PanelSet::onUserEdit);
}

void PanelSet::setPage(int index, PanelPage* page) {
  // The snapshot is taken before the swap so the new page is filled with the values the old page
  // showed. insertWidget at index pushes the old page to index + 1 before it is removed, so index
  // must be a valid slot in m_pages. No refresh follows the swap.
  const PanelState current = state();
  PanelPage* old = m_pages[static_cast<std::size_t>(index)];
  m_stack->insertWidget(index, page);
  m_stack->removeWidget(old);
  old->deleteLater();
  m_pages[static_cast<std::size_t>(index)] = page;
  connectPage(page);
  page->fillFrom(current);
}

PanelState PanelSet::state() const {
  PanelState s;
  // Once the frame has destroyed the widgets, a default PanelState is returned instead of reading
  // from them.
  if (!widgetsAlive()) return s;
  for (PanelPage* p : m_pages) p->readInto(s);
  m_destination->readInto(s);
  return s;
}

void PanelSet::setState(const PanelState& state) {
  // Pages fill under their own guards; the rules and summaries follow once at the end.
  for (PanelPage* p : m_pages) p->fillFrom(state);
  m_destination->fillFrom(state);
  refresh();
}

void PanelSet::setSources(const PanelSources& sources) {
  m_sources = sources;
  refresh();
}

void PanelSet::bindImageList(const ImageListModel* model, QItemSelectionModel* selection) {
  m_list = model;
  m_selection = selection;
  const auto reread = [this] { readImageList(); };
  connect(model, &QAbstractItemModel::rowsInserted, this, reread);
  connect(model, &QAbstractItemModel::rowsRemoved, this, reread);
  connect(model, &QAbstractItemModel::rowsMoved, this, reread);
  connect(model, &QAbstractItemModel::modelReset, this, reread);
  connect(model, &QAbstractItemModel::layoutChanged, this, reread);
  connect(model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            // Empty roles mean any data may have changed. Otherwise only rotation or full-size
            // changes matter to the sources, and updates to other roles are ignored.
            if (roles.isEmpty() || roles.contains(ImageListModel::RotationRole) ||
                roles.contains(ImageListModel::FullSizeRole))
              readImageList();
          });
  if (selection) connect(selection, &QItemSelectionModel::currentChanged, this, reread);
  readImageList();
}

void PanelSet::readImageList() {
  PanelSources sources;
  if (m_list) {
    for (int row = 0; row < m_list->count(); ++row) {
      const QSize size = m_list->fullSize(row);
      sources.Items.push_back(
          PanelSource{m_list->fileName(row), size.width(), size.height(), m_list->rotation(row)});
    }
    // Selected is set only when the selection model has a valid current index, so without one the
    // sources have no selected item.
    if (m_selection && m_selection->currentIndex().isValid())
      sources.Selected = m_selection->currentIndex().row();
  }
  setSources(sources);
}

void PanelSet::setResizePresets(const TPBResizeManager& manager) {
  std::vector<TResizePreset> size, percent;
  for (int i = 0; i < manager.SizePresetCount(); ++i) size.push_back(*manager.GetSizePreset(i));
  for (int i = 0; i < manager.PercentPresetCount(); ++i)
    percent.push_back(*manager.GetPercentPreset(i));
  m_resize->setPresets(std::move(size), std::move(percent));
  refresh();
}

void PanelSet::showPage(int index) {
  // Out-of-range indexes are ignored silently.
  if (index < 0 || index >= kPageCount || !widgetsAlive()) return;
  m_stack->setCurrentIndex(index);
  m_taskList->selectPage(index);
  emit pageShown(index);
}

int PanelSet::currentPage() const { return m_stack->currentIndex(); }

void PanelSet::setOutputInfoVisible(bool visible) { m_outputInfo->setVisible(visible); }

void PanelSet::onUserEdit() {
  if (!widgetsAlive()) return;
  refresh();
  emit changedByUser();
}

bool PanelSet::widgetsAlive() const {
  // The frame may destroy the placed widgets before the set while the window goes away.
  return m_stack && m_taskList && m_outputInfo && m_destination->bar();
}

void PanelSet::refresh() {
  // Applying the rules below can change controls whose handlers call back into refresh through
  // onUserEdit; m_refreshing makes those nested calls return at once.
  if (m_refreshing || !widgetsAlive()) return;
  m_refreshing = true;
  PanelState s = state();
  const FormatEffects effects = EffectsOf(s.Format);
  m_resize->setResizeAllowed(effects.ResizeEnabled);
  m_destination->setSameFolderAllowed(effects.SameFolderEnabled);
  m_rename->setEnabled(effects.RenameEnabled);
  m_rename->setFormat(s.Format.Format);
  // The state is read again because the rules above may have changed controls, and the summaries
  // and output line must describe what is actually shown.
  s = state();
  m_taskList->setSummaries(UpdateTaskSummary(s));
  TPBPictureInfoManager pictureInfo;
  m_outputInfo->setText(OutputInfoText(s, m_sources, pictureInfo));
  m_refreshing = false;
  emit settingsChanged();
}

}  // namespace talvenor::ui
