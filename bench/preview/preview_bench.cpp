// The preview's speed, run by hand under a display (xvfb-run): how long the preview of a 24 MP
// photograph takes to rebuild from the cached reduction when a setting changes, and how long one
// frame takes while a watermark layer is dragged. With --shots DIR it also saves screenshots of
// the preview with both watermarks (outline and shadow) and with a turned layer selected.
//
//   preview_bench [--photo FILE] [--runs N] [--shots DIR]
//
// Without --photo a 6000 x 4000 JPEG is generated in the temporary folder (kept for later runs).
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "imaging.h"
#include "panels/image_watermark_page.h"
#include "panels/text_watermark_page.h"
#include "panels/watermark_controls.h"
#include "panels/watermark_panel.h"
#include "preview/preview_canvas.h"
#include "preview_manager.h"
#include "text_layer.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

// The median, largest and smallest value of a series of milliseconds.
struct Stats {
  double Median = 0, Max = 0, Min = 0;
};

// Takes the vector by value, so sorting leaves the caller's order unchanged; an empty series gives
// zeros. For an even size the median is the upper middle value: {1, 2, 3, 4} gives index 2, i.e.
// 3.
Stats statsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.Median = v[v.size() / 2];
  s.Max = v.back();
  s.Min = v.front();
  return s;
}

// A 24 MP photograph: the given photo enlarged to 6000 x 4000, or a generated scene.
QString preparePhoto(const QString& given) {
  const QString path = QDir::tempPath() + QStringLiteral("/talvenor-preview-bench-24mp.jpg");
  // The file is reused once it exists, so a different --photo takes effect only after that file is
  // removed.
  if (QFileInfo::exists(path)) return path;
  imaging::WorkImage image;
  // A photo that fails to load falls back to the drawn scene.
  if (!given.isEmpty() && imaging::loadImage(given, image).ok()) {
    imaging::resample(image, 6000, 4000, imaging::ResampleFilter::Bicubic);
  } else {
    QImage scene(6000, 4000, QImage::Format_RGB32);
    QPainter p(&scene);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(230, 200, 150));
    p.fillRect(scene.rect(), sky);
    // The scene is random, so each generated file differs: 4000 translucent ellipses with radii
    // below 80 pixels.
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 4000; ++i) {
      p.setBrush(QColor::fromHsv(rng->bounded(360), 120, 200, 120));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(rng->bounded(6000), rng->bounded(4000)), rng->bounded(80),
                    rng->bounded(80));
    }
    p.end();
    imaging::fromQImage(image, scene);
  }
  // An ImageError that tests true means the save failed; the empty path returned then makes main
  // exit with 1.
  if (imaging::ImageError e = imaging::saveImage(image, path)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(e.Message));
    return {};
  }
  return path;
}

