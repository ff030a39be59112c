// Screenshots of the main window's image list with real photographs: thumbnail mode and preview
// mode. Usage (under Xvfb): list_screenshots OUTPUT_FOLDER FILE|FOLDER...
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_area.h"
#include "listview/image_list_panel.h"
#include "listview/image_list_view.h"
#include "mainwindow/main_window.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

void settle(ImageListPanel& panel) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 8000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const auto [first, last] = panel.view()->visibleRows();
    bool ready = first >= 0;
    for (int row = first; ready && row <= last; ++row)
      ready = panel.model().index(row).data(ImageListModel::ThumbnailStateRole).toInt() !=
              ImageListModel::ThumbnailPending;
    if (ready) break;
  }
  QTest::qWait(300);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  imaging::initialize(argv[0]);
  const QStringList args = QCoreApplication::arguments();
  const QString out = args.value(1, QStringLiteral("."));
  QDir().mkpath(out);
  {
    TMainForm::Options options;
    options.Where = AppLocations::forProgram();
    TMainForm window(options);
    window.resize(1280, 800);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    ImageListPanel& panel = *window.imageList()->panel();
    window.grab().save(out + QStringLiteral("/list_empty.png"));
    window.imageList()->addPaths(args.mid(2));
    settle(panel);
    // Turn one picture by hand, as a user would, to show the record in the thumbnail.
    panel.view()->setCurrentIndex(panel.model().index(1));
    panel.actions().rotateLeft->trigger();
    panel.view()->selectionModel()->select(panel.model().index(3), QItemSelectionModel::Select);
    settle(panel);
    window.grab().save(out + QStringLiteral("/list_thumbnails.png"));
    // A phone portrait (EXIF orientation 6) as the current picture of preview mode.
    int portrait = 0;
    for (int row = 0; row < panel.model().count(); ++row)
      if (panel.model().fileName(row).endsWith(QStringLiteral("portrait_6.jpg"))) portrait = row;
    panel.view()->setCurrentIndex(panel.model().index(portrait));
    panel.actions().switchMode->trigger();
    settle(panel);
    window.grab().save(out + QStringLiteral("/list_preview.png"));
  }
  imaging::shutdown();
  return 0;
}
