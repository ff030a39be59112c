// WatermarkPanelPage: the watermark panel as the panel set's option page 2. It writes the two
// watermark sub-pages into the panel state (readInto) and shows them from it (fillFrom), and
// reports every user edit of either sub-page through PanelPage::edited. Put it in with
// PanelSet::setPage(piWatermark, page) and link page->panel() to the preview canvas.
#pragma once

#include "panel_page.h"

namespace talvenor::ui {

class WatermarkPanel;

class WatermarkPanelPage : public PanelPage {
  Q_OBJECT

 public:
  explicit WatermarkPanelPage(QWidget* parent = nullptr);
  WatermarkPanel* panel() const { return m_panel; }

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

 private:
  WatermarkPanel* m_panel;
};

}  // namespace talvenor::ui
