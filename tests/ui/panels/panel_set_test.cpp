// The panel set: rules between panels, the task list, the output-information line, the one
// "changed by the user" signal, and every panel written from a record and read back.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "image_list_model.h"
#include "imaging.h"
#include "panel_profile.h"
#include "panel_readers.h"
#include "panel_rules.h"
#include "panels/border_page.h"
#include "panels/correction_page.h"
#include "panels/format_page.h"
#include "panels/panel_set.h"
#include "panels/rename_page.h"
#include "panels/resize_page.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

// The visible box with that text (PDF and TIFF both have "In one document").
QCheckBox* boxNamed(QWidget* page, const QString& text) {
  // Hidden boxes are skipped, so the match comes from the format page that is shown. The function
  // returns null when no visible box has that text.
  for (QCheckBox* box : page->findChildren<QCheckBox*>())
    if (box->text() == text && box->isVisible()) return box;
  return nullptr;
}

// Checkboxes are pressed near their top-left corner so the click hits the indicator. Other buttons
// are pressed at their centre.
void click(QAbstractButton* button) {
  if (qobject_cast<QCheckBox*>(button))
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  else
    QTest::mouseClick(button, Qt::LeftButton);
}

// States for the round trip, each following the panels' own rules, together covering every
// field the pages hold (the watermark pages are the preview's; their state passes through).
std::vector<PanelState> roundTripStates() {
  // The default state comes first, so the panels' own starting values must also survive a write
  // and read.
  std::vector<PanelState> out;
  out.push_back(PanelState{});

  // State a gathers unusual values: PDF in one document, ends of the correction ranges, a 2000-px
  // side and resize in millimetres. Every one of them must come back unchanged, so no page may
  // clamp or round it.
  PanelState a;
  a.Format.Format = ifPdf;
  a.Format.JpegQuality = 42;
  a.Format.PngInterlaced = true;
  a.Format.PdfPageSizeIdx = 9;
  SetPdfInOneDoc(a.Format, true);
  a.Format.PdfFileName = "album";
  a.Format.TiffCompressionIdx = 0;
  a.Format.TgaCompressionIdx = 0;
  a.Format.GifInterlaced = true;
  a.Resize = {.Enabled = true,
              .ByPercent = true,
              .SizePresetIdx = 0,
              .Width = 86.7,
              .Height = 65.02,
              .Unit = suMm,
              .Resolution = 300,
              .Rule = 2,
              .Background = 0x336699,
              .Mode = 1,
              .Filter = 0,
              .Switch = true,
              .Advanced = true,
              .PercentPresetIdx = 0,
              .Percent = 275,
              .PercentFilter = 2};
  a.ImageWatermark = {.Enabled = true,
                      .ImageFileName = "/logo.png",
                      .Align = amTopLeft,
                      .OffsetX = "5",
                      .OffsetY = "-7",
                      .Rotate = 12,
                      .Opacity = 40,
                      .Scale = 2};
  a.TextWatermark.Enabled = true;
  a.TextWatermark.Text = {"one", "{Counter}"};
  a.TextWatermark.ShadowEnabled = true;
  a.Correction = {
      .Brightness = -100, .Contrast = 100, .Saturation = 33, .BlurSharpen = -57, .Grayscale = true};
  a.Border = {.Enabled = true,
              .Advanced = true,
              .Color = 0x00FF00,
              .Method = bmPixel,
              .Left = 1,
              .Right = 2000,
              .Top = 3,
              .Bottom = 4};
  a.Rename = {.Preset = 0, .Pattern = "{Original_Name}-{Counter}", .Advanced = true};
  a.Destination = {
      .Folder = "/tmp/out", .RecentFolders = {"/tmp/out", "/tmp/old"}, .SameFolder = false};
  out.push_back(a);

  // State b stores one-document settings for both GIF and TIFF while only GIF is chosen. It also
  // keeps numbers in disabled resize and border pages, which must still be stored and read back.
  PanelState b;
  b.Format.Format = ifGif;
  SetGifAnimated(b.Format, true);
  b.Format.GifFrame = "250";
  b.Format.GifFileName = "anim";
  SetTiffInOneDoc(b.Format, true);
  b.Format.TiffFileName = "pages";
  b.Resize = {.Enabled = false,
              .ByPercent = false,
              .SizePresetIdx = 0,
              .Width = 3.413,
              .Height = 2.5,
              .Unit = suInches,
              .Resolution = 600,
              .Rule = 3,
              .Background = 0xFFFFFF,
              .Mode = 2,
              .Filter = 2,
              .Switch = false,
              .Advanced = false,
              .PercentPresetIdx = 0,
              .Percent = 25,
              .PercentFilter = 0};
  b.Border = {.Enabled = false,
              .Advanced = false,
              .Color = 0x123456,
              .Method = bmPercent,
              .Left = 50,
              .Right = 50,
              .Top = 50,
              .Bottom = 50};
  b.Rename = {.Preset = 2, .Pattern = "{Original_Name}_{Counter}", .Advanced = false};
  b.Correction = {.Brightness = 7, .Contrast = -1, .Saturation = -100, .BlurSharpen = 100};
  b.Destination = {.Folder = "", .RecentFolders = {}, .SameFolder = false};
  out.push_back(b);

  // State c uses the 9999-px width limit together with the low 75 DPI, and destination settings
  // with three recent folders.
  PanelState c;
  c.Format.Format = ifTga;
  c.Resize.Enabled = true;
  c.Resize.Width = 9999;
  c.Resize.Height = 1;
  c.Resize.Resolution = 75;
  c.Resize.Rule = 1;
  c.Destination = {.Folder = "/srv/pics", .RecentFolders = {"/a", "/b", "/c"}, .SameFolder = true};
  out.push_back(c);
  return out;
}

}  // namespace

