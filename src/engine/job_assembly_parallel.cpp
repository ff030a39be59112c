#include "job_assembly_parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <QRegularExpression>

#include "image_manager.h"
#include "imaging.h"
#include "utility.h"

namespace talvenor {

namespace {

// The grouping key of an output: folder and name with a trailing "(n)" removed, so that "a.jpg",
// "a(1).jpg" and "a.png" share a key (the extra pages of a multi-page source are written as
// name(n) beside name). Different letter case is kept apart only when the file system does.
QString outputKey(const QString& path) {
  static const QRegularExpression pageSuffix(QStringLiteral("\\(\\d+\\)$"));
  const QString folder = FolderOf(path);
  QString name = ExtractLastPart(path);
  const int dot = name.lastIndexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  name.remove(pageSuffix);
  return folder + u'/' + name;
}

// Tasks that workers hand to the calling thread, which runs them in order.
class MainThreadQueue {
 public:
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
  }

  // Runs `task` on the calling thread and waits for its result.
  template <typename R>
  R call(std::function<R()> task) {
    std::promise<R> promise;
    std::future<R> future = promise.get_future();
    post([&] { promise.set_value(task()); });
    return future.get();
  }

  void workerFinished() {
    {
      std::lock_guard lock(m_mutex);
      --m_running;
    }
    m_wake.notify_all();
  }

  // The calling thread: runs the tasks as they come until every worker has finished.
  // `afterTasks` runs after each batch (events, cancel check).
  void serve(int workers, const std::function<void()>& afterTasks) {
    std::unique_lock lock(m_mutex);
    m_running += workers;
    for (;;) {
      // Never block for long: the calling thread is usually a window's, which must keep
      // repainting and hear Cancel while a large image converts. One pass of its events does
      // not always run its due timers (pending posted events go first), so a 20 ms wait let
      // them wait 40 ms and more; 5 ms keeps every event within a few milliseconds.
      if (!m_wake.wait_for(lock, std::chrono::milliseconds(5),
                           [&] { return !m_tasks.empty() || m_running == 0; })) {
        lock.unlock();
        afterTasks();
        lock.lock();
        continue;
      }
      if (m_tasks.empty() && m_running == 0) break;
      std::deque<std::function<void()>> batch;
      batch.swap(m_tasks);
      lock.unlock();
      for (auto& task : batch) task();
      afterTasks();
      lock.lock();
    }
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  int m_running = 0;
};

// The Prompter and ProgressSink a worker's engine talks to: questions and progress go to the
// calling thread; the Cancel state is shared. Posted tasks hold the caller's sink, never this
// object: the worker (and its interaction) may be gone before the calling thread runs them.
class WorkerInteraction : public Prompter, public ProgressSink {
 public:
  // `ownsWindow`: the worker's engine runs the whole job and opens and closes the progress
  // window itself; otherwise the calling thread opens the one window of all the workers.
  WorkerInteraction(MainThreadQueue& queue, Prompter& prompter, ProgressSink& progress,
                    std::atomic<bool>& cancelled, bool ownsWindow = false)
      : m_queue(queue),
        m_prompter(prompter),
        m_progress(progress),
        m_cancelled(cancelled),
        m_ownsWindow(ownsWindow) {}

  int showMessage(const Message& message) override {
    return m_queue.call<int>([&] { return m_prompter.showMessage(message); });
  }
  SameNameAnswer askSameName(const QString& tip, const QString& fileName,
                             bool showApplyToAll) override {
    return m_queue.call<SameNameAnswer>(
        [&] { return m_prompter.askSameName(tip, fileName, showApplyToAll); });
  }

  void begin(int count, const QString& text) override {
    if (m_ownsWindow)
      m_queue.post([&progress = m_progress, count, text] { progress.begin(count, text); });
  }
  void end() override {
    if (m_ownsWindow) m_queue.post([&progress = m_progress] { progress.end(); });
  }
  void step(int increment) override {
    m_queue.post([&progress = m_progress, increment] { progress.step(increment); });
  }
  bool isCancelled() const override { return m_cancelled.load(); }
  void processEvents() override {}
  void miniStep() override {
    m_queue.post([&progress = m_progress] { progress.miniStep(); });
  }
  void setMiniLabel(const QString& text) override {
    m_queue.post([&progress = m_progress, text] { progress.setMiniLabel(text); });
  }
  int miniLabelWidth() const override {
    return m_queue.call<int>([this] { return m_progress.miniLabelWidth(); });
  }
  int textWidth(const QString& text) const override {
    return m_queue.call<int>([&] { return m_progress.textWidth(text); });
  }
  // The engine counts sources within its unit; the calling thread hears the source's index in
  // the whole job.
  void sourceFailed(int index, const QString& path, const QString& reason) override {
    const int jobIndex = toJob(index);
    m_queue.post([&progress = m_progress, jobIndex, path, reason] {
      progress.sourceFailed(jobIndex, path, reason);
    });
  }
  void sourceDone(const SourceReport& report) override {
    SourceReport inJob = report;
    inJob.Index = toJob(report.Index);
    m_queue.post([&progress = m_progress, inJob] { progress.sourceDone(inJob); });
  }

  // The source indices (in the job) of the unit this worker runs now; the list outlives the
  // unit's run.
  void setUnit(const std::vector<int>* unit) { m_unit = unit; }

 private:
  MainThreadQueue& m_queue;
  Prompter& m_prompter;
  ProgressSink& m_progress;
  std::atomic<bool>& m_cancelled;
  const bool m_ownsWindow;
  const std::vector<int>* m_unit = nullptr;

