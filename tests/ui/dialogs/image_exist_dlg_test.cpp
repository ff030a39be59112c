// The "Can't Add These Images" report: rows of existing files, then invalid ones, with their
// types; singular texts for one row; OK, Esc and closing end it.
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "dialog_test_util.h"
#include "dialogs/image_exist_dlg.h"
#include "dialogs/window_add_report.h"
#include "dialogs/window_progress.h"
#include "image_list_model.h"
#include "imaging.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

namespace {
// Collects column c of every top-level row in display order, so a whole column can be checked with
// one QCOMPARE.
QStringList column(QTreeWidget* list, int c) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(c);
  return texts;
}
}  // namespace

class ImageExistDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // Imaging is set up once for all test functions; cleanupTestCase shuts it down after the last
  // one.
  void initTestCase() { QVERIFY(imaging::initialize("image_exist_dlg_test")); }
  void cleanupTestCase() { imaging::shutdown(); }

  void existingThenInvalid() {
    TimageExistDlg dlg;
    // The existing names are given as b then a. The expected rows keep that order, existing names
    // first and then invalid ones, so the list is not sorted by name.
    dlg.FillFileList({QStringLiteral("/p/b.jpg"), QStringLiteral("/p/a.jpg")},
                     {QStringLiteral("http://example.com/<x>.png")});
    QTreeWidget* list = dlg.list();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("File name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Type"));
    QCOMPARE(column(list, 0), (QStringList{"/p/b.jpg", "/p/a.jpg", "http://example.com/<x>.png"}));
    QCOMPARE(column(list, 1), (QStringList{"Existing image", "Existing image", "Invalid image"}));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Can't Add These Images"));
    QCOMPARE(dlg.labelText(), QStringLiteral("Can't add these images to image list."));

    // Clicking a column header does not reorder the rows.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QHeaderView* header = list->header();
    // The click lands 10 pixels into the first header section. If sorting by click were on, a.jpg
    // would move to the top; the unchanged column shows the order stays as filled.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + 10, header->height() / 2));
    QCOMPARE(column(list, 0), (QStringList{"/p/b.jpg", "/p/a.jpg", "http://example.com/<x>.png"}));
  }

  // One row from either list is enough for the singular caption and label. The type column shows
  // which list the row came from.
  void oneRowIsSingular_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("invalid");
    QTest::addColumn<QString>("type");
    QTest::newRow("one invalid") << QStringList{} << QStringList{"/p/broken.jpg"}
                                 << "Invalid image";
    QTest::newRow("one existing") << QStringList{"/p/a.jpg"} << QStringList{} << "Existing image";
  }
  void oneRowIsSingular() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, invalid);
    QFETCH(QString, type);
    TimageExistDlg dlg;
    dlg.FillFileList(existing, invalid);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Can't Add This Image"));
    QCOMPARE(dlg.labelText(), QStringLiteral("Can't add this image to image list."));
    QCOMPARE(column(dlg.list(), 1), QStringList{type});
  }

  // Refilling replaces the rows; two rows take the plural forms again.
  void refillReplaces() {
    TimageExistDlg dlg;
    // The first fill shows one row. The second fill must replace it: "x" is gone, and with two
    // rows the plural texts come back.
    dlg.FillFileList({}, {QStringLiteral("x")});
    dlg.FillFileList({QStringLiteral("a")}, {QStringLiteral("b")});
    QCOMPARE(column(dlg.list(), 0), (QStringList{"a", "b"}));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Can't Add These Images"));
  }

  // Adding to the image list through the window's progress and report: the progress window shows
  // "Loading...", the report lists the file already in the list, then the unreadable one.
  void addingImagesReportsThroughTheWindow() {
    // Two valid PNGs and one file of non-image bytes, all inside a temporary folder that is
    // removed when the test ends.
    QTemporaryDir dir;
    QStringList good;
    for (const char* name : {"one.png", "two.png"}) {
      QImage image(32, 24, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      good << dir.filePath(QString::fromLatin1(name));
      QVERIFY(image.save(good.last()));
    }
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    ImageListModel model;
    WindowProgress progress;
    WindowAddReport report;
    TAddImageInfo first;
    first.Mode = mdAddSelected;
    first.ImageFiles = {good[0]};
    // The first add puts one.png into the model, so that the second add finds it already present.
    QCOMPARE(model.AddImages(first, progress, &report).Added, 1);

    QStringList names, types;
    QString caption;
    // Armed before the second AddImages, because the report opens modally inside that call. Return
    // closes it so AddImages can return.
    onNextModal<TimageExistDlg>([&](TimageExistDlg* d) {
      caption = d->windowTitle();
      names = column(d->list(), 0);
      types = column(d->list(), 1);
      QTest::keyClick(d, Qt::Key_Return);
    });
    QStringList texts;
    // An interval of 0 fires on each pass of the event loop, including the nested loops run during
    // AddImages, so every distinct tip the progress window shows is recorded.
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      if (TprocessDlg* dlg = progress.dialog(); dlg && !texts.contains(dlg->tipText()))
        texts << dlg->tipText();
    });
    probe.start();
    TAddImageInfo second;
    second.Mode = mdAddSelected;
    // good[0] is already in the list, broken is unreadable and good[1] is new. So exactly one file
    // is added, and the model's count goes from 1 to 2.
    second.ImageFiles = {good[0], broken, good[1]};
    const ImageListModel::AddResult result = model.AddImages(second, progress, &report);
    probe.stop();
    QCOMPARE(result.Added, 1);
    QCOMPARE(model.count(), 2);
    QCOMPARE(caption, QStringLiteral("Can't Add These Images"));
    // Only the two rejected files are listed: the existing one before the invalid one.
    QCOMPARE(names.size(), 2);
    QVERIFY(names[0].endsWith(QStringLiteral("one.png")));
    QVERIFY(names[1].endsWith(QStringLiteral("broken.jpg")));
    QCOMPARE(types, (QStringList{"Existing image", "Invalid image"}));
    QVERIFY2(texts.contains(QStringLiteral("Loading...")), qPrintable(texts.join(u',')));
    QVERIFY(progress.dialog() == nullptr);
  }

  // Four ways to end the report; each must leave it hidden once exec returns.
  void endings_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"ok", "enter", "esc", "close"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }
  void endings() {
    QFETCH(QString, how);
    TimageExistDlg dlg;
    dlg.FillFileList({QStringLiteral("a")}, {});
    onNextModal<TimageExistDlg>([how](TimageExistDlg* d) {
      if (how == QLatin1String("ok"))
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btn_Ok")), Qt::LeftButton);
      else if (how == QLatin1String("enter"))
        QTest::keyClick(d, Qt::Key_Return);
      else if (how == QLatin1String("esc"))
        QTest::keyClick(d, Qt::Key_Escape);
      else
        d->close();
    });
    // The return value is not checked, because the four endings need not agree on it; only the
    // hiding is checked.
    dlg.exec();
    QVERIFY(!dlg.isVisible());
  }
};

QTEST_MAIN(ImageExistDlgTest)
#include "image_exist_dlg_test.moc"