class PanelSetTest : public QObject {
  Q_OBJECT

 private slots:
  // If this fails, QtTest skips every later slot, so none of them runs without the imaging layer.
  void initTestCase() { QVERIFY(imaging::initialize("ui_panel_set_test")); }

  void roundTripOfEveryPanel() {
    PanelSet set;
    set.pages()->show();
    int i = 0;
    for (const PanelState& want : roundTripStates()) {
      // A new spy for each state checks that setState() alone raises no user signal.
      QSignalSpy user(&set, &PanelSet::changedByUser);
      set.setState(want);
      QCOMPARE(user.count(), 0);  // a fill is not a user edit
      const PanelState got = set.state();
      // The state's index in each message tells which of the states differs.
      QVERIFY2(got.Format == want.Format, qPrintable(QString::number(i)));
      QVERIFY2(got.Resize == want.Resize, qPrintable(QString::number(i)));
      QVERIFY2(got.ImageWatermark == want.ImageWatermark, qPrintable(QString::number(i)));
      QVERIFY2(got.TextWatermark == want.TextWatermark, qPrintable(QString::number(i)));
      QVERIFY2(got.Correction == want.Correction, qPrintable(QString::number(i)));
      QVERIFY2(got.Border == want.Border, qPrintable(QString::number(i)));
      QVERIFY2(got.Rename == want.Rename, qPrintable(QString::number(i)));
      QVERIFY2(got.Destination == want.Destination, qPrintable(QString::number(i)));
      ++i;
    }
  }

  // The records a profile keeps: each written into the panels and read back is the same record.
  void profileRecordsThroughThePanels() {
    // For every state and every one of the eight formats, a profile record is built from the
    // state. It is applied over the panels' current state, written into the panels, read back and
    // turned into a record again. That second record must equal the first, so the panels keep
    // every field a profile stores.
    PanelSet set;
    set.pages()->show();
    int i = 0;
    for (PanelState source : roundTripStates()) {
      // A record for every format, with the options of this state.
      for (TImageFormat f : {ifJpg, ifBmp, ifPng, ifPdf, ifTga, ifTiff, ifGif, ifPsd}) {
        // source is a copy for this loop, so changing its format leaves roundTripStates()
        // untouched.
        source.Format.Format = f;
        const TProfile record = CreateProfile(source, "p");
        PanelState filled = set.state();
        ApplyProfile(record, filled);
        set.setState(filled);
        const TProfile back = CreateProfile(set.state(), "p");
        QVERIFY2(back == record, qPrintable(QStringLiteral("state %1 format %2").arg(i).arg(f)));
      }
      ++i;
    }
  }

