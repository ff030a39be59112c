// The image list with 10,000 photographs: adds a generated folder through the model and the list
// panel on a real window (run under Xvfb), and measures
//   - the time until the last entry is listed,
//   - the longest stall of the window's event loop during the add (a 5 ms timer's largest gap),
//   - the time until the first screen of thumbnails shows,
//   - peak memory (VmHWM), also after scrolling through the whole list.
// Usage: list_bench [FOLDER] [COUNT]   (default /tmp/talvenor-list-bench, 10000; the pictures are
// generated once, 1024 x 768 JPEGs, and kept for later runs).
#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_panel.h"
#include "listview/image_list_view.h"
#include "listview/list_interaction.h"
#include "thumbnail_loader.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

// Reads the VmHWM line of /proc/self/status, the kernel's peak resident set size of this process
// in kB, and returns its number; it returns -1 when the file cannot be opened or has no such line.
long vmHwmKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

void makeCorpus(const QString& folder, int count) {
  QDir().mkpath(folder);
  const int have =
      static_cast<int>(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
  if (have >= count) return;
  std::printf("generating %d pictures in %s ...\n", count - have, qPrintable(folder));
  for (int i = 0; i < count; ++i) {
    // Five digits padded with zeros, e.g. i = 42 gives photo_00042.jpg, so the names sort in the
    // order they were made.
    const QString path =
        QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
    if (QFileInfo::exists(path)) continue;
    // Every third picture (i = 0, 3, 6, …) is a 768 x 1024 portrait and the rest are 1024 x 768,
    // so the list holds both shapes.
    const bool portrait = i % 3 == 0;
    QImage picture(portrait ? 768 : 1024, portrait ? 1024 : 768, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, picture.width(), picture.height());
    // The hue steps 37 degrees per picture; the second stop is 120 degrees further and darker. For
    // i = 10 the hues are 10 and 130.
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
    painter.end();
    picture.save(path, "JPG", 85);
  }
}

// The progress of the add: lets events run; shows nothing.
class BenchInteraction : public ListPanelInteraction, public ListProgress, public AddReport {
 public:
  // The file and folder choosers return nothing, so the pictures reach the panel only through
  // addPaths below.
  QStringList chooseFiles(const QString&) override { return {}; }
  bool chooseFolder(QString&, bool&) override { return false; }
  bool chooseUrls(QStringList&, QString&) override { return false; }
  // One object serves as the interaction, the progress and the report.
  ListProgress& progress() override { return *this; }
  AddReport& report() override { return *this; }
  void begin(int, const QString&) override {}
  void setMaximum(int) override {}
  void step(int) override {}
  bool isCancelled() const override { return false; }
  void end() override {}
  // When the panel calls this during an add, the ticker and screen watch below get their turns.
  void processEvents() override { QCoreApplication::processEvents(); }
  // e holds the paths reported as existing, i those reported as invalid; only their counts are
  // printed.
  void showReport(const QStringList& e, const QStringList& i) override {
    std::printf("report: %lld existing, %lld invalid\n", static_cast<long long>(e.size()),
                static_cast<long long>(i.size()));
  }
};

// True once the view shows at least one row and none of the rows first..last still has
// ThumbnailPending; first < 0 means no row is visible.
bool visibleReady(ImageListPanel& panel) {
  const auto [first, last] = panel.view()->visibleRows();
  if (first < 0) return false;
  for (int row = first; row <= last; ++row)
    if (panel.model().index(row).data(ImageListModel::ThumbnailStateRole).toInt() ==
        ImageListModel::ThumbnailPending)
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  imaging::initialize(argv[0]);
  const QString folder =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/talvenor-list-bench");
  // A COUNT that is not a number gives 0.
  const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
  makeCorpus(folder, count);
  // The peak before the window and model exist, the baseline for the figures below.
  const long before = vmHwmKiB();

  int rc = 0;
  {
    // Thumbnails of 160 x 160 and a cache bound of 96 << 20 bytes, which is 96 MiB or 98304 KiB,
    // the bound printed after scrolling.
    ThumbnailLoader loader(QSize(160, 160), 96ll << 20, 2);
    ImageListModel model;
    model.setThumbnailLoader(&loader);
    BenchInteraction interaction;
    QMainWindow window;
    auto* panel = new ImageListPanel(model, interaction);
    window.setCentralWidget(panel);
    window.resize(1280, 800);
    window.show();
    // Lets the window map and lay out before anything is timed.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    // The event loop's pulse: the largest gap between two ticks of a 5 ms timer.
    QElapsedTimer pulse;
    qint64 longestStall = 0;
    qint64 stallAt = 0;
    int stallRows = 0;
    double stallCpu = 0, lastCpu = 0, longestCpuGap = 0;
    qint64 cpuGapAt = 0;
    int cpuGapRows = 0;
    auto threadCpuMs = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    bool measuring = false;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const double cpu = threadCpuMs();
      // pulse.elapsed() is the time since the previous tick: about 5 ms in an idle loop, while a
      // gap of 40 ms means the loop was held up for roughly 35 ms.
      if (measuring && pulse.elapsed() > longestStall) {
        longestStall = pulse.elapsed();
        stallAt = clock.elapsed();
        stallRows = model.count();
        stallCpu = cpu - lastCpu;
      }
      // A separate record, because the gap with the longest wall time need not be the one with the
      // most CPU, e.g. when the thread waited instead of running.
      if (measuring && cpu - lastCpu > longestCpuGap) {
        longestCpuGap = cpu - lastCpu;
        cpuGapAt = clock.elapsed();
        cpuGapRows = model.count();
      }
      // Updated on every tick, also outside the measure, so each gap spans exactly two consecutive
      // ticks.
      lastCpu = cpu;
      pulse.restart();
    });

    qint64 firstScreen = -1;
    QTimer watchScreen;
    watchScreen.setInterval(5);
    QObject::connect(&watchScreen, &QTimer::timeout, [&] {
      if (firstScreen < 0 && model.count() > 0 && visibleReady(*panel))
        firstScreen = clock.elapsed();
    });
    ticker.start();
    watchScreen.start();
    // pulse and lastCpu are set before measuring turns on, so the first measured gap starts at the
    // add.
    pulse.start();
    lastCpu = threadCpuMs();
    measuring = true;
    clock.start();
    panel->addPaths({folder});
    // Read as soon as addPaths returns, so this time covers the add up to its return.
    const qint64 lastEntry = clock.elapsed();
    // Waits at most 120 s for the first full screen; if it never comes, firstScreen stays -1 and
    // is printed as such.
    while (firstScreen < 0 && clock.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Stops the stall figures, so the scroll below does not change them.
    measuring = false;
    const long afterAdd = vmHwmKiB();
    std::printf("entries listed:            %d of %d\n", model.count(), count);
    std::printf("time to last entry:        %lld ms\n", static_cast<long long>(lastEntry));
    std::printf("longest event-loop stall:  %lld ms, ending %lld ms after the start with %d rows\n",
                static_cast<long long>(longestStall), static_cast<long long>(stallAt), stallRows);
    std::printf(
        "  the window's thread ran %.0f ms of CPU in that gap; the longest CPU use between two\n"
        "  turns of its event loop was %.0f ms (ending %lld ms after the start, %d rows)\n",
        stallCpu, longestCpuGap, static_cast<long long>(cpuGapAt), cpuGapRows);
    std::printf("first screen of thumbnails:%lld ms after the add started\n",
                static_cast<long long>(firstScreen));
    std::fflush(stdout);
    // With LIST_BENCH_NO_SCROLL=1 the run ends after the add and returns 0 whatever the entry
    // count.
    if (qEnvironmentVariableIntValue("LIST_BENCH_NO_SCROLL") == 1) {
      std::printf("peak memory (VmHWM):       %ld MiB after the add\n", afterAdd / 1024);
      imaging::shutdown();
      return 0;
    }

    // Scroll through the whole list, a screen at a time, waiting for each screen's thumbnails.
    QElapsedTimer scrollClock;
    scrollClock.start();
    QScrollBar* bar = panel->view()->verticalScrollBar();
    int screens = 0;
    // One page step per screen, from 0 to the maximum; std::max keeps a page step of 0 from
    // looping at the same value forever.
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
      bar->setValue(value);
      QElapsedTimer wait;
      wait.start();
      do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      } while (!visibleReady(*panel) && wait.elapsed() < 10000);
      ++screens;
    }
    const qint64 scrollTime = scrollClock.elapsed();
    const long afterScroll = vmHwmKiB();

    std::printf("scroll through %d screens: %lld ms\n", screens,
                static_cast<long long>(scrollTime));
    std::printf("thumbnail cache:           %lld KiB (bound 98304 KiB)\n",
                static_cast<long long>(loader.cachedBytes() / 1024));
    std::printf(
        "peak memory (VmHWM):       %ld MiB before, %ld MiB after the add, %ld MiB after "
        "scrolling\n",
        before / 1024, afterAdd / 1024, afterScroll / 1024);
    // Fails when the model holds a different number of entries than were requested.
    rc = model.count() == count ? 0 : 1;
  }
  imaging::shutdown();
  return rc;
}
