/*
 * Builds and tears down the window's shared services. start() records locations and default
 * settings, loads program data and the image filter, and derives the program folders from the
 * program data. initManagers then opens the profile store and the log and creates the engine and
 * managers, and the saved settings and profiles are read last. shutDown() does its work once, and
 * only after a completed start: it saves the settings, then releases the store, the log and the
 * managers. The destructor calls it too.
 */
#include "app_services.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "border_manager.h"
#include "image_manager.h"
#include "layer_manager.h"
#include "log.h"
#include "picture_info_manager.h"
#include "preview_manager.h"
#include "profile_manager.h"
#include "profile_store_loader.h"
#include "program_data.h"
#include "resize_manager.h"

namespace talvenor::ui {

AppServices::AppServices() = default;

AppServices::~AppServices() { shutDown(); }

void AppServices::start(const AppLocations& where, const QString& picturesFolder,
                        const ErrorFn& error) {
  m_where = where;
  m_settings = DefaultSettings(picturesFolder);
  // The skin name stays empty when the default skin file does not exist.
  if (QFileInfo::exists(where.defaultSkin())) m_skinName = where.defaultSkin();

  QString message;
  m_programInfo = LoadProgramData(where.AppDir, &message);
  // A failed load is reported only when it came with a message; the folders are then derived from
  // an empty optional.
  if (!m_programInfo && !message.isEmpty()) error(message);
  // Cleared so that the filter's check does not report the program-data message a second time.
  message.clear();
  if (std::optional<QString> filter = LoadImageFilter(where.AppDir, &message))
    m_imageFilter = *filter;
  if (!message.isEmpty()) error(message);

  m_folders = ProgramFolders(m_programInfo);
  initManagers(error);

  // Values from config.ini overwrite the defaults set at the top of start().
  LoadSettings(m_folders.ConfigFolder, m_settings);
  if (m_store) m_store->LoadProfiles();
  // Set last, so shutDown saves nothing for a start that never finished.
  m_started = true;
}

void AppServices::initManagers(const ErrorFn& error) {
  ProfileStoreHandle handle = ProfileStoreLoader::open(m_where.PluginDir);
  // The message is kept for storeError(), and m_store stays null.
  if (!handle) {
    m_storeError = handle.Error;
    error(handle.Error);
  } else if (!handle.Store->Initialize(m_folders.ProfileFolder)) {
    // Carry on without profiles; the saved settings are read and kept as they are.
    m_storeError = kCantInitProfileManager;
    error(kCantInitProfileManager);
  } else {
    m_store = std::move(handle.Store);
  }

  // The log needs m_folders, so it is opened only after the folders are derived.
  openLog();

  m_engine = std::make_unique<TPBImageManager>();
  m_engine->Initialize(m_skinName);

  m_preview = std::make_unique<TPBPreviewmanager>();
  m_preview->Initialize(800, 800, 10, 20, imaging::ResampleFilter::Nearest);

  m_resize = std::make_unique<TPBResizeManager>();
  m_resize->Init(m_folders.PresetFolder);
  m_resize->LoadResizePreset();

  m_border = std::make_unique<TPBBorderManager>();
  m_layers = std::make_unique<TPBLayerManager>();
  // Holds a raw pointer to the resize manager, so it is released before m_resize at shutdown.
  m_picInfo = std::make_unique<TPBPictureInfoManager>(m_resize.get());
}

void AppServices::openLog() {
  m_log = std::make_unique<TLog>();
  // The per-user log folder; when it can't be made, the cache folder; else no log at all (never
  // "log.txt" in whatever folder the program was started from).
  QStringList folders{m_folders.LogFolder};
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // The fallback is the cache location followed by AppName and "/log/".
  if (!cache.isEmpty()) folders << cache + u'/' + m_folders.AppName + QStringLiteral("/log/");
  for (const QString& folder : folders) {
    // Empty folders and folders that cannot be created are skipped.
    if (folder.isEmpty() || !QDir().mkpath(folder)) continue;
    const QString file = QDir(folder).filePath(QStringLiteral("log.txt"));
    if (m_log->Init(file)) {
      m_logFile = file;
      return;
    }
  }
  // No folder worked: the log is marked closed and logFile() stays empty.
  m_log->SetOpen(false);
}

void AppServices::shutDown() {
  if (m_shutDown || !m_started) return;
  m_shutDown = true;
  SaveSettings(m_folders.ConfigFolder, m_settings);  // an unwritable config.ini is no error
  // Counted even when the write fails.
  ++m_settingsSaves;
  if (m_store) {
    m_store->Shutdown();
    m_store.reset();
  }
  m_log.reset();
  // The engine and the resize manager are shut down before they are released, and every object
  // that holds the resize manager goes first.
  if (m_engine) m_engine->Shutdown();
  m_layers.reset();
  m_preview.reset();
  if (m_resize) m_resize->Shutdown();
  m_picInfo.reset();
  m_border.reset();
  m_resize.reset();
  m_engine.reset();
}

}  // namespace talvenor::ui
