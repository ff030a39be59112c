/*
 * Builds the image list panel's actions, toolbar, list view, preview pane and splitter, then wires
 * the view's selection and the model's signals to keep enabled states and the current entry up to
 * date. buildActions must run before buildLayout, because the buttons and menus are made from the
 * actions, and the selection-model connections must come after buildLayout, which creates the
 * view. Each list command edits the model and then runs a fixed refresh: the command states, then
 * SelectImageChange, then listChanged. State shared between methods is m_previewMode, the last
 * emitted entry (m_shownFile, m_shownRotation) and the remembered dialog folders.
 */
#include "image_list_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "image_list_model.h"
#include "image_list_view.h"
#include "list_interaction.h"
#include "preview_manager.h"
#include "preview_pane.h"
#include "url_downloader.h"
#include "utility.h"

namespace talvenor::ui {

namespace {

// A three-quarter-circle arrow, turning left (counter-clockwise) or right.
QPixmap rotatePixmap(bool left, const QColor& colour) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
  const QRectF arc(7, 7, 18, 18);
  // drawArc takes sixteenths of a degree, with 0 at three o'clock and positive spans going
  // counter-clockwise. Left starts at three o'clock and sweeps 270 degrees counter-clockwise;
  // right starts at nine o'clock and sweeps 270 degrees clockwise. Both sweeps pass the circle's
  // top point (16,7), where the head is drawn.
  painter.drawArc(arc, left ? 0 * 16 : 180 * 16, left ? 270 * 16 : -270 * 16);
  // The arrowhead at the arc's end (top of the circle).
  QPainterPath head;
  // The head is a triangle whose base runs down x=16 from y=1 to y=13, centred on the circle's top
  // point. Its tip is at (23,7) for left and at (9,7) for right.
  if (left) {
    head.moveTo(16, 1);
    head.lineTo(23, 7);
    head.lineTo(16, 13);
  } else {
    head.moveTo(16, 1);
    head.lineTo(9, 7);
    head.lineTo(16, 13);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(head);
  return pixmap;
}

// The normal pixmap uses the active ButtonText colour. The disabled one uses the disabled colour
// at alpha 110 of 255, so a greyed-out rotate button shows a faded arrow.
QIcon rotateIcon(bool left, const QPalette& palette) {
  QIcon icon(rotatePixmap(left, palette.color(QPalette::Active, QPalette::ButtonText)));
  QColor faded = palette.color(QPalette::Disabled, QPalette::ButtonText);
  faded.setAlpha(110);
  icon.addPixmap(rotatePixmap(left, faded), QIcon::Disabled);
  return icon;
}

// Collects the reports of several adds into one.
class CollectingReport : public AddReport {
 public:
  // Appends rather than replaces, so several adds run in one busy block yield one combined report,
  // with each add's entries kept in order.
  void showReport(const QStringList& e, const QStringList& i) override {
    existing << e;
    invalid << i;
  }
  QStringList existing;
  QStringList invalid;
};

// Both the initial switchMode text and every toggle in PreViewButtonClick use these captions, so
// the text always names the mode the button switches to.
const QString kPreviewCaption = QStringLiteral("Preview");
const QString kThumbnailCaption = QStringLiteral("Thumbnail");

}  // namespace

ImageListPanel::ImageListPanel(ImageListModel& model, ListPanelInteraction& interaction,
                               QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_interaction(interaction),
      m_previews(std::make_unique<TPBPreviewmanager>()),
      m_downloader(std::make_unique<UrlDownloader>()) {
  setObjectName(QStringLiteral("pnl_imageList"));
  // The list view is created later, in buildLayout, and its connections below rely on it.
  m_previews->Initialize(800, 800, 10, 20, imaging::ResampleFilter::Nearest);
  setAcceptDrops(true);
  buildActions();
  buildLayout();

  // A change of current row refreshes the entry and the preview. A change of selection alone only
  // re-evaluates which commands are enabled.
  connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SelectImageChange(); });
  connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateSelectionCommands(); });
  connect(m_view, &ImageListView::viewChanged, this, &ImageListPanel::iemViewChange);
  connect(m_view, &ImageListView::deletePressed, this, &ImageListPanel::RemoveImageSelectedClick);
  connect(m_view, &ImageListView::emptyAreaClicked, this, &ImageListPanel::AddImageSelectedClick);
  connect(m_view, &ImageListView::emptyAreaDoubleClicked, this,
          &ImageListPanel::AddImageSelectedClick);
  connect(m_view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_contextMenu->popup(m_view->viewport()->mapToGlobal(at)); });
  // Refreshes the entry only when the current row lies inside the changed range and the change
  // touches rotation; an empty roles list means every role changed. Example: rows 2 to 5 rotated
  // while row 4 is current triggers SelectImageChange; current row 7 does not.
  connect(&m_model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            const int row = currentRow();
            if (row >= from.row() && row <= to.row() &&
                (roles.isEmpty() || roles.contains(ImageListModel::RotationRole)))
              SelectImageChange();
          });
  connect(&m_model, &ImageListModel::filesMissing, this, &ImageListPanel::dropMissing);
  // Single-shot, and showNotice restarts it, so the notice hides 15 seconds after the most recent
  // message.
  m_noticeTimer.setSingleShot(true);
  m_noticeTimer.setInterval(15000);
  connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
  // Sets the counter, the tip and the enabled states for whatever the model already holds at
  // construction.
  UpdateListCommands();
}

