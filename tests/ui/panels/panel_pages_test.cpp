// The option pages driven as a user drives them: units, presets, border methods, formats and
// their menu, the wildcard menu and the rename preview.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include "panel_texts.h"
#include "panels/border_page.h"
#include "panels/format_page.h"
#include "panels/rename_page.h"
#include "panels/resize_page.h"
#include "panels/wildcard_menu.h"
#include "picture_info_manager.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

// Chooses combo entry `index` with the keyboard, as a user does (raises activated()).
void chooseWithKeys(QComboBox* box, int index) {
  // Focus must be on the box so the key presses reach it. Each Down or Up press moves the
  // selection one entry and raises activated(). A plain setCurrentIndex() would not raise that
  // signal, so the pages would not treat the change as a user's choice.
  box->setFocus();
  while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

// Replaces a field's text by typing.
void typeInto(QAbstractSpinBox* field, const QString& text) {
  // Selecting everything first makes the typed text replace the old value instead of joining it.
  // The keys arrive one at a time, so "4000" passes through 4, 40 and 400 on its way.
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

// Wraps a by-size record under a display name, as the size-preset selector lists it.
TResizePreset sizePreset(const QString& name, TBySizeInfo info) {
  return TResizePreset{name, TResizeInfo{.ResizeType = rtBySize, .PInfo = info}};
}
// The name is the number with a percent sign, for example 25 gives "25%". The filter is fixed at 2
// for every percent preset built here.
TResizePreset percentPreset(int percent) {
  return TResizePreset{QString::number(percent) + "%",
                       TResizeInfo{.ResizeType = rtByPercent,
                                   .PInfo = TByPercentInfo{.Percent = percent, .Filter = 2}}};
}

}  // namespace

class PanelPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // The box is clicked near its top-left corner so that the press lands on the check indicator. At
  // 300 DPI, 1024 px is 1024 / 300 × 25.4 = 86.698 mm, shown as "86.70". Likewise 768 px is 65.024
  // mm, shown as "65.02". Going back to pixels must give whole 1024 and 768 again, not values
  // drifted by the rounding.
  void unitConversionPixelToMillimetresAndBack() {
    ResizePage page;
    page.show();
    QTest::mouseClick(page.enableBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(page.widthField()->value(), 1024.0);
    page.unitBox()->setCurrentIndex(suMm);
    QCOMPARE(page.widthField()->text(), QStringLiteral("86.70"));
    QCOMPARE(page.heightField()->text(), QStringLiteral("65.02"));
    page.unitBox()->setCurrentIndex(suPixel);
    QCOMPARE(page.widthField()->value(), 1024.0);
    QCOMPARE(page.heightField()->value(), 768.0);
  }

  // The millimetre range follows the pixel limit of 9999 and the current resolution. After the
  // resolution rises, both the maximum and the clamped value must still fit that pixel limit.
  void largePixelSizesFitInMillimetresAndFollowTheResolution() {
    ResizePage page;
    page.show();
    page.enableBox()->setChecked(true);
    typeInto(page.widthField(), "4000");
    QCOMPARE(page.widthField()->value(), 4000.0);
    page.unitBox()->setCurrentIndex(suMm);
    QVERIFY(qAbs(page.widthField()->value() - 338.67) < 0.01);  // 4000 px at 300 DPI
    // A lower resolution widens the range: 9999 px at 75 DPI are 3386.33 mm.
    typeInto(page.resolutionField(), "75");
    // 9999 / 75 × 25.4 = 3386.33 mm.
    QVERIFY(qAbs(page.widthField()->maximum() - 3386.33) < 0.01);
    // A higher one narrows it again: nothing beyond 9999 px is accepted.
    typeInto(page.resolutionField(), "600");
    // At 600 DPI, 9999 px is 9999 / 600 × 25.4 = 423.30 mm, which lies below this bound.
    QVERIFY(page.widthField()->maximum() < 423.34);
    QVERIFY(page.widthField()->value() <= page.widthField()->maximum());
    page.unitBox()->setCurrentIndex(suPixel);
    QVERIFY(page.widthField()->value() <= 9999.0);
  }

  // Each selector's entry 0 is "Custom", and the presets follow from entry 1. That makes index 4
  // the 150% preset and index 2 the 50% one.
  void presetFillsThePageAndALaterEditFallsBackToCustom() {
    ResizePage page;
    page.setPresets(
        {sizePreset(
            "Web 800",
            {.Width = 800, .Height = 600, .Unit = 0, .Resolution = 96, .Rule = 1, .Filter = 2})},
        {percentPreset(25), percentPreset(50), percentPreset(75), percentPreset(150)});
    page.show();
    page.enableBox()->setChecked(true);
    // The percent selector starts at its fifth entry and shows that preset.
    QCOMPARE(page.percentPreset()->currentIndex(), 4);
    QCOMPARE(page.percentField()->value(), 150);
    // The spy is created only after the page is set up, so it counts just the edits made from here
    // on.
    QSignalSpy edits(&page, &PanelPage::edited);
    chooseWithKeys(page.sizePreset(), 1);
    QCOMPARE(page.sizePreset()->currentIndex(), 1);
    QCOMPARE(page.widthField()->value(), 800.0);
    QCOMPARE(page.heightField()->value(), 600.0);
    QCOMPARE(page.resolutionField()->value(), 96);
    // Rule 1 of the "Web 800" preset shows as "Stretch". Stretch leaves the aspect-ratio box
    // unchecked.
    QCOMPARE(page.ruleBox()->currentText(), QStringLiteral("Stretch"));
    QVERIFY(!page.ratioBox()->isChecked());
    QCOMPARE(edits.count(), 1);  // the choice is one edit, not one per field it fills
    // 801 no longer matches the preset's width of 800, so the selector falls back to "Custom".
    typeInto(page.widthField(), "801");
    QCOMPARE(page.sizePreset()->currentIndex(), 0);
    // The same for the percent page.
    QTest::mouseClick(page.byPercentButton(), Qt::LeftButton);
    chooseWithKeys(page.percentPreset(), 2);
    QCOMPARE(page.percentField()->value(), 50);
    typeInto(page.percentField(), "60");
    QCOMPARE(page.percentPreset()->currentIndex(), 0);
  }

  // The ratio box and the rule move together. Choosing Stretch unchecks the ratio box, and
  // checking the box again switches the rule to "Fit".
  void ruleAndAspectRatioFollowEachOther() {
    ResizePage page;
    page.show();
    page.enableBox()->setChecked(true);
    QVERIFY(page.ratioBox()->isChecked());
    page.ruleBox()->setCurrentIndex(1);  // Stretch
    QVERIFY(!page.ratioBox()->isChecked());
    QTest::mouseClick(page.ratioBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(page.ruleBox()->currentText(), QStringLiteral("Fit"));
    // "Advanced >>" shows the policy and filter, "<< Simple" hides them.
    QVERIFY(page.advancedLink()->text().contains("Advanced &gt;&gt;"));
    // Emitting the signal directly stands in for a click on the link.
    emit page.advancedLink()->linkActivated("#");
    QVERIFY(page.advancedLink()->text().contains("&lt;&lt; Simple"));
    PanelState s;
    page.readInto(s);
    QVERIFY(s.Resize.Advanced);
  }

  // The size source reports a 1000 × 500 output and returns true to say a size is known. The
  // border conversions below depend on that size.
  void borderSimpleAdvancedAndPixelPercentWithA1000PixelOutput() {
    BorderPage page;
    page.setBaseSizeSource([](int& w, int& h) {
      w = 1000;
      h = 500;
      return true;
    });
    page.show();
    QVERIFY(!page.widthField()->isEnabled());
    QTest::mouseClick(page.enableBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(page.widthField()->isEnabled());
    // Simple: one width for all four sides, in percent (the start method).
    QCOMPARE(page.simpleMethod()->currentText(), QStringLiteral("percent"));
    QCOMPARE(page.widthField()->maximum(), 50);
    page.simpleMethod()->setCurrentIndex(bmPixel);
    QCOMPARE(page.widthField()->maximum(), 2000);
    typeInto(page.widthField(), "20");
    QTest::mouseClick(page.advancedButton(), Qt::LeftButton);
    // Switching to advanced copies the one simple width into all four sides.
    for (int i = 0; i < 4; ++i) QCOMPARE(page.sideField(i)->value(), 20);
    QCOMPARE(page.advancedMethod()->currentText(), QStringLiteral("pixel"));
    // 20 px of a 1000-px wide output are 2 %; of a 500-px high one 4 %.
    page.advancedMethod()->setCurrentIndex(bmPercent);
    QCOMPARE(page.sideField(0)->value(), 2);
    QCOMPARE(page.sideField(1)->value(), 2);
    QCOMPARE(page.sideField(2)->value(), 4);
    QCOMPARE(page.sideField(0)->maximum(), 50);
    // Converting back gives 2 % of 1000 = 20 and 4 % of 500 = 20, so every side returns to 20 px.
    page.advancedMethod()->setCurrentIndex(bmPixel);
    QCOMPARE(page.sideField(0)->value(), 20);
    QCOMPARE(page.sideField(2)->value(), 20);
    // Back to simple: its width and method are the advanced page's.
    typeInto(page.sideField(0), "30");
    QTest::mouseClick(page.simpleButton(), Qt::LeftButton);
    QCOMPARE(page.widthField()->value(), 30);
    QCOMPARE(page.simpleMethod()->currentText(), QStringLiteral("pixel"));
    // In simple mode the one width is stored for every side, so Right reads back as the 30 typed
    // into side 0.
    PanelState s;
    page.readInto(s);
    QCOMPARE(s.Border.Right, 30.0);
    QVERIFY(!s.Border.Advanced);
  }

  // No size source is set here, so a pixel-to-percent conversion has nothing to measure against.
  // The number is left as it was.
  void borderWithoutImageKeepsTheNumbers() {
    BorderPage page;
    page.show();
    page.enableBox()->setChecked(true);
    page.simpleMethod()->setCurrentIndex(bmPixel);
    typeInto(page.widthField(), "40");
    page.simpleMethod()->setCurrentIndex(bmPercent);
    QCOMPARE(page.widthField()->value(), 40);
  }

  // The format buttons, the page's "convert to" menu and any menu bound later all show the same
  // checked format. Checking one clears the others.
  void formatButtonAndMenuAgree() {
    FormatPage page;
    page.show();
    QVERIFY(page.formatButton(ifJpg)->isChecked());
    QVERIFY(page.formatAction(ifJpg)->isChecked());
    QCOMPARE(page.formatButton(ifPng)->text(), QStringLiteral("To Png"));
    QCOMPARE(page.formatButton(ifPng)->objectName(), QStringLiteral("ToPng"));
    QTest::mouseClick(page.formatButton(ifPng), Qt::LeftButton);
    QVERIFY(page.formatAction(ifPng)->isChecked());
    QVERIFY(!page.formatAction(ifJpg)->isChecked());
    page.formatAction(ifGif)->trigger();
    QVERIFY(page.formatButton(ifGif)->isChecked());
    QCOMPARE(page.format(), ifGif);
    // One action for each offered format, eight in all.
    QCOMPARE(page.convertToMenu()->actions().size(), 8);
    // A second menu bound to the page (the frame's) follows as well.
    QMenu other;
    // The test indexes this list by format value, so the actions must be added in the order of
    // kOfferedFormats.
    QList<QAction*> items;
    for (TImageFormat f : kOfferedFormats) items << other.addAction(FormatName(f));
    page.bindConvertToActions(items);
    // Binding applies the page's current format (GIF) to the new menu at once.
    QVERIFY(items[ifGif]->isChecked());
    items[ifTiff]->trigger();
    QVERIFY(page.formatButton(ifTiff)->isChecked());
    QVERIFY(page.formatAction(ifTiff)->isChecked());
    QTest::mouseClick(page.formatButton(ifBmp), Qt::LeftButton);
    QVERIFY(items[ifBmp]->isChecked());
    QVERIFY(!items[ifTiff]->isChecked());
  }

  // Checking "Animated Gif" fills in a default file name and frame delay. Unchecking it writes
  // "None" into both fields.
  void oneDocumentBoxesFillTheirFields() {
    FormatPage page;
    page.show();
    QTest::mouseClick(page.formatButton(ifGif), Qt::LeftButton);
    // findChild returns whichever checkbox it finds first. This only checks that the page holds at
    // least one.
    auto* animated = page.findChild<QCheckBox*>();
    QCheckBox* gifBox = nullptr;
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
      if (box->text() == "Animated Gif") gifBox = box;
    QVERIFY(animated && gifBox);
    QTest::mouseClick(gifBox, Qt::LeftButton, {}, QPoint(5, 5));
    PanelState s;
    page.readInto(s);
    QVERIFY(s.Format.GifAnimated);
    QCOMPARE(s.Format.GifFileName, QStringLiteral("Untitled"));
    QCOMPARE(s.Format.GifFrame, QStringLiteral("100"));
    QTest::mouseClick(gifBox, Qt::LeftButton, {}, QPoint(5, 5));
    page.readInto(s);
    QCOMPARE(s.Format.GifFileName, QStringLiteral("None"));
    QCOMPARE(s.Format.GifFrame, QStringLiteral("None"));
  }

  // The menu has 26 actions, 4 of them separators, so it offers 22 wildcards.
  void wildcardMenuInsertsAtTheCaret() {
    RenamePage page;
    page.show();
    QMenu* menu = page.wildcardMenu();
    QCOMPARE(menu->actions().size(), 26);
    int separators = 0;
    for (int i = 0; i < 26; ++i)
      if (menu->actions()[i]->isSeparator()) {
        ++separators;
        QVERIFY(i == 2 || i == 7 || i == 15 || i == 22);
      }
    QCOMPARE(separators, 4);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Original Name"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Counter"));
    // The pattern field is visible only in advanced mode.
    emit page.advancedLink()->linkActivated("#");
    QLineEdit* field = page.patternField();
    QVERIFY(field->isVisible());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "ab");
    // With the caret between "a" and "b", "{Counter}" goes in there. Its 9 characters leave the
    // caret at 1 + 9 = 10.
    field->setCursorPosition(1);
    menu->actions()[1]->trigger();  // "Counter"
    QCOMPARE(field->text(), QStringLiteral("a{Counter}b"));
    QCOMPARE(field->cursorPosition(), 10);
    // The edited pattern matches no preset, so the preset box shows entry 0.
    QCOMPARE(page.presetBox()->currentIndex(), 0);
  }

  // The text-watermark menu: the wildcards plus "Special Symbol" at position 2, inserting into a
  // multi-line field at the caret.
  void textWatermarkMenuWithSpecialSymbols() {
    QTextEdit text;
    text.setPlainText("one\ntwo\nthree");
    text.show();
    QMenu menu;
    TPBPictureInfoManager table;
    // Both builders receive the same insert callback. Wildcards and symbols therefore land at the
    // same caret of the text field.
    BuildWildcardMenu(&menu, table, [&text](const QString& t) { InsertWildcard(t, &text); });
    BuildSpecialSymbolMenu(&menu, [&text](const QString& t) { InsertWildcard(t, &text); });
    // The 26 wildcard actions plus the "Special Symbol" submenu make 27.
    QCOMPARE(menu.actions().size(), 27);
    QAction* special = menu.actions()[2];
    QVERIFY(special->menu());
    QCOMPARE(special->objectName(), QStringLiteral("mni_insetSpChar"));
    QCOMPARE(special->menu()->actions().size(), 3);
    // The caret at the start of the third line: the wildcard goes there.
    QTextCursor caret = text.textCursor();
    // Position 8 is after "one\n" (4 characters) and "two\n" (4 more), which is the start of
    // "three".
    caret.setPosition(8);
    text.setTextCursor(caret);
    menu.actions()[0]->trigger();  // "Original Name"
    QCOMPARE(text.toPlainText(), QStringLiteral("one\ntwo\n{Original_Name}three"));
    special->menu()->findChild<QAction*>("mni_Copyright")->trigger();
    QCOMPARE(text.toPlainText(), QString("one\ntwo\n{Original_Name}\u00A9three"));
  }

  // The preview is the pattern plus the extension of the chosen format. Any edit to the pattern
  // sets the preset box back to "Custom".
  void renamePreviewAndPresetFallBack() {
    RenamePage page;
    page.show();
    QCOMPARE(page.presetBox()->currentText(), QStringLiteral("Original Name"));
    QCOMPARE(page.previewLabel()->text(), QStringLiteral("{Original_Name}.jpg"));
    chooseWithKeys(page.presetBox(), 2);
    QCOMPARE(page.previewLabel()->text(), QStringLiteral("{Original_Name}_{Counter}.jpg"));
    page.setFormat(ifTiff);
    QCOMPARE(page.previewLabel()->text(), QStringLiteral("{Original_Name}_{Counter}.tif"));
    emit page.advancedLink()->linkActivated("#");
    page.patternField()->setFocus();
    // end(false) moves the caret to the end without selecting. The Backspace then removes only the
    // closing brace.
    page.patternField()->end(false);
    QTest::keyClick(page.patternField(), Qt::Key_Backspace);
    QCOMPARE(page.presetBox()->currentIndex(), 0);  // "Custom"
    QCOMPARE(page.previewLabel()->text(), QStringLiteral("{Original_Name}_{Counter.tif"));
    // A long pattern is shortened to 40 characters.
    page.patternField()->setText(QString(60, 'p'));
    QCOMPARE(page.previewLabel()->text(), QString(34, 'p') + "...");
  }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PanelPagesTest)
#include "panel_pages_test.moc"