  // The signal count rises by exactly one after each action. A control that fills another, such as
  // a slider and its number field, must still yield a single signal.
  void userEditsRaiseOneSignalEach() {
    PanelSet set;
    set.pages()->show();
    QSignalSpy user(&set, &PanelSet::changedByUser);
    click(set.formatPage()->formatButton(ifPng));
    QCOMPARE(user.count(), 1);
    set.correctionPage()->slider(CorrectionPage::Brightness)->setValue(20);
    QCOMPARE(user.count(), 2);
    click(set.correctionPage()->resetButton(CorrectionPage::Brightness));
    QCOMPARE(user.count(), 3);
    // The reset button sets brightness back to 0.
    QCOMPARE(set.state().Correction.Brightness, 0);
    set.showPage(piResize);
    click(set.resizePage()->enableBox());
    QCOMPARE(user.count(), 4);
    // A slider with its number field: one edit, whichever of them the user moves.
    set.showPage(piFormats);
    click(set.formatPage()->formatButton(ifJpg));
    QCOMPARE(user.count(), 5);
    auto* quality = set.formatPage()->findChild<QSpinBox*>("edt_jpgQuality");
    quality->setFocus();
    quality->selectAll();
    // With the old text selected, the single key "9" replaces it, giving one edit and a quality of
    // 9.
    QTest::keyClicks(quality, "9");
    QCOMPARE(user.count(), 6);
    QCOMPARE(set.state().Format.JpegQuality, 9);
    // Moving the slider also updates the number field to 70, and the two together raise only one
    // signal.
    set.formatPage()->findChild<QSlider*>("tkb_jpgQuality")->setValue(70);
    QCOMPARE(user.count(), 7);
    QCOMPARE(quality->value(), 70);
    set.correctionPage()->field(CorrectionPage::Contrast)->setValue(-15);
    QCOMPARE(user.count(), 8);
  }

  // Choosing PDF disables the resize box but leaves it checked. The state then reports no resize
  // (rtNone). Going back to JPEG enables it again and restores the by-size resize.
  void pdfDisablesResizeWithoutUncheckingAndJpegRestoresIt() {
    PanelSet set;
    set.pages()->show();
    set.showPage(piResize);
    click(set.resizePage()->enableBox());
    QVERIFY(set.resizePage()->enableBox()->isChecked());
    set.showPage(piFormats);
    click(set.formatPage()->formatButton(ifPdf));
    set.showPage(piResize);
    QVERIFY(!set.resizePage()->enableBox()->isEnabled());
    QVERIFY(set.resizePage()->enableBox()->isChecked());
    QVERIFY(!set.resizePage()->widthField()->isEnabled());
    // GetResizeInfo reads the state, not the box, so it gives rtNone even though the box stays
    // checked.
    QCOMPARE(GetResizeInfo(set.state()).ResizeType, rtNone);
    QCOMPARE(set.taskList()->caption(piResize), QStringLiteral("None"));
    set.showPage(piFormats);
    click(set.formatPage()->formatButton(ifJpg));
    QVERIFY(set.resizePage()->enableBox()->isEnabled());
    QVERIFY(set.resizePage()->enableBox()->isChecked());
    QVERIFY(set.resizePage()->widthField()->isEnabled());
    QCOMPARE(GetResizeInfo(set.state()).ResizeType, rtBySize);
    // Unchecked before PDF: still unchecked, controls off, after it.
    set.showPage(piResize);
    click(set.resizePage()->enableBox());
    set.showPage(piFormats);
    click(set.formatPage()->formatButton(ifPdf));
    click(set.formatPage()->formatButton(ifJpg));
    QVERIFY(!set.resizePage()->enableBox()->isChecked());
    QVERIFY(!set.resizePage()->widthField()->isEnabled());
  }

