/*
 * A Qt list model of image files, where each entry keeps its path, caption, pixel size, rotation
 * and a failed-thumbnail flag, and m_rowOf maps path to row and is rebuilt after every removal,
 * move or sort. AddImages scans and cleans paths on a worker thread while the calling thread keeps
 * running events through ListProgress, then checks headers on several lower-priority workers and
 * appends the results in list order, in batches. Thumbnails come from an optional ThumbnailLoader
 * whose signals update entries by path.
 */
#include "image_list_model.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <QDateTime>
#include <QSet>

#include "image_paths.h"
#include "imaging.h"
#include "local_files.h"
#include "thumbnail_loader.h"
#include "utility.h"

namespace talvenor {

namespace {

// How long the calling thread waits for workers before it lets its events run again.
constexpr auto kPumpInterval = std::chrono::milliseconds(15);
// Entries appended at once between two turns of the event loop.
constexpr int kMaxBatch = 400;

// Runs `job` on a worker thread while the calling thread keeps its events running; `cancel`
// becomes true when the progress reports a cancel.
template <typename Job>
void runPumping(Job&& job, ListProgress& progress, std::atomic_bool& cancel) {
  // The worker sets done under the mutex and notifies, so the wait below cannot miss the finish.
  // runPumping never stops the job itself; the job sees a cancel only by reading `cancel`.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread worker([&] {
    job();
    // Runs on the worker before done is signalled, so it has finished by the time join returns.
    imaging::threadShutdown();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
  });
  for (;;) {
    {
      std::unique_lock lock(mutex);
      if (finished.wait_for(lock, kPumpInterval, [&] { return done; })) break;
    }
    progress.processEvents();
    if (progress.isCancelled()) cancel = true;
  }
  worker.join();
  // One more turn after the join catches a Cancel clicked during the final wait.
  progress.processEvents();
  if (progress.isCancelled()) cancel = true;
}

// What the header check found for one file.
struct Checked {
  // State is stored after Width and Height and is loaded first by the reader, so a nonzero State
  // means both sizes are already written.
  std::atomic<int> State{0};  // 0 not yet, 1 image, 2 invalid
  int Width = 0;
  int Height = 0;
};

QString captionOf(const QString& path) { return ExtractLastPart(path); }

// Background work yields to the window's thread, which must keep its events running.
void lowerThreadPriority() {
#ifdef __linux__
  // On Linux, setpriority with a thread id changes only that thread, here to niceness 10.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

ImageListModel::ImageListModel(QObject* parent) : QAbstractListModel(parent) {}

ImageListModel::~ImageListModel() = default;

int ImageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return entry.Caption;
    case Qt::ToolTipRole:
      // FullSize comes from the header check or later from the thumbnail loader; until it is
      // known, the tooltip is the file name alone.
      if (entry.FullSize.isValid() && !entry.FullSize.isEmpty())
        return QStringLiteral("%1\n%2 x %3")
            .arg(entry.FileName)
            .arg(entry.FullSize.width())
            .arg(entry.FullSize.height());
      return entry.FileName;
    case FileNameRole:
      return entry.FileName;
    case ThumbnailRole:
      return m_loader ? m_loader->thumbnail(entry.FileName) : QImage();
    case RotationRole:
      return entry.Rotate;
    case FullSizeRole:
      return entry.FullSize;
    case ThumbnailStateRole:
      if (entry.Failed) return ThumbnailFailed;
      // Failed wins; otherwise the state is Ready once the loader has cached the file, and Pending
      // also when no loader is set.
      return m_loader && m_loader->isCached(entry.FileName) ? ThumbnailReady : ThumbnailPending;
    default:
      return {};
  }
}

QHash<int, QByteArray> ImageListModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(FileNameRole, "fileName");
  names.insert(ThumbnailRole, "thumbnail");
  names.insert(RotationRole, "rotation");
  names.insert(FullSizeRole, "fullSize");
  names.insert(ThumbnailStateRole, "thumbnailState");
  return names;
}

// ---- Adding ------------------------------------------------------------------------------------