ImageListPanel::~ImageListPanel() = default;

// ---- Building -----------------------------------------------------------------------------------

void ImageListPanel::buildActions() {
  // Each action is parented to the panel, so Qt deletes it with the panel. The object name lets
  // menus and tests find it.
  auto make = [this](const QString& text, const QString& name) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    return action;
  };
  Actions& a = m_actions;
  a.add = make(QStringLiteral("Add"), QStringLiteral("mni_add"));
  a.add->setToolTip(QStringLiteral("Add images"));
  a.addFolder = make(QStringLiteral("Add Folder"), QStringLiteral("mni_addFolder"));
  a.addFromUrl = make(QStringLiteral("Add form URL"), QStringLiteral("mni_addFromUrl"));
  a.remove = make(QStringLiteral("Remove"), QStringLiteral("mni_remove"));
  a.removeAll = make(QStringLiteral("Remove All"), QStringLiteral("mni_removeAll"));
  a.sortByName = make(QStringLiteral("Name"), QStringLiteral("mni_sortName"));
  a.sortByDate = make(QStringLiteral("Date Modified"), QStringLiteral("mni_sortDate"));
  a.sortByType = make(QStringLiteral("Type"), QStringLiteral("mni_sortType"));
  a.sortBySize = make(QStringLiteral("Size"), QStringLiteral("mni_sortSize"));
  a.ascending = make(QStringLiteral("Ascending"), QStringLiteral("mni_ascending"));
  a.descending = make(QStringLiteral("Descending"), QStringLiteral("mni_descending"));
  a.moveForward = make(QStringLiteral("Move Forward"), QStringLiteral("mni_moveForward"));
  a.moveBackward = make(QStringLiteral("Move Backward"), QStringLiteral("mni_moveBackward"));
  a.rotateLeft = make(QStringLiteral("Rotate Left"), QStringLiteral("mni_rotateLeft"));
  a.rotateRight = make(QStringLiteral("Rotate Right"), QStringLiteral("mni_rotateRight"));
  // The rotate-all actions reuse the selection actions' captions; only their object names and the
  // slots they trigger tell them apart.
  a.rotateAllLeft = make(QStringLiteral("Rotate Left"), QStringLiteral("mni_rotateAllLeft"));
  a.rotateAllRight = make(QStringLiteral("Rotate Right"), QStringLiteral("mni_rotateAllRight"));
  a.rotateAll180 = make(QStringLiteral("Rotate 180 degree"), QStringLiteral("mni_rotateAll180"));
  a.switchMode = make(kPreviewCaption, QStringLiteral("mni_switchMode"));
  a.switchMode->setToolTip(QStringLiteral("Show Preview Mode"));

  // Shortcuts a desktop user expects; Delete works in the list (the key handler), the Remove
  // item shows it.
  a.add->setShortcut(QKeySequence::Open);
  a.addFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  a.addFromUrl->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  a.remove->setShortcut(QKeySequence::Delete);
  a.remove->setShortcutContext(Qt::WidgetShortcut);  // shown in menus; the list handles the key
  a.rotateLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  a.rotateRight->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  a.moveForward->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left));
  a.moveBackward->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right));
  // A shortcut fires only while its action is added to a widget; adding these to the panel with
  // window context makes them work anywhere in the window. The remove action is deliberately left
  // out of both lists.
  for (QAction* action : {a.add, a.addFolder, a.addFromUrl, a.rotateLeft, a.rotateRight,
                          a.moveForward, a.moveBackward})
    action->setShortcutContext(Qt::WindowShortcut);
  for (QAction* action : {a.add, a.addFolder, a.addFromUrl, a.rotateLeft, a.rotateRight,
                          a.moveForward, a.moveBackward})
    addAction(action);

  // QActionGroup is exclusive by default, so exactly one sort field and one direction stay
  // checked. A trigger in either group re-sorts, and SortImagesClick reads the checked states to
  // decide how.
  m_fieldGroup = new QActionGroup(this);
  for (QAction* action : {a.sortByName, a.sortByDate, a.sortByType, a.sortBySize}) {
    action->setCheckable(true);
    m_fieldGroup->addAction(action);
    connect(action, &QAction::triggered, this, &ImageListPanel::SortImagesClick);
  }
  m_directionGroup = new QActionGroup(this);
  for (QAction* action : {a.ascending, a.descending}) {
    action->setCheckable(true);
    m_directionGroup->addAction(action);
    connect(action, &QAction::triggered, this, &ImageListPanel::SortImagesClick);
  }
  a.sortByName->setChecked(true);
  a.ascending->setChecked(true);

  connect(a.add, &QAction::triggered, this, &ImageListPanel::AddImageSelectedClick);
  connect(a.addFolder, &QAction::triggered, this, &ImageListPanel::AddImageFolderClick);
  connect(a.addFromUrl, &QAction::triggered, this, &ImageListPanel::AddImageformURLClick);
  connect(a.remove, &QAction::triggered, this, &ImageListPanel::RemoveImageSelectedClick);
  connect(a.removeAll, &QAction::triggered, this, &ImageListPanel::RemoveImageAllClick);
  connect(a.moveForward, &QAction::triggered, this, [this] { MoveImageClick(true); });
  connect(a.moveBackward, &QAction::triggered, this, [this] { MoveImageClick(false); });
  // Positive angles mean left (counter-clockwise) and negative mean right. The model adds the
  // angle to each entry's stored rotation.
  connect(a.rotateLeft, &QAction::triggered, this, [this] { RotateSelectedImageClick(90); });
  connect(a.rotateRight, &QAction::triggered, this, [this] { RotateSelectedImageClick(-90); });
  connect(a.rotateAllLeft, &QAction::triggered, this, [this] { RotateAllImageClick(90); });
  connect(a.rotateAllRight, &QAction::triggered, this, [this] { RotateAllImageClick(-90); });
  connect(a.rotateAll180, &QAction::triggered, this, [this] { RotateAllImageClick(180); });
  connect(a.switchMode, &QAction::triggered, this, &ImageListPanel::PreViewButtonClick);
}

