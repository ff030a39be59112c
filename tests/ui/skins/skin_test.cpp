// Skins: the file-name rule and the shipped skins.
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "frame_fixtures.h"
#include "skins/skin.h"

using namespace talvenor::ui;
using namespace talvenor::ui::test;

// Tests how a skin file is turned into a style sheet and that the skins shipped with the program
// load.
class SkinTest : public QObject {
  Q_OBJECT
 private slots:
  void fileNameRule();
  void shippedSkinsLoadAndApply();
};

// A .ini file is read as plain text and a .SKN file as gzip data; the upper-case extension shows
// the extension check does not depend on case.
void SkinTest::fileNameRule() {
  QTemporaryDir dir;
  const QByteArray sheet = "QPushButton { color: #123456; }";
  const QString plain = dir.path() + QStringLiteral("/look.ini");
  QVERIFY(WriteText(plain, sheet));
  const QString packed = dir.path() + QStringLiteral("/look.SKN");
  {
    // gzip -c writes the compressed file to standard output, which is redirected into the .SKN
    // file; waitForFinished returns false if gzip could not be started.
    QProcess gz;
    gz.setStandardOutputFile(packed);
    gz.start(QStringLiteral("gzip"), {QStringLiteral("-c"), plain});
    QVERIFY(gz.waitForFinished());
  }
  // Both forms must give back exactly the original sheet text.
  QCOMPARE(LoadSkinSheet(plain), std::optional<QString>(QString::fromUtf8(sheet)));
  QCOMPARE(LoadSkinSheet(packed), std::optional<QString>(QString::fromUtf8(sheet)));
  // A plain sheet named .skn, a damaged one, another extension, a missing file: no sheet.
  const QString notPacked = dir.path() + QStringLiteral("/plain.skn");
  QVERIFY(WriteText(notPacked, sheet));
  const QString damaged = dir.path() + QStringLiteral("/damaged.skn");
  QByteArray bytes = ReadAll(packed);
  // Removing the last six bytes cuts into the eight-byte gzip trailer (CRC-32 and length), so the
  // stream is incomplete.
  bytes.chop(6);
  QVERIFY(WriteText(damaged, bytes));
  const QString other = dir.path() + QStringLiteral("/look.qss");
  QVERIFY(WriteText(other, sheet));
  // none.ini is never written, so it stands for a missing file.
  for (const QString& path : {notPacked, damaged, other, dir.path() + QStringLiteral("/none.ini")})
    QVERIFY2(!LoadSkinSheet(path), qPrintable(path));
  // ApplySkin changes nothing when the file gives no sheet.
  auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
  // A marker sheet lets the next check prove that a failed ApplySkin leaves the application's
  // sheet untouched.
  app.setStyleSheet(QStringLiteral("QWidget {}"));
  QVERIFY(!ApplySkin(app, damaged));
  QCOMPARE(app.styleSheet(), QStringLiteral("QWidget {}"));
  QVERIFY(ApplySkin(app, packed));
  QPushButton button;
  // Polishing applies the application style sheet to the button's palette, so the colour from the
  // sheet can be read back.
  button.ensurePolished();
  QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
  // Clears the sheet so it does not carry over into the next slot.
  app.setStyleSheet({});
}

// Reads the skins from the built program folder itself, not from a copy, and only checks that each
// gives a sheet mentioning QPushButton.
void SkinTest::shippedSkinsLoadAndApply() {
  const QString skins = BuiltProgramFolder() + QStringLiteral("/skin/");
  for (const char* name : {"Rizadav.skn", "Dark.ini"}) {
    const std::optional<QString> sheet = LoadSkinSheet(skins + QString::fromLatin1(name));
    QVERIFY2(sheet && sheet->contains(QStringLiteral("QPushButton")), name);
  }
}

QTEST_MAIN(SkinTest)
#include "skin_test.moc"
