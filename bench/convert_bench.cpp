// Converting 24 MP photographs from the real main window (with its panels, list and convert
// command; run offscreen or under Xvfb), measuring how responsive the window stays:
//   - the longest stall of the window's event loop from the press of Convert until the completion
//     window shows (the largest gap between two ticks of a 2 ms timer on the window's thread), and
//     the CPU time the window's thread itself used in that gap,
//   - the wall time of the run.
// Two jobs: "web" (fit into 2048 x 2048, a text watermark, JPEG quality 85) and "full" (JPEG at
// the full size, the heaviest work per image). Thumbnails of the freshly added photographs are
// still being made when the run starts, as when a person adds and converts at once.
//
// Usage: convert_bench [--photos FOLDER | --photo FILE] [--count N] [--runs N] [--job web|full]
// --photos takes the first N (default 8) JPEGs of a folder (such as bench/make_corpus.sh's
// photos24); otherwise N 6000 x 4000 JPEGs are made once in the temporary folder from the given
// photograph enlarged (or a drawn scene) and kept for later runs.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "common/app_locations.h"
#include "dialogs/convert_completed_dlg.h"
#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_area.h"
#include "mainwindow/main_actions.h"
#include "mainwindow/main_window.h"
#include "panels/convert_command.h"
#include "panels/install_panels.h"
#include "panels/panel_set.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