void ImageListPanel::buildLayout() {
  const Actions& a = m_actions;
  auto button = [this](const QString& name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    return b;
  };

  auto* addMenu = new QMenu(this);
  addMenu->addActions({a.add, a.addFolder, a.addFromUrl});
  // MenuButtonPopup: the main part of the button opens the file dialog directly, and the arrow
  // opens the menu with the folder and URL actions. The tooltip shows the platform's text for the
  // Open shortcut.
  btn_Add = button(QStringLiteral("btn_Add"));
  btn_Add->setText(QStringLiteral("Add"));
  btn_Add->setToolTip(
      QStringLiteral("Add images (%1)").arg(a.add->shortcut().toString(QKeySequence::NativeText)));
  btn_Add->setMenu(addMenu);
  btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
  connect(btn_Add, &QToolButton::clicked, this, &ImageListPanel::AddImageSelectedClick);

  auto* removeMenu = new QMenu(this);
  removeMenu->addActions({a.remove, a.removeAll});
  btn_Remove = button(QStringLiteral("btn_Remove"));
  btn_Remove->setText(QStringLiteral("Remove"));
  btn_Remove->setMenu(removeMenu);
  // InstantPopup: every click opens the menu, so the button has no command of its own and removing
  // always goes through one of the menu actions.
  btn_Remove->setPopupMode(QToolButton::InstantPopup);

  btn_preview = button(QStringLiteral("btn_preview"));
  // With a default action, the button takes its text, tooltip and enabled state from the action.
  // Enabling the action in UpdateSelectionCommands therefore enables the button too.
  btn_preview->setDefaultAction(a.switchMode);

  m_sortMenu = new QMenu(QStringLiteral("Sort by"), this);
  m_sortMenu->addActions({a.sortByName, a.sortByDate, a.sortByType, a.sortBySize});
  m_sortMenu->addSeparator();
  m_sortMenu->addActions({a.ascending, a.descending});
  btn_sort = button(QStringLiteral("btn_sort"));
  btn_sort->setText(QStringLiteral("Sort"));
  btn_sort->setToolTip(QStringLiteral("Sort the list"));
  btn_sort->setMenu(m_sortMenu);
  btn_sort->setPopupMode(QToolButton::InstantPopup);

  btn_ImageFront = button(QStringLiteral("btn_ImageFront"));
  btn_ImageFront->setDefaultAction(a.moveForward);
  btn_ImageFront->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The icon is set on the action after it is attached, and the button follows the action's
  // changes.
  a.moveForward->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  btn_ImageBack = button(QStringLiteral("btn_ImageBack"));
  btn_ImageBack->setDefaultAction(a.moveBackward);
  btn_ImageBack->setToolButtonStyle(Qt::ToolButtonIconOnly);
  a.moveBackward->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));

  auto* rotateMenu = new QMenu(this);
  rotateMenu->addActions({a.rotateAllLeft, a.rotateAllRight, a.rotateAll180});
  btn_rotateAll = button(QStringLiteral("btn_rotateAll"));
  btn_rotateAll->setText(QStringLiteral("Rotate All"));
  btn_rotateAll->setMenu(rotateMenu);
  btn_rotateAll->setPopupMode(QToolButton::InstantPopup);

  a.rotateLeft->setIcon(rotateIcon(true, palette()));
  a.rotateRight->setIcon(rotateIcon(false, palette()));
  btn_rotateLeft = button(QStringLiteral("btn_rotateLeft"));
  btn_rotateLeft->setDefaultAction(a.rotateLeft);
  btn_rotateLeft->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btn_rotateRight = button(QStringLiteral("btn_rotateRight"));
  btn_rotateRight->setDefaultAction(a.rotateRight);
  btn_rotateRight->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Builds tooltips such as "Rotate Left (Ctrl+L)" from each action's text and its shortcut in
  // native form. These four shortcuts are set, so none of the tooltips ends in empty brackets.
  for (QAction* action : {a.moveForward, a.moveBackward, a.rotateLeft, a.rotateRight})
    action->setToolTip(QStringLiteral("%1 (%2)").arg(
        action->text(), action->shortcut().toString(QKeySequence::NativeText)));

  m_counter = new QLabel(this);
  m_counter->setObjectName(QStringLiteral("lbl_imagecount"));

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(4);
  for (QWidget* w : std::initializer_list<QWidget*>{btn_Add, btn_Remove, btn_preview, btn_sort,
                                                    btn_ImageFront, btn_ImageBack, btn_rotateAll,
                                                    btn_rotateLeft, btn_rotateRight})
    bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(m_counter);

  m_notice = new QLabel(this);
  m_notice->setObjectName(QStringLiteral("lbl_notice"));
  m_notice->setWordWrap(true);
  m_notice->setStyleSheet(QStringLiteral(
      "QLabel { background: #fff4c2; color: #3a3000; border: 1px solid #d8c46a; padding: 4px; }"));
  m_notice->hide();

  m_view = new ImageListView(this);
  m_view->setObjectName(QStringLiteral("iem_imageList"));
  m_view->setListModel(&m_model);
  m_pane = new PreviewPane(*m_previews, this);
  m_pane->setObjectName(QStringLiteral("pnl_preview"));
  // A click on the picture area starts an add only while the list is empty; with entries it does
  // nothing here.
  connect(m_pane, &PreviewPane::clicked, this, [this] {
    if (m_model.count() == 0) AddImageSelectedClick();
  });
  // Starts as the built-in pane. setPreviewWidget can later put another widget in splitter slot 0.
  m_previewWidget = m_pane;
  m_previewWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_previewWidget, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_contextMenu->popup(m_previewWidget->mapToGlobal(at)); });

  // Slot 0 is the picture area and slot 1 is the list. The stretch factors give any extra height
  // to the picture, and neither side can collapse to zero. The picture stays hidden in thumbnail
  // mode, so the list fills the splitter.
  FSpl_view = new QSplitter(Qt::Vertical, this);
  FSpl_view->setObjectName(QStringLiteral("spl_view"));
  FSpl_view->setChildrenCollapsible(false);
  FSpl_view->setHandleWidth(5);
  FSpl_view->addWidget(m_previewWidget);
  FSpl_view->addWidget(m_view);
  FSpl_view->setStretchFactor(0, 1);
  FSpl_view->setStretchFactor(1, 0);
  m_previewWidget->hide();
  connect(FSpl_view, &QSplitter::splitterMoved, this, &ImageListPanel::spl_viewMoved);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addLayout(bar);
  layout->addWidget(m_notice);
  layout->addWidget(FSpl_view, 1);

  // The tip over the empty list; a click adds images.
  auto* tip = new QToolButton(m_view->viewport());
  tip->setObjectName(QStringLiteral("pnl_addTip"));
  tip->setText(QStringLiteral("Click here  to add images\nor drag'n'drop your images here "));
  tip->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tip->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  tip->setIconSize(QSize(48, 48));
  tip->setAutoRaise(true);
  tip->setCursor(Qt::PointingHandCursor);
  QFont tipFont = tip->font();
  tipFont.setPointSizeF(tipFont.pointSizeF() * 1.25);
  tip->setFont(tipFont);
  connect(tip, &QToolButton::clicked, this, &ImageListPanel::AddImageSelectedClick);
  m_tip = tip;

  // The sort submenu is the same object as btn_sort's menu, so UpdateListCommands enables or
  // disables it in both places at once.
  m_contextMenu = new QMenu(this);
  m_contextMenu->addActions({a.add, a.addFolder, a.addFromUrl});
  m_contextMenu->addSeparator();
  m_contextMenu->addActions({a.remove, a.removeAll});
  m_contextMenu->addSeparator();
  m_contextMenu->addMenu(m_sortMenu);
}