  // A one-document output (PDF in one document, or animated GIF) unchecks and disables the
  // same-folder box and disables the rename page. Clearing it enables both again, but the
  // same-folder box stays unchecked.
  void oneDocumentSwitchesTheSameFolderBoxAndTheRenamePanel() {
    PanelSet set;
    set.pages()->show();
    set.destinationControls()->bar()->show();
    QCheckBox* same = set.destinationControls()->bar()->sameFolderBox();
    click(same);
    QVERIFY(same->isChecked());
    click(set.formatPage()->formatButton(ifPdf));
    QCheckBox* inOne = boxNamed(set.formatPage(), "In one document");
    QVERIFY(inOne->isVisible());
    click(inOne);
    QVERIFY(inOne->isChecked());
    QVERIFY(!same->isChecked());
    QVERIFY(!same->isEnabled());
    QVERIFY(!set.renamePage()->isEnabled());
    // Turning on one-document output fills in "Untitled" as the PDF file name.
    QCOMPARE(set.state().Format.PdfFileName, QStringLiteral("Untitled"));
    click(boxNamed(set.formatPage(), "In one document"));
    QVERIFY(same->isEnabled());
    QVERIFY(!same->isChecked());  // stays unchecked
    QVERIFY(set.renamePage()->isEnabled());
    // Animated GIF: the same rule, with its own file name and frame delay.
    click(set.formatPage()->formatButton(ifGif));
    click(boxNamed(set.formatPage(), "Animated Gif"));
    QVERIFY(!same->isEnabled());
    QVERIFY(!set.renamePage()->isEnabled());
    // The animated GIF gets its own default frame delay of 100.
    QCOMPARE(set.state().Format.GifFrame, QStringLiteral("100"));
    // The box belongs to GIF: JPEG has no one-document output.
    click(set.formatPage()->formatButton(ifJpg));
    QVERIFY(same->isEnabled());
    QVERIFY(set.renamePage()->isEnabled());
  }

  // Row 0 of the task list is the "Task" header, so page p sits at row p + 1.
  void taskListCaptionsHintsAndPages() {
    PanelSet set;
    set.pages()->show();
    set.taskList()->show();
    TaskList* list = set.taskList();
    QCOMPARE(list->item(0)->text(), QStringLiteral("Task"));
    QCOMPARE(list->caption(piFormats), QStringLiteral("To Jpeg"));
    QCOMPARE(list->caption(piResize), QStringLiteral("None"));
    QVERIFY(!list->isActive(piResize));
    // By percent 50: "50%".
    set.showPage(piResize);
    click(set.resizePage()->enableBox());
    click(set.resizePage()->byPercentButton());
    set.resizePage()->percentField()->setValue(50);
    QCOMPARE(list->caption(piResize), QStringLiteral("50%"));
    QVERIFY(list->isActive(piResize));
    // Brightness 10, contrast 20, saturation 30.
    CorrectionPage* c = set.correctionPage();
    c->field(CorrectionPage::Brightness)->setValue(10);
    c->field(CorrectionPage::Contrast)->setValue(20);
    c->field(CorrectionPage::Saturation)->setValue(30);
    QCOMPARE(c->slider(CorrectionPage::Saturation)->value(), 30);
    // The caption shows the first line, then "\r......" to mark that more follows. The hint lists
    // every value on its own line.
    QCOMPARE(list->caption(piCorrections), QStringLiteral("Brightness: 10\r......"));
    QCOMPARE(list->hint(piCorrections),
             QStringLiteral("Brightness: 10\nContrast: 20\nSaturation: 30"));
    QVERIFY(list->item(piCorrections + 1)->text().startsWith("Corrections\nBrightness: 10\n"));
    for (auto row :
         {CorrectionPage::Brightness, CorrectionPage::Contrast, CorrectionPage::Saturation})
      click(c->resetButton(row));
    // A negative blur/sharpen value is shown as sharpening of its magnitude: -40 becomes "Sharpen:
    // 40".
    c->slider(CorrectionPage::BlurSharpen)->setValue(-40);
    QCOMPARE(list->caption(piCorrections), QStringLiteral("Sharpen: 40"));
    QCOMPARE(list->hint(piCorrections), QStringLiteral("Sharpen: 40"));
    // Choosing an entry shows its page.
    QSignalSpy shown(&set, &PanelSet::pageShown);
    // Choosing the border row, piBorder + 1, shows the border page and raises pageShown once.
    list->setCurrentRow(piBorder + 1);
    QCOMPARE(set.pages()->currentIndex(), static_cast<int>(piBorder));
    QCOMPARE(shown.count(), 1);
    // Showing a page by code also selects its row in the list.
    set.showPage(piRename);
    QCOMPARE(list->currentRow(), piRename + 1);
    // The rename caption keeps the first 12 characters of the pattern, then "...". The hint shows
    // the full preview.
    QCOMPARE(list->caption(piRename), QStringLiteral("{Original_Na..."));
    QCOMPARE(list->hint(piRename), QStringLiteral("{Original_Name}.jpg"));
  }