QStringList preparePhotos(const QString& given, const QString& photo, int count) {
  QStringList files;
  if (!given.isEmpty()) {
    for (const QString& f : QDir(given).entryList({QStringLiteral("*.jpg")}, QDir::Files))
      files << given + u'/' + f;
    if (files.size() > count) files = files.mid(0, count);
    return files;
  }
  const QString folder = QDir::tempPath() + QStringLiteral("/talvenor-convert-bench");
  QDir().mkpath(folder);
  imaging::WorkImage base;
  bool haveBase = false;
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("%1/photo24_%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'));
    files << path;
    if (QFileInfo::exists(path)) continue;
    if (!haveBase) {
      if (photo.isEmpty() || !imaging::loadImage(photo, base).ok()) {
        QImage scene(1500, 1000, QImage::Format_RGB32);
        QPainter p(&scene);
        QLinearGradient sky(0, 0, 0, 1000);
        sky.setColorAt(0, QColor(90, 140, 200));
        sky.setColorAt(1, QColor(230, 200, 150));
        p.fillRect(scene.rect(), sky);
        for (int k = 0; k < 600; ++k) {
          p.setBrush(QColor::fromHsv((k * 37) % 360, 120, 200, 120));
          p.setPen(Qt::NoPen);
          p.drawEllipse(QPointF((k * 97) % 1500, (k * 61) % 1000), 10 + k % 30, 8 + k % 20);
        }
        p.end();
        imaging::fromQImage(base, scene);
      }
      imaging::resample(base, 6000, 4000, imaging::ResampleFilter::Bicubic);
      haveBase = true;
    }
    // Each file its own picture: a different crop of the enlarged photograph would need a larger
    // one; a small shift of the colours is enough for the codecs.
    imaging::WorkImage copy = base;
    imaging::crop(copy, i * 7, i * 5, 6000 - i * 7, 4000 - i * 5);
    imaging::resizeCanvas(copy, 6000, 4000, imaging::HAlign::Left, imaging::VAlign::Top, 0x808080);
    if (imaging::ImageError e = imaging::saveImage(copy, path)) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(e.Message));
      return {};
    }
  }
  return files;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Nanoseconds the calling thread spent runnable but waiting for a core (the scheduler's run
// queue delay), or -1 when the kernel does not say.
double runQueueWaitMs() {
  QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
  return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : -1;
}

struct RunResult {
  qint64 longestStall = 0;  // ms, wall clock
  qint64 stallEndsAt = 0;   // ms after Convert was pressed
  double stallCpu = 0;      // ms of the window thread's CPU in that gap
  double stallQueued = 0;   // ms the window thread waited for a core in that gap
  double longestCpuGap = 0;
  qint64 runTime = 0;  // until the completion window shows
  int outputs = 0;
  QString completion;
};

RunResult runOnce(const QStringList& photos, const QString& job, const QString& root) {
  RunResult r;
  TMainForm::Options o;
  o.Where = AppLocations::inFolder(QCoreApplication::applicationDirPath());
  o.PicturesFolder = root + QStringLiteral("/Pictures");
  TMainForm form(o);
  PanelSet* panels = InstallPanelSet(form);
  InstallConvertCommand(form, *panels);
  form.resize(1280, 800);
  form.show();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

  const QString out = root + QStringLiteral("/out-") + job;
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  PanelState s = panels->state();
  s.Destination.Folder = out;
  s.Format.JpegQuality = 85;
  if (job == QStringLiteral("web")) {
    s.Resize.Enabled = true;
    s.Resize.ByPercent = false;
    s.Resize.Width = 2048;
    s.Resize.Height = 2048;
    s.Resize.Unit = suPixel;
    s.TextWatermark.Enabled = true;
    s.TextWatermark.Text = {QStringLiteral("Talvenor {Original_Name}")};
    s.TextWatermark.FontName = QStringLiteral("DejaVu Sans");
  }
  panels->setState(s);

  form.imageList()->addPaths(photos);
  QElapsedTimer wait;
  wait.start();
  while (form.imageList()->model().count() < photos.size() && wait.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  bool measuring = false;
  QElapsedTimer clock, pulse;
  double lastCpu = 0, lastQueued = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(2);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double cpu = threadCpuMs();
    const double queued = runQueueWaitMs();
    if (measuring) {
      if (pulse.elapsed() > r.longestStall) {
        r.longestStall = pulse.elapsed();
        r.stallEndsAt = clock.elapsed();
        r.stallCpu = cpu - lastCpu;
        r.stallQueued = queued - lastQueued;
      }
      r.longestCpuGap = std::max(r.longestCpuGap, cpu - lastCpu);
    }
    lastCpu = cpu;
    lastQueued = queued;
    pulse.restart();
  });
  // The completion window ends the measure and is answered No (no folder opened).
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<TconvertCompletedDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    if (measuring) {
      measuring = false;
      r.runTime = clock.elapsed();
      r.completion = dlg->infoText();
    }
    dlg->noButton()->click();
  });
  ticker.start();
  watch.start();
  QTimer::singleShot(50, &form, [&] {
    pulse.restart();
    lastCpu = threadCpuMs();
    lastQueued = runQueueWaitMs();
    clock.start();
    measuring = true;
    form.actions().convert->trigger();
  });
  while (r.completion.isEmpty() && wait.elapsed() < 600000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  r.outputs = static_cast<int>(QDir(out).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
  form.close();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // A per-user world of its own: the bench neither reads nor changes the user's settings.
  QTemporaryDir root;
  for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(var, root.path().toLocal8Bit() + '/' + QByteArray(var).toLower());
  qputenv("TALVENOR_SYSTEM_CONFIG", root.path().toLocal8Bit() + "/system.conf");

  QApplication app(argc, argv);
  imaging::initialize(argv[0]);
  QString photosFolder, photo;
  int count = 8, runs = 3;
  QStringList jobs{QStringLiteral("web"), QStringLiteral("full")};
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QStringLiteral("--photos"))
      photosFolder = args[i + 1];
    else if (args[i] == QStringLiteral("--photo"))
      photo = args[i + 1];
    else if (args[i] == QStringLiteral("--count"))
      count = args[i + 1].toInt();
    else if (args[i] == QStringLiteral("--runs"))
      runs = args[i + 1].toInt();
    else if (args[i] == QStringLiteral("--job"))
      jobs = {args[i + 1]};
  }
  const QStringList photos = preparePhotos(photosFolder, photo, count);
  if (photos.isEmpty()) return 1;
  QDir().mkpath(root.path() + QStringLiteral("/Pictures"));

  int rc = 0;
  for (const QString& job : jobs) {
    std::vector<qint64> stalls;
    for (int run = 0; run < runs; ++run) {
      const RunResult r = runOnce(photos, job, root.path());
      stalls.push_back(r.longestStall);
      std::printf(
          "%s run %d: %d photos in %lld ms (\"%s\", %d files); longest stall %lld ms ending "
          "%lld ms after Convert, of it %.1f ms the window thread's CPU and %.1f ms its wait for "
          "a core; longest CPU between two ticks %.1f ms\n",
          qPrintable(job), run + 1, static_cast<int>(photos.size()),
          static_cast<long long>(r.runTime), qPrintable(r.completion), r.outputs,
          static_cast<long long>(r.longestStall), static_cast<long long>(r.stallEndsAt), r.stallCpu,
          r.stallQueued, r.longestCpuGap);
      std::fflush(stdout);
      if (r.outputs != photos.size()) rc = 1;
    }
    std::sort(stalls.begin(), stalls.end());
    std::printf("%s: longest stall median %lld ms, max %lld ms (target under 100 ms)\n",
                qPrintable(job), static_cast<long long>(stalls[stalls.size() / 2]),
                static_cast<long long>(stalls.back()));
  }
  imaging::shutdown();
  return rc;
}
