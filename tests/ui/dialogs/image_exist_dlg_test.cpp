// The "Can't Add These Images" report: rows of existing files, then invalid ones, with their
// types; singular texts for one row; OK, Esc and closing end it.
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "dialog_test_util.h"
#include "dialogs/image_exist_dlg.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

namespace {
QStringList column(QTreeWidget* list, int c) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(c);
  return texts;
}
}  // namespace

class ImageExistDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void existingThenInvalid() {
    TimageExistDlg dlg;
    dlg.FillFileList({QStringLiteral("/p/b.jpg"), QStringLiteral("/p/a.jpg")},
                     {QStringLiteral("http://example.com/<x>.png")});
    QTreeWidget* list = dlg.list();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("File name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Type"));
    QCOMPARE(column(list, 0), (QStringList{"/p/b.jpg", "/p/a.jpg", "http://example.com/<x>.png"}));
    QCOMPARE(column(list, 1),
             (QStringList{"Existing image", "Existing image", "Invalid image"}));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Can't Add These Images"));
    QCOMPARE(dlg.labelText(), QStringLiteral("Can't add these images to image list."));

    // Clicking a column header does not reorder the rows.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + 10, header->height() / 2));
    QCOMPARE(column(list, 0), (QStringList{"/p/b.jpg", "/p/a.jpg", "http://example.com/<x>.png"}));
  }

  void oneRowIsSingular_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("invalid");
    QTest::addColumn<QString>("type");
    QTest::newRow("one invalid") << QStringList{} << QStringList{"/p/broken.jpg"} << "Invalid image";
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
    dlg.FillFileList({}, {QStringLiteral("x")});
    dlg.FillFileList({QStringLiteral("a")}, {QStringLiteral("b")});
    QCOMPARE(column(dlg.list(), 0), (QStringList{"a", "b"}));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Can't Add These Images"));
  }

  void endings_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"ok", "enter", "esc", "close"}) QTest::newRow(how) << QString::fromLatin1(how);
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
    dlg.exec();
    QVERIFY(!dlg.isVisible());
  }
};

QTEST_MAIN(ImageExistDlgTest)
#include "image_exist_dlg_test.moc"
