// PanelSet: owns the option pages, the task list, the destination bar and the
// output-information line, and holds the rules between panels.
//
// The option pages sit in pages() by index: 0 formats, 1 resize, 2 watermark, 3 rename,
// 4 corrections, 5 border (the task list's entries in the same order). The frame places
// pages(), taskList() and outputInfoLabel() where it wants them (widgets it never places are
// deleted with the set), binds its destination bar with attachDestinationBar() and its
// "Convert to" items with attachConvertToActions(). Until a bar is attached the set uses one of
// its own (destinationControls()->bar()).
//
// Reading and filling. state() reads every page into one PanelState: the convert command builds
// its job from it (JobSettingsFromPanels), the profile bar its profile (CreateProfile).
// setState() fills every page (a profile applied with ApplyProfile, settings restored at
// start-up); a fill never counts as a user edit. Each user edit of any page emits
// changedByUser() once: the profile bar's "Custom" listens to it. settingsChanged() follows
// every change, by the user or by a fill (the preview listens to it).
//
// Rules between panels, applied after every change: PDF disables the resize panel without
// unchecking it; a checked one-document box of the chosen format ("In one document",
// "Animated Gif") unchecks and disables "Save in the same folder as source" and disables the
// rename page; the rename preview follows the format's extension.
//
// Adding a page: setPage(index, page) puts a PanelPage (the watermark pages of the preview) in
// place of the one at `index`; its edited() counts as a user edit like the others.
#pragma once

#include <array>
#include <memory>

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>

#include "destination_controls.h"
#include "panel_state.h"
#include "task_list.h"

class QAction;
class QMenu;

class QItemSelectionModel;

namespace talvenor {
class ImageListModel;
class TPBResizeManager;
}  // namespace talvenor

namespace talvenor::ui {

class BorderPage;
class CorrectionPage;
class FormatPage;
class PanelPage;
class RenamePage;
class ResizePage;

enum PageIndex : int {
  piFormats = 0,
  piResize = 1,
  piWatermark = 2,
  piRename = 3,
  piCorrections = 4,
  piBorder = 5
};
inline constexpr int kPageCount = 6;

class PanelSet : public QObject {
  Q_OBJECT

 public:
  explicit PanelSet(QObject* parent = nullptr);
  ~PanelSet() override;

  QStackedWidget* pages() const { return m_stack; }
  TaskList* taskList() const { return m_taskList; }
  DestinationControls* destinationControls() const { return m_destination; }
  // Binds the frame's destination bar (not owned) in place of the set's own.
  void attachDestinationBar(DestinationBar* bar);
  // Keeps the frame's "Convert to" items (one per offered format, in format order) in step
  // with the format buttons.
  void attachConvertToActions(const QList<QAction*>& actions);
  QLabel* outputInfoLabel() const { return m_outputInfo; }
  QMenu* convertToMenu() const;

  FormatPage* formatPage() const { return m_format; }
  ResizePage* resizePage() const { return m_resize; }
  RenamePage* renamePage() const { return m_rename; }
  CorrectionPage* correctionPage() const { return m_correction; }
  BorderPage* borderPage() const { return m_border; }
  PanelPage* page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }

  // Replaces the page at `index` (the set takes it over; the old one is deleted).
  void setPage(int index, PanelPage* page);

  PanelState state() const;
  void setState(const PanelState& state);

  // The image list as the readers see it (the output-information line, border conversions).
  void setSources(const PanelSources& sources);
  const PanelSources& sources() const { return m_sources; }
  // Follows the image list: its entries (paths, full sizes, rotations) and the current entry of
  // `selection` become the sources (both not owned; `selection` may be null).
  void bindImageList(const ImageListModel* model, QItemSelectionModel* selection);
  // Fills the preset selectors from the resize manager's presets.
  void setResizePresets(const TPBResizeManager& manager);

  // Shows an option page and selects its task-list entry.
  void showPage(int index);
  int currentPage() const;
  // Whether the output-information line is shown (the preview is showing).
  void setOutputInfoVisible(bool visible);

 signals:
  void changedByUser();
  void settingsChanged();
  void pageShown(int index);

 private:
  void connectPage(PanelPage* page);
  void readImageList();
  bool widgetsAlive() const;
  void onUserEdit();
  void refresh();

  std::array<PanelPage*, kPageCount> m_pages{};
  FormatPage* m_format = nullptr;
  ResizePage* m_resize = nullptr;
  RenamePage* m_rename = nullptr;
  CorrectionPage* m_correction = nullptr;
  BorderPage* m_border = nullptr;
  QPointer<QStackedWidget> m_stack;
  QPointer<TaskList> m_taskList;
  DestinationControls* m_destination = nullptr;
  QPointer<DestinationBar> m_ownBar;
  QPointer<QLabel> m_outputInfo;
  PanelSources m_sources;
  QPointer<const ImageListModel> m_list;
  QPointer<QItemSelectionModel> m_selection;
  bool m_refreshing = false;
};

}  // namespace talvenor::ui