ImageListModel::AddResult ImageListModel::AddImages(const TAddImageInfo& info,
                                                    ListProgress& progress, AddReport* report) {
  AddResult result;
  std::atomic_bool cancel = false;

  // The files: the given ones, or the folder's scanned off this thread.
  QStringList files = info.ImageFiles;
  // For a folder the count is unknown until the scan ends, hence the later setMaximum.
  progress.begin(static_cast<int>(files.size()), kAnalysingText);
  progress.processEvents();
  if (info.Mode == mdAddFolder) {
    QStringList scanned;
    const QString dir = info.Dir;
    const bool recursive = info.Recursive;
    runPumping([&] { scanned = ScanFolder(dir, recursive, &cancel); }, progress, cancel);
    // A cancelled scan discards whatever it found, so nothing is added.
    files = cancel ? QStringList() : scanned;
    progress.setMaximum(static_cast<int>(files.size()));
  }
  progress.end();
  // Returns before the loading window opens; Cancelled is true only if the scan was cancelled.
  if (files.isEmpty()) {
    result.Cancelled = cancel;
    return result;
  }

  // Clean the paths off this thread (10,000 of them take a noticeable while), then settle
  // duplicates here, a hash look-up each; the headers of the new files are checked on workers.
  QStringList cleaned;
  runPumping(
      [&] {
        cleaned.reserve(files.size());
        for (const QString& file : files) cleaned << CleanImagePath(file);
      },
      progress, cancel);
  QStringList fresh;
  QSet<QString> freshSet;
  // Duplicates are judged on the cleaned path, both against the list and against earlier files of
  // this call, and Existing reports the path as it was given. Paths that clean to empty are
  // dropped without a report.
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& path = cleaned[i];
    if (path.isEmpty()) continue;
    if (m_rowOf.contains(path) || freshSet.contains(path)) {
      result.Existing << files[i];
      continue;
    }
    freshSet.insert(path);
    fresh << path;
  }

  progress.begin(static_cast<int>(fresh.size()), kLoadingText);
  FStatus = msLoad;
  const int total = static_cast<int>(fresh.size());
  std::vector<Checked> checked(static_cast<std::size_t>(total));
  std::atomic<int> next = 0;
  std::mutex mutex;
  std::condition_variable progressed;
  auto worker = [&] {
    lowerThreadPriority();
    for (;;) {
      if (cancel) break;
      const int i = next++;
      if (i >= total) break;
      imaging::ReadParams header;
      const QString& path = fresh[i];
      // A file counts as an image only when it is a file path, readHeader returns zero and both
      // sides are positive; anything else becomes State 2, i.e. invalid.
      const bool ok = IsFilePath(path) && !imaging::readHeader(path, header) &&
                      header.OriginalWidth > 0 && header.OriginalHeight > 0;
      Checked& slot = checked[static_cast<std::size_t>(i)];
      slot.Width = header.OriginalWidth;
      slot.Height = header.OriginalHeight;
      slot.State = ok ? 1 : 2;
      // Notifying under the mutex means the consumer, which tests the predicate while holding it,
      // cannot lose the wake-up between its test and its wait.
      std::lock_guard lock(mutex);
      progressed.notify_all();
    }
    imaging::threadShutdown();
  };
  std::vector<std::thread> workers;
  // No more threads than files; with nothing fresh, the loop below never runs and the single
  // worker exits at once.
  const int threadCount = std::min(m_checkThreads, std::max(1, total));
  for (int t = 0; t < threadCount; ++t) workers.emplace_back(worker);

  // Append the checked prefix in list order, letting events run between batches.
  int consumed = 0;
  try {
    // Entries are appended strictly in list order: a finished file waits while an earlier one is
    // still being checked. Example: with files 0 to 2 checked and 3 not, a pass appends 0 to 2 and
    // steps the progress by 3.
    while (consumed < total) {
      {
        std::unique_lock lock(mutex);
        // The wait times out every kPumpInterval, so events and Cancel are served even while the
        // next file is slow.
        progressed.wait_for(lock, kPumpInterval, [&] {
          return checked[static_cast<std::size_t>(consumed)].State.load() != 0;
        });
      }
      std::vector<Entry> batch;
      const int before = consumed;
      // kMaxBatch caps each pass, so view insertions and event turns alternate.
      while (consumed < total && consumed - before < kMaxBatch &&
             checked[static_cast<std::size_t>(consumed)].State.load() != 0) {
        const Checked& slot = checked[static_cast<std::size_t>(consumed)];
        const QString& path = fresh[consumed];
        if (slot.State.load() == 1)
          batch.push_back(Entry{path, captionOf(path), QSize(slot.Width, slot.Height)});
        else
          result.Invalid << path;
        ++consumed;
      }
      result.Added += static_cast<int>(batch.size());
      if (!batch.empty()) appendEntries(std::move(batch));
      if (consumed > before) progress.step(consumed - before);
      progress.processEvents();
      // On Cancel, the entries already appended stay; workers finish their current file and stop
      // at their next test of cancel.
      if (progress.isCancelled()) {
        cancel = true;
        result.Cancelled = true;
        break;
      }
    }
  } catch (...) {
    // Workers are told to stop and joined before rethrowing: destroying a joinable std::thread
    // calls std::terminate, and the workers refer to locals of this frame.
    cancel = true;
    for (std::thread& t : workers) t.join();
    FStatus = msIdle;
    progress.end();
    throw;
  }
  for (std::thread& t : workers) t.join();
  FStatus = msIdle;
  progress.end();

  // The report is shown only after the progress window has closed, and only when some file was
  // left out.
  if (report && (!result.Existing.isEmpty() || !result.Invalid.isEmpty()))
    report->showReport(result.Existing, result.Invalid);
  return result;
}