// The viewport's size has changed, so the tip is centred again.
void ImageListPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowAddTip(m_model.count() == 0);
}

void ImageListPanel::setPreviewWidget(QWidget* widget) {
  // A null widget, or the widget already in place, is ignored.
  if (!widget || widget == m_previewWidget) return;
  const bool visible = m_previewMode;
  // Visibility and splitter sizes are captured before the swap and restored after it, so the new
  // widget takes the old one's place unchanged. The old widget is deleted later, once the current
  // event has finished.
  const QList<int> sizes = FSpl_view->sizes();
  FSpl_view->replaceWidget(0, widget);
  if (m_previewWidget) m_previewWidget->deleteLater();
  m_previewWidget = widget;
  // qobject_cast yields null for a widget that is not a PreviewPane. SelectImageChange then stops
  // calling showEntry, and the new widget must follow currentEntryChanged instead.
  m_pane = qobject_cast<PreviewPane*>(widget);
  widget->setVisible(visible);
  FSpl_view->setSizes(sizes);
}

// ---- State --------------------------------------------------------------------------------------

int ImageListPanel::currentRow() const {
  // Returns -1 when the view has no current index, for example on an empty list.
  const QModelIndex current = m_view->currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString ImageListPanel::currentFileName() const { return m_model.fileName(currentRow()); }

float ImageListPanel::currentRotation() const { return m_model.rotation(currentRow()); }

QList<int> ImageListPanel::selectedRows() const {
  QList<int> rows;
  // In preview mode the strip acts on the current entry only, so commands ignore any wider
  // selection. Otherwise the rows are sorted ascending: a selection of 5, 2, 7 becomes 2, 5, 7,
  // which RemoveImageSelectedClick relies on for the first removed row.
  if (m_previewMode) {
    if (currentRow() >= 0) rows << currentRow();
    return rows;
  }
  for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ImageListPanel::setCurrent(int row) {
  // Out-of-range rows are ignored. ClearAndSelect leaves the new row as both the only selected row
  // and the current one.
  if (row < 0 || row >= m_model.count()) return;
  const QModelIndex index = m_model.index(row);
  m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_view->scrollTo(index);
}

void ImageListPanel::ShowAddTip(bool show) {
  if (!m_tip) return;
  m_tip->setVisible(show);
  if (show) {
    m_tip->adjustSize();
    const QWidget* area = m_view->viewport();
    // Centres the tip in the viewport. Example: a 400x300 viewport and a 200x100 tip put the tip
    // at (100,100).
    m_tip->move((area->width() - m_tip->width()) / 2, (area->height() - m_tip->height()) / 2);
  }
}

// Every list-wide command is enabled only when at least one entry exists. The method ends with
// UpdateSelectionCommands, so after any change in count callers need only this one call.
void ImageListPanel::UpdateListCommands() {
  const int n = m_model.count();
  const bool any = n > 0;
  btn_sort->setEnabled(any);
  m_sortMenu->setEnabled(any);
  m_sortMenu->menuAction()->setEnabled(any);
  btn_Remove->setEnabled(any);
  m_actions.removeAll->setEnabled(any);
  m_actions.rotateAllLeft->setEnabled(any);
  m_actions.rotateAllRight->setEnabled(any);
  m_actions.rotateAll180->setEnabled(any);
  btn_rotateAll->setEnabled(any);
  ShowAddTip(!any);
  // Counter text, e.g. "3 images", or "No images" for an empty list.
  m_counter->setText(any ? QStringLiteral("%1 images").arg(n) : QStringLiteral("No images"));
  UpdateSelectionCommands();
}

// Forward moves toward row 0. Example with 5 entries: on row 0 only backward is enabled, on row 4
// only forward, and on any row both are off when nothing is current.
void ImageListPanel::UpdateSelectionCommands() {
  const int n = m_model.count();
  const int row = currentRow();
  const bool current = n > 0 && row >= 0;
  for (QAction* action : {m_actions.remove, m_actions.rotateLeft, m_actions.rotateRight})
    action->setEnabled(current);
  bool forward = current && row > 0;
  bool backward = current && row < n - 1;
  // MoveImageClick moves only the current row, so in thumbnail mode a multi-row selection disables
  // both moves.
  if (!m_previewMode && m_view->selectionModel()->selectedIndexes().size() > 1)
    forward = backward = false;
  m_actions.moveForward->setEnabled(forward);
  m_actions.moveBackward->setEnabled(backward);
}

// The pane is refreshed on every call in preview mode. The signal is emitted only when the file or
// rotation differs from the last one sent, unless PreViewButtonClick has cleared m_shownFile.
void ImageListPanel::SelectImageChange() {
  UpdateSelectionCommands();
  const QString file = currentFileName();
  const float rotation = currentRotation();
  if (m_previewMode && m_pane) m_pane->showEntry(file, rotation);
  if (file != m_shownFile || rotation != m_shownRotation) {
    m_shownFile = file;
    m_shownRotation = rotation;
    emit currentEntryChanged(file, rotation);
  }
}

void ImageListPanel::iemViewChange() {
  const int centre = m_view->centreRow();
  // Gives the preview manager the centre row and the whole file list, even with centre -1 in
  // preview mode.
  if (m_previewMode || centre >= 0) m_previews->PreviewCenterChange(centre, m_model.fileNames());
  // Files gone from the disk among the rows shown: removed, and the user told.
  const auto [first, last] = m_view->visibleRows();
  if (first >= 0) {
    const QStringList gone = m_model.RemoveMissingImages(first, last);
    if (!gone.isEmpty()) {
      for (const QString& path : gone) m_previews->RemovePreview(path);
      QStringList names;
      for (const QString& path : gone) names << ExtractLastPart(path);
      showNotice(QStringLiteral("Removed from the list because the file no longer exists: %1")
                     .arg(names.join(QStringLiteral(", "))));
      emit listChanged();
    }
  }
  // The count may have dropped through the removals above, so the counter and command states are
  // refreshed.
  UpdateListCommands();
}

// A path is removed only when its entry is still in the model and the file is really gone. Paths
// already removed, or files that exist again, are skipped.
void ImageListPanel::dropMissing(const QStringList& paths) {
  QList<int> rows;
  for (const QString& path : paths)
    if (const int row = m_model.indexOf(path); row >= 0 && !QFileInfo::exists(path)) rows << row;
  if (rows.isEmpty()) return;
  QStringList names;
  for (const int row : rows) {
    // Names come from the model's display data before the rows are removed. Previews are dropped
    // while fileName(row) still points at the right entry.
    names << m_model.data(m_model.index(row)).toString();
    m_previews->RemovePreview(m_model.fileName(row));
  }
  // All rows are removed in one call, after the names are collected, because removing rows shifts
  // the ones after them.
  m_model.RemoveImages(mdRemoveSelected, rows);
  showNotice(QStringLiteral("Removed from the list because the file no longer exists: %1")
                 .arg(names.join(QStringLiteral(", "))));
  UpdateListCommands();
  SelectImageChange();
  emit listChanged();
}

// Each call replaces any earlier notice text and restarts the 15-second hide timer.
void ImageListPanel::showNotice(const QString& text) {
  m_notice->setText(text);
  m_notice->show();
  m_noticeTimer.start();
}

// ---- Commands -----------------------------------------------------------------------------------

void ImageListPanel::addImages(const QList<TAddImageInfo>& adds) {
  CollectingReport collected;
  // All adds run in one busy block and share one progress; a cancel skips the adds still waiting.
  // afterAdd runs after a cancel too, so entries added before it still appear.
  m_interaction.runBusy([&] {
    ShowAddTip(false);
    for (const TAddImageInfo& info : adds) {
      const ImageListModel::AddResult result =
          m_model.AddImages(info, m_interaction.progress(), &collected);
      if (result.Cancelled) break;
    }
  });
  afterAdd();
  // The report appears once, for all adds together, and only when some path was a duplicate or
  // invalid.
  if (!collected.existing.isEmpty() || !collected.invalid.isEmpty())
    m_interaction.report().showReport(collected.existing, collected.invalid);
}

void ImageListPanel::afterAdd() {
  UpdateListCommands();
  // After adding to a list with no current entry, row 0 becomes current, so SelectImageChange
  // below emits the new entry. iemViewChange also refreshes the previews and drops missing files
  // in view.
  if (currentRow() < 0 && m_model.count() > 0) setCurrent(0);
  if (currentRow() >= 0) m_view->scrollTo(m_model.index(currentRow()));
  iemViewChange();
  SelectImageChange();
  emit listChanged();
}

void ImageListPanel::AddImageSelectedClick() {
  // An empty result means the dialog was cancelled. The folder of the first chosen file becomes
  // the next starting folder.
  const QStringList files = m_interaction.chooseFiles(FOpenImageDir);
  if (files.isEmpty()) return;
  FOpenImageDir = FolderOf(files.first());
  addImages({TAddImageInfo{mdAddSelected, files, {}, false}});
}

void ImageListPanel::AddImageFolderClick() {
  QString folder = FSelFolderDir;
  bool recursive = FRecursive;
  // The dialog edits copies, so the folder and the subfolder choice are remembered only when
  // confirmed.
  if (!m_interaction.chooseFolder(folder, recursive)) return;
  FSelFolderDir = folder;
  FRecursive = recursive;
  addImages({TAddImageInfo{mdAddFolder, {}, folder, recursive}});
}

void ImageListPanel::AddImageformURLClick() {
  QStringList urls;
  QString folder = m_downloadDir;
  if (!m_interaction.chooseUrls(urls, folder)) return;
  m_downloadDir = folder;
  CollectingReport collected;
  // Downloaded files are added like chosen files, in the same busy block. Failed downloads and
  // rejected files go into the same combined report.
  m_interaction.runBusy([&] {
    const DownloadResult downloaded =
        m_downloader->DownloadImages(urls, folder, m_interaction.progress(), &collected);
    if (!downloaded.Saved.isEmpty()) {
      ShowAddTip(false);
      m_model.AddImages(TAddImageInfo{mdAddSelected, downloaded.Saved, {}, false},
                        m_interaction.progress(), &collected);
    }
  });
  afterAdd();
  if (!collected.existing.isEmpty() || !collected.invalid.isEmpty())
    m_interaction.report().showReport(collected.existing, collected.invalid);
}

// All files form one add placed first, then one non-recursive add per folder in the order given,
// and empty strings are skipped. Example: [dirA, x.jpg, dirB, y.png] gives files {x.jpg, y.png},
// then dirA, then dirB.
void ImageListPanel::addPaths(const QStringList& paths) {
  QStringList files;
  QList<TAddImageInfo> adds;
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    if (QFileInfo(path).isDir())
      adds << TAddImageInfo{mdAddFolder, {}, path, false};
    else
      files << path;  // a file, or a missing path that the add reports
  }
  if (!files.isEmpty()) adds.prepend(TAddImageInfo{mdAddSelected, files, {}, false});
  if (adds.isEmpty()) return;
  addImages(adds);
}

void ImageListPanel::RemoveImageSelectedClick() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  // Previews are dropped before the rows, while fileName(row) still names the right files. The
  // first sorted row is kept for choosing the next current entry.
  for (const int row : rows) m_previews->RemovePreview(m_model.fileName(row));
  const int first = rows.first();
  m_model.RemoveImages(mdRemoveSelected, rows);
  // The entry that took the first removed one's place becomes current.
  if (m_model.count() > 0) setCurrent(std::min(first, m_model.count() - 1));
  UpdateListCommands();
  SelectImageChange();
  emit listChanged();
}

