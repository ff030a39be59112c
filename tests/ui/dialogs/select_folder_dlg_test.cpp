// The folder chooser: which controls the flags show, where it opens, what OK, Cancel, Esc and
// closing give back, "New Folder" numbering and in-place renaming, and the OK rule.
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "../../support/locked_folder.h"
#include "dialog_test_util.h"
#include "dialogs/dialog_rules.h"
#include "dialogs/select_folder_dlg.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

namespace {
QStringList subfolders(const QString& folder) {
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
QLineEdit* editorOf(TselectFolderDlg* dlg) {
  for (QLineEdit* e : dlg->tree()->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}
}  // namespace

class SelectFolderDlgTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;
  QString m_pictures;

 private slots:
  // The Pictures folder (the fallback) lives in a scratch home, never the real one.
  void initTestCase() {
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    m_pictures = m_home.filePath(QStringLiteral("Pictures"));
  }

  void flagsShowControls_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("newFolder");
    QTest::newRow("13: add a folder") << kSelectFolderToAdd << true << false;
    QTest::newRow("14: destination") << kSelectFolderForOutput << false << true;
  }
  void flagsShowControls() {
    QFETCH(int, flags);
    QFETCH(bool, box);
    QFETCH(bool, newFolder);
    TselectFolderDlg dlg;
    dlg.SetFlags(flags);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.traverseBox()->isVisible(), box);
    QCOMPARE(dlg.newFolderButton()->isVisible(), newFolder);
    QVERIFY(dlg.okButton()->isVisible());
    QVERIFY(dlg.cancelButton()->isVisible());
    QCOMPARE(dlg.traverseBox()->text(), QStringLiteral("Include sub-directory"));
  }

  // An existing folder written with trailing separators opens selected; OK gives it back
  // (without a trailing separator) with the box's state.
  void opensAtGivenFolderAndOkReturnsIt() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(target));
    QString path = target + QStringLiteral("//");
    bool traverse = false;
    QString opened, caption;
    bool boxShown = false;
    onNextModal<TselectFolderDlg>([&](TselectFolderDlg* d) {
      opened = d->CurrentFolder();
      caption = d->windowTitle();
      boxShown = d->traverseBox()->isVisible();
      QTest::mouseClick(d->traverseBox(), Qt::LeftButton, {}, QPoint(6, 6));
      QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QVERIFY(
        ShowSelectFolder(path, traverse, kSelectFolderToAdd, QStringLiteral("Select A Folder")));
    QCOMPARE(opened, target);
    QCOMPARE(caption, QStringLiteral("Select A Folder"));
    QVERIFY(boxShown);
    QCOMPARE(path, target);
    QVERIFY(traverse);
  }

  void missingFolderOpensAtPictures() {
    QString path = QStringLiteral("/no/such/folder/anywhere");
    bool traverse = true;
    QString opened;
    onNextModal<TselectFolderDlg>([&](TselectFolderDlg* d) {
      opened = d->CurrentFolder();
      QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QVERIFY(
        ShowSelectFolder(path, traverse, kSelectFolderForOutput, QStringLiteral("Select Folder")));
    QCOMPARE(opened, m_pictures);
    QCOMPARE(path, m_pictures);
    QVERIFY(traverse);  // the box was hidden and checked: its state comes back as it was
  }

  // Cancel, Esc and closing leave the caller's path and box state as they were.
  void cancelLeavesPathAndBox_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"cancel", "esc", "close"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }
  void cancelLeavesPathAndBox() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    QString path = dir.path();
    const QString before = path;
    bool traverse = false;
    onNextModal<TselectFolderDlg>([how](TselectFolderDlg* d) {
      QTest::mouseClick(d->traverseBox(), Qt::LeftButton, {}, QPoint(6, 6));
      d->SelectPath(QDir::rootPath());
      if (how == QLatin1String("cancel"))
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
      else if (how == QLatin1String("esc"))
        QTest::keyClick(d->tree(), Qt::Key_Escape);
      else
        d->close();
    });
    QVERIFY(
        !ShowSelectFolder(path, traverse, kSelectFolderToAdd, QStringLiteral("Select A Folder")));
    QCOMPARE(path, before);
    QVERIFY(!traverse);
  }

  // In a folder that holds "New Folder": New Folder(1), then New Folder(2); each is selected and
  // its name opened for editing; pressing New Folder during an edit only ends the edit.
  void newFolderNumberingAndRename() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder")));
    TselectFolderDlg dlg;
    dlg.SetFlags(kSelectFolderForOutput);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(dlg.SelectPath(dir.path()));
    QVERIFY(dlg.newFolderButton()->isEnabled());

    // The folder is made once the folder's listing has arrived.
    QTest::mouseClick(dlg.newFolderButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dlg.isEditingName(), 10000);
    QCOMPARE(dlg.CurrentFolder(), dir.filePath(QStringLiteral("New Folder(1)")));
    // Another change in the folder lists it again: the edit and the selection stay.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Other")));
    QTRY_COMPARE(dlg.tree()->model()->rowCount(dlg.tree()->currentIndex().parent()), 3);
    QVERIFY(dlg.isEditingName());
    QCOMPARE(dlg.CurrentFolder(), dir.filePath(QStringLiteral("New Folder(1)")));
    QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("Other")));
    QTRY_COMPARE(dlg.tree()->model()->rowCount(dlg.tree()->currentIndex().parent()), 2);
    QVERIFY(dlg.isEditingName());
    QTest::mouseClick(dlg.newFolderButton(), Qt::LeftButton);  // ends the edit, nothing more
    QVERIFY(!dlg.isEditingName());
    QCOMPARE(subfolders(dir.path()), (QStringList{"New Folder", "New Folder(1)"}));

    QVERIFY(dlg.SelectPath(dir.path()));
    QTest::mouseClick(dlg.newFolderButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dlg.isEditingName(), 10000);
    QCOMPARE(dlg.CurrentFolder(), dir.filePath(QStringLiteral("New Folder(2)")));

    // The typed name is kept when New Folder ends the edit.
    QLineEdit* editor = editorOf(&dlg);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Trips"));
    QTest::mouseClick(dlg.newFolderButton(), Qt::LeftButton);
    QTRY_COMPARE(subfolders(dir.path()), (QStringList{"New Folder", "New Folder(1)", "Trips"}));
    QTRY_COMPARE(dlg.CurrentFolder(), dir.filePath(QStringLiteral("Trips")));
  }

  // Enter and Esc during an edit belong to the edit: the dialog stays open.
  void keysDuringEditStayInTheEdit() {
    QTemporaryDir dir;
    TselectFolderDlg dlg;
    dlg.SetFlags(kSelectFolderForOutput);
    onNextModal<TselectFolderDlg>([&dir](TselectFolderDlg* d) {
      d->SelectPath(dir.path());
      QTest::mouseClick(d->newFolderButton(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(d->isEditingName(), 10000);
      QLineEdit* editor = editorOf(d);
      if (!editor) return;
      editor->selectAll();
      QTest::keyClicks(editor, QStringLiteral("Renamed"));
      QTest::keyClick(editor, Qt::Key_Return);  // commits the name, not OK
      QTRY_VERIFY(!d->isEditingName());
      QVERIFY(d->isVisible());
      QTest::keyClick(d->tree(), Qt::Key_F2);  // edit again, then Esc cancels only the edit
      QTRY_VERIFY(d->isEditingName());
      QTest::keyClick(editorOf(d), Qt::Key_Escape);
      QTRY_VERIFY(!d->isEditingName());
      QVERIFY(d->isVisible());
      QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), mrOk);
    QCOMPARE(dlg.CurrentFolder(), dir.filePath(QStringLiteral("Renamed")));
    QCOMPARE(subfolders(dir.path()), QStringList{"Renamed"});
  }

  // OK only while the current node is an existing folder; New Folder only where a file can be
  // created.
  void okAndNewFolderRules() {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    TselectFolderDlg dlg;
    dlg.SetFlags(kSelectFolderForOutput);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.SelectPath(dir.path()));
    QVERIFY(dlg.okButton()->isEnabled());
    QVERIFY(dlg.newFolderButton()->isEnabled());

    dlg.tree()->setCurrentIndex(QModelIndex());
    QVERIFY(!dlg.okButton()->isEnabled());
    QVERIFY(!dlg.newFolderButton()->isEnabled());

    test::LockedFolder lock(locked);
    if (!lock.ok()) QSKIP("this machine cannot make a folder refuse new files");
    QVERIFY(dlg.SelectPath(locked));
    QVERIFY(dlg.okButton()->isEnabled());
    QVERIFY(!dlg.newFolderButton()->isEnabled());
  }

  void notAFolderIsNotSelected() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TselectFolderDlg dlg;
    QVERIFY(!dlg.SelectPath(file.fileName()));
    QVERIFY(!dlg.SelectPath(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(dlg.CurrentFolder().isEmpty());
  }
};

QTEST_MAIN(SelectFolderDlgTest)
#include "select_folder_dlg_test.moc"
