// The About window: texts from the program data, shown literally; links and the picture open
// only web addresses; no program data gives "Invalid program data.".
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/form_about_dlg.h"
#include "dialogs/web_link.h"

using namespace talvenor;
using talvenor::test::answerNextMessageBox;
using talvenor::test::SeenBox;

namespace {
TProgramInfo sampleInfo() {
  TProgramInfo info;
  info.AppName = QStringLiteral("Talvenor");
  info.VersionInfo = QStringLiteral("2.0");
  info.VersionBuild = QStringLiteral("100");
  info.AppCopyright = QStringLiteral("Copyright (C) 2026 <b>Talvenor</b> & friends");
  info.AppPublisherURL = QStringLiteral("https://talvenor.example/");
  info.AppSupportURL = QStringLiteral("https://talvenor.example/support?a=1&b=2");
  return info;
}
}  // namespace

// Each test builds its own dialog. m_opened records, in click order, every address the dialog
// passes to the opener that init installs, so no real browser is started.
class FormAboutDlgTest : public QObject {
  Q_OBJECT

  QStringList m_opened;

 private slots:
  // init runs before every test function, so m_opened starts empty and each test sees only the
  // addresses its own clicks produced.
  void init() {
    m_opened.clear();
    SetUrlOpener([this](const QUrl& url) {
      m_opened << url.toString();
      return true;
    });
  }
  void cleanup() { SetUrlOpener({}); }

  void texts() {
    TFormAboutDlg dlg;
    const TProgramInfo info = sampleInfo();
    QVERIFY(dlg.Initialize(&info));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Talvenor"));
    QCOMPARE(dlg.programNameLabel()->text(), QStringLiteral("Talvenor"));
    // The version text is VersionInfo followed by "(Build " VersionBuild ")", with no space before
    // the bracket: "2.0" and "100" give "Version 2.0(Build 100)".
    QCOMPARE(dlg.versionLabel()->text(), QStringLiteral("Version 2.0(Build 100)"));
    // The exact match with the source string, together with PlainText, shows that "<b>" and "&"
    // are displayed as characters and not rendered.
    QCOMPARE(dlg.copyrightLabel()->text(), info.AppCopyright);
    QCOMPARE(dlg.copyrightLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(dlg.programNameLabel()->textFormat(), Qt::PlainText);
    // The link shows the address escaped: "&" is text, not markup.
    QCOMPARE(dlg.supportLink()->textFormat(), Qt::RichText);
    // The link label is rich text, so the query's "&" has to appear escaped as "&amp;" in the
    // label's own text.
    QVERIFY(dlg.supportLink()->text().contains(QStringLiteral("a=1&amp;b=2")));
  }

  void noProgramData() {
    TFormAboutDlg dlg;
    dlg.setWindowTitle(QStringLiteral("before"));
    // A null info makes Initialize fail without touching the window: the title set just before
    // stays "before".
    QVERIFY(!dlg.Initialize(nullptr));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("before"));
    SeenBox seen;
    // The answer is armed before ShowAbout, because ShowAbout blocks inside the message box's
    // modal loop until the timer presses Ok.
    answerNextMessageBox(QMessageBox::Ok, &seen);
    ShowAbout(nullptr);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Invalid program data."));
    QCOMPARE(seen.caption, QStringLiteral("Talvenor"));
  }

  void linksOpenTheirAddress() {
    TFormAboutDlg dlg;
    const TProgramInfo info = sampleInfo();
    QVERIFY(dlg.Initialize(&info));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The picture opens the publisher address, so that address appears twice in m_opened, first
    // and last, matching the click order.
    clickText(dlg.homepageLink());
    clickText(dlg.supportLink());
    QTest::mouseClick(dlg.programPicture(), Qt::LeftButton);
    QCOMPARE(m_opened,
             (QStringList{"https://talvenor.example/", "https://talvenor.example/support?a=1&b=2",
                          "https://talvenor.example/"}));
  }

  // Addresses that are not web addresses are shown as text and never opened.
  void otherAddressesAreNotOpened() {
    TFormAboutDlg dlg;
    TProgramInfo info = sampleInfo();
    // A file address and a script address: neither is a web address, so neither may reach the
    // opener.
    info.AppPublisherURL = QStringLiteral("file:///etc/passwd");
    info.AppSupportURL = QStringLiteral("javascript:alert(1)");
    QVERIFY(dlg.Initialize(&info));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.homepageLink()->text(), info.AppPublisherURL);
    QCOMPARE(dlg.homepageLink()->textFormat(), Qt::PlainText);
    clickText(dlg.homepageLink());
    clickText(dlg.supportLink());
    QTest::mouseClick(dlg.programPicture(), Qt::LeftButton);
    // A plain-text label has no link to click, so the signal is emitted directly to test the
    // handler's own check on the address.
    emit dlg.supportLink()->linkActivated(info.AppSupportURL);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!OpenWebAddress(QStringLiteral("/usr/bin/xterm")));
  }

  void okCloses() {
    TFormAboutDlg dlg;
    const TProgramInfo info = sampleInfo();
    QVERIFY(dlg.Initialize(&info));
    // Return presses the default button; exec returning 1 is QDialog::Accepted.
    test::onNextModal<TFormAboutDlg>([](TFormAboutDlg* d) { QTest::keyClick(d, Qt::Key_Return); });
    QCOMPARE(dlg.exec(), 1);
  }

 private:
  static void clickText(QLabel* label) {
    // The point is 10 pixels in from the left edge of the contents and halfway down, so it lands
    // on the start of the text, where a link is, and not on empty space to its right.
    const QPoint inText(label->contentsRect().left() + 10, label->height() / 2);
    QTest::mouseClick(label, Qt::LeftButton, {}, inText);
  }
};

QTEST_MAIN(FormAboutDlgTest)
#include "form_about_dlg_test.moc"
