// The watermark pages on their own (offscreen): start values, records written and read back,
// user edits against fills from code, the paired track bars and fields, the effect sub-pages and
// the enabling of the controls.
#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "imaging.h"
#include "panels/image_watermark_page.h"
#include "panels/text_watermark_page.h"
#include "panels/watermark_controls.h"
#include "panels/watermark_panel.h"
#include "panels/watermark_panel_page.h"

using namespace talvenor;
using namespace talvenor::ui;

// Each private slot runs as one test case, and each case builds its own panel or page, so no state
// carries from one case to the next.
class WatermarkPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks a freshly built panel. Both watermarks start off, and the image's browse button is
  // disabled while it is off. The text field stays enabled even while the text watermark is off.
  void startValues() {
    WatermarkPanel panel;
    const ImageWatermarkPage& image = *panel.imagePage();
    QVERIFY(!image.isWatermarkEnabled());
    QVERIFY(!image.browseButton()->isEnabled());
    const TImageWatermarkInfo i = image.record();
    QCOMPARE(i.Opacity, 85);
    QCOMPARE(i.rotate, 0.0f);
    QCOMPARE(i.Scale, 60.0f);
    QCOMPARE(i.Align, (TAlignInfo{amCenter, 0, 0}));

    const TextWatermarkPage& text = *panel.textPage();
    QVERIFY(!text.isWatermarkEnabled());
    QVERIFY(text.textField()->isEnabled());
    const TTextWatermarkInfo t = text.record();
    QCOMPARE(t.TextInfo.Text, QStringList{QStringLiteral("Text")});
    QCOMPARE(t.TextInfo.FontName, QStringLiteral("Arial"));
    QCOMPARE(t.TextInfo.FontColor, 0xFF000000u);
    QVERIFY(t.TextInfo.EdgeEnable);
    QCOMPARE(t.TextInfo.EdgeColor, 0xFFFFFFFFu);
    QCOMPARE(t.TextInfo.EdgeThickness, 40.0f);
    QCOMPARE(t.TextInfo.FontAlign, saLeft);
    // The record carries no shadow while the shadow is off, yet the shadow controls already hold
    // their start values of 5, 40, 45 and 85.
    QVERIFY(!t.Shadow.has_value());
    QCOMPARE(text.shadowDistance()->value(), 5);
    QCOMPARE(text.shadowBlur()->value(), 40);
    QCOMPARE(text.shadowAngle()->value(), 45);
    QCOMPARE(text.shadowOpacity()->value(), 85);
    QCOMPARE(t.Opacity, 85);
    QCOMPARE(t.Align, (TAlignInfo{amCenter, 0, 0}));
    QVERIFY(text.effectButton(0)->isChecked());
    // With both watermarks off, the whole panel record equals a default-constructed
    // TWatermarkInfo, and the summary reads "None".
    QCOMPARE(panel.watermarkInfo(), TWatermarkInfo{});
    QCOMPARE(panel.summary(), QStringLiteral("None"));
  }

  // Fills every field of both records from code, then reads them back. The spy must stay at zero
  // because filling from code is not a user edit.
  void recordsRoundTripWithoutCountingAsEdits() {
    WatermarkPanel panel;
    QSignalSpy edits(&panel, &WatermarkPanel::edited);
    TWatermarkInfo info;
    TImageWatermarkInfo i;
    i.ImageFileName = QStringLiteral("/pictures/logo.png");
    i.Align = {amButtomLeft, 12, -7};
    i.rotate = 45;
    i.Scale = 33.5f;
    i.Opacity = 40;
    info.IwmInfo = i;
    TTextWatermarkInfo t;
    // The empty middle line and the wildcard line must survive the round trip exactly as given.
    t.TextInfo.Text = {QStringLiteral("Line one"), QString(), QStringLiteral("{Counter}")};
    t.TextInfo.EdgeEnable = false;
    t.TextInfo.EdgeThickness = 70;
    t.TextInfo.EdgeColor = 0xFF102030;
    t.TextInfo.FontName = QStringLiteral("DejaVu Serif");
    t.TextInfo.FontColor = 0xFFAA5500;
    t.TextInfo.FontStyle = FontStyleBold | FontStyleStrikeout;
    t.TextInfo.FontAlign = saRight;
    t.TextInfo.IsPre = true;
    // Blur 2.5 is written here and compared after reading back. The blur control holds tenths, so
    // 2.5 maps to a control value of 25 (see the effect test below).
    t.Shadow =
        TShadowInfo{.Angle = 135, .Distance = 12, .Opacity = 60, .Blur = 2.5f, .Color = 0x00336699};
    t.Align = {amTopRight, -3, 9};
    t.Rotate = 300;
    t.Scale = 48;
    t.Opacity = 70;
    info.TwmInfo = t;
    panel.setWatermarkInfo(info);
    QCOMPARE(edits.count(), 0);
    QCOMPARE(panel.watermarkInfo(), info);
    // With both watermarks set, the summary names both of them, in the order image then text.
    QCOMPARE(panel.summary(), QStringLiteral("Image, Text"));

    // A record without a shadow switches the shadow off; a disabled watermark reads as nil.
    t.Shadow.reset();
    info.TwmInfo = t;
    // Resetting IwmInfo switches the image watermark off. The read-back record then has no image
    // part, and the browse button goes disabled again.
    info.IwmInfo.reset();
    panel.setWatermarkInfo(info);
    QCOMPARE(panel.watermarkInfo(), info);
    QVERIFY(!panel.imagePage()->browseButton()->isEnabled());
    QCOMPARE(edits.count(), 0);
  }

  // User actions on the page must raise WatermarkPanel::edited and show up in the record. Each
  // paired slider and field must follow the other in both directions.
  void userEditsAreSignalledAndReachTheRecord() {
    WatermarkPanel panel;
    TextWatermarkPage& text = *panel.textPage();
    QSignalSpy edits(&panel, &WatermarkPanel::edited);
    QSignalSpy changes(&text, &TextWatermarkPage::changed);
    // Clicking the box is a user edit, so it raises exactly one signal. Turning the watermark on
    // also enables the anchor controls.
    text.enableBox()->click();
    QVERIFY(text.isWatermarkEnabled());
    QVERIFY(text.anchors()->isEnabled());
    QCOMPARE(edits.count(), 1);

    text.opacity()->field()->setValue(30);
    QCOMPARE(text.opacity()->slider()->value(), 30);
    QCOMPARE(text.record().Opacity, 30);
    text.rotation()->slider()->setValue(90);
    QCOMPARE(text.rotation()->field()->value(), 90);
    QCOMPARE(text.record().Rotate, 90.0f);
    text.styleButton(FontStyleItalic)->click();
    QCOMPARE(text.record().TextInfo.FontStyle, FontStyleItalic);
    text.alignButton(saCenter)->click();
    QCOMPARE(text.record().TextInfo.FontAlign, saCenter);
    // The Y offset is set to 15 first, so the later check shows that choosing an anchor resets
    // both offsets to 0.
    text.anchors()->offsetY()->setValue(15);
    text.anchors()->anchorButton(amButtomCenter)->click();
    QCOMPARE(text.record().Align, (TAlignInfo{amButtomCenter, 0, 0}));
    // Seven user actions come before this check. Only a lower bound on the signal count is
    // asserted, not an exact number.
    QVERIFY(edits.count() >= 7);

    // Write-backs of the preview do not count as edits of the panel.
    const int before = edits.count();
    const int changedBefore = changes.count();
    // setAlign, setRotation and setScale are the calls the preview makes when writing back.
    // Neither edited nor changed may fire for them.
    text.setAlign({amTopLeft, 5, 6});
    text.setRotation(123.4f);
    text.setScale(22);
    QCOMPARE(edits.count(), before);
    QCOMPARE(changes.count(), changedBefore);
    QCOMPARE(text.record().Align, (TAlignInfo{amTopLeft, 5, 6}));
    // The rotation set as 123.4 reads back as 123, because the record takes the control's whole
    // degrees.
    QCOMPARE(text.record().Rotate, 123.0f);
    QCOMPARE(text.record().Scale, 22.0f);
  }

  // Each effect button shows the sub-page with its own index. The edge and shadow boxes enable or
  // disable the controls beneath them.
  void effectButtonsShowTheirSubPagesAndTheBoxesEnableTheirControls() {
    TextWatermarkPage text;
    text.enableBox()->click();
    text.effectButton(1)->click();
    QCOMPARE(text.effectPages()->currentIndex(), 1);
    // The edge thickness control is enabled from the start because the edge starts on. Unchecking
    // the edge box disables the control and clears EdgeEnable.
    QVERIFY(text.edgeThickness()->isEnabled());
    text.edgeBox()->click();
    QVERIFY(!text.edgeThickness()->isEnabled());
    QVERIFY(!text.record().TextInfo.EdgeEnable);
    text.effectButton(2)->click();
    QCOMPARE(text.effectPages()->currentIndex(), 2);
    // The shadow controls stay disabled until the shadow box is checked. Checking it also puts a
    // shadow into the record.
    QVERIFY(!text.shadowDistance()->isEnabled());
    text.shadowBox()->click();
    QVERIFY(text.shadowDistance()->isEnabled());
    text.shadowBlur()->setValue(25);
    QVERIFY(text.record().Shadow.has_value());
    // A blur control value of 25 reads as Blur 2.5 in the record.
    QCOMPARE(text.record().Shadow->Blur, 2.5f);
    // The effect buttons act as one exclusive group: checking button 2 leaves button 0 unchecked.
    QVERIFY(text.effectButton(2)->isChecked());
    QVERIFY(!text.effectButton(0)->isChecked());
  }

  // The panel page converts between PanelState and the pages. fillFrom must raise no edit, and
  // readInto must give back an equal state.
  void thePanelSetPageWritesAndShowsThePanelState() {
    WatermarkPanelPage page;
    QSignalSpy edits(&page, &PanelPage::edited);
    PanelState state;
    // In PanelState the offsets are strings and the colours have no alpha byte, unlike the info
    // records above.
    state.ImageWatermark = {.Enabled = true,
                            .ImageFileName = QStringLiteral("/pictures/logo.png"),
                            .Align = amTopRight,
                            .OffsetX = QStringLiteral("-7"),
                            .OffsetY = QStringLiteral("12"),
                            .Rotate = 30,
                            .Opacity = 55,
                            .Scale = 42};
    TextWatermarkPanelState& t = state.TextWatermark;
    t.Enabled = true;
    t.Text = {QStringLiteral("First"), QStringLiteral("{Counter}")};
    t.FontName = QStringLiteral("DejaVu Sans");
    t.FontColor = 0x0000FF;
    t.Italic = true;
    t.TextAlign = saRight;
    t.EdgeEnabled = false;
    t.EdgeColor = 0x00FF00;
    t.EdgeThickness = 65;
    t.ShadowEnabled = false;  // its fields are kept all the same
    t.ShadowColor = 0x112233;
    t.ShadowDistance = 9;
    t.ShadowBlur = 35;
    t.ShadowAngle = 270;
    t.ShadowOpacity = 50;
    t.Align = amButtomLeft;
    t.OffsetX = QStringLiteral("3");
    t.OffsetY = QStringLiteral("-4");
    t.Rotate = 15;
    t.Opacity = 66;
    t.Scale = 25;
    page.fillFrom(state);
    QCOMPARE(edits.count(), 0);
    PanelState back;
    page.readInto(back);
    QCOMPARE(back.ImageWatermark, state.ImageWatermark);
    QCOMPARE(back.TextWatermark, state.TextWatermark);
    // A user edit on the inner text page must reach the outer PanelPage as exactly one edited
    // signal.
    page.panel()->textPage()->opacity()->field()->setValue(10);
    QCOMPARE(edits.count(), 1);
  }

  // Text made only of line breaks counts as invalid. The record then substitutes "Text", but the
  // field itself keeps what was typed.
  void anInvalidTextReadsAsText() {
    TextWatermarkPage text;
    text.textField()->setPlainText(QStringLiteral("\n\n"));
    QVERIFY(!text.isTextValid());
    QCOMPARE(text.record().TextInfo.Text, QStringList{QStringLiteral("Text")});
    // Reading did not touch the field.
    QCOMPARE(text.textField()->toPlainText(), QStringLiteral("\n\n"));
  }
};

int main(int argc, char** argv) {
  // The offscreen platform is used unless QT_QPA_PLATFORM is already set.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // The imaging library is initialised after QApplication and before any test runs, and it is shut
  // down after the last one. The QTest result becomes the exit code.
  imaging::initialize(argv[0]);
  WatermarkPagesTest test;
  const int rc = QTest::qExec(&test, argc, argv);
  imaging::shutdown();
  return rc;
}

#include "watermark_pages_test.moc"