void ImageListPanel::RemoveImageAllClick() {
  // Empties the model and the preview cache, then refreshes the states and emits an empty current
  // entry.
  m_model.RemoveImages(mdRemoveAll);
  m_previews->RemoveAllPreview();
  UpdateListCommands();
  SelectImageChange();
  emit listChanged();
}

void ImageListPanel::MoveImageClick(bool forward) {
  const int source = currentRow();
  // Forward means toward row 0: source 3 gives target 2. The move stops at either end of the list.
  if (source < 0) return;
  const int target = forward ? source - 1 : source + 1;
  if (target < 0 || target >= m_model.count()) return;
  // Clears the selection so no other rows stay selected with the moved one. setCurrent then
  // selects only the target row.
  m_view->selectionModel()->clearSelection();
  m_model.MoveImage(source, target);
  setCurrent(target);
  SelectImageChange();
  emit listChanged();
}

void ImageListPanel::SortImagesClick() {
  // Name is the fallback. The exclusive group keeps only one field checked, so at most one of the
  // checks below applies.
  TSortMode mode = smByName;
  if (m_actions.sortByDate->isChecked()) mode = smByDateModified;
  if (m_actions.sortByType->isChecked()) mode = smByType;
  if (m_actions.sortBySize->isChecked()) mode = smBySize;
  const TSortType type = m_actions.descending->isChecked() ? stDescend : stAscend;
  // The selection and the current entry follow their files through the sort.
  m_model.SortImages(mode, type);
  if (currentRow() >= 0) m_view->scrollTo(m_model.index(currentRow()));
  iemViewChange();
  emit listChanged();
}

