// The live preview in the real main window (offscreen): a photograph added to the list and shown
// in preview mode, the text watermark placed by dragging it in the canvas, a brightness change
// rebuilding the picture, a turned entry shown turned, the Delete key by focus, and the
// watermark page's start scale. Under TALVENOR_SCREENSHOT_DIR the window with both watermarks is
// saved as "main-window-preview.png".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "frame_fixtures.h"
#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_area.h"
#include "listview/image_list_panel.h"
#include "listview/image_list_view.h"
#include "mainwindow/install_preview.h"
#include "mainwindow/main_window.h"
#include "panels/correction_page.h"
#include "panels/image_watermark_page.h"
#include "panels/install_panels.h"
#include "panels/panel_set.h"
#include "panels/text_watermark_page.h"
#include "panels/watermark_controls.h"
#include "panels/watermark_panel.h"
#include "panels/watermark_panel_page.h"
#include "preview/preview_canvas.h"
#include "scripted_interaction.h"
#include "text_layer.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Rounds each coordinate to the nearest whole pixel, because QTest mouse events take integer
// points while layer centres and image boxes are in floating canvas coordinates; for example
// (100.5, 49.4) becomes (101, 49).
QPoint pointOf(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

// Moves over the start, presses, passes the midpoint and releases at the end. The canvas therefore
// sees moves while the button is held, not just a press and release at different places; from
// (0,0) to (10,20) the middle move lands at (5,10).
void drag(QWidget* w, QPoint from, QPoint to) {
  QTest::mouseMove(w, from);
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

}  // namespace

// A new main window is built in init() and thrown away in cleanup() for every test. The user
// world, program copy, photo and logo are made once in initTestCase and shared, so every test
// starts with one photograph shown in preview mode.
class PreviewWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserWorld> m_world;
  // Supplies the locations handed to each window in init().
  std::unique_ptr<ProgramCopy> m_program;
  // The window gets this by address; it is declared before m_window, so the window is destroyed
  // first.
  ScriptedInteraction m_messages;
  // Owns the window; the raw pointers below point into what it holds and are set again in init()
  // for each new window.
  std::unique_ptr<TMainForm> m_window;
  PanelSet* m_panels = nullptr;
  PreviewCanvas* m_canvas = nullptr;
  WatermarkPanel* m_watermarks = nullptr;
  // Set once in initTestCase; m_logo is also what the replaced file chooser returns.
  QString m_photo, m_logo;

  // Valid only between init() and cleanup(), while a window exists.
  ImageListPanel* list() const { return m_window->imageList()->panel(); }

 private slots:
  void initTestCase() {
    // Must succeed before any picture is read; a failure here stops the whole test case.
    QVERIFY(imaging::initialize("ui_preview_window_test"));
    m_world = std::make_unique<UserWorld>();
    m_program = std::make_unique<ProgramCopy>();
    // The pictures folder must exist before the photograph can be copied into it.
    QVERIFY(QDir().mkpath(m_world->pictures()));
    m_photo = m_world->pictures() + QStringLiteral("/landscape_1.jpg");
    // A real photograph from the test data, so the preview decodes an actual landscape file.
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_TEST_DATA_DIR "/orientation/landscape_1.jpg"),
                        m_photo));
    m_logo = m_world->pictures() + QStringLiteral("/logo.png");
    // A plain 240 x 120 picture with alpha 220 of 255 is saved as the image watermark file.
    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(QColor(200, 40, 40, 220));
    QVERIFY(logo.save(m_logo));
  }

  void init() {
    TMainForm::Options o;
    o.Where = m_program->locations();
    o.PicturesFolder = m_world->pictures();
    o.Messages = &m_messages;
    // The skin is applied only when screenshots are taken, so ordinary runs use the default style.
    o.ApplySkin = !qEnvironmentVariableIsEmpty("TALVENOR_SCREENSHOT_DIR");
    m_window = std::make_unique<TMainForm>(o);
    // The panel set is installed first because InstallPreview needs it.
    m_panels = InstallPanelSet(*m_window);
    m_canvas = InstallPreview(*m_window, *m_panels);
    QVERIFY(m_canvas);
    // qobject_cast yields null if the watermark slot holds another type, and QVERIFY stops the
    // test then.
    auto* page = qobject_cast<WatermarkPanelPage*>(m_panels->page(piWatermark));
    QVERIFY(page);
    m_watermarks = page->panel();
    // The chooser always answers with the logo path, so enabling the image watermark opens no
    // dialog.
    m_watermarks->imagePage()->setFileChooser([this](const QString&) { return m_logo; });
    // A fixed size keeps the canvas geometry and the screenshot the same from run to run.
    m_window->resize(1180, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The entry may appear later, so the count is waited for with QTRY rather than checked once.
    m_window->imageList()->addPaths({m_photo});
    QTRY_COMPARE(list()->model().count(), 1);
    // Switching the mode must put this canvas in the list's place as its preview widget.
    list()->actions().switchMode->trigger();
    QVERIFY(list()->isPreviewMode());
    QCOMPARE(list()->previewWidget(), m_canvas);
    QVERIFY(m_canvas->isVisible());
    QTRY_VERIFY(!m_canvas->preview().isNull());
    QCOMPARE(m_canvas->currentFile(), m_photo);
    // The window's layout settles (the output line appears under the list): the canvas builds
    // the picture again for its final size.
    QTRY_VERIFY(
        QRectF(m_canvas->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(m_canvas->imageBox()));
  }

  // The window is closed so its close handling runs before the object is destroyed.
  void cleanup() {
    if (m_window) m_window->close();
    m_window.reset();
  }

  // Before the user places a watermark, it takes 60 % of the picture.
  void watermarksStartAtSixtyPercent() {
    // Read straight after init(), before any drag, so these are the starting scales.
    const PanelState s = m_panels->state();
    QCOMPARE(s.ImageWatermark.Scale, 60.0f);
    QCOMPARE(s.TextWatermark.Scale, 60.0f);
  }

  // A {Counter} in the text follows the current entry's place in the list, also when the entry
  // itself is moved (the file shown stays the same).
  void counterInTheTextFollowsAMovedEntry() {
    // The earlier remove matters because QFile::copy does not overwrite an existing file.
    const QString second = m_world->pictures() + QStringLiteral("/landscape_2.jpg");
    QFile::remove(second);
    QVERIFY(QFile::copy(m_photo, second));
    m_window->imageList()->addPaths({second});
    QTRY_COMPARE(list()->model().count(), 2);
    m_panels->showPage(piWatermark);
    // Sub-page 1 is chosen before textPage() is used, and sub-page 0 before imagePage().
    m_watermarks->setCurrentSubPage(1);
    TextWatermarkPage* text = m_watermarks->textPage();
    // The text is set before the box is clicked, so the layer is created with the counter in it.
    text->textField()->setPlainText(QStringLiteral("No. {Counter}"));
    text->enableBox()->click();
    QVERIFY(m_canvas->editor().hasTextLayer());

    ImageListView* view = list()->view();
    view->setFocus();
    // End moves the current row to the last entry, the second file; the view needs focus for the
    // key to reach it.
    QTest::keyClick(view, Qt::Key_End);
    QTRY_COMPARE(m_canvas->currentFile(), second);
    const QStringList atSecondPlace = m_canvas->editor().textLayer()->Text();
    QTest::keyClick(view, Qt::Key_Home);
    QTRY_COMPARE(m_canvas->currentFile(), m_photo);
    const QStringList atFirstPlace = m_canvas->editor().textLayer()->Text();
    // The two rows must give different text, or the final comparison would prove nothing.
    QVERIFY(atFirstPlace != atSecondPlace);

    QTest::keyClick(view, Qt::Key_End);
    QTRY_COMPARE(m_canvas->currentFile(), second);
    // Moving the current entry forward puts the second file at row 0. The file shown stays the
    // same, but its text must now equal what row 0 gave.
    list()->actions().moveForward->trigger();
    QCOMPARE(list()->model().fileName(0), second);
    QCOMPARE(list()->currentRow(), 0);
    QTRY_COMPARE(m_canvas->editor().textLayer()->Text(), atFirstPlace);
    QCOMPARE(m_canvas->currentFile(), second);
  }

  void textWatermarkDraggedToTheLowerRightCornerReadsBottomRight() {
    m_panels->showPage(piWatermark);
    m_watermarks->setCurrentSubPage(1);
    TextWatermarkPage* text = m_watermarks->textPage();
    QSignalSpy custom(m_panels, &PanelSet::changedByUser);
    QSignalSpy rebuilt(m_canvas, &PreviewCanvas::previewChanged);
    text->textField()->setPlainText(QStringLiteral("Lake Talven"));
    text->enableBox()->click();
    QVERIFY(m_canvas->editor().hasTextLayer());
    // A reference is kept so the layer's position can be read again after later drags.
    const TPBTextLayer& layer = *m_canvas->editor().textLayer();
    const QRectF box = m_canvas->imageBox();
    // The drag starts at the layer's axis, used here as its centre in canvas coordinates.
    const QPoint centre = pointOf(QPointF(layer.Axis().X, layer.Axis().Y));
    // The target centre lies half a layer in from the box's lower-right corner, so the layer's
    // edges meet that corner; with box right 900 and width 200 it is x 800.
    const QPoint corner =
        pointOf(QPointF(box.right() - layer.Width() / 2, box.bottom() - layer.Height() / 2));
    // Signals from typing and enabling are dropped, so only the drag's edits are counted.
    custom.clear();
    drag(m_canvas, centre, corner);
    // Dropped at the corner, the layer snaps to bottom-right; the offsets may be off by at most 1
    // pixel because of the rounding in pointOf.
    QCOMPARE(text->anchors()->align().ModeIdx, amButtomRight);
    QVERIFY(std::abs(text->anchors()->offsetX()->value()) <= 1);
    QVERIFY(std::abs(text->anchors()->offsetY()->value()) <= 1);
    // The drag is a user edit for the profile bar, and it does not rebuild the picture.
    QVERIFY(custom.count() > 0);
    // The rebuild spy was never cleared, so even enabling the text layer must not have rebuilt the
    // picture.
    QCOMPARE(rebuilt.count(), 0);
    // The panel state (what the conversion reads) has the new place.
    QCOMPARE(m_panels->state().TextWatermark.Align, amButtomRight);

    // Another page shown: the canvas no longer edits.
    m_panels->showPage(piCorrections);
    // With the corrections page shown, the same kind of drag must leave the axis where it was.
    const QPointF before(layer.Axis().X, layer.Axis().Y);
    drag(m_canvas, pointOf(before), pointOf(box.center()));
    QCOMPARE(QPointF(layer.Axis().X, layer.Axis().Y), before);
  }

  void brightnessRebuildsThePreview() {
    QSignalSpy rebuilt(m_canvas, &PreviewCanvas::previewChanged);
    // One pixel of the built picture is sampled and compared after the brightness change.
    const QRgb before = m_canvas->preview().Picture.pixel(10, 10);
    m_panels->showPage(piCorrections);
    m_panels->correctionPage()->field(CorrectionPage::Brightness)->setValue(60);
    // Compared at once, without QTRY, so the rebuild has to happen inside setValue.
    QCOMPARE(rebuilt.count(), 1);
    const QRgb after = m_canvas->preview().Picture.pixel(10, 10);
    // On failure the message gives both grey levels, for example "80 -> 112".
    QVERIFY2(qGray(after) > qGray(before),
             qPrintable(QStringLiteral("%1 -> %2").arg(qGray(before)).arg(qGray(after))));
    // A watermark setting only moves the layers: no rebuild.
    rebuilt.clear();
    m_panels->showPage(piWatermark);
    m_watermarks->setCurrentSubPage(1);
    m_watermarks->textPage()->enableBox()->click();
    QCOMPARE(rebuilt.count(), 0);
  }

  void turnedEntryShowsTurned() {
    const QImage upright = m_canvas->preview().Picture;
    // The photograph must be landscape, or the height check after turning would prove nothing.
    QVERIFY(upright.width() > upright.height());  // a landscape photograph
    QSignalSpy rebuilt(m_canvas, &PreviewCanvas::previewChanged);
    list()->view()->setFocus();
    list()->actions().rotateLeft->trigger();
    // Turning left records 90 degrees on row 0 of the model.
    QCOMPARE(list()->model().rotation(0), 90.0f);
    QVERIFY(rebuilt.count() >= 1);
    const PreviewImage& turned = m_canvas->preview();
    QCOMPARE(turned.Rotation, 90.0f);
    QVERIFY(turned.Picture.height() > turned.Picture.width());
  }

  void deleteRemovesEntriesInTheListAndWatermarksInTheCanvas() {
    m_panels->showPage(piWatermark);
    m_watermarks->setCurrentSubPage(1);
    TextWatermarkPage* text = m_watermarks->textPage();
    text->enableBox()->click();
    QVERIFY(text->isWatermarkEnabled());
    m_canvas->setFocus();
    // With the canvas focused, Delete switches the text watermark off and leaves the list alone.
    QTest::keyClick(m_canvas, Qt::Key_Delete);
    QVERIFY(!text->isWatermarkEnabled());
    QCOMPARE(list()->model().count(), 1);  // the list keeps its entry

    list()->view()->setFocus();
    // The same key with the list focused removes the entry, and the canvas is then left with no
    // file.
    QTest::keyClick(list()->view(), Qt::Key_Delete);
    QTRY_COMPARE(list()->model().count(), 0);
    QVERIFY(m_canvas->currentFile().isEmpty());
  }

  // Both watermarks over the photograph, the watermark page shown.
  void screenshotWithBothWatermarks() {
    m_panels->showPage(piWatermark);
    m_watermarks->setCurrentSubPage(0);
    // The replaced chooser returns m_logo, so enabling creates the image layer without asking.
    m_watermarks->imagePage()->enableBox()->click();
    QVERIFY(m_canvas->editor().hasImageLayer());
    m_watermarks->setCurrentSubPage(1);
    TextWatermarkPage* text = m_watermarks->textPage();
    text->textField()->setPlainText(QStringLiteral("© Lake Talven 2026"));
    text->enableBox()->click();
    text->anchors()->anchorButton(amButtomRight)->click();
    QVERIFY(m_canvas->editor().hasTextLayer());
    m_watermarks->imagePage()->anchors()->anchorButton(amTopLeft)->click();
    // The anchor changes may shift the layout, so the test waits until the picture fits the canvas
    // again.
    QTRY_VERIFY(
        QRectF(m_canvas->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(m_canvas->imageBox()));
    // A short wait lets pending paints finish before the window is grabbed.
    QTest::qWait(100);
    const QString dir = qEnvironmentVariable("TALVENOR_SCREENSHOT_DIR");
    // Without a screenshot folder, the test ends after its checks and nothing is saved.
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QVERIFY(m_window->grab().save(dir + QStringLiteral("/main-window-preview.png")));
  }
};

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
