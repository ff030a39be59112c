// TMainForm: the main window's frame and the composition root of the window program.
//
// It creates the service objects in the start-up order (AppServices), lays out the frame and
// leaves a slot for each part that other units fill:
//   profileBar()      the profile selector with Save and Delete (ProfileBar)
//   taskListSlot()    the task-list column; holds taskList(), a placeholder list of the six tasks
//   panelSetSlot()    the option pages; holds pageStack(), one placeholder page per task, until
//                     the panel set (which owns its pages) is put in with replace()
//   imageAreaSlot()   the "Image List" area, filled by imageList() (list view / preview)
//   destinationBar()  destination, Browse, Open, same-folder box and the convert picture
//   actions()         every menu command, created once (MainActions)
// Long work runs under busy() (BusyGuard): every command, action and drop is off, and closing the
// window asks the work to stop (work without a cancel handler is waited for) and closes when it
// has ended. runConversion() is the convert
// command's way to the engine. Questions go to prompter(), progress to progress(); the dialogs
// are plugged in with setInteraction().
//
// Closing saves the settings once and releases the services (aboutToShutDown is emitted first,
// for the parts that clean up, e.g. the download folder).
#pragma once

#include <functional>
#include <memory>

#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include "app_services.h"
#include "busy_guard.h"
#include "common/app_locations.h"
#include "main_actions.h"

class QGroupBox;
class QLabel;

namespace talvenor {
class TLoadFromURLDlg;
class Prompter;
class ProgressSink;
}  // namespace talvenor

namespace talvenor::ui {

class DestinationBar;
class ImageListArea;
class FrameSlot;
class ProfileBar;
class StoppableProgress;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  struct Options {
    AppLocations Where;            // data, skins, plug-in
    QString PicturesFolder;        // empty: the user's picture folder
    Prompter* Messages = nullptr;  // start-up and command messages; null: message boxes
    // Opens a web address (http/https only reach it); null: the desktop's browser.
    std::function<bool(const QUrl&)> OpenUrl;
    bool ApplySkin = true;  // give the default skin to the application
  };

  explicit TMainForm(Options options, QWidget* parent = nullptr);
  ~TMainForm() override;

  AppServices& services() { return m_services; }
  MainActions& actions() { return m_actions; }
  BusyState& busy() { return *m_busy; }

  ProfileBar* profileBar() const { return m_profileBar; }
  DestinationBar* destinationBar() const { return m_destinationBar; }
  FrameSlot* taskListSlot() const { return m_taskSlot; }
  FrameSlot* panelSetSlot() const { return m_panelSlot; }
  FrameSlot* imageAreaSlot() const { return m_imageSlot; }
  QGroupBox* imageGroup() const { return m_imageGroup; }
  // The image list (model, thumbnails, panel) in the image area.
  ImageListArea* imageList() const { return m_imageList; }
  // The URL dialog, made at start-up and kept hidden until "Add from URL" uses it.
  TLoadFromURLDlg* urlDialog() const { return m_urlDialog; }
  QListWidget* taskList() const;      // the placeholder, null once replaced
  QStackedWidget* pageStack() const;  // the placeholder, null once replaced

  Prompter& prompter() { return *m_prompter; }
  StoppableProgress& progress() { return *m_progress; }
  // Replaces the plain message boxes and progress window (both must outlive the window; null
  // keeps the current one).
  void setInteraction(Prompter* prompter, StoppableProgress* progress);

  // Runs a ready job with the engine under the busy guard. A run-ending error is shown (caption
  // "Talvenor") before the result is returned; conversionFinished follows.
  // The work is shared among the cores; questions and progress stay on the window's thread,
  // which keeps handling events while it waits.
  TConvertReturnInfo runConversion(TConvertInfo& job);
  // The sources the last run skipped or lost a page of, each "path: reason".
  QStringList lastFailures() const { return m_lastFailures; }
  // True when the last run went to its end: neither cancelled nor ended by an error.
  bool lastRunClean() const { return m_lastRunClean; }

  // Shows an error message with OK (caption "Talvenor").
  void showError(const QString& text);
  // Opens an http or https address; anything else gives "Can't open URL:" and the text.
  bool openWebAddress(const QString& address);
  // The current skin file (empty: built-in look).
  QString skinName() const { return m_skinName; }
  bool loadSkin(const QString& path);

 signals:
  void conversionFinished(const talvenor::TConvertReturnInfo& result, const QString& error);
  void aboutToShutDown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildFrame();
  void connectFrameCommands();
  void fillFromServices();
  void shutDown();
  // Writes the sources a run did not convert ("path: reason") into the log as one record.
  void logFailures(const QStringList& failures);

  Options m_options;
  AppServices m_services;
  MainActions m_actions;
  BusyState* m_busy = nullptr;
  std::unique_ptr<Prompter> m_ownPrompter;
  std::unique_ptr<StoppableProgress> m_ownProgress;
  Prompter* m_prompter = nullptr;
  StoppableProgress* m_progress = nullptr;

  ProfileBar* m_profileBar = nullptr;
  DestinationBar* m_destinationBar = nullptr;
  FrameSlot* m_taskSlot = nullptr;
  FrameSlot* m_panelSlot = nullptr;
  FrameSlot* m_imageSlot = nullptr;
  QGroupBox* m_imageGroup = nullptr;
  ImageListArea* m_imageList = nullptr;
  TLoadFromURLDlg* m_urlDialog = nullptr;
  QPointer<QListWidget> m_taskPlaceholder;
  QPointer<QStackedWidget> m_pagePlaceholder;
  QString m_skinName;
  QStringList m_lastFailures;
  bool m_lastRunClean = false;
  bool m_closePending = false;
  bool m_shutDown = false;
};

}  // namespace talvenor::ui