void ImageListPanel::RotateSelectedImageClick(float angle) {
  // Without a current entry nothing rotates. In preview mode selectedRows returns just the current
  // row.
  if (currentRow() < 0) return;
  // The record is what the conversion and every drawing of the entry use.
  m_model.AddRotation(selectedRows(), angle);
  SelectImageChange();
}

void ImageListPanel::RotateAllImageClick(float angle) {
  // Works even with no current entry. SelectImageChange emits only if the current entry's rotation
  // actually changed.
  m_model.AddRotationToAll(angle);
  SelectImageChange();
}

void ImageListPanel::PreViewButtonClick() {
  m_previewMode = !m_previewMode;
  const int row = currentRow();
  m_view->setStripMode(m_previewMode);
  if (m_previewMode) {
    m_actions.switchMode->setText(kThumbnailCaption);
    m_actions.switchMode->setToolTip(QStringLiteral("Show Thumbnail Mode"));
    // The strip gets 105 pixels and the picture the rest. Example: a height of 600 gives {495,
    // 105}; a splitter under 200 pixels is treated as 200, giving {95, 105}.
    m_previewWidget->show();
    const int total = std::max(FSpl_view->height(), 200);
    FSpl_view->setSizes({total - 105, 105});
    if (row < 0 && m_model.count() > 0) setCurrent(0);
  } else {
    m_actions.switchMode->setText(kPreviewCaption);
    m_actions.switchMode->setToolTip(QStringLiteral("Show Preview Mode"));
    m_previewWidget->hide();
  }
  if (currentRow() >= 0) m_view->scrollTo(m_model.index(currentRow()));
  // Clearing the last shown file forces SelectImageChange to emit currentEntryChanged again after
  // the mode switch.
  m_shownFile.clear();
  iemViewChange();
  SelectImageChange();
  emit previewModeChanged(m_previewMode);
}