void ImageListModel::appendEntries(std::vector<Entry>&& entries) {
  const int first = count();
  // Callers pass a non-empty batch; an empty one would give a last row below the first.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
  for (Entry& entry : entries) {
    // count() before the push_back is the new entry's row.
    m_rowOf.insert(entry.FileName, count());
    m_entries.push_back(std::move(entry));
  }
  endInsertRows();
}

bool ImageListModel::ImageExists(const QString& fileName) const {
  return m_rowOf.contains(fileName);
}

// ---- Removing and moving ----------------------------------------------------------------------

void ImageListModel::rebuildIndex() {
  m_rowOf.clear();
  m_rowOf.reserve(count());
  for (int row = 0; row < count(); ++row)
    m_rowOf.insert(m_entries[static_cast<std::size_t>(row)].FileName, row);
}

void ImageListModel::removeRows(QList<int> rows) {
  // Rows are sorted, de-duplicated and cut to valid ones, so runs are neighbours. Example:
  // {5,2,3,9,3} becomes {2,3,5,9} and is removed as 9, then 5, then 2 to 3; working from the end
  // keeps the lower row numbers valid.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.removeIf([this](int row) { return row < 0 || row >= count(); });
  // From the end, one contiguous run at a time.
  int i = static_cast<int>(rows.size()) - 1;
  while (i >= 0) {
    int last = rows[i];
    int first = last;
    while (i > 0 && rows[i - 1] == first - 1) first = rows[--i];
    --i;
    beginRemoveRows(QModelIndex(), first, last);
    for (int row = first; row <= last; ++row) {
      // The loader drops each removed file.
      if (m_loader) m_loader->forget(m_entries[static_cast<std::size_t>(row)].FileName);
    }
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
    endRemoveRows();
  }
  // The index is rebuilt once, after all runs, since every removal shifts the rows behind it.
  rebuildIndex();
}

void ImageListModel::RemoveImages(TRemoveImagesMode mode, const QList<int>& selectedRows) {
  if (mode == mdRemoveAll) {
    if (m_entries.empty()) return;
    beginResetModel();
    m_entries.clear();
    m_rowOf.clear();
    if (m_loader) m_loader->clear();
    endResetModel();
    return;
  }
  removeRows(selectedRows);
}

void ImageListModel::MoveImage(int srcIdx, int desIdx) {
  const int n = count();
  if (srcIdx < 0 || srcIdx >= n || desIdx < 0 || srcIdx == desIdx) return;
  // A destination past the end goes to the last row; a negative one is ignored.
  if (desIdx >= n) desIdx = n - 1;
  if (srcIdx == desIdx) return;
  // Qt names the row before which the entry goes, counted before the move.
  const int destinationChild = desIdx > srcIdx ? desIdx + 1 : desIdx;
  if (!beginMoveRows(QModelIndex(), srcIdx, srcIdx, QModelIndex(), destinationChild)) return;
  Entry entry = std::move(m_entries[static_cast<std::size_t>(srcIdx)]);
  m_entries.erase(m_entries.begin() + srcIdx);
  m_entries.insert(m_entries.begin() + desIdx, std::move(entry));
  endMoveRows();
  rebuildIndex();
}

