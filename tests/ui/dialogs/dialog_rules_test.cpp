// The dialogs' rules that need no window, run without widgets.
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs/dialog_rules.h"

using namespace talvenor;

// Every rule here is a free function from dialog_rules.h, which is why the runner below starts no
// widgets.
class DialogRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // NewFolderPath takes an existence predicate. It returns "New Folder" under the parent, then
  // "New Folder(n)" counting from 1. A trailing slash on the parent gives no double slash.
  void newFolderNumbering() {
    QSet<QString> taken;
    const auto exists = [&taken](const QString& p) { return taken.contains(p); };
    QCOMPARE(NewFolderPath(QStringLiteral("/pics"), exists), QStringLiteral("/pics/New Folder"));
    taken << QStringLiteral("/pics/New Folder");
    QCOMPARE(NewFolderPath(QStringLiteral("/pics/"), exists),
             QStringLiteral("/pics/New Folder(1)"));
    taken << QStringLiteral("/pics/New Folder(1)");
    QCOMPARE(NewFolderPath(QStringLiteral("/pics"), exists), QStringLiteral("/pics/New Folder(2)"));
    // A gap is filled: the first free number counts, not the highest.
    taken.remove(QStringLiteral("/pics/New Folder(1)"));
    // Now "New Folder" and "New Folder(2)" are taken, so (1) is the answer.
    taken << QStringLiteral("/pics/New Folder(2)");
    QCOMPARE(NewFolderPath(QStringLiteral("/pics"), exists), QStringLiteral("/pics/New Folder(1)"));
  }

  // On disk, a file of that name takes the name as well as a folder does.
  void newFolderOnDisk() {
    QTemporaryDir dir;
    // The one-argument form asks the real file system instead of a predicate.
    QCOMPARE(NewFolderPath(dir.path()), dir.filePath(QStringLiteral("New Folder")));
    // A plain file named "New Folder" and a folder "New Folder(1)" block both names, so the next
    // free one is (2).
    QFile file(dir.filePath(QStringLiteral("New Folder")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder(1)")));
    QCOMPARE(NewFolderPath(dir.path()), dir.filePath(QStringLiteral("New Folder(2)")));
  }

  void selectFolderFlags() {
    // The two flag values are fixed at 13 and 14.
    QCOMPARE(kSelectFolderToAdd, 13);
    QCOMPARE(kSelectFolderForOutput, 14);
  }

  void urlRows() {
    // QStringList(8) holds eight empty strings. Rows 2, 3 and 5 to 7 stay empty and are dropped,
    // while the filled rows keep their order.
    QStringList rows(8);
    rows[0] = QStringLiteral("http://a.example/1.jpg");
    rows[1] = QStringLiteral("http://a.example/2.jpg");
    rows[4] = QStringLiteral(" http://a.example/5.jpg");  // taken as typed
    QCOMPARE(UrlsFromRows(rows), (QStringList{"http://a.example/1.jpg", "http://a.example/2.jpg",
                                              " http://a.example/5.jpg"}));
    // A grid of 3000 empty rows gives no addresses at all.
    QVERIFY(UrlsFromRows(QStringList(3000)).isEmpty());
  }

  void pastedRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one") << "http://x/a.png" << QStringList{"http://x/a.png"};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    // A CR LF pair splits just as LF does, and a single trailing break adds no empty last row.
    QTest::newRow("CR LF, trailing break") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << "a\n\nc" << QStringList{"a", "", "c"};
    // Empty text gives one empty row, not an empty list.
    QTest::newRow("empty") << "" << QStringList{""};
  }
  void pastedRows() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QCOMPARE(PastedRows(text), rows);
  }

  void profileNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Only forward and back slashes are removed, so a name made only of slashes becomes empty.
    QTest::newRow("slashes") << "a/b\\c"
                             << "abc";
    QTest::newRow("only slashes") << "/\\//"
                                  << "";
    QTest::newRow("other unsafe characters stay") << "a:b*c?\"<>|"
                                                  << "a:b*c?\"<>|";
    QTest::newRow("unchanged") << "Web 800px"
                               << "Web 800px";
  }
  void profileNames() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(FilterProfileName(typed), kept);
  }

  void webAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    // Only http and https addresses that have a host count. The scheme may be in any case and
    // blanks around the address are allowed, but a "<" anywhere rejects it.
    QTest::newRow("http") << "http://www.example.com" << true;
    QTest::newRow("https with path") << "https://example.com/support?x=1" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << true;
    QTest::newRow("blanks around") << "  https://example.com  " << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:help@example.com" << false;
    QTest::newRow("program path") << "/usr/bin/xterm" << false;
    QTest::newRow("no scheme") << "www.example.com" << false;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("markup in it") << "https://example.com/<script>" << false;
    QTest::newRow("ftp") << "ftp://example.com/" << false;
  }
  void webAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(IsWebAddress(address), web);
  }

  void aboutVersion() {
    TProgramInfo info;
    info.VersionInfo = QStringLiteral("2.0");
    info.VersionBuild = QStringLiteral("100");
    // There is no space between the version and "(Build".
    QCOMPARE(AboutVersionText(info), QStringLiteral("Version 2.0(Build 100)"));
  }

  void linkColours() {
    const QColor blue(0, 0, 255);
    // On white, pure blue already differs enough, so it is returned unchanged.
    QCOMPARE(ReadableLinkColor(blue, QColor(Qt::white)), blue);  // stands out already
    const QColor onDark = ReadableLinkColor(blue, QColor(0x1f, 0x24, 0x28));
    // The dark background has HSL lightness (40+31)/2 = 35, so the adjusted link must reach at
    // least 135, and it keeps blue's hue.
    QVERIFY(onDark.lightness() - QColor(0x1f, 0x24, 0x28).lightness() >= 100);
    QCOMPARE(onDark.toHsl().hslHue(), blue.toHsl().hslHue());
    const QColor onLight = ReadableLinkColor(QColor(200, 220, 255), QColor(0xf4, 0xf6, 0xf8));
    // The light background has lightness (248+244)/2 = 246, so the link is darkened to at most
    // 146.
    QVERIFY(QColor(0xf4, 0xf6, 0xf8).lightness() - onLight.lightness() >= 100);
  }

  void completionText() {
    QCOMPARE(CompletionInfoText(3, 4), QStringLiteral("3/4 image(s) are converted."));
    // Zero converted images still produce the full sentence.
    QCOMPARE(CompletionInfoText(0, 1), QStringLiteral("0/1 image(s) are converted."));
  }

  void reportRows() {
    // Existing images come first, then invalid ones, each labelled with its type.
    const std::vector<ReportRow> rows =
        ReportRows({QStringLiteral("e1"), QStringLiteral("e2")}, {QStringLiteral("i1")});
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].Name, QStringLiteral("e1"));
    QCOMPARE(rows[1].Type, QStringLiteral("Existing image"));
    QCOMPARE(rows[2].Name, QStringLiteral("i1"));
    QCOMPARE(rows[2].Type, QStringLiteral("Invalid image"));
    // Caption and label are singular for a count of 1 and plural for 2 or more.
    QCOMPARE(ReportCaption(1), QStringLiteral("Can't Add This Image"));
    QCOMPARE(ReportCaption(2), QStringLiteral("Can't Add These Images"));
    QCOMPARE(ReportLabel(1), QStringLiteral("Can't add this image to image list."));
    QCOMPARE(ReportLabel(3), QStringLiteral("Can't add these images to image list."));
  }

  // Seven pixels a character in a 70-pixel label: ten characters a line.
  void fitFileName() {
    const auto width = [](const QString& t) { return 7 * int(t.size()); };
    // "/a/b.jpg" is 8 characters, or 56 pixels, which fits within 70, so it comes back unchanged.
    QCOMPARE(FitFileName(QStringLiteral("/a/b.jpg"), width, 70), QStringLiteral("/a/b.jpg"));
    const QString fitted =
        FitFileName(QStringLiteral("/abcdefghi/jklmnopqr/stuvwxyz.jpg"), width, 70);
    const QStringList lines = fitted.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("/abcdefghi"));
    QVERIFY(lines[1].endsWith(QStringLiteral("...")));
    QVERIFY(width(lines[1]) <= 70);
    QVERIFY(!fitted.contains(QLatin1Char('\r')));
  }

  void plainToolTip() {
    // The text is HTML-escaped and wrapped in a paragraph, so the tooltip shows the markup
    // literally. An empty input gives an empty result rather than an empty paragraph.
    QCOMPARE(PlainToolTip(QStringLiteral("<b>x</b> & y")),
             QStringLiteral("<p>&lt;b&gt;x&lt;/b&gt; &amp; y</p>"));
    QVERIFY(PlainToolTip(QString()).isEmpty());
  }
};

// The runner creates no widgets, matching the window-free rules being tested.
QTEST_GUILESS_MAIN(DialogRulesTest)
#include "dialog_rules_test.moc"
