// The profile-name prompt ("/" and "\" never get in, typed or pasted; Enter is OK) and the
// profile-clash prompt (Rename, Overwrite, Cancel; the name as plain text).
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

// Tests for the two profile-name dialogs. Each test function creates fresh dialogs, and modal runs
// are answered through onNextModal.
class ProfileNameDlgsTest : public QObject {
  Q_OBJECT

 private slots:
  void saveDialogStartsUntitled() {
    TsaveProfileDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Save Profile"));
    QCOMPARE(dlg.ProfileName(), QStringLiteral("Untitled"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbl_profileName"))->text(),
             QStringLiteral("Profile Name :"));
  }

  // Each typed "/" or "\" is dropped as it is typed. "a/b\c" leaves "abc", and the cursor sits at
  // 3, right after the last kept character.
  void typedSlashesAreSwallowed() {
    TsaveProfileDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* field = dlg.nameField();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("a/b\\c"));
    QCOMPARE(dlg.ProfileName(), QStringLiteral("abc"));
    QCOMPARE(field->cursorPosition(), 3);
    // Characters that some file systems reject are still accepted; only the two slashes are
    // filtered.
    QTest::keyClicks(field, QStringLiteral("<d>:*"));  // other characters are kept
    QCOMPARE(dlg.ProfileName(), QStringLiteral("abc<d>:*"));
  }

  void pastedSlashesAreFiltered() {
    TsaveProfileDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* field = dlg.nameField();
    field->setText(QStringLiteral("XY"));
    field->setCursorPosition(1);
    // The paste goes in at position 1 of "XY". With the slashes removed, the 6 characters "web800"
    // are inserted, giving "Xweb800Y" and a cursor at 1 + 6 = 7.
    QApplication::clipboard()->setText(QStringLiteral("/web\\800/"));
    QTest::keySequence(field, QKeySequence::Paste);
    QCOMPARE(dlg.ProfileName(), QStringLiteral("Xweb800Y"));
    QCOMPARE(field->cursorPosition(), 7);
    // Setting the name in code filters it the same way as typing or pasting.
    dlg.SetProfileName(QStringLiteral("a/b"));
    QCOMPARE(dlg.ProfileName(), QStringLiteral("ab"));
  }

  // Enter and OK give mrOk. Cancel, Esc and the close button all give mrCancel.
  void saveDialogEndings_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter in the field") << "enter" << mrOk;
    QTest::newRow("OK") << "ok" << mrOk;
    QTest::newRow("Cancel") << "cancel" << mrCancel;
    QTest::newRow("Esc") << "esc" << mrCancel;
    QTest::newRow("close") << "close" << mrCancel;
  }
  void saveDialogEndings() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    TsaveProfileDlg dlg;
    onNextModal<TsaveProfileDlg>([how](TsaveProfileDlg* d) {
      QLineEdit* field = d->nameField();
      field->selectAll();
      // selectAll makes the typing replace "Untitled". The slash is dropped, so the field holds
      // "WebSmall".
      QTest::keyClicks(field, QStringLiteral("Web/Small"));
      if (how == QLatin1String("enter"))
        QTest::keyClick(field, Qt::Key_Return);
      else if (how == QLatin1String("ok"))
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btn_saveProfileOK")),
                          Qt::LeftButton);
      else if (how == QLatin1String("cancel"))
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btn_saveProfileCancel")),
                          Qt::LeftButton);
      else if (how == QLatin1String("esc"))
        QTest::keyClick(field, Qt::Key_Escape);
      else
        d->close();
    });
    QCOMPARE(dlg.exec(), expected);
    // The filtered name stays in the field whichever way the dialog ended, including the
    // cancelling ways.
    QCOMPARE(dlg.ProfileName(), QStringLiteral("WebSmall"));
  }

  void clashPrompt_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    // For button rows, "how" is the button's object name, which the handler's last branch looks up
    // with findChild.
    QTest::newRow("Rename") << "btn_Rename" << mrRename;
    QTest::newRow("Overwrite") << "btn_overwrite" << mrOverwrite;
    QTest::newRow("Cancel") << "btn_cancel" << mrCancel;
    // Enter gives mrRename, the same answer as the Rename button.
    QTest::newRow("Enter") << "enter" << mrRename;
    QTest::newRow("Esc") << "esc" << mrCancel;
    QTest::newRow("close") << "close" << mrCancel;
  }
  void clashPrompt() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    TsameProfileNameDlg dlg;
    // A name with markup and "&" must be shown character for character, as PlainText.
    dlg.Initialize(QStringLiteral("<b>Web</b> & print"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Profile Already Exists"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbl_tip"))->text(),
             QStringLiteral("The profile already exists"));
    QCOMPARE(dlg.nameText(), QStringLiteral("<b>Web</b> & print"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbl_name"))->textFormat(), Qt::PlainText);
    onNextModal<TsameProfileNameDlg>([how](TsameProfileNameDlg* d) {
      if (how == QLatin1String("enter"))
        QTest::keyClick(d, Qt::Key_Return);
      else if (how == QLatin1String("esc"))
        QTest::keyClick(d, Qt::Key_Escape);
      else if (how == QLatin1String("close"))
        d->close();
      else
        QTest::mouseClick(d->findChild<QPushButton*>(how), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), expected);
  }
};

QTEST_MAIN(ProfileNameDlgsTest)
#include "profile_name_dlgs_test.moc"
