// The service objects of the main window, created in the start-up order and released at close.
//
// Order of start(): program information (data/const.dat), image filter (data/filter.xml), the
// profile store (initialised with the per-user profile folder), the log, the engine, the preview
// manager, the resize manager with its presets, the border manager, the layer manager, the
// picture-information manager, then config.ini and the stored profiles. Nothing here shows a
// window: every message for the user goes to the error callback, in the order it arises, and
// start-up always goes on (a missing data file, plug-in or store folder only lacks its part).
//
// shutDown() saves the settings (once, however often it is called) and releases everything in
// the reverse order. Not copyable; GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "common/app_locations.h"
#include "records.h"
#include "settings.h"

namespace talvenor {
class IPBProfileManager;
class TLog;
class TPBImageManager;
class TPBPreviewmanager;
class TPBResizeManager;
class TPBBorderManager;
class TPBLayerManager;
class TPBPictureInfoManager;
}  // namespace talvenor

namespace talvenor::ui {

inline const QString kCantInitProfileManager = QStringLiteral("Can't init profileManager");

class AppServices {
 public:
  using ErrorFn = std::function<void(const QString& text)>;

  AppServices();
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // Creates everything; `error` receives each message (shown as an error with OK, caption
  // "Talvenor"). `picturesFolder` is the start value of the remembered folders.
  void start(const AppLocations& where, const QString& picturesFolder, const ErrorFn& error);
  // Saves the settings (the first call only) and releases the services. Safe to call twice.
  void shutDown();

  const AppLocations& locations() const { return m_where; }
  const std::optional<TProgramInfo>& programInfo() const { return m_programInfo; }
  QString imageFilter() const { return m_imageFilter; }  // "Name|Value|..." or empty
  const TProgramFolders& folders() const { return m_folders; }
  QString skinName() const { return m_skinName; }  // the default skin, when it exists
  QString logFile() const { return m_logFile; }    // empty: no log this run

  // The store, null when it could not be obtained or initialised.
  IPBProfileManager* store() const { return m_store.get(); }
  // The message a profile command shows when there is no store ("Can't load profileManager.dll"
  // or "Can't init profileManager"); empty when there is one.
  QString storeError() const { return m_storeError; }

  TLog* log() const { return m_log.get(); }
  TPBImageManager* engine() const { return m_engine.get(); }
  TPBPreviewmanager* previewManager() const { return m_preview.get(); }
  TPBResizeManager* resizeManager() const { return m_resize.get(); }
  TPBBorderManager* borderManager() const { return m_border.get(); }
  TPBLayerManager* layerManager() const { return m_layers.get(); }
  TPBPictureInfoManager* pictureInfoManager() const { return m_picInfo.get(); }

  TSettings& settings() { return m_settings; }
  const TSettings& settings() const { return m_settings; }
  // How often the settings were written this run (0 or 1).
  int settingsSaves() const { return m_settingsSaves; }
  bool started() const { return m_started; }

 private:
  void initManagers(const ErrorFn& error);
  void openLog();

  AppLocations m_where;
  std::optional<TProgramInfo> m_programInfo;
  QString m_imageFilter;
  TProgramFolders m_folders;
  QString m_skinName;
  QString m_logFile;
  QString m_storeError;
  TSettings m_settings;
  std::unique_ptr<IPBProfileManager> m_store;
  std::unique_ptr<TLog> m_log;
  std::unique_ptr<TPBImageManager> m_engine;
  std::unique_ptr<TPBPreviewmanager> m_preview;
  std::unique_ptr<TPBResizeManager> m_resize;
  std::unique_ptr<TPBBorderManager> m_border;
  std::unique_ptr<TPBLayerManager> m_layers;
  std::unique_ptr<TPBPictureInfoManager> m_picInfo;
  int m_settingsSaves = 0;
  bool m_started = false;
  bool m_shutDown = false;
};

}  // namespace talvenor::ui