  int toJob(int index) const {
    return m_unit && index >= 0 && index < static_cast<int>(m_unit->size()) ? (*m_unit)[index]
                                                                            : index;
  }
};

// The whole job on one worker thread while the calling thread serves its questions and
// progress and keeps handling its events.
ParallelRunResult ConvertOnOneWorker(TConvertInfo& job, Prompter& prompter,
                                     ProgressSink& progress) {
  ParallelRunResult out;
  MainThreadQueue queue;
  std::atomic<bool> cancelled{false};
  WorkerInteraction interaction(queue, prompter, progress, cancelled, true);
  std::thread worker([&] {
    {
      TPBImageManager engine(&interaction, &interaction);
      out.Result = engine.ConvertImages(job);
      if (!engine.lastError().isEmpty()) out.Errors << engine.lastError();
    }
    imaging::threadShutdown();
    queue.workerFinished();
  });
  queue.serve(1, [&] {
    progress.processEvents();
    if (progress.isCancelled()) cancelled = true;
  });
  worker.join();
  return out;
}

}  // namespace

std::vector<std::vector<int>> PartitionJob(const TConvertInfo& job) {
  std::vector<std::vector<int>> units;
  std::map<QString, std::size_t> unitOfKey;
  const qsizetype count = std::min(job.SrcFiles.size(), job.DesFiles.size());
  for (qsizetype i = 0; i < count; ++i) {
    if (job.DesFiles[i] == kSkipEntry) continue;
    const QString key = outputKey(job.DesFiles[i]);
    const auto found = unitOfKey.find(key);
    if (found == unitOfKey.end()) {
      unitOfKey.emplace(key, units.size());
      units.push_back({static_cast<int>(i)});
    } else {
      units[found->second].push_back(static_cast<int>(i));
    }
  }
  return units;
}

TConvertInfo UnitJob(const TConvertInfo& job, const std::vector<int>& indices) {
  TConvertInfo unit = job;
  unit.SrcFiles.clear();
  unit.DesFiles.clear();
  std::vector<QStringList> texts;
  const std::vector<QStringList>* all = nullptr;
  if (job.PWMInfo && job.PWMInfo->TwmInfo) all = &job.PWMInfo->TwmInfo->TextInfo.WarterMarkList;
  for (const int i : indices) {
    unit.SrcFiles << job.SrcFiles[i];
    unit.DesFiles << job.DesFiles[i];
    if (all) texts.push_back(i < static_cast<int>(all->size()) ? (*all)[i] : QStringList());
  }
  if (all) unit.PWMInfo->TwmInfo->TextInfo.WarterMarkList = std::move(texts);
  unit.ImageCount = static_cast<std::int32_t>(indices.size());
  return unit;
}

ParallelRunResult ConvertImagesParallel(TConvertInfo& job, int jobs, Prompter& prompter,
                                        ProgressSink& progress, CallingThread caller) {
  ParallelRunResult out;
  const bool serial =
      jobs <= 1 || job.InOneDoc || job.SrcFiles.size() <= 1 || job.DesFiles.isEmpty();
  std::vector<std::vector<int>> units;
  if (!serial) units = PartitionJob(job);
  if (serial || units.size() <= 1) {
    if (caller == CallingThread::KeepFree) return ConvertOnOneWorker(job, prompter, progress);
    TPBImageManager engine(&prompter, &progress);
    out.Result = engine.ConvertImages(job);
    if (!engine.lastError().isEmpty()) out.Errors << engine.lastError();
    return out;
  }

  const bool normalMode = job.ConvertMode == cmNormalMode;
  const int outputs = static_cast<int>(job.DesFiles.size());
  if (normalMode) progress.begin(outputs, QStringLiteral("Converting..."));
  progress.processEvents();
  // The units leave out the sources whose destination is "skip"; they are reported here.
  for (qsizetype i = 0; i < std::min(job.SrcFiles.size(), job.DesFiles.size()); ++i)
    if (job.DesFiles[i] == kSkipEntry)
      progress.sourceDone({static_cast<int>(i), job.SrcFiles[i], {}, SourceOutcome::Skipped, {}});

  MainThreadQueue queue;
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> nextUnit{0};
  std::atomic<int> converted{0};
  std::mutex errorsMutex;

  const int workers = std::min<int>(jobs, static_cast<int>(units.size()));
  // Each worker's evaluations get their share of the cores: with one libvips pool per worker
  // sized to every core, two workers on two cores would run four busy threads.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int previousThreads = imaging::setThreadsPerOperation(std::max(1, cores / workers));
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      WorkerInteraction interaction(queue, prompter, progress, cancelled);
      {
        TPBImageManager engine(&interaction, &interaction);
        for (;;) {
          if (cancelled.load()) break;
          const std::size_t u = nextUnit.fetch_add(1);
          if (u >= units.size()) break;
          TConvertInfo unit = UnitJob(job, units[u]);
          interaction.setUnit(&units[u]);
          const TConvertReturnInfo r = engine.ConvertImages(unit);
          converted += r.Converted;
          if (!engine.lastError().isEmpty()) {
            std::lock_guard lock(errorsMutex);
            out.Errors << engine.lastError();
          }
        }
      }
      imaging::threadShutdown();  // libvips' buffers of this thread
      queue.workerFinished();
    });
  }
  queue.serve(workers, [&] {
    progress.processEvents();
    if (normalMode && progress.isCancelled()) cancelled = true;
  });
  for (std::thread& t : threads) t.join();
  imaging::setThreadsPerOperation(previousThreads);

  if (normalMode) progress.end();
  job.DesFiles.clear();  // as the engine leaves a per-file job
  out.Result.Converted = converted.load();
  out.Result.Total = job.ImageCount;
  return out;
}

}  // namespace talvenor