  // Without sources the line is empty. With a selected source it shows the output name and size. A
  // 90° turn swaps 400 × 300 to 300 × 400, and 50 % then gives 150 × 200.
  void outputInformationForATurnedEntry() {
    PanelSet set;
    set.pages()->show();
    QCOMPARE(set.outputInfoLabel()->text(), QString());
    PanelSources sources;
    sources.Items = {PanelSource{"/photos/beach.jpg", 400, 300, 90},
                     PanelSource{"/photos/town.jpg", 400, 300, 0}};
    sources.Selected = 0;
    set.setSources(sources);
    QCOMPARE(set.outputInfoLabel()->text(),
             QStringLiteral("Output file name: beach.jpg | Output image size: 300 x 400 pixel"));
    // Half size by percent, as PNG.
    set.showPage(piResize);
    click(set.resizePage()->enableBox());
    click(set.resizePage()->byPercentButton());
    set.resizePage()->percentField()->setValue(50);
    set.showPage(piFormats);
    click(set.formatPage()->formatButton(ifPng));
    QCOMPARE(set.outputInfoLabel()->text(),
             QStringLiteral("Output file name: beach.png | Output image size: 150 x 200 pixel"));
    // The unturned town photo at 50 % is 400 × 300 halved, 200 × 150. Its name takes the PNG
    // extension too.
    sources.Selected = 1;
    set.setSources(sources);
    QCOMPARE(set.outputInfoLabel()->text(),
             QStringLiteral("Output file name: town.png | Output image size: 200 x 150 pixel"));
  }

  // The panel set follows the model and the selection. After binding, no item is current, so
  // Selected is -1 and the line is empty.
  void followsTheImageList() {
    QTemporaryDir dir;
    const QString a = dir.filePath("first.png"), b = dir.filePath("second.png");
    QVERIFY(QImage(60, 40, QImage::Format_RGB32).save(a));
    QVERIFY(QImage(30, 50, QImage::Format_RGB32).save(b));
    ImageListModel model;
    QItemSelectionModel selection(&model);
    SilentListProgress progress;
    model.AddImages(
        TAddImageInfo{.Mode = mdAddSelected, .ImageFiles = {a, b}, .Dir = {}, .Recursive = false},
        progress, nullptr);
    QCOMPARE(model.count(), 2);
    PanelSet set;
    set.bindImageList(&model, &selection);
    QCOMPARE(set.sources().Items.size(), std::size_t{2});
    QCOMPARE(set.sources().Selected, -1);
    QCOMPARE(set.outputInfoLabel()->text(), QString());
    selection.setCurrentIndex(model.index(1), QItemSelectionModel::ClearAndSelect);
    // Selecting row 1 shows the 30 × 50 image with the default JPEG extension.
    QCOMPARE(set.outputInfoLabel()->text(),
             QStringLiteral("Output file name: second.jpg | Output image size: 30 x 50 pixel"));
    // A 90° rotation in the model swaps its size to 50 × 30 at once.
    model.AddRotation(1, 90);
    QCOMPARE(set.outputInfoLabel()->text(),
             QStringLiteral("Output file name: second.jpg | Output image size: 50 x 30 pixel"));
    // Removing every image empties the sources and clears the line.
    model.RemoveImages(mdRemoveAll);
    QCOMPARE(set.sources().Items.size(), std::size_t{0});
    QCOMPARE(set.outputInfoLabel()->text(), QString());
  }