QStringList ImageListModel::RemoveMissingImages(int first, int last) {
  first = std::max(first, 0);
  // The range is clipped to the list; an empty or inverted range removes nothing.
  last = std::min(last, count() - 1);
  QList<int> rows;
  QStringList removed;
  for (int row = first; row <= last; ++row) {
    const QString& path = m_entries[static_cast<std::size_t>(row)].FileName;
    if (!PathExists(path)) {
      rows << row;
      removed << path;
    }
  }
  if (!rows.isEmpty()) removeRows(rows);
  return removed;
}

// ---- Sorting -----------------------------------------------------------------------------------

void ImageListModel::SortImages(TSortMode sortMode, TSortType sortType) {
  // Out-of-range values are ignored before any state changes.
  if (sortMode > smBySize || sortType > stDescend) return;
  FSortMode = sortMode;
  FSortType = sortType;
  const int n = count();
  // The mode and type are stored even when there is nothing to reorder.
  if (n < 2) return;

  // Keys once per entry.
  struct Key {
    int Row = 0;
    QString Name;       // NameSortKey of the caption
    QString Type;       // extension with its dot, as written
    qint64 Number = 0;  // seconds of the modification time, or the size in bytes
    bool Missing = false;
  };
  std::vector<Key> keys(static_cast<std::size_t>(n));
  for (int row = 0; row < n; ++row) {
    const Entry& entry = m_entries[static_cast<std::size_t>(row)];
    Key& key = keys[static_cast<std::size_t>(row)];
    key.Row = row;
    key.Name = NameSortKey(entry.Caption);
    if (sortMode == smByType) key.Type = ExtensionOf(entry.Caption);
    // The file is stat'ed once per entry, and only for modes that need it.
    if (sortMode == smByDateModified || sortMode == smBySize) {
      const FileStatus file = StatPath(entry.FileName);
      key.Missing = !file.Exists;
      if (!key.Missing)
        key.Number = sortMode == smBySize ? file.Size : file.Modified.toSecsSinceEpoch();
    }
  }

  // d flips the result of each comparison for descending order.
  const int d = sortType == stAscend ? 1 : -1;
  auto byName = [d](const Key& a, const Key& b) { return d * a.Name.compare(b.Name); };
  auto compare = [&](const Key& a, const Key& b) -> int {
    switch (sortMode) {
      case smByName:
        return byName(a, b);
      case smByDateModified:
      case smBySize:
        // Missing files sort last in both directions and are ordered among themselves by name.
        if (a.Missing != b.Missing) return a.Missing ? 1 : -1;  // missing last either way
        if (a.Missing) return byName(a, b);
        if (a.Number != b.Number) return a.Number < b.Number ? -d : d;
        return byName(a, b);
      case smByType: {
        // Types compare code unit by code unit, case-sensitively, over their common length only,
        // so ".jp" and ".jpg" tie and fall back to the name.
        const qsizetype common = std::min(a.Type.size(), b.Type.size());
        for (qsizetype i = 0; i < common; ++i)
          if (a.Type[i] != b.Type[i]) return a.Type[i] < b.Type[i] ? -d : d;
        return byName(a, b);
      }
    }
    return 0;
  };
  // Equal keys keep their current order.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const Key& a, const Key& b) { return compare(a, b) < 0; });

  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newRowOf(static_cast<std::size_t>(n));
  std::vector<Entry> sorted;
  sorted.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int old = keys[static_cast<std::size_t>(i)].Row;
    // newRowOf maps each old row to its new one, and the persistent indexes are moved with it
    // between the two layout signals.
    newRowOf[static_cast<std::size_t>(old)] = i;
    sorted.push_back(std::move(m_entries[static_cast<std::size_t>(old)]));
  }
  m_entries = std::move(sorted);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after << this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column());
  changePersistentIndexList(before, after);
  rebuildIndex();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- Entries -----------------------------------------------------------------------------------

QString ImageListModel::fileName(int row) const {
  return row >= 0 && row < count() ? m_entries[static_cast<std::size_t>(row)].FileName : QString();
}

QStringList ImageListModel::fileNames() const {
  QStringList names;
  names.reserve(count());
  for (const Entry& entry : m_entries) names << entry.FileName;
  return names;
}