// The position is given both local to w and global. Button is LeftButton for a press or release
// and NoButton for a move, while buttons carries the held state; sendEvent delivers at once, so
// the handler has run when this returns.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  imaging::initialize(argv[0]);
  QString photoArg, shots;
  int runs = 20;
  const QStringList args = app.arguments();
  // A flag without a value after it, or an unknown argument, is skipped.
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--photo") && i + 1 < args.size())
      photoArg = args[++i];
    else if (args[i] == QLatin1String("--shots") && i + 1 < args.size())
      shots = args[++i];
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      runs = args[++i].toInt();
  }
  const QString photo = preparePhoto(photoArg);
  if (photo.isEmpty()) return 1;
  imaging::ReadParams header;
  // Supplies the size for the printout and for setCurrentEntry; e.g. 6000 x 4000 prints 24.0 MP.
  imaging::readHeader(photo, header);
  std::printf("photo: %s, %d x %d (%.1f MP)\n", qPrintable(photo), header.OriginalWidth,
              header.OriginalHeight, header.OriginalWidth * double(header.OriginalHeight) / 1e6);

  TPBPreviewmanager previews;
  previews.Initialize(800, 800, 10, 20, imaging::ResampleFilter::Nearest);
  previews.CreatePreview(photo);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Talvenor - preview"));
  auto* row = new QHBoxLayout(&window);
  auto* panel = new WatermarkPanel(&window);
  auto* canvas = new PreviewCanvas(&previews, &window);
  panel->setFixedWidth(430);
  canvas->setMinimumSize(900, 640);
  row->addWidget(panel);
  row->addWidget(canvas, 1);
  int brightness = 0;
  // The provider captures brightness by reference and reads it at each build, so changing
  // brightness and then calling PreviewChange gives a build with another correction.
  canvas->setSettingsProvider([&brightness] {
    PreviewSettings s;
    s.Correction = TCorrectionInfo{.Brightness = brightness, .Contrast = 10};
    return s;
  });
  canvas->linkWatermarkPanel(panel);
  canvas->setWatermarkPageShown(true);
  window.resize(1400, 720);
  window.show();
  app.processEvents();

  QElapsedTimer clock;
  clock.start();
  canvas->setCurrentEntry(photo, header.OriginalWidth, header.OriginalHeight, 0, 0);
  const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  std::printf("first preview (decode and reduce the photograph, then build): %.1f ms\n", first);

  std::vector<double> rebuilds;
  for (int i = 0; i < runs; ++i) {
    // Alternates between -20 and 40, so no two builds in a row have the same setting.
    brightness = (i % 2) ? 40 : -20;
    canvas->PreviewChange();
    // The canvas's own figure for the build, not a wall-clock time taken around the call.
    rebuilds.push_back(canvas->lastBuildMilliseconds());
  }
  const Stats r = statsOf(rebuilds);
  std::printf(
      "rebuild after a setting change (from the cached reduction, %d runs): median %.1f ms, "
      "min %.1f, max %.1f (target < 150)\n",
      runs, r.Median, r.Min, r.Max);

  // Both watermarks, the text with outline and shadow.
  const QString logo = QDir::tempPath() + QStringLiteral("/talvenor-preview-bench-logo.png");
  {
    // A transparent, premultiplied canvas, so only the rounded panel, the circle and the letters
    // cover the photograph.
    QImage l(400, 200, QImage::Format_ARGB32_Premultiplied);
    l.fill(Qt::transparent);
    QPainter p(&l);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 60, 220, 180));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 392, 192), 30, 30);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(30, 30, 140, 140));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(70);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(180, 0, 210, 200), Qt::AlignCenter, QStringLiteral("TV"));
    p.end();
    imaging::WorkImage w;
    imaging::fromQImage(w, l);
    // The result of the save is not checked here.
    imaging::saveImage(w, logo);
  }
  ImageWatermarkPage* image = panel->imagePage();
  // The chooser hook returns the logo path whatever it is given, so no dialog is involved.
  image->setFileChooser([&logo](const QString&) { return logo; });
  // The settings are made through the page's own controls, so the panel's signals run as they do
  // for a user.
  image->enableBox()->click();
  image->anchors()->anchorButton(amTopLeft)->click();
  image->anchors()->offsetX()->setValue(4);
  image->anchors()->offsetY()->setValue(5);
  TextWatermarkPage* text = panel->textPage();
  text->textField()->setPlainText(
      QStringLiteral("Talvenor \u00A9 2026\n{IMAGE_Width} x {IMAGE_Height}"));
  text->enableBox()->click();
  text->fontColor()->setColor(0xFFFFD040);
  text->alignButton(saCenter)->click();
  text->styleButton(FontStyleBold)->click();
  text->edgeColor()->setColor(0xFF202020);
  text->edgeThickness()->field()->setValue(60);
  text->effectButton(2)->click();
  text->shadowBox()->click();
  text->shadowDistance()->setValue(8);
  text->anchors()->anchorButton(amButtomRight)->click();
  text->anchors()->offsetX()->setValue(-4);
  text->anchors()->offsetY()->setValue(-5);
  panel->setCurrentSubPage(1);
  app.processEvents();

  // The rebuild again, now with both watermarks placed on the new picture.
  std::vector<double> withMarks;
  // The same alternation as above; each build now also places both watermarks.
  for (int i = 0; i < runs; ++i) {
    brightness = (i % 2) ? 40 : -20;
    canvas->PreviewChange();
    withMarks.push_back(canvas->lastBuildMilliseconds());
  }
  const Stats w = statsOf(withMarks);
  std::printf(
      "rebuild after a setting change with both watermarks placed again: median %.1f ms, "
      "min %.1f, max %.1f (target < 150)\n",
      w.Median, w.Min, w.Max);

  // Typing: every change of the text draws the layer again (outline and shadow included).
  std::vector<double> typing;
  // Each text differs from the last by its number, so every call is a real change; the time covers
  // all the work set off synchronously by setPlainText.
  for (int i = 0; i < runs; ++i) {
    clock.restart();
    text->textField()->setPlainText(
        QStringLiteral("Talvenor \u00A9 2026\n{IMAGE_Width} x {IMAGE_Height} %1").arg(i));
    typing.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::printf("a change of the watermark text (the layer drawn again): median %.1f ms, max %.1f\n",
              statsOf(typing).Median, statsOf(typing).Max);

  // Dragging: one mouse move and the repaint it causes, per frame.
  TPBTextLayer* layer = canvas->editor().textLayer();
  // The press starts at the text layer's axis point, truncated to whole pixels.
  QPoint at(static_cast<int>(layer->Axis().X), static_cast<int>(layer->Axis().Y));
  // A move without a button comes first, then the press at the same point, which begins the drag
  // on the layer.
  sendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton);
  sendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
  const QPointF startPlace(layer->X(), layer->Y());
  QPointF farthest = startPlace;
  std::vector<double> frames, fullFrames, handling, painting;
  QElapsedTimer part;
  for (int i = 0; i < 120; ++i) {
    // Sixty steps of (-3, -2) and then sixty of (+3, +2): the pointer moves 180 x 120 pixels away
    // and ends where it started.
    at += QPoint(i < 60 ? -3 : 3, i < 60 ? -2 : 2);
    clock.restart();
    part.start();
    // The layer's bounds before the move, joined with those after it, so the repaint covers both
    // the old and the new place.
    const QRectF before = canvas->editor().currentLayerBounds();
    sendMouse(canvas, QEvent::MouseMove, at, Qt::LeftButton);
    handling.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
    part.restart();
    // The area the canvas marked dirty, painted now.
    canvas->repaint(before.united(canvas->editor().currentLayerBounds()).toAlignedRect());
    painting.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
    // Counted in the frame time but neither in handling nor in painting.
    app.processEvents();  // the panel's fields show the new offsets
    frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    // i == 59 is the last step outward, so this is the farthest point of the drag.
    if (i == 59) farthest = QPointF(layer->X(), layer->Y());
  }
  std::printf("the layer travelled from (%.0f, %.0f) to (%.0f, %.0f) and back to (%.0f, %.0f)\n",
              startPlace.x(), startPlace.y(), farthest.x(), farthest.y(), layer->X(), layer->Y());
  sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
  for (int i = 0; i < 30; ++i) {
    clock.restart();
    // The whole canvas, 30 times, as a reference for the partial repaints of the drag.
    canvas->repaint(canvas->rect());
    fullFrames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  const Stats d = statsOf(frames), full = statsOf(fullFrames);
  std::printf(
      "frame while dragging the text layer (move + repaint of the layers' area, %zu frames): "
      "median %.2f ms, max %.2f (target < 16)\n",
      frames.size(), d.Median, d.Max);
  std::printf(
      "  of which the move (layer, anchor, panel fields): median %.2f ms; the canvas "
      "repaint: median %.2f ms; the rest is the panel's own repaint\n",
      statsOf(handling).Median, statsOf(painting).Median);
  std::printf("for comparison, a repaint of the whole canvas: median %.2f ms, max %.2f\n",
              full.Median, full.Max);

  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    window.grab().save(shots + QStringLiteral("/preview-both-watermarks.png"));
    // The image layer turned by 30 degrees and selected: its handles show.
    panel->setCurrentSubPage(0);
    // The image layer is turned by 30 degrees before the second screenshot.
    image->rotation()->field()->setValue(30);
    app.processEvents();
    window.grab().save(shots + QStringLiteral("/preview-turned-layer-selected.png"));
    panel->setCurrentSubPage(1);
    // The text page is grabbed once with effect button 0 and once with effect button 1 pressed.
    text->effectButton(0)->click();
    app.processEvents();
    panel->grab().save(shots + QStringLiteral("/text-page-font.png"));
    text->effectButton(1)->click();
    app.processEvents();
    panel->grab().save(shots + QStringLiteral("/text-page-edge.png"));
    std::printf("screenshots in %s\n", qPrintable(shots));
  }
  imaging::shutdown();
  return 0;
}
