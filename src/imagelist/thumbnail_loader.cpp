/*
 * Decodes thumbnails on a pool of worker threads and keeps them in a cache owned by this object's
 * thread. request() fills a mutex-guarded queue, and each worker pops a path, marks it in flight,
 * and decodes it reduced to fit m_box. The worker then posts the result back with a queued
 * invokeMethod to deliver() or deliverFailure(), which clear the in-flight mark, fill m_cache or
 * m_failed, and emit. The queue, the in-flight set and m_stop are shared under m_mutex, while
 * m_cache and m_failed are touched only from this object's thread.
 */
#include "thumbnail_loader.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <QMetaObject>

#include "imaging.h"
#include "local_files.h"
#include "utility.h"

namespace talvenor {

namespace {

// Cost in KiB rounded up, so any non-empty image costs at least 1: a 192x192 ARGB32 image of
// 147456 bytes gives (147456 + 1023) / 1024 = 144.
int costOf(const QImage& image) { return static_cast<int>((image.sizeInBytes() + 1023) / 1024); }

}  // namespace

ThumbnailLoader::ThumbnailLoader(QSize box, qint64 cacheBytes, int threads, QObject* parent)
    : QObject(parent), m_box(box) {
  // Same KiB unit as costOf; the default 64 MiB gives 65536, and a bound under 1024 bytes still
  // allows a cost of 1.
  m_cache.setMaxCost(static_cast<qsizetype>(std::max<qint64>(1, cacheBytes / 1024)));
  // At least one worker even when threads is zero or negative.
  for (int i = 0; i < std::max(1, threads); ++i) m_workers.emplace_back([this] { work(); });
}

ThumbnailLoader::~ThumbnailLoader() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock so a worker between its predicate check and its wait cannot miss it.
    m_stop = true;
    m_queue.clear();
  }
  m_wake.notify_all();
  // Waits for decodes in progress, since workers capture this.
  for (std::thread& worker : m_workers) worker.join();
}

QImage ThumbnailLoader::thumbnail(const QString& path) const {
  // Copies the image out of the cache, so a later eviction cannot affect the caller's copy.
  if (const QImage* image = m_cache.object(path)) return *image;
  return {};
}

void ThumbnailLoader::request(const QStringList& paths) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    QSet<QString> queued;
    for (const QString& path : paths) {
      // Skips files already cached, failed, being decoded, or listed twice in this call.
      if (m_cache.contains(path) || m_failed.contains(path) || m_inFlight.contains(path) ||
          queued.contains(path))
        continue;
      queued.insert(path);
      m_queue.push_back(path);
    }
  }
  m_wake.notify_all();
}

void ThumbnailLoader::forget(const QString& path) {
  m_cache.remove(path);
  // Without this, a noted failure would keep request() from ever retrying the file.
  m_failed.remove(path);
}

void ThumbnailLoader::clear() {
  m_cache.clear();
  m_failed.clear();
  std::lock_guard lock(m_mutex);
  // m_inFlight is left alone: decodes already started still deliver into the cache afterwards.
  m_queue.clear();
}

int ThumbnailLoader::pendingCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_queue.size() + m_inFlight.size());
}

void ThumbnailLoader::work() {
#ifdef __linux__
  // Decoding yields to the window's thread.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  for (;;) {
    QString path;
    {
      std::unique_lock lock(m_mutex);
      // The predicate guards against spurious wakeups; a stop ends the loop even with work queued.
      m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) break;
      path = m_queue.front();
      m_queue.pop_front();
      // Marked under the same lock as the pop, so request() cannot queue the path again meanwhile.
      m_inFlight.insert(path);
    }
    const QSize box = m_box;
    imaging::WorkImage image;
    imaging::LoadOptions options;
    int fullWidth = 0, fullHeight = 0;
    // Records the full size and asks for a reduction only when either side exceeds the box;
    // FitInside picks the reduced size.
    options.Resample = [&](int width, int height) -> std::optional<imaging::LoadResample> {
      fullWidth = width;
      fullHeight = height;
      if (width <= box.width() && height <= box.height()) return std::nullopt;
      int w = width, h = height;
      FitInside(width, height, box.width(), box.height(), w, h);
      return imaging::LoadResample{w, h, imaging::ResampleFilter::Bilinear};
    };
    const imaging::ImageError error = imaging::loadImage(path, image, options);
    QImage thumb;
    if (!error) {
      thumb = imaging::toQImage(image);
      // A reader that cannot reduce while loading leaves the full picture: reduce it here.
      if (!thumb.isNull() && (thumb.width() > box.width() || thumb.height() > box.height()))
        thumb = thumb.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      // Still zero when the reader never called Resample, so the original size comes from the read
      // parameters.
      if (fullWidth == 0) {
        fullWidth = image.readParams().OriginalWidth;
        fullHeight = image.readParams().OriginalHeight;
      }
    }
    // A null result counts as a failure with the reason "empty image".
    if (!error && !thumb.isNull()) {
      QMetaObject::invokeMethod(
          this,
          [this, path, thumb, fullWidth, fullHeight] {
            deliver(path, thumb, fullWidth, fullHeight);
          },
          Qt::QueuedConnection);
    } else {
      // Checked on the worker; missing files are not added to m_failed (see deliverFailure), so
      // they can be requested again.
      const bool missing = !PathExists(path);
      const QString reason = error ? error.Message : QStringLiteral("empty image");
      QMetaObject::invokeMethod(
          this, [this, path, missing, reason] { deliverFailure(path, missing, reason); },
          Qt::QueuedConnection);
    }
  }
  // Per-thread cleanup of the imaging library, run once the loop ends on stop.
  imaging::threadShutdown();
}

void ThumbnailLoader::deliver(const QString& path, const QImage& image, int fullWidth,
                              int fullHeight) {
  {
    std::lock_guard lock(m_mutex);
    m_inFlight.remove(path);
  }
  // QCache takes ownership; an image costing more than the whole bound is deleted at once and is
  // not cached.
  m_cache.insert(path, new QImage(image), costOf(image));
  emit thumbnailReady(path, fullWidth, fullHeight);
}

void ThumbnailLoader::deliverFailure(const QString& path, bool missing, const QString& reason) {
  {
    std::lock_guard lock(m_mutex);
    m_inFlight.remove(path);
  }
  if (!missing) m_failed.insert(path);
  emit thumbnailFailed(path, missing, reason);
}

}  // namespace talvenor
