// Every dialog in a typical state, checked for cut text: each visible label, button and check
// box is at least as large as it needs and lies inside its window. With TALVENOR_SHOTS_DIR set
// (e.g. under xvfb-run with QT_QPA_PLATFORM=xcb) each dialog is also saved there as a PNG;
// with TALVENOR_SKIN naming a skin file, the dialogs are checked and pictured in that skin.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "dialogs/convert_completed_dlg.h"
#include "dialogs/dialog_rules.h"
#include "dialogs/form_about_dlg.h"
#include "dialogs/image_exist_dlg.h"
#include "dialogs/load_from_url_dlg.h"
#include "dialogs/process_dlg.h"
#include "dialogs/same_name_msg_dlg.h"
#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "dialogs/select_folder_dlg.h"
#include "skins/skin.h"

using namespace talvenor;

// Each slot puts one or more dialogs into a typical state and passes them to check(), which does
// every size assertion and saves every picture.
class DialogGalleryTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;

 private slots:
  // HOME is pointed at the temporary directory and XDG_CONFIG_HOME is removed, so home and
  // configuration paths fall under HOME and the dialogs see only the folders made here.
  void initTestCase() {
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    // These Pictures subfolders are what selectFolder expands and pictures.
    for (const char* name : {"Pictures/Holiday 2026", "Pictures/Family", "Pictures/New Folder"})
      QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(name)));
    const QString skin = qEnvironmentVariable("TALVENOR_SKIN");
    // The skin is applied once for the whole run, and a failure message names the skin file.
    if (!skin.isEmpty()) QVERIFY2(ui::ApplySkin(*qApp, skin), qPrintable(skin));
  }

  void progress_data() {
    QTest::addColumn<QString>("text");
    for (const char* t :
         {"Converting...", "Analysing...", "Loading...", "Downloading...", "Rotating..."})
      QTest::newRow(t) << QString::fromLatin1(t);
  }
  void progress() {
    QFETCH(QString, text);
    TprocessDlg dlg;
    dlg.InitDialog(12, text);
    dlg.ProgressBarStep(5);
    // The picture name drops the three dots and lowercases the rest, so "Converting..." becomes
    // "progress_converting".
    check(dlg, QStringLiteral("progress_") + text.chopped(3).toLower());
  }

  void sameName_data() {
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("applyToAll");
    QTest::addColumn<QString>("path");
    // The short row has a one-line path. The long row uses a deep path and the "in conversion
    // list" tip with applyToAll on, so the label has to fit or wrap a long file name.
    QTest::newRow("short") << "The file already exists" << false
                           << "/home/ann/Pictures/Talvenor Converted/IMG_0042.jpg";
    QTest::newRow("long in list") << "The file already exists in conversion list" << true
                                  << "/home/ann/Pictures/Holiday 2026/Norway/Lofoten/Reine at "
                                     "sunrise/converted for the family album/web versions/small/"
                                     "IMG_20260714_051233_HDR_edited_final_version_2.jpg";
  }
  void sameName() {
    QFETCH(QString, tip);
    QFETCH(bool, applyToAll);
    QFETCH(QString, path);
    TSameNameMsgDlg dlg;
    dlg.Initialize(tip, applyToAll);
    dlg.SetFileName(path);
    // Spaces in the data tag turn into underscores, so "long in list" is saved as
    // "same_name_long_in_list".
    check(dlg, QStringLiteral("same_name_") +
                   QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
  }

  void imageExist() {
    TimageExistDlg dlg;
    // Two existing and two invalid entries fill the list; the second dialog below has a single
    // invalid entry, which gets the singular caption and label.
    dlg.FillFileList({"/home/ann/Pictures/IMG_0001.jpg", "/home/ann/Pictures/IMG_0002.jpg"},
                     {"/home/ann/Pictures/broken.png", "https://example.com/missing.jpg"});
    check(dlg, QStringLiteral("image_exist"));
    TimageExistDlg one;
    one.FillFileList({}, {"/home/ann/Pictures/broken.png"});
    check(one, QStringLiteral("image_exist_one"));
  }

  void completed() {
    TconvertCompletedDlg dlg;
    dlg.Initialize(CompletionInfoText(11, 12));
    check(dlg, QStringLiteral("completed"));
    TconvertCompletedDlg same;
    // 12 of 12 with the folder question hidden is the same-folder variant checked in the
    // completion dialog's own test.
    same.Initialize(CompletionInfoText(12, 12));
    same.HideFolderQuestion();
    check(same, QStringLiteral("completed_same_folder"));
  }

  void selectFolder_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("caption");
    QTest::newRow("add") << kSelectFolderToAdd << "Select A Folder";
    QTest::newRow("output") << kSelectFolderForOutput << "Select Folder";
  }
  void selectFolder() {
    QFETCH(int, flags);
    QFETCH(QString, caption);
    TselectFolderDlg dlg;
    dlg.setWindowTitle(caption);
    dlg.SetFlags(flags);
    dlg.SetTraverse(true);
    dlg.show();
    // SelectPath has to find the temporary Pictures folder made in initTestCase; expanding the
    // current index then shows its three subfolders.
    QVERIFY(dlg.SelectPath(m_home.filePath(QStringLiteral("Pictures"))));
    dlg.tree()->expand(dlg.tree()->currentIndex());
    QTest::qWait(300);  // the folder model fills in the background
    check(dlg, QStringLiteral("select_folder_") + QString::fromLatin1(QTest::currentDataTag()));
  }

  void loadFromUrl() {
    TLoadFromURLDlg dlg;
    dlg.Initialize();
    // The pasted text holds empty lines, and PastedRows keeps inner empty lines, so the grid ends
    // up with blank rows between the addresses.
    dlg.pasteRows(0, QStringLiteral("https://example.com/photos/reine.jpg\n"
                                    "https://example.com/photos/lofoten.png\n\n\n"
                                    "http://example.org/img/sunset.gif"));
    check(dlg, QStringLiteral("load_from_url"));
  }

  void profiles() {
    TsaveProfileDlg save;
    check(save, QStringLiteral("save_profile"));
    TsameProfileNameDlg clash;
    // A long profile name tests whether the clash dialog's text is cut.
    clash.Initialize(QStringLiteral("Web 800 x 600 with watermark and a thin white border"));
    check(clash, QStringLiteral("same_profile_name"));
  }

  void about() {
    TProgramInfo info;
    info.AppName = QStringLiteral("Talvenor");
    info.VersionInfo = QStringLiteral("0.1.0");
    info.VersionBuild = QStringLiteral("100");
    info.AppCopyright = QStringLiteral("Copyright (C) 2026 The Talvenor developers");
    info.AppPublisherURL = QStringLiteral("https://talvenor.example/");
    info.AppSupportURL = QStringLiteral("https://talvenor.example/support");
    TFormAboutDlg dlg;
    // Initialize reports success as a bool, and the test stops if it fails.
    QVERIFY(dlg.Initialize(&info));
    check(dlg, QStringLiteral("about"));
  }

 private:
  // Shows the dialog, checks that no text is cut, and saves a picture when asked to.
  void check(QDialog& dlg, const QString& name) {
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A short extra wait after exposure, before sizes and positions are read.
    QTest::qWait(50);
    const QRect inside = dlg.rect();
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
      // Only visible labels and buttons whose parent is the dialog itself are checked. Widgets
      // nested in other containers are skipped, which keeps their geometry in the same coordinates
      // as dlg.rect().
      if (!text || w->parentWidget() != &dlg) continue;
      QSize need = w->sizeHint();
      // For a word-wrapped label the width hint does not apply. The needed height is taken at the
      // label's current width, and the needed width is 0, so any width passes.
      if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
        need = QSize(0, label->heightForWidth(label->width()));
      // A failure reads like "completed <objectName> 80x17 < 95x17", giving the actual size before
      // the needed size.
      const QString what = name + QLatin1Char(' ') + w->objectName() + QLatin1Char(' ') +
                           QStringLiteral("%1x%2 < %3x%4")
                               .arg(w->width())
                               .arg(w->height())
                               .arg(need.width())
                               .arg(need.height());
      QVERIFY2(w->width() >= need.width() && w->height() >= need.height(), qPrintable(what));
      // geometry() is in the parent's coordinates, and the parent here is the dialog, so it can be
      // tested against the dialog's own rectangle.
      QVERIFY2(inside.contains(w->geometry()),
               qPrintable(name + QLatin1Char(' ') + w->objectName()));
    }
    // Pictures are written only when TALVENOR_SHOTS_DIR is set. The result of mkpath is not
    // checked, but saving the PNG is.
    const QString dir = qEnvironmentVariable("TALVENOR_SHOTS_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      QVERIFY(dlg.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
    // Hiding the dialog here means the next dialog checked in the same slot is shown on its own.
    dlg.hide();
  }
};

QTEST_MAIN(DialogGalleryTest)
#include "dialog_gallery_test.moc"
