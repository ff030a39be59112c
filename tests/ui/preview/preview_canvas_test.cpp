// The preview canvas and the watermark pages driven with the mouse and the keyboard (offscreen):
// drags to anchors, the rotate handle, resizing a text layer, arrow keys, Delete, the shadow
// angle's arrows, enabling watermarks, the wildcard menu, and a file that cannot be shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "image_layer.h"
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

// Writes a solid-colour picture through the program's own imaging calls. A failing QVERIFY here
// returns only from this helper, but it still fails the running test.
void writePicture(const QString& path, int w, int h, QColor colour) {
  QImage q(w, h, QImage::Format_RGB32);
  q.fill(colour);
  imaging::WorkImage image;
  QVERIFY(imaging::fromQImage(image, q).ok());
  QVERIFY(imaging::saveImage(image, path).ok());
}

// Rounds to the nearest pixel, because the QTest mouse calls take integer points.
QPoint pointOf(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

}  // namespace

// initTestCase writes the pictures and sets up the preview manager once. init and cleanup then
// build and destroy a fresh window, panel and canvas for every test.
class PreviewCanvasTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  QString m_photo, m_logo;
  // Initialised once in initTestCase and handed to each new canvas, so it outlives every window.
  TPBPreviewmanager m_previews;
  std::unique_ptr<QWidget> m_window;
  WatermarkPanel* m_panel = nullptr;
  PreviewCanvas* m_canvas = nullptr;
  QStringList m_chosen;  // answers of the file chooser, in order ("" = cancel)
  // Messages from the image page are collected here instead of being shown. init clears the list
  // before each test.
  QStringList m_messages;

  ImageWatermarkPage* image() const { return m_panel->imagePage(); }
  TextWatermarkPage* text() const { return m_panel->textPage(); }

  // The logo is queued as the chooser's answer before the click, because turning the image
  // watermark on asks for a picture.
  void enableImage() {
    m_chosen = {m_logo};
    image()->enableBox()->click();
    QVERIFY(image()->isWatermarkEnabled());
    QVERIFY(m_canvas->editor().hasImageLayer());
  }
  // The lines are set before the box is clicked, so the text layer is created with them.
  void enableText(const QString& lines) {
    text()->textField()->setPlainText(lines);
    text()->enableBox()->click();
    QVERIFY(m_canvas->editor().hasTextLayer());
  }
  // The pointer moves to the start before the press, then stops at the midpoint and the end. The
  // canvas therefore sees motion between press and release rather than a plain click.
  void drag(QPoint from, QPoint to) {
    QTest::mouseMove(m_canvas, from);
    QTest::mousePress(m_canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(m_canvas, (from + to) / 2);
    QTest::mouseMove(m_canvas, to);
    QTest::mouseRelease(m_canvas, Qt::LeftButton, {}, to);
  }
  // Uses the layer's Axis point as its centre, rounded to a pixel.
  QPoint centreOf(const TPBLayer& l) const { return pointOf(QPointF(l.Axis().X, l.Axis().Y)); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_photo = m_dir.filePath(QStringLiteral("photo.png"));
    m_logo = m_dir.filePath(QStringLiteral("logo.png"));
    writePicture(m_photo, 1200, 900, QColor(70, 110, 160));
    writePicture(m_logo, 200, 100, QColor(230, 30, 30));
    // The photo is 1200 by 900 and the logo is 200 by 100. Later tests rely on the width of 1200.
    m_previews.Initialize(800, 800, 10, 20, imaging::ResampleFilter::Nearest);
  }

  // Puts panel and canvas side by side in one window. The canvas is fixed at 800 by 600 so that
  // mouse positions are predictable.
  void init() {
    m_window = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(m_window.get());
    m_panel = new WatermarkPanel(m_window.get());
    m_canvas = new PreviewCanvas(&m_previews, m_window.get());
    m_canvas->setFixedSize(800, 600);
    row->addWidget(m_panel);
    row->addWidget(m_canvas);
    // Each file question takes the next queued answer. An empty queue or an empty string acts as
    // cancel.
    image()->setFileChooser(
        [this](const QString&) { return m_chosen.isEmpty() ? QString() : m_chosen.takeFirst(); });
    image()->setMessageShower([this](const QString& t) { m_messages << t; });
    m_messages.clear();
    m_canvas->linkWatermarkPanel(m_panel);
    m_canvas->setWatermarkPageShown(true);
    m_window->show();
    // Waits until the window is exposed so that mouse and key events reach a shown widget. Only
    // then is the photo loaded with its real size.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_canvas->setCurrentEntry(m_photo, 1200, 900, 0, 0);
    QVERIFY(!m_canvas->preview().isNull());
  }

  // Deleting the window deletes the panel and the canvas, its children. m_panel and m_canvas
  // dangle until the next init sets them again.
  void cleanup() { m_window.reset(); }

  void dragToTheLowerRightCornerGivesBottomRightAndToTheCentreCentre() {
    enableImage();
    QSignalSpy custom(m_canvas, &PreviewCanvas::userEdited);
    QSignalSpy rebuilt(m_canvas, &PreviewCanvas::previewChanged);
    const TPBLayer& l = *m_canvas->editor().imageLayer();
    const QRectF box = m_canvas->imageBox();
    // This is where the layer's centre sits when its bottom-right corner meets the picture's
    // bottom-right corner.
    const QPoint corner =
        pointOf(QPointF(box.right() - l.Width() / 2, box.bottom() - l.Height() / 2));
    drag(centreOf(l), corner);
    QCOMPARE(image()->anchors()->align().ModeIdx, amButtomRight);
    // Offsets are allowed to be off by 1 because the drag points are rounded to whole pixels.
    QVERIFY(std::abs(image()->anchors()->offsetX()->value()) <= 1);
    QVERIFY(std::abs(image()->anchors()->offsetY()->value()) <= 1);
    QVERIFY(custom.count() > 0);
    // Dragging moves the layers over the picture; the picture is not built again.
    QCOMPARE(rebuilt.count(), 0);

    // Dragging to the picture's centre switches the anchor back to amCenter.
    drag(centreOf(l), pointOf(box.center()));
    QCOMPARE(image()->anchors()->align().ModeIdx, amCenter);
    QVERIFY(std::abs(image()->anchors()->offsetX()->value()) <= 1);
  }

  void rotateHandleGives90RightAnd180BelowAnd270Left() {
    enableImage();
    TPBLayer& l = *m_canvas->editor().imageLayer();
    const struct {
      QPoint Offset;
      int Angle;
    } cases[] = {{QPoint(150, 0), 90}, {QPoint(0, 150), 180}, {QPoint(-150, 0), 270}};
    for (const auto& c : cases) {
      // Back to upright through the panel, as a user would.
      image()->rotation()->field()->setValue(0);
      QCOMPARE(l.Rotate(), 0.0);
      const QPoint handle = pointOf(l.Tracker().GetRotateRect().center());
      drag(handle, centreOf(l) + c.Offset);
      QCOMPARE(image()->rotation()->value(), c.Angle);
      // The panel control and the layer must agree on the angle.
      QCOMPARE(qRound(l.Rotate()), c.Angle);
    }
  }

  // Three lines resized to 120 pixels high give 120 / 3 = 40, which is the point size asserted.
  void resizingAThreeLineTextTo120PixelsGives40Points() {
    enableText(QStringLiteral("one\ntwo\nthree"));
    // Sub-page 1 is the text page. It is shown so that the text layer is the one being edited.
    m_panel->setCurrentSubPage(1);
    TPBTextLayer& t = *m_canvas->editor().textLayer();
    const QPoint bottom = pointOf(t.Tracker().GetNodeRect(tnSC).center());
    // The target is the layer's top plus 120, so dragging the tnSC handle straight down sets the
    // height to 120.
    const int target = qRound(t.Y() + 120);
    drag(bottom, QPoint(bottom.x(), target));
    // The handle lands on a whole pixel: the layer is 120 pixels high within half a pixel.
    QVERIFY2(std::abs(t.Height() - 120) <= 0.5f, qPrintable(QString::number(t.Height())));
    QCOMPARE(t.Font().pointSize(), 40);
  }

  // Anchoring top-left first gives a known start. Each arrow key then moves the layer one pixel
  // and leaves the anchor unchanged.
  void arrowKeysMoveOnePixelAndUpdateTheOffsets() {
    enableImage();
    image()->anchors()->anchorButton(amTopLeft)->click();
    const TPBLayer& l = *m_canvas->editor().imageLayer();
    const float x = l.X(), y = l.Y();
    m_canvas->setFocus();
    for (int i = 0; i < 8; ++i) QTest::keyClick(m_canvas, Qt::Key_Right);
    QTest::keyClick(m_canvas, Qt::Key_Down);
    QCOMPARE(l.X(), x + 8);
    QCOMPARE(l.Y(), y + 1);
    // The offset is a percentage of the shown picture's width: eight pixels times 100 divided by
    // the box width. With a box 800 pixels wide, that is 1.
    const double expected = 8 * 100.0 / m_canvas->imageBox().width();
    QCOMPARE(image()->anchors()->offsetX()->value(), qRound(expected));
    QCOMPARE(image()->anchors()->align().ModeIdx, amTopLeft);
  }

  // Delete turns off only the watermark of the sub-page being shown, and only while the canvas has
  // focus.
  void deleteDisablesTheShownWatermarkOnlyWhereTheFocusIs() {
    enableImage();
    enableText(QStringLiteral("Hello"));
    m_panel->setCurrentSubPage(1);
    // Focus elsewhere: Delete does nothing to the watermarks.
    text()->textField()->setFocus();
    QTest::keyClick(text()->textField(), Qt::Key_Delete);
    QVERIFY(text()->isWatermarkEnabled());
    m_canvas->setFocus();
    QTest::keyClick(m_canvas, Qt::Key_Delete);
    QVERIFY(!text()->isWatermarkEnabled());
    QVERIFY(!m_canvas->editor().hasTextLayer());
    QVERIFY(image()->isWatermarkEnabled());
    // After switching to sub-page 0, the image page, the same key turns off the image watermark.
    m_panel->setCurrentSubPage(0);
    QTest::keyClick(m_canvas, Qt::Key_Delete);
    QVERIFY(!image()->isWatermarkEnabled());
    QVERIFY(!m_canvas->editor().hasImageLayer());
  }

  void shadowAngleArrowsWrapAround() {
    enableText(QStringLiteral("Shadowed"));
    text()->effectButton(2)->click();
    QCOMPARE(text()->effectPages()->currentIndex(), 2);
    text()->shadowBox()->click();
    ShadowAngleBox* angle = text()->shadowAngle();
    QVERIFY(angle->isEnabled());
    angle->setFocus();
    angle->setValue(355);
    // Starting at 355, one step up gives 0. Starting at 5 or at 0, one step down gives 360.
    // Starting at 40, one step up gives 45.
    QTest::keyClick(angle, Qt::Key_Up);
    QCOMPARE(angle->value(), 0);
    angle->setValue(5);
    QTest::keyClick(angle, Qt::Key_Down);
    QCOMPARE(angle->value(), 360);
    angle->setValue(0);
    QTest::keyClick(angle, Qt::Key_Down);
    QCOMPARE(angle->value(), 360);
    angle->setValue(40);
    QTest::keyClick(angle, Qt::Key_Up);
    QCOMPARE(angle->value(), 45);
    // The shadow reaches the layer.
    QVERIFY(m_canvas->editor().textLayer()->ShadowEnable());
    QCOMPARE(static_cast<int>(m_canvas->editor().textLayer()->ShadowAngle()), 45);
  }

  void clickOnTheOtherWatermarkSwitchesTheSubPage() {
    enableImage();
    // The image goes top-left and the text bottom-right, so a click on the text's centre cannot
    // land on the image.
    image()->anchors()->anchorButton(amTopLeft)->click();
    enableText(QStringLiteral("Hello"));
    text()->anchors()->anchorButton(amButtomRight)->click();
    m_panel->setCurrentSubPage(0);
    const QPoint onText = centreOf(*m_canvas->editor().textLayer());
    // The click on the text layer is made while the image sub-page is shown. It must switch the
    // panel to sub-page 1 and select the text layer.
    QTest::mouseClick(m_canvas, Qt::LeftButton, {}, onText);
    QCOMPARE(m_panel->currentSubPage(), 1);
    QVERIFY(m_canvas->editor().textLayer()->Selected());
  }

  void anchorButtonResetsOffsetsAndPlacesTheLayer() {
    enableImage();
    image()->anchors()->offsetX()->setValue(20);
    image()->anchors()->anchorButton(amTopRight)->click();
    // Choosing an anchor resets the X offset of 20 to 0. The layer then sits with its right edge
    // on the box's right and its top on the box's top, within one pixel.
    QCOMPARE(image()->anchors()->offsetX()->value(), 0);
    const TPBLayer& l = *m_canvas->editor().imageLayer();
    const QRectF box = m_canvas->imageBox();
    QVERIFY(std::abs(l.X() + l.Width() - box.right()) < 1);
    QVERIFY(std::abs(l.Y() - box.top()) < 1);
  }

  void enablingTheImageWatermarkAsksForAPictureAndCancelUnchecks() {
    // An empty answer cancels the question, so the box stays unchecked and no layer is created.
    m_chosen = {QString()};
    image()->enableBox()->click();
    QVERIFY(!image()->isWatermarkEnabled());
    QVERIFY(!m_canvas->editor().hasImageLayer());

    // A file that is no picture is reported and the user is asked again.
    const QString bad = m_dir.filePath(QStringLiteral("notes.png"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Two answers are queued: the file that is not a picture is reported once, and the logo given
    // next is accepted.
    m_chosen = {bad, m_logo};
    image()->enableBox()->click();
    QCOMPARE(m_messages, QStringList{ImageWatermarkPage::kInvalidImageMessage});
    QVERIFY(image()->isWatermarkEnabled());
    QCOMPARE(image()->pathField()->text(), m_logo);
  }

  void cancellingBrowseKeepsTheLoadedPicture() {
    enableImage();
    m_chosen = {QString()};
    image()->browseButton()->click();
    QVERIFY(image()->isWatermarkEnabled());
    QCOMPARE(image()->pathField()->text(), m_logo);
    // Cancelling Browse keeps the loaded picture. The layer manager still holds exactly one layer.
    QCOMPARE(m_canvas->editor().layerManager().Count(), 1);
    // A picture whose name has no picture extension is read by its content.
    const QString odd = m_dir.filePath(QStringLiteral("logo.data"));
    QFile::remove(odd);
    QVERIFY(QFile::copy(m_logo, odd));
    m_chosen = {odd};
    image()->browseButton()->click();
    // After Browse picks a new file, the picture layer is replaced, not added: the count stays 1.
    QCOMPARE(m_canvas->editor().imageLayer()->SrcFile(), odd);
    QCOMPARE(m_canvas->editor().layerManager().Count(), 1);
  }

  // Turning the watermark on with empty text writes "Text" into the field. Text made only of a
  // line break turns the watermark off again and removes the layer.
  void textFallBacks() {
    text()->textField()->setPlainText(QString());
    text()->enableBox()->click();
    QCOMPARE(text()->textField()->toPlainText(), QStringLiteral("Text"));
    QVERIFY(m_canvas->editor().hasTextLayer());
    text()->textField()->setPlainText(QStringLiteral("\n"));
    QVERIFY(!text()->isWatermarkEnabled());
    QVERIFY(!m_canvas->editor().hasTextLayer());
  }

  void rightAlignmentAndWildcardsReachTheTextLayer() {
    enableText(QStringLiteral("a\nlonger line"));
    text()->alignButton(saRight)->click();
    QCOMPARE(m_canvas->editor().textLayer()->StringAlign(), saRight);
    text()->textField()->setPlainText(QStringLiteral("{IMAGE_Width}"));
    // The wildcard expands to 1200, the width given to setCurrentEntry in init.
    QCOMPARE(m_canvas->editor().textLayer()->Text(), QStringList{QStringLiteral("1200")});
  }

  void wildcardMenuAndSpecialSymbolsInsertAtTheCaret() {
    QMenu* menu = text()->wildcardMenu();
    // The menu has 27 actions. Action 2 opens the special-symbol submenu and action 3 is a
    // separator.
    QCOMPARE(menu->actions().size(), 27);
    QCOMPARE(menu->actions()[2]->menu()->title(), QStringLiteral("Special Symbol"));
    QVERIFY(menu->actions()[3]->isSeparator());
    text()->textField()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor c = text()->textField()->textCursor();
    // Position 8 skips "one\n" and "two\n", four characters each.
    c.setPosition(8);  // start of the third line
    text()->textField()->setTextCursor(c);
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Counter")) a->trigger();
    QCOMPARE(text()->lines()[2], QStringLiteral("{Counter}three"));
    for (QAction* a : menu->actions()[2]->menu()->actions())
      if (a->objectName() == QStringLiteral("mni_Copyright")) a->trigger();
    QCOMPARE(text()->lines()[2], QStringLiteral("{Counter}\u00A9three"));
  }

  void aFileThatCannotBeShownClearsThePreview() {
    enableImage();
    const QString broken = m_dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF\xE0 broken");
    f.close();
    // The file's content cannot be decoded, so it is loaded with no size. The preview goes null, a
    // message is set and the picture box is empty.
    m_canvas->setCurrentEntry(broken, 0, 0, 0, 1);
    QVERIFY(m_canvas->preview().isNull());
    QVERIFY(!m_canvas->message().isEmpty());
    QVERIFY(m_canvas->imageBox().isEmpty());
    // No editing over a picture that is not there.
    const QPoint c(400, 300);
    // A click and an arrow key on the canvas centre must leave the anchors at their defaults when
    // no picture is shown.
    QTest::mouseClick(m_canvas, Qt::LeftButton, {}, c);
    QTest::keyClick(m_canvas, Qt::Key_Left);
    QCOMPARE(image()->anchors()->align(), (TAlignInfo{amCenter, 0, 0}));
  }

  void wheelLeavesTheZoom() {
    const double zoom = m_canvas->preview().Zoom;
    // One wheel notch of 120 up, with Control held. The test checks that this leaves the zoom
    // unchanged.
    QWheelEvent wheel(QPointF(400, 300), m_canvas->mapToGlobal(QPointF(400, 300)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_canvas, &wheel);
    QCOMPARE(m_canvas->preview().Zoom, zoom);
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  imaging::initialize(argv[0]);
  PreviewCanvasTest test;
  const int rc = QTest::qExec(&test, argc, argv);
  imaging::shutdown();
  return rc;
}

#include "preview_canvas_test.moc"