  void borderConvertsWithTheSizeTheEngineUses() {
    // 2000 x 1000 by size 1000 x 1000 Center: the engine takes percentages of the resampled
    // 1000 x 500, not of the 1000 x 1000 frame.
    PanelSet set;
    set.pages()->show();
    PanelState s;
    s.Resize.Enabled = true;
    s.Resize.Width = 1000;
    s.Resize.Height = 1000;
    s.Resize.Rule = 2;
    s.Border = {.Enabled = true,
                .Advanced = true,
                .Method = bmPixel,
                .Left = 100,
                .Right = 100,
                .Top = 100,
                .Bottom = 100};
    // The state is set before the sources. The conversion must use the resized output size of the
    // source set afterwards.
    set.setState(s);
    set.setSources(PanelSources{.Items = {PanelSource{"/x.jpg", 2000, 1000, 0}}, .Selected = 0});
    set.borderPage()->advancedMethod()->setCurrentIndex(bmPercent);
    // Fitting 2000 × 1000 into 1000 × 1000 gives 1000 × 500. So 100 px is 10 % of the width and 20
    // % of the height.
    QCOMPARE(set.borderPage()->sideField(0)->value(), 10);
    QCOMPARE(set.borderPage()->sideField(2)->value(), 20);
  }

  // A page is replaced through setPage(). The new page must be filled from the set's existing
  // state, and its edited signal must reach changedByUser.
  void addingAPage() {
    PanelSet set;
    PanelState s;
    s.TextWatermark.Enabled = true;
    s.TextWatermark.Text = {"kept"};
    set.setState(s);
    struct Page : PanelPage {
      QLineEdit* text = new QLineEdit(this);
      void readInto(PanelState& st) const override { st.TextWatermark.Text = {text->text()}; }
      void fillFrom(const PanelState& st) override {
        // Inside fillFrom the page holds a FillGuard, so filling the line edit is not taken for a
        // user edit.
        FillGuard guard(*this);
        text->setText(st.TextWatermark.Text.join(' '));
      }
    };
    auto* page = new Page;
    // textEdited fires only for typing, not for setText(), so the fill raises no edit.
    connect(page->text, &QLineEdit::textEdited, page, [page] { emit page->edited(); });
    set.setPage(piWatermark, page);
    QCOMPARE(set.page(piWatermark), page);
    QCOMPARE(set.pages()->widget(piWatermark), page);
    QCOMPARE(page->text->text(), QStringLiteral("kept"));  // filled from the set's state
    QSignalSpy user(&set, &PanelSet::changedByUser);
    page->text->setFocus();
    // After setText() the caret is at the end, so the typed "!" is appended, giving "kept!".
    QTest::keyClicks(page->text, "!");
    QCOMPARE(user.count(), 1);
    QCOMPARE(set.state().TextWatermark.Text, QStringList{"kept!"});
  }
};

// As in the other test file, QTEST_MAIN builds the application and the moc include serves the
// Q_OBJECT class declared here.
QTEST_MAIN(PanelSetTest)
#include "panel_set_test.moc"
