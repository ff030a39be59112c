// The same-name window and WindowPrompter: caption and tips, the fitted file name, "Apply to all"
// only when asked, each button's answer, Enter = Rename, Esc and close = Cancel; the engine's
// message boxes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/same_name_msg_dlg.h"
#include "dialogs/window_prompter.h"
#include "job_assembly.h"

using namespace talvenor;
using talvenor::test::answerNextMessageBox;
using talvenor::test::onNextModal;
using talvenor::test::SeenBox;

namespace {
// Returns the push button with the given object name, searching all of the dialog's descendants.
QPushButton* button(QWidget* dlg, const char* name) {
  return dlg->findChild<QPushButton*>(QString::fromLatin1(name));
}
}  // namespace

class SameNameMsgDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // The two tips the dialog is given: a clash on disk, and a clash within the conversion list.
  void captionAndTips_data() {
    QTest::addColumn<QString>("tip");
    QTest::newRow("on disk") << QStringLiteral("The file already exists");
    QTest::newRow("in list") << QStringLiteral("The file already exists in conversion list");
  }
  void captionAndTips() {
    QFETCH(QString, tip);
    TSameNameMsgDlg dlg;
    dlg.Initialize(tip, true);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Such A File Already Exists"));
    QCOMPARE(dlg.tipText(), tip);
    const QStringList texts = {
        button(&dlg, "btn_Rename")->text(), button(&dlg, "btn_Overwrite")->text(),
        button(&dlg, "btn_Skip")->text(), button(&dlg, "btn_Cancel")->text()};
    // "&" marks the mnemonic letter of Rename, Overwrite and Skip; Cancel has none.
    QCOMPARE(texts, (QStringList{"&Rename", "&Overwrite", "&Skip", "Cancel"}));
  }

  void shortPathOneLineUnchanged() {
    TSameNameMsgDlg dlg;
    dlg.Initialize(QStringLiteral("The file already exists"), false);
    // A short path fits on one line and is shown unchanged, with its markup and "&" as literal
    // text.
    const QString path = QStringLiteral("/home/ann/Pictures/<b>holiday</b> & more.jpg");
    dlg.SetFileName(path);
    QCOMPARE(dlg.fileNameText(), path);
    QCOMPARE(dlg.fileNameLabel()->textFormat(), Qt::PlainText);
  }

  // About three label widths: two lines, each fitting the label, the second ending in "...".
  void longPathTwoLines() {
    TSameNameMsgDlg dlg;
    dlg.Initialize(QStringLiteral("The file already exists"), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLabel* label = dlg.fileNameLabel();
    const QFontMetrics metrics = label->fontMetrics();
    // The path grows by "/folder" plus its current length until it is at least three label widths
    // wide. "/data" has 5 characters, so the first piece added is "/folder5".
    QString path = QStringLiteral("/data");
    while (metrics.horizontalAdvance(path) < 3 * label->width())
      path += QStringLiteral("/folder%1").arg(path.size());
    path += QStringLiteral("/picture.jpg");
    dlg.SetFileName(path);

    // The first line is the start of the path. The second line is cut short with "...", so the
    // path never wraps onto a third line.
    const QStringList lines = dlg.fileNameText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(path.startsWith(lines[0]));
    QVERIFY(lines[1].endsWith(QStringLiteral("...")));
    for (const QString& line : lines)
      QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
    // Both lines are inside the label, nothing cut at the bottom.
    QVERIFY(2 * metrics.lineSpacing() <= label->contentsRect().height());
    // The tooltip carries the full path, including the end that was cut from the shown text.
    QVERIFY(label->toolTip().contains(QStringLiteral("picture.jpg")));
  }

  void applyToAllOnlyWhenAsked() {
    TSameNameMsgDlg hidden;
    hidden.Initialize(QStringLiteral("The file already exists"), false);
    hidden.show();
    QVERIFY(!hidden.applyToAllBox()->isVisible());
    // Ticking the box while it is hidden does not count: GetApplyToALL reports only a box that is
    // visible and checked.
    hidden.applyToAllBox()->setChecked(true);  // a hidden box never counts
    QVERIFY(!hidden.GetApplyToALL());

    TSameNameMsgDlg shown;
    shown.Initialize(QStringLiteral("The file already exists"), true);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QVERIFY(shown.applyToAllBox()->isVisible());
    QVERIFY(!shown.applyToAllBox()->isChecked());
    QVERIFY(!shown.GetApplyToALL());
    // (6, 6) is near the box's left edge, where its indicator is, so the click toggles it.
    QTest::mouseClick(shown.applyToAllBox(), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(shown.GetApplyToALL());
  }

  // Keypad Enter and main Return both answer Rename. Esc and the close button answer Cancel.
  void answers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter") << "enter" << mrRename;
    QTest::newRow("Return") << "return" << mrRename;
    QTest::newRow("Rename") << "btn_Rename" << mrRename;
    QTest::newRow("Overwrite") << "btn_Overwrite" << mrOverwrite;
    QTest::newRow("Skip") << "btn_Skip" << mrSkip;
    QTest::newRow("Cancel") << "btn_Cancel" << mrCancel;
    QTest::newRow("Esc") << "esc" << mrCancel;
    QTest::newRow("close") << "close" << mrCancel;
  }
  void answers() {
    QFETCH(QString, action);
    QFETCH(int, expected);
    TSameNameMsgDlg dlg;
    dlg.Initialize(QStringLiteral("The file already exists"), true);
    dlg.SetFileName(QStringLiteral("/tmp/a.jpg"));
    // The action is a key name, "close", or otherwise a button's object name.
    onNextModal<TSameNameMsgDlg>([action](TSameNameMsgDlg* d) {
      if (action == QLatin1String("enter"))
        QTest::keyClick(d, Qt::Key_Enter);
      else if (action == QLatin1String("return"))
        QTest::keyClick(d, Qt::Key_Return);
      else if (action == QLatin1String("esc"))
        QTest::keyClick(d, Qt::Key_Escape);
      else if (action == QLatin1String("close"))
        d->close();
      else
        QTest::mouseClick(button(d, action.toLatin1().constData()), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), expected);
  }

  // Walks the focus chain from Rename, keeping only widgets that take focus and are not labels.
  // Five stops must come in this order.
  void tabOrder() {
    TSameNameMsgDlg dlg;
    dlg.Initialize(QStringLiteral("The file already exists"), true);
    QStringList order;
    QWidget* w = button(&dlg, "btn_Rename");
    for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
      while (w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w)) w = w->nextInFocusChain();
      order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"btn_Rename", "btn_Overwrite", "btn_Skip", "btn_Cancel",
                                 "cb_applytoall"}));
  }

  // The engine's same-name question through WindowPrompter.
  void prompterAsksSameName() {
    // askSameName shows the dialog modally and returns the button pressed together with the box's
    // state.
    WindowPrompter prompter;
    QString shownTip, shownName;
    bool boxVisible = true;
    onNextModal<TSameNameMsgDlg>([&](TSameNameMsgDlg* d) {
      shownTip = d->tipText();
      shownName = d->fileNameText();
      boxVisible = d->applyToAllBox()->isVisible();
      QTest::mouseClick(button(d, "btn_Skip"), Qt::LeftButton);
    });
    // false hides "Apply to all", so ApplyToAll comes back false with Skip.
    SameNameAnswer answer = prompter.askSameName(QStringLiteral("The file already exists"),
                                                 QStringLiteral("/out/x.png"), false);
    QCOMPARE(answer.Choice, mrSkip);
    QVERIFY(!answer.ApplyToAll);
    QCOMPARE(shownTip, QStringLiteral("The file already exists"));
    QCOMPARE(shownName, QStringLiteral("/out/x.png"));
    QVERIFY(!boxVisible);

    // Closing answers Cancel, yet a ticked, visible box is still reported in ApplyToAll.
    onNextModal<TSameNameMsgDlg>([&](TSameNameMsgDlg* d) {
      d->applyToAllBox()->setChecked(true);
      d->close();
    });
    answer = prompter.askSameName(QStringLiteral("The file already exists in conversion list"),
                                  QStringLiteral("/out/x.png"), true);
    QCOMPARE(answer.Choice, mrCancel);
    QVERIFY(answer.ApplyToAll);
  }

  // The window's naming of a job asks through the dialog: with "Apply to all" ticked on the first
  // clash, Rename answers the second one too, without a second window.
  void jobNamingAsksOnceWithApplyToAll() {
    // Empty sources a.png and b.png, with out/a.jpg and out/b.jpg already present. Naming by the
    // original name therefore clashes for both.
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QStringList sources;
    for (const char* name : {"a", "b"}) {
      const QString src = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
      QFile(src).open(QIODevice::WriteOnly);
      QFile(out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".jpg"))
          .open(QIODevice::WriteOnly);
      sources << src;
    }
    TConvertInfo job;
    job.Format = ifJpg;
    job.PreNameIdx = rpOriginalName;
    job.DesFolder = out;
    WindowPrompter prompter;
    int windows = 0;
    QString tip;
    bool boxShown = false;
    // onNextModal answers a single window. windows confirms that the second clash was settled by
    // "Apply to all" without opening another one.
    onNextModal<TSameNameMsgDlg>([&](TSameNameMsgDlg* d) {
      ++windows;
      tip = d->tipText();
      boxShown = d->applyToAllBox()->isVisible();
      QTest::mouseClick(d->applyToAllBox(), Qt::LeftButton, {}, QPoint(6, 6));
      QTest::keyClick(d, Qt::Key_Return);  // Rename
    });
    const QStringList outputs = GetOutputFileNames(sources, job, NamingOptions{}, prompter);
    QCOMPARE(windows, 1);
    QCOMPARE(tip, QStringLiteral("The file already exists"));
    QVERIFY(boxShown);
    QCOMPARE(outputs.size(), 2);
    for (int i = 0; i < 2; ++i) {
      // Each output lies in the out folder and does not exist yet, so both were renamed rather
      // than overwritten.
      QVERIFY2(outputs[i].startsWith(out + QLatin1Char('/')), qPrintable(outputs[i]));
      QVERIFY2(!QFileInfo::exists(outputs[i]), qPrintable(outputs[i]));
    }
    // The renamed outputs keep their source's name at the start and stay in source order.
    QVERIFY(QFileInfo(outputs[0]).fileName().startsWith(QLatin1Char('a')));
    QVERIFY(QFileInfo(outputs[1]).fileName().startsWith(QLatin1Char('b')));
  }

  // Message boxes: the caption, the text as plain lines, and each button's modal result.
  void prompterMessages_data() {
    // The columns are the buttons shown, the button to press (-1 means press Esc) and the expected
    // modal result.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK") << int(mbOK) << int(QMessageBox::Ok) << mrOk;
    QTest::newRow("OK of OK/Cancel") << int(mbOK | mbCancel) << int(QMessageBox::Ok) << mrOk;
    QTest::newRow("Cancel") << int(mbOK | mbCancel) << int(QMessageBox::Cancel) << mrCancel;
    QTest::newRow("Yes") << int(mbYes | mbNo) << int(QMessageBox::Yes) << mrYes;
    QTest::newRow("No") << int(mbYes | mbNo) << int(QMessageBox::No) << mrNo;
    // Esc maps to No on Yes/No, to Cancel on OK/Cancel, and to OK when OK is the only button.
    QTest::newRow("Esc on Yes/No") << int(mbYes | mbNo) << -1 << mrNo;
    QTest::newRow("Esc on OK/Cancel") << int(mbOK | mbCancel) << -1 << mrCancel;
    QTest::newRow("Esc on OK") << int(mbOK) << -1 << mrOk;
  }
  void prompterMessages() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, expected);
    WindowPrompter prompter;
    SeenBox seen;
    if (press >= 0) {
      answerNextMessageBox(QMessageBox::StandardButton(press), &seen);
    } else {
      onNextModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = SeenBox{true, box->windowTitle(), box->text()};
        QTest::keyClick(box, Qt::Key_Escape);
      });
    }
    const Message message{MessageKind::Warning,
                          QStringLiteral("Can't overwrite file \"<i>a</i>.jpg\"\r\nClick yes"),
                          static_cast<MessageButtons>(buttons), MessageId::Other};
    QCOMPARE(prompter.showMessage(message), expected);
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QStringLiteral("Talvenor"));
    // "\r\n" is shown as a single "\n", and the "<i>" markup is kept as literal text.
    QCOMPARE(seen.text, QStringLiteral("Can't overwrite file \"<i>a</i>.jpg\"\nClick yes"));
  }
};

QTEST_MAIN(SameNameMsgDlgTest)
#include "same_name_msg_dlg_test.moc"
