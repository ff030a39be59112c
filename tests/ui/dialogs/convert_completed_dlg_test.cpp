// The completion window: its texts, the variant for outputs beside the sources, the answers and
// the "Don't show" box.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/convert_completed_dlg.h"
#include "dialogs/dialog_rules.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

// Each slot builds its own TconvertCompletedDlg, so no answer or check box state carries over from
// one test to the next.
class ConvertCompletedDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void texts() {
    TconvertCompletedDlg dlg;
    dlg.Initialize(CompletionInfoText(3, 4));
    dlg.show();
    // Waits until the window is actually exposed, so the visibility and text checks below run
    // against a dialog that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Convertion Is Completed"));
    QCOMPARE(dlg.infoText(), QStringLiteral("3/4 image(s) are converted."));
    QCOMPARE(dlg.questionLabel()->text(), QStringLiteral("Do you want to open the folder?"));
    QVERIFY(dlg.questionLabel()->isVisible());
    QCOMPARE(dlg.yesButton()->text(), QStringLiteral("&Yes"));
    QCOMPARE(dlg.noButton()->text(), QStringLiteral("&No"));
    QCOMPARE(dlg.dontShowBox()->text(), QStringLiteral("Don't show when conversion completed"));
    QVERIFY(!dlg.dontShowBox()->isChecked());
    // With the box left unticked, AlwaysShow stays true; the answers test checks the same link
    // after every way of closing.
    QVERIFY(dlg.AlwaysShow());
  }

  // Outputs beside their sources: no folder to open, so no question, one "OK", a lower window.
  void sameFolderVariant() {
    // This dialog keeps the folder question and serves only as the height reference for the
    // comparison further down.
    TconvertCompletedDlg full;
    full.Initialize(CompletionInfoText(5, 5));
    full.show();
    TconvertCompletedDlg dlg;
    dlg.Initialize(CompletionInfoText(5, 5));
    // HideFolderQuestion is called after Initialize and before show, the same order the gallery
    // test uses.
    dlg.HideFolderQuestion();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(!dlg.yesButton()->isVisible());
    QVERIFY(!dlg.questionLabel()->isVisible());
    QCOMPARE(dlg.noButton()->text(), QStringLiteral("OK"));
    QVERIFY(dlg.dontShowBox()->isVisible());
    // Removing the question and the Yes button must shrink the window, not just leave a blank area
    // in it.
    QVERIFY(dlg.height() < full.height());
    // The dialog is hidden before exec so that exec shows it again as a modal, which is what
    // onNextModal waits for.
    dlg.hide();
    onNextModal<TconvertCompletedDlg>(
        [](TconvertCompletedDlg* d) { QTest::keyClick(d, Qt::Key_Return); });
    // Return presses the remaining button, now labelled "OK", and that button still answers mrNo
    // rather than mrYes.
    QCOMPARE(dlg.exec(), mrNo);
  }

  // "how" picks the way to answer, "dontShow" says whether the check box is clicked first, and
  // "expected" is what exec must return. Enter gives mrYes, the same as clicking Yes, while Esc
  // and closing the window both give mrNo.
  void answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("dontShow");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes") << "yes" << false << mrYes;
    QTest::newRow("Enter") << "enter" << false << mrYes;
    QTest::newRow("No, don't show again") << "no" << true << mrNo;
    QTest::newRow("Esc") << "esc" << false << mrNo;
    QTest::newRow("close") << "close" << true << mrNo;
  }
  void answers() {
    QFETCH(QString, how);
    QFETCH(bool, dontShow);
    QFETCH(int, expected);
    TconvertCompletedDlg dlg;
    dlg.Initialize(CompletionInfoText(1, 2));
    onNextModal<TconvertCompletedDlg>([how, dontShow](TconvertCompletedDlg* d) {
      // The click lands at a fixed point near the box's top-left corner instead of at the widget's
      // centre.
      if (dontShow) QTest::mouseClick(d->dontShowBox(), Qt::LeftButton, {}, QPoint(6, 6));
      if (how == QLatin1String("yes"))
        QTest::mouseClick(d->yesButton(), Qt::LeftButton);
      else if (how == QLatin1String("no"))
        QTest::mouseClick(d->noButton(), Qt::LeftButton);
      else if (how == QLatin1String("enter"))
        QTest::keyClick(d, Qt::Key_Return);
      else if (how == QLatin1String("esc"))
        QTest::keyClick(d, Qt::Key_Escape);
      else
        d->close();
    });
    QCOMPARE(dlg.exec(), expected);
    // AlwaysShow follows the box whatever closed the dialog. In the "close" row the box is ticked
    // and the window closed, so the result is mrNo and AlwaysShow is false.
    QCOMPARE(dlg.AlwaysShow(), !dontShow);
  }
};

QTEST_MAIN(ConvertCompletedDlgTest)
#include "convert_completed_dlg_test.moc"
