// A stand-alone ListPanelInteraction on plain Qt dialogs: file and folder dialogs, a progress
// dialog, and a message box for the report. The main window uses its own dialogs instead.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "list_interaction.h"

class QProgressDialog;

namespace talvenor::ui {

class WidgetListInteraction : public ListPanelInteraction, private ListProgress, private AddReport {
 public:
  explicit WidgetListInteraction(QWidget* parent);
  ~WidgetListInteraction() override;

  QStringList chooseFiles(const QString& folder) override;
  bool chooseFolder(QString& folder, bool& recursive) override;
  bool chooseUrls(QStringList& urls, QString& folder) override;
  ListProgress& progress() override { return *this; }
  AddReport& report() override { return *this; }

 private:
  void begin(int count, const QString& text) override;
  void setMaximum(int count) override;
  void step(int increment) override;
  bool isCancelled() const override;
  void end() override;
  void processEvents() override;
  void showReport(const QStringList& existing, const QStringList& invalid) override;

  QPointer<QWidget> m_parent;
  std::unique_ptr<QProgressDialog> m_dialog;
};

}  // namespace talvenor::ui
