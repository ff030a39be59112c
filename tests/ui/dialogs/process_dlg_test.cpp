// The progress window: texts, steps, Cancel with and without the stop confirmation, Esc and the
// close button as Cancel; and WindowProgress driving it from a real conversion.
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/process_dlg.h"
#include "dialogs/window_progress.h"
#include "image_manager.h"
#include "imaging.h"
#include "scripted_interaction.h"

using namespace talvenor;
using talvenor::test::answerNextMessageBox;
using talvenor::test::SeenBox;

class ProcessDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("process_dlg_test")); }
  void cleanupTestCase() { imaging::shutdown(); }

  void texts_data() {
    QTest::addColumn<QString>("text");
    for (const char* t :
         {"Converting...", "Analysing...", "Loading...", "Downloading...", "Rotating..."})
      QTest::newRow(t) << QString::fromLatin1(t);
  }
  // Each operation's text is the caption and the tip; the gauge counts steps out of `count`.
  void texts() {
    QFETCH(QString, text);
    TprocessDlg dlg;
    dlg.InitDialog(7, text);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), text);
    QCOMPARE(dlg.tipText(), text);
    QCOMPARE(dlg.progressMaximum(), 7);
    QCOMPARE(dlg.progressValue(), 0);
    QVERIFY(!dlg.IsCancel());
    dlg.ProgressBarStep(1);
    dlg.ProgressBarStep(2);
    QCOMPARE(dlg.progressValue(), 3);
    dlg.SetProgressMaxValue(10);
    dlg.SetProgressValue(9);
    QCOMPARE(dlg.progressValue(), 9);
    dlg.ProgressBarStep(5);  // never beyond the end
    QCOMPARE(dlg.progressValue(), 10);
    // A second run in the same window starts afresh.
    dlg.SetCancelClick(true);
    dlg.InitDialog(3, text);
    QVERIFY(!dlg.IsCancel());
    QCOMPARE(dlg.progressValue(), 0);
    QCOMPARE(dlg.progressMaximum(), 3);
  }

  // Not a conversion: Cancel, Esc and the close button stop at once, without a question; the
  // window stays until its owner frees it.
  void cancelWithoutConfirmation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    for (const char* t : {"Loading...", "Analysing...", "Downloading...", "Rotating..."})
      for (const char* how : {"button", "esc", "close"})
        QTest::addRow("%s %s", t, how) << QString::fromLatin1(t) << QString::fromLatin1(how);
  }
  void cancelWithoutConfirmation() {
    QFETCH(QString, text);
    QFETCH(QString, how);
    TprocessDlg dlg;
    dlg.InitDialog(4, text);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QSignalSpy spy(&dlg, &TprocessDlg::cancelRequested);
    press(dlg, how);
    QVERIFY(dlg.IsCancel());
    QCOMPARE(spy.count(), 1);
    QVERIFY(dlg.isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // A conversion asks first: No leaves the run going and the window shown, Yes stops and hides.
  void cancelConversionAsks_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"button", "esc", "close"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }
  void cancelConversionAsks() {
    QFETCH(QString, how);
    TprocessDlg dlg;
    dlg.InitDialog(4, QStringLiteral("Converting..."));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    SeenBox seen;
    answerNextMessageBox(QMessageBox::No, &seen);
    press(dlg, how);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Are you sure you want to stop converting?"));
    QCOMPARE(seen.caption, QStringLiteral("Talvenor"));
    QVERIFY(!dlg.IsCancel());
    QVERIFY(dlg.isVisible());

    SeenBox again;
    answerNextMessageBox(QMessageBox::Yes, &again);
    press(dlg, how);
    QVERIFY(again.shown);
    QVERIFY(dlg.IsCancel());
    QVERIFY(!dlg.isVisible());
  }

  // WindowProgress opens the window at begin, steps it per source and frees it at end.
  void windowProgressFollowsARun() {
    QTemporaryDir dir;
    const QStringList src = makeSources(dir, 3);
    TConvertInfo job = perFileJob(dir, src);
    ScriptedInteraction prompter;
    WindowProgress progress;
    TPBImageManager engine(&prompter, &progress);

    int maximum = -1, steps = 0;
    QString caption;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      if (TprocessDlg* dlg = progress.dialog()) {
        maximum = dlg->progressMaximum();
        steps = std::max(steps, dlg->progressValue());
        caption = dlg->windowTitle();
      }
    });
    probe.start();
    const TConvertReturnInfo result = engine.ConvertImages(job);
    probe.stop();
    QCOMPARE(result.Converted, 3);
    QCOMPARE(caption, QStringLiteral("Converting..."));
    QCOMPARE(maximum, 3);
    QVERIFY(steps >= 2);
    QVERIFY(progress.dialog() == nullptr);
    for (const QString& out : job.DesFiles) QVERIFY2(QFileInfo::exists(out), qPrintable(out));
  }

  // Esc in the progress window of a running conversion asks; Yes stops the run early.
  void escStopsARunAfterConfirmation() {
    QTemporaryDir dir;
    const QStringList src = makeSources(dir, 40);
    TConvertInfo job = perFileJob(dir, src);
    ScriptedInteraction prompter;
    WindowProgress progress;
    TPBImageManager engine(&prompter, &progress);

    bool pressed = false;
    QTimer presser;
    presser.setInterval(0);
    connect(&presser, &QTimer::timeout, [&] {
      TprocessDlg* dlg = progress.dialog();
      if (pressed || !dlg || dlg->progressValue() < 2) return;
      pressed = true;
      answerNextMessageBox(QMessageBox::Yes);
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    presser.start();
    const TConvertReturnInfo result = engine.ConvertImages(job);
    presser.stop();
    QVERIFY(pressed);
    QVERIFY2(result.Converted < 40, qPrintable(QString::number(result.Converted)));
    QVERIFY(progress.dialog() == nullptr);
  }

  // Closing the main window during a run asks through askStop, as the Cancel button does.
  void askStopAsksForConversions() {
    WindowProgress progress;
    QVERIFY(progress.askStop());  // nothing running
    progress.begin(5, QStringLiteral("Converting..."));
    answerNextMessageBox(QMessageBox::No);
    QVERIFY(!progress.askStop());
    QVERIFY(!progress.isCancelled());
    answerNextMessageBox(QMessageBox::Yes);
    QVERIFY(progress.askStop());
    QVERIFY(progress.isCancelled());
    progress.end();
    progress.begin(5, QStringLiteral("Downloading..."));
    QVERIFY(progress.askStop());  // no question outside conversions
    QVERIFY(progress.isCancelled());
    progress.end();
  }

 private:
  static void press(TprocessDlg& dlg, const QString& how) {
    if (how == QLatin1String("button"))
      QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("esc"))
      QTest::keyClick(&dlg, Qt::Key_Escape);
    else
      QVERIFY(!dlg.close());  // the close button: refused, it means Cancel
  }

  static QStringList makeSources(const QTemporaryDir& dir, int n) {
    QStringList paths;
    for (int i = 0; i < n; ++i) {
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(QColor(20 * (i % 12), 90, 140));
      const QString path = dir.filePath(QStringLiteral("src%1.png").arg(i));
      image.save(path);
      paths << path;
    }
    return paths;
  }

  static TConvertInfo perFileJob(const QTemporaryDir& dir, const QStringList& src) {
    TConvertInfo job;
    job.Format = ifJpg;
    job.SrcFiles = src;
    for (int i = 0; i < src.size(); ++i)
      job.DesFiles << dir.filePath(QStringLiteral("out%1.jpg").arg(i));
    job.ImageCount = static_cast<int>(src.size());
    return job;
  }
};

QTEST_MAIN(ProcessDlgTest)
#include "process_dlg_test.moc"