int ImageListModel::indexOf(const QString& fileName) const { return m_rowOf.value(fileName, -1); }

QSize ImageListModel::fullSize(int row) const {
  return row >= 0 && row < count() ? m_entries[static_cast<std::size_t>(row)].FullSize : QSize();
}

// ---- Rotation ----------------------------------------------------------------------------------

void ImageListModel::AddRotation(int row, float degrees) {
  if (row < 0 || row >= count()) return;
  Entry& entry = m_entries[static_cast<std::size_t>(row)];
  // Degrees add up without wrapping, e.g. four turns of 90 give 360. Rotated stays true even if
  // the sum returns to 0, so the entry still appears in rotateInfoList.
  entry.Rotate += degrees;
  entry.Rotated = true;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {RotationRole});
}

void ImageListModel::AddRotation(const QList<int>& rows, float degrees) {
  for (const int row : rows) AddRotation(row, degrees);
}

void ImageListModel::AddRotationToAll(float degrees) {
  if (m_entries.empty()) return;
  for (Entry& entry : m_entries) {
    entry.Rotate += degrees;
    entry.Rotated = true;
  }
  emit dataChanged(index(0), index(count() - 1), {RotationRole});
}

float ImageListModel::rotation(int row) const {
  return row >= 0 && row < count() ? m_entries[static_cast<std::size_t>(row)].Rotate : 0.0f;
}

TRotateInfoList ImageListModel::rotateInfoList() const {
  TRotateInfoList list;
  for (const Entry& entry : m_entries)
    if (entry.Rotated) list.InfoList.push_back(TRotateInfo{entry.FileName, entry.Rotate});
  return list;
}

void ImageListModel::ClearRotations() {
  for (Entry& entry : m_entries) {
    entry.Rotate = 0;
    entry.Rotated = false;
  }
  if (count() > 0) emit dataChanged(index(0), index(count() - 1), {RotationRole});
}

// ---- Thumbnails --------------------------------------------------------------------------------

void ImageListModel::setThumbnailLoader(ThumbnailLoader* loader) {
  // Only the old loader's connections to this model are cut.
  if (m_loader) disconnect(m_loader, nullptr, this, nullptr);
  m_loader = loader;
  if (!loader) return;
  connect(loader, &ThumbnailLoader::thumbnailReady, this, &ImageListModel::onThumbnailReady);
  // The message argument of thumbnailFailed is dropped.
  connect(loader, &ThumbnailLoader::thumbnailFailed, this,
          [this](const QString& path, bool missing, const QString&) {
            onThumbnailFailed(path, missing);
          });
}

void ImageListModel::requestThumbnails(int first, int last, int ahead) {
  if (!m_loader || count() == 0) return;
  // Example: first 5, last 9 and ahead 3 on 20 rows request 5 to 9, then 10 to 12, then 4, 3, 2,
  // i.e. the visible rows, then ahead, then behind, nearest first.
  first = std::clamp(first, 0, count() - 1);
  last = std::clamp(last, first, count() - 1);
  QStringList paths;
  for (int row = first; row <= last; ++row) paths << fileName(row);
  for (int row = last + 1; row <= std::min(count() - 1, last + ahead); ++row)
    paths << fileName(row);
  for (int row = first - 1; row >= std::max(0, first - ahead); --row) paths << fileName(row);
  m_loader->request(paths);
}

void ImageListModel::onThumbnailReady(const QString& path, int fullWidth, int fullHeight) {
  const int row = indexOf(path);
  // A result for a path no longer listed is ignored.
  if (row < 0) return;
  Entry& entry = m_entries[static_cast<std::size_t>(row)];
  entry.Failed = false;
  // A non-positive size leaves the known size in place.
  if (fullWidth > 0 && fullHeight > 0) entry.FullSize = QSize(fullWidth, fullHeight);
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {ThumbnailRole, ThumbnailStateRole, FullSizeRole});
}

void ImageListModel::onThumbnailFailed(const QString& path, bool missing) {
  const int row = indexOf(path);
  if (row < 0) return;
  // A missing file is not marked Failed; the model only emits filesMissing and leaves any removal
  // to whoever listens.
  if (missing) {
    emit filesMissing({path});
    return;
  }
  m_entries[static_cast<std::size_t>(row)].Failed = true;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {ThumbnailStateRole});
}

}  // namespace talvenor
