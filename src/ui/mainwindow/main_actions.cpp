/*
 * Creates every menu command as a child of the window through one helper that sets text, object
 * name, status tip and shortcut. It then fills the File, Options and Help menus in a fixed order.
 * The format items take their names from FormatName in index order and share one exclusive group
 * with JPEG checked. The convert action sits in the File menu; the convert button triggers it
 * elsewhere.
 */
#include "main_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace talvenor::ui {

QString FormatName(TImageFormat format) {
  static const char* const names[] = {"Jpeg", "Bmp", "Png", "Pdf",  "Tga",
                                      "Tiff", "Gif", "Psd", "Other"};
  // Any value outside 0 to 8 maps to "Other", the last entry.
  const int i = static_cast<int>(format);
  return QString::fromLatin1(i >= 0 && i < 9 ? names[i] : names[8]);
}

namespace {
QAction* make(QMainWindow* window, const QString& text, const QString& name,
              const QString& tip = {}, const QKeySequence& keys = {}) {
  auto* a = new QAction(text, window);
  a->setObjectName(name);
  // An empty tip or key sequence leaves the action without one.
  if (!tip.isEmpty()) a->setStatusTip(tip);
  if (!keys.isEmpty()) a->setShortcut(keys);
  return a;
}
}  // namespace

void MainActions::create(QMainWindow* window) {
  add = make(window, QObject::tr("&Add"), QStringLiteral("mni_Add"),
             QObject::tr("Add images to the list"), QKeySequence::Open);
  addFolder =
      make(window, QObject::tr("Add &Folder"), QStringLiteral("mni_AddFolder"),
           QObject::tr("Add the images of a folder"), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  addFromUrl = make(window, QObject::tr("Add from &URL"), QStringLiteral("mni_AddFromUrl"),
                    QObject::tr("Download images and add them"));
  remove = make(window, QObject::tr("Remove"), QStringLiteral("mni_Remove"),
                QObject::tr("Remove the selected images from the list"));
  removeAll = make(window, QObject::tr("&Remove All"), QStringLiteral("mni_RemoveAll"),
                   QObject::tr("Empty the list"));
  // Both remove commands start off; nothing in this file switches them on.
  remove->setEnabled(false);
  removeAll->setEnabled(false);
  exit = make(window, QObject::tr("Ex&it"), QStringLiteral("mni_Exit"), {}, QKeySequence::Quit);
  // QuitRole and AboutRole let Qt move these items into the application menu on macOS.
  exit->setMenuRole(QAction::QuitRole);

  formatGroup = new QActionGroup(window);
  formatGroup->setExclusive(true);
  // With kWindowFormatCount at 8, "Other" never gets a menu item.
  for (int i = 0; i < kWindowFormatCount; ++i) {
    const QString name = FormatName(static_cast<TImageFormat>(i));
    // The object name is the same as the shown text, for example "Png".
    QAction* a = make(window, name, name);
    a->setCheckable(true);
    // In the exclusive group, checking another format unchecks JPEG.
    a->setChecked(i == ifJpg);
    formatGroup->addAction(a);
    convertTo[i] = a;
  }

  chooseSkin = make(window, QObject::tr("Choose &Skin"), QStringLiteral("mni_ChooseSkin"),
                    QObject::tr("Load a skin file (.skn or .ini)"));
  alwaysShowCompleted = make(window, QObject::tr("Always show conversion completed dialog"),
                             QStringLiteral("mni_Alwaysshowdialogwhenconvertioniscompleted"));
  alwaysShowCompleted->setCheckable(true);
  // Checked by default; the window later overwrites this from the stored settings.
  alwaysShowCompleted->setChecked(true);

  help =
      make(window, QObject::tr("Help"), QStringLiteral("mni_Help"), {}, QKeySequence::HelpContents);
  feedback = make(window, QObject::tr("Submit Feedback"), QStringLiteral("mni_SubmitFeedback"));
  homePage = make(window, QObject::tr("Home Page"), QStringLiteral("mni_HomePage"));
  about = make(window, QObject::tr("About"), QStringLiteral("mni_About"));
  about->setMenuRole(QAction::AboutRole);

  convert = make(window, QObject::tr("Convert"), QStringLiteral("act_Convert"),
                 QObject::tr("Convert every image of the list"),
                 QKeySequence(QStringLiteral("Ctrl+Return")));

  QMenuBar* bar = window->menuBar();
  fileMenu = bar->addMenu(QObject::tr("&File"));
  fileMenu->addAction(add);
  fileMenu->addAction(addFolder);
  fileMenu->addAction(addFromUrl);
  fileMenu->addSeparator();
  fileMenu->addAction(remove);
  fileMenu->addAction(removeAll);
  fileMenu->addSeparator();
  convertToMenu = fileMenu->addMenu(QObject::tr("Convert &to"));
  // Menu order follows the convertTo array, and so the format index.
  for (QAction* a : convertTo) convertToMenu->addAction(a);
  fileMenu->addAction(convert);
  fileMenu->addSeparator();
  fileMenu->addAction(exit);

  optionsMenu = bar->addMenu(QObject::tr("&Options"));
  optionsMenu->addAction(chooseSkin);
  optionsMenu->addAction(alwaysShowCompleted);

  helpMenu = bar->addMenu(QObject::tr("&Help"));
  helpMenu->addAction(help);
  helpMenu->addAction(feedback);
  helpMenu->addAction(homePage);
  helpMenu->addSeparator();
  helpMenu->addAction(about);
}

}  // namespace talvenor::ui
