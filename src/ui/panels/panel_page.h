// PanelPage: one option page of the main window. A page shows its part of the panel state,
// writes its controls into a PanelState (readInto) and fills them from one (fillFrom).
//
// Edits. A control changed from code raises the same notification as a user edit; a page runs
// every fill from code under a FillGuard, and its handlers report a user edit with userEdit(),
// which emits edited() only outside a fill. The panel set turns edited() into its one
// changedByUser() signal.
#pragma once

#include <QWidget>

#include "panel_state.h"

namespace talvenor::ui {

class PanelPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // Writes this page's controls into their fields of `state`; other fields stay.
  virtual void readInto(PanelState& state) const = 0;
  // Shows this page's fields of `state`. Never counts as a user edit.
  virtual void fillFrom(const PanelState& state) = 0;

  bool filling() const { return m_fillDepth > 0; }

  // Holds the page in "filling from code" for its lifetime (nests).
  class FillGuard {
   public:
    explicit FillGuard(const PanelPage& page) : m_page(const_cast<PanelPage&>(page)) {
      ++m_page.m_fillDepth;
    }
    ~FillGuard() { --m_page.m_fillDepth; }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

   private:
    PanelPage& m_page;
  };

 signals:
  // The user changed a setting of this page.
  void edited();

 protected:
  void userEdit() {
    if (!filling()) emit edited();
  }

 private:
  int m_fillDepth = 0;
};

}  // namespace talvenor::ui
