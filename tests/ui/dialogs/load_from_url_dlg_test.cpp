// The URL dialog: addresses typed into rows 1, 2 and 5 come back as three in order; pasting
// several lines; the folder field and its Browse button.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_test_util.h"
#include "dialogs/load_from_url_dlg.h"
#include "dialogs/select_folder_dlg.h"
#include "prompter.h"

using namespace talvenor;
using talvenor::test::onNextModal;

namespace {
QLineEdit* visibleEditor(QTableWidget* grid) {
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

// Types `text` into a grid row the way a user does: select the cell, F2, type, Enter.
void typeIntoRow(QTableWidget* grid, int row, const QString& text) {
  grid->setCurrentCell(row, 0);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  QVERIFY(editor);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
}
}  // namespace

class LoadFromUrlDlgTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;

 private slots:
  void initTestCase() {
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
  }

  void layoutTexts() {
    TLoadFromURLDlg dlg;
    dlg.Initialize();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Load From URL"));
    QCOMPARE(dlg.grid()->rowCount(), 3000);
    QCOMPARE(dlg.grid()->columnCount(), 1);
    QCOMPARE(dlg.Dir(), m_home.filePath(QStringLiteral("Pictures/")));
    QVERIFY(dlg.Urls().isEmpty());
  }

  // Rows 1, 2 and 5 filled, 3 and 4 empty: three addresses in row order, from a modal run.
  void rowsOneTwoFive() {
    TLoadFromURLDlg dlg;
    dlg.Initialize();
    onNextModal<TLoadFromURLDlg>([](TLoadFromURLDlg* d) {
      QTableWidget* grid = d->grid();
      typeIntoRow(grid, 0, QStringLiteral("http://example.com/a.jpg"));
      typeIntoRow(grid, 1, QStringLiteral("https://example.com/b.png"));
      typeIntoRow(grid, 4, QStringLiteral("http://example.com/e.gif"));
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btn_Ok")), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), mrOk);
    QCOMPARE(dlg.Urls(), (QStringList{"http://example.com/a.jpg", "https://example.com/b.png",
                                      "http://example.com/e.gif"}));
  }

  // Enter ends the cell's edit and goes down a row, so typing on replaces nothing; the dialog
  // stays open. A cell still being edited when OK is clicked is kept.
  void enterGoesToTheNextRow() {
    TLoadFromURLDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableWidget* grid = dlg.grid();
    typeIntoRow(grid, 0, QStringLiteral("http://example.com/1.jpg"));  // ends with Enter
    QTRY_COMPARE(grid->currentRow(), 1);
    QVERIFY(dlg.isVisible());
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = visibleEditor(grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("http://example.com/2.jpg"));  // no Enter
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btn_Ok")), Qt::LeftButton);
    QCOMPARE(dlg.result(), mrOk);
    QCOMPARE(dlg.Urls(), (QStringList{"http://example.com/1.jpg", "http://example.com/2.jpg"}));
  }

  void cancelAndEsc() {
    TLoadFromURLDlg dlg;
    onNextModal<TLoadFromURLDlg>([](TLoadFromURLDlg* d) {
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btn_Cancel")), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), mrCancel);
    onNextModal<TLoadFromURLDlg>(
        [](TLoadFromURLDlg* d) { QTest::keyClick(d->grid(), Qt::Key_Escape); });
    QVERIFY(dlg.exec() != mrOk);
  }

  // Ctrl+V in the grid puts each pasted line into its own row from the current one; Delete
  // clears the selected rows.
  void pasteAndDelete() {
    TLoadFromURLDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QApplication::clipboard()->setText(
        QStringLiteral("http://x/1.jpg\r\nhttp://x/2.jpg\n\nhttp://x/4.jpg\n"));
    dlg.grid()->setFocus();
    dlg.grid()->setCurrentCell(2, 0);
    QTest::keySequence(dlg.grid(), QKeySequence::Paste);
    QCOMPARE(dlg.Urls(), (QStringList{"http://x/1.jpg", "http://x/2.jpg", "http://x/4.jpg"}));
    QCOMPARE(dlg.grid()->item(5, 0)->text(), QStringLiteral("http://x/4.jpg"));
    dlg.grid()->setCurrentCell(3, 0);
    QTest::keyClick(dlg.grid(), Qt::Key_Delete);
    QCOMPARE(dlg.Urls(), (QStringList{"http://x/1.jpg", "http://x/4.jpg"}));
  }

  // Browse opens the folder chooser ("Select a folder", with New Folder) at the field's folder;
  // OK puts the chosen folder into the field, Cancel leaves it.
  void browse() {
    QTemporaryDir dir;
    TLoadFromURLDlg dlg;
    dlg.SetDir(dir.path());
    QString caption, opened;
    bool newFolderShown = false;
    onNextModal<TselectFolderDlg>([&](TselectFolderDlg* d) {
      caption = d->windowTitle();
      opened = d->CurrentFolder();
      newFolderShown = d->newFolderButton()->isVisible() && !d->traverseBox()->isVisible();
      d->SelectPath(QDir::rootPath());
      QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.browseButton(), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Select a folder"));
    QCOMPARE(opened, dir.path());
    QVERIFY(newFolderShown);
    QCOMPARE(dlg.Dir(), QDir::rootPath());

    onNextModal<TselectFolderDlg>(
        [](TselectFolderDlg* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); });
    QTest::mouseClick(dlg.browseButton(), Qt::LeftButton);
    QCOMPARE(dlg.Dir(), QDir::rootPath());
  }
};

QTEST_MAIN(LoadFromUrlDlgTest)
#include "load_from_url_dlg_test.moc"
