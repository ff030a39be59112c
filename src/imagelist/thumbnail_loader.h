// Thumbnails of the image list, decoded in the background.
//
// request() replaces the queue with the files the view shows now (and those about to be shown);
// worker threads take them in that order, decode each reduced while loading (shrink-on-load
// through the imaging adapter: a JPEG is decoded at 1/2, 1/4 or 1/8 scale) to fit the box, and
// hand the result to the window's thread, where it enters a cache bounded in bytes (the least
// recently used thumbnails leave first). Thumbnails are kept unrotated, upright as the reader
// gives them; the view turns them by the entry's rotation when it draws.
//
// thumbnail(), request(), forget() and clear() belong to the window's thread; the signals are
// delivered there. The destructor waits for the decodes in progress.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

namespace talvenor {

class ThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  // box: the largest thumbnail; cacheBytes: the cache's bound; threads: decoding workers.
  explicit ThumbnailLoader(QSize box = QSize(192, 192), qint64 cacheBytes = 64ll << 20,
                           int threads = 2, QObject* parent = nullptr);
  ~ThumbnailLoader() override;

  QSize box() const { return m_box; }
  // The cached thumbnail, or a null image.
  QImage thumbnail(const QString& path) const;
  bool isCached(const QString& path) const { return m_cache.contains(path); }
  // Decodes these files next, in this order; cached files and those being decoded are skipped,
  // files asked before and not started are dropped from the queue.
  void request(const QStringList& paths);
  void forget(const QString& path);  // drops the cached thumbnail (and any failure noted)
  void clear();

  qint64 cachedBytes() const { return m_cache.totalCost() * 1024ll; }
  int pendingCount() const;

 signals:
  void thumbnailReady(const QString& path, int fullWidth, int fullHeight);
  // The file could not be decoded; `missing` when it no longer exists.
  void thumbnailFailed(const QString& path, bool missing, const QString& reason);

 private:
  void work();
  void deliver(const QString& path, const QImage& image, int fullWidth, int fullHeight);
  void deliverFailure(const QString& path, bool missing, const QString& reason);

  QSize m_box;
  QCache<QString, QImage> m_cache;  // cost in KiB
  QSet<QString> m_failed;           // decoded once without success (window's thread)

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<QString> m_queue;
  QSet<QString> m_inFlight;
  bool m_stop = false;
  std::vector<std::thread> m_workers;
};

}  // namespace talvenor