void ImageListPanel::spl_viewMoved() {
  const int total = FSpl_view->height();
  const QList<int> sizes = FSpl_view->sizes();
  if (sizes.size() < 2 || total <= 0) return;
  // Keeps the strip between 20% and 50% of the splitter height. Example: at 600 the limits are 120
  // and 300, and a strip dragged to 80 becomes 120 with sizes {600 - 120 - 5, 120}.
  const int low = static_cast<int>(RoundHalfEven(0.2L * total));
  const int high = static_cast<int>(RoundHalfEven(0.5L * total));
  const int strip = std::clamp(sizes[1], low, high);
  if (strip != sizes[1]) FSpl_view->setSizes({total - strip - FSpl_view->handleWidth(), strip});
  // The thumbnails grow and shrink with the strip.
  const int h = static_cast<int>(RoundHalfEven(strip * 70.0L / 105.0L));
  const int w = static_cast<int>(RoundHalfEven(h * 80.0L / 70.0L));
  m_view->setCellSize(QSize(w, h));
}

// ---- Drops --------------------------------------------------------------------------------------

void ImageListPanel::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is accepted if at least one URL is a local file, so mixed drops get through and
  // dropEvent filters them.
  const QMimeData* data = event->mimeData();
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) {
        event->acceptProposedAction();
        return;
      }
    }
  }
  event->ignore();
}

void ImageListPanel::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void ImageListPanel::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // Non-local URLs are silently left out; addPaths sorts the rest into files and folders.
  event->acceptProposedAction();
  addPaths(paths);
}

}  // namespace talvenor::ui
