// The image list panel driven as a user would: its buttons, menus, keys and drops.
#include "listview/image_list_panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_view.h"
#include "listview/list_interaction.h"
#include "listview/thumbnail_delegate.h"
#include "thumbnail_loader.h"

using namespace talvenor;
using namespace talvenor::ui;

namespace {

// Writes a w x h picture, left half red and right half blue, as JPEG or PNG by `format`.
QString writePicture(const QString& path, int w = 60, int h = 40, const char* format = "PNG") {
  // Parent folders are made first, so callers can name files in subfolders that do not exist yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage picture(w, h, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, w / 2, h, Qt::red);
  // The right half starts at w / 2 and is w - w / 2 wide, so odd widths are fully covered: w = 61
  // gives red in columns 0..29 and blue in 30..60.
  painter.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
  painter.end();
  picture.save(path, format);
  return path;
}

// Stands in for the user, the progress display and the add report. It returns scripted answers to
// the file and folder dialogs, runs busy work at once while counting it, and keeps the progress
// texts and the last report for tests to inspect.
class ScriptedInteraction : public ListPanelInteraction, public ListProgress, public AddReport {
 public:
  // Records which folder the dialog would open in and counts the calls, then returns whatever the
  // test put in files. An empty list acts as a cancelled dialog.
  QStringList chooseFiles(const QString& folder) override {
    askedFolder = folder;
    ++fileDialogs;
    return files;
  }
  bool chooseFolder(QString& f, bool& r) override {
    // An empty folder acts as a cancelled dialog, and the out parameters stay untouched.
    if (folder.isEmpty()) return false;
    f = folder;
    r = recursive;
    return true;
  }
  // The URL dialog is always cancelled.
  bool chooseUrls(QStringList&, QString&) override { return false; }
  ListProgress& progress() override { return *this; }
  AddReport& report() override { return *this; }
  // The work runs synchronously, so by the time a click returns the list is already updated. busy
  // counts each guarded run.
  void runBusy(const std::function<void()>& work) override {
    ++busy;
    work();
  }
  void begin(int, const QString& text) override { texts << text; }
  void setMaximum(int) override {}
  void step(int) override {}
  bool isCancelled() const override { return false; }
  void end() override {}
  void processEvents() override { QCoreApplication::processEvents(); }
  // Only the latest report is kept; reports counts how many arrived.
  void showReport(const QStringList& e, const QStringList& i) override {
    ++reports;
    existing = e;
    invalid = i;
  }

  QStringList files;
  QString folder;
  bool recursive = false;
  QString askedFolder;
  int fileDialogs = 0;
  int busy = 0;
  int reports = 0;
  QStringList texts, existing, invalid;
};

// File names only, so expectations do not depend on the temporary folder's path.
QStringList names(const ImageListModel& model) {
  QStringList list;
  for (const QString& path : model.fileNames()) list << QFileInfo(path).fileName();
  return list;
}

// Sends a drop of these local paths onto the widget, as the desktop does.
void dropPaths(QWidget* target, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  // Both events use the centre of the target's rect, in the widget's own coordinates.
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A refused enter fails here, so a drop the panel rejects shows up as this failure rather than
  // as a wrong list later.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

}  // namespace

// init gives each slot a fresh temporary folder, model, thumbnail loader, scripted interaction and
// shown panel. cleanup tears them all down again.
class ImageListPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { imaging::initialize("test"); }
  void cleanupTestCase() { imaging::shutdown(); }

  void init() {
    dir = std::make_unique<QTemporaryDir>();
    model = std::make_unique<ImageListModel>();
    loader = std::make_unique<ThumbnailLoader>(QSize(96, 96));
    // The model gets its thumbnails through this loader, so the loader must live as long as the
    // model uses it.
    model->setThumbnailLoader(loader.get());
    interaction = std::make_unique<ScriptedInteraction>();
    // The panel holds the model and the interaction by reference, so both must outlive it.
    panel = std::make_unique<ImageListPanel>(*model, *interaction);
    panel->resize(700, 500);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
  }
  void cleanup() {
    // Torn down in dependency order: first the panel, which refers to the model and interaction,
    // then the loader after the model that points to it, and the folder last.
    panel.reset();
    interaction.reset();
    model.reset();
    loader.reset();
    dir.reset();
  }

  QString file(const QString& name) { return dir->filePath(name); }

  // Adds c, a and b, in that order, through the Add button. Because runBusy runs its work at once,
  // the list already holds them when this returns.
  QStringList addThree() {
    const QStringList files{writePicture(file("c.png")), writePicture(file("a.png")),
                            writePicture(file("b.png"))};
    interaction->files = files;
    QTest::mouseClick(button("btn_Add"), Qt::LeftButton);
    return files;
  }

  // Looks the button up by object name. It gives null if no such button exists, and the next use
  // then crashes the slot.
  QToolButton* button(const char* name) { return panel->findChild<QToolButton*>(name); }

  void emptyListCommandsAndTip() {
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("No images"));
    QVERIFY(panel->tipPanel()->isVisible());
    QVERIFY(!button("btn_sort")->isEnabled());
    QVERIFY(!button("btn_Remove")->isEnabled());
    QVERIFY(!panel->sortMenu()->menuAction()->isEnabled());
    const auto& a = panel->actions();
    for (QAction* action :
         {a.remove, a.removeAll, a.rotateLeft, a.rotateRight, a.moveForward, a.moveBackward})
      QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(a.add->isEnabled());
    QCOMPARE(button("btn_preview")->text(), QStringLiteral("Preview"));
    QCOMPARE(button("btn_preview")->toolTip(), QStringLiteral("Show Preview Mode"));

    // A click on the tip adds images.
    interaction->files = {writePicture(file("one.png"))};
    // The tip panel is a tool button. Clicking it takes the same path as Add, so the dialog count
    // and the busy count each become one.
    QTest::mouseClick(qobject_cast<QToolButton*>(panel->tipPanel()), Qt::LeftButton);
    QCOMPARE(interaction->fileDialogs, 1);
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("1 images"));
    QVERIFY(!panel->tipPanel()->isVisible());
    QCOMPARE(interaction->busy, 1);
  }

  void enabledStatesFollowTheCurrentEntry() {
    addThree();
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("3 images"));
    QCOMPARE(interaction->askedFolder, QString());
    const auto& a = panel->actions();
    QCOMPARE(panel->currentRow(), 0);
    QVERIFY(button("btn_sort")->isEnabled());
    QVERIFY(a.removeAll->isEnabled());
    QVERIFY(a.remove->isEnabled() && a.rotateLeft->isEnabled() && a.rotateRight->isEnabled());
    QVERIFY(!a.moveForward->isEnabled());  // first entry
    QVERIFY(a.moveBackward->isEnabled());

    ImageListView* view = panel->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(panel->currentRow(), 2);
    QVERIFY(a.moveForward->isEnabled());
    QVERIFY(!a.moveBackward->isEnabled());  // last entry

    // Shift+Left from the last row extends the selection to rows 1 and 2. With two rows selected,
    // neither move is allowed.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);  // two selected
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 2);
    QVERIFY(!a.moveForward->isEnabled());
    QVERIFY(!a.moveBackward->isEnabled());

    // Move the current entry with the buttons.
    QTest::keyClick(view, Qt::Key_Home);
    // From c, a, b with c current, btn_ImageBack moves c one place later, giving a, c, b with c
    // now at row 1.
    QTest::mouseClick(button("btn_ImageBack"), Qt::LeftButton);
    QCOMPARE(names(*model), (QStringList{"a.png", "c.png", "b.png"}));
    QCOMPARE(panel->currentRow(), 1);
    QTest::mouseClick(button("btn_ImageBack"), Qt::LeftButton);
    QCOMPARE(names(*model), (QStringList{"a.png", "b.png", "c.png"}));
    // c is now the last entry, so it cannot move later.
    QVERIFY(!a.moveBackward->isEnabled());
    // btn_ImageFront moves c one place earlier: a, b, c becomes a, c, b.
    QTest::mouseClick(button("btn_ImageFront"), Qt::LeftButton);
    QCOMPARE(names(*model), (QStringList{"a.png", "c.png", "b.png"}));
    QCOMPARE(panel->currentFileName(), file("c.png"));

    // Preview mode: one selection; the strip; the button names the other mode.
    QTest::mouseClick(button("btn_preview"), Qt::LeftButton);
    QVERIFY(panel->isPreviewMode());
    QCOMPARE(button("btn_preview")->text(), QStringLiteral("Thumbnail"));
    QCOMPARE(button("btn_preview")->toolTip(), QStringLiteral("Show Thumbnail Mode"));
    // In preview mode the view allows only one selected entry; leaving the mode restores extended
    // selection.
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(panel->previewWidget()->isVisible());
    QCOMPARE(panel->currentFileName(), file("c.png"));
    QTest::mouseClick(button("btn_preview"), Qt::LeftButton);
    QVERIFY(!panel->previewWidget()->isVisible());
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  }

  void sortKeepsTheSelection() {
    addThree();  // c, a, b
    ImageListView* view = panel->view();
    // Row 0 (c) is selected and row 2 (b) is made current and added. After sorting, b and c are
    // still the selected ones and b is still current, though their rows change.
    view->selectionModel()->select(model->index(0), QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->setCurrentIndex(model->index(2), QItemSelectionModel::Select);
    panel->actions().sortByName->trigger();
    QCOMPARE(names(*model), (QStringList{"a.png", "b.png", "c.png"}));
    QStringList selected;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
      selected << index.data().toString();
    selected.sort();
    QCOMPARE(selected, (QStringList{"b.png", "c.png"}));
    QCOMPARE(panel->currentFileName(), file("b.png"));

    // Descending from the context menu's mirror of the same items.
    QAction* descending = nullptr;
    // Searches every submenu of the context menu for the item titled Descending. If several match,
    // the last one found wins.
    for (QAction* item : panel->contextMenu()->actions())
      if (item->menu())
        for (QAction* sub : item->menu()->actions())
          if (sub->text() == QLatin1String("Descending")) descending = sub;
    QVERIFY(descending);
    descending->trigger();
    // Triggering the menu copy updates the panel's own sort actions too.
    QVERIFY(panel->actions().descending->isChecked());
    QVERIFY(!panel->actions().ascending->isChecked());
    QCOMPARE(names(*model), (QStringList{"c.png", "b.png", "a.png"}));
    QCOMPARE(panel->currentFileName(), file("b.png"));

    // In preview mode the current file stays current.
    QTest::mouseClick(button("btn_preview"), Qt::LeftButton);
    // Sorting ascending in preview mode keeps b current; b is now row 1 of a, b, c.
    panel->actions().ascending->trigger();
    QCOMPARE(panel->currentFileName(), file("b.png"));
    QCOMPARE(panel->currentRow(), 1);
  }

  void rotateLeftFourTimesDrawsFromTheRecord() {
    interaction->files = {writePicture(file("wide.png"), 80, 40)};
    QTest::mouseClick(button("btn_Add"), Qt::LeftButton);
    // Waits until the thumbnail has loaded, since the grabs below need it drawn.
    QTRY_VERIFY(!model->index(0).data(ImageListModel::ThumbnailRole).value<QImage>().isNull());
    QSignalSpy current(panel.get(), &ImageListPanel::currentEntryChanged);

    // The drawn cell: a landscape picture, red on the left.
    auto cellPicture = [&] {
      // Lets pending repaints finish before grabbing the cell.
      QApplication::processEvents();
      const QRect cell = panel->view()->visualRect(model->index(0));
      return panel->view()->viewport()->grab(cell).toImage();
    };
    auto isRed = [](QRgb c) { return qRed(c) > 180 && qBlue(c) < 90; };
    auto isBlue = [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 90; };
    QImage drawn = cellPicture();
    // The vertical centre is taken over the cell height minus 20 pixels: a 120-pixel cell gives y
    // = 50.
    const QPoint centre(drawn.width() / 2, (drawn.height() - 20) / 2);
    QVERIFY(isRed(drawn.pixel(centre.x() - 15, centre.y())));
    QVERIFY(isBlue(drawn.pixel(centre.x() + 15, centre.y())));

    // One left turn adds 90 to the stored rotation and emits currentEntryChanged exactly once.
    QTest::mouseClick(button("btn_rotateLeft"), Qt::LeftButton);
    QCOMPARE(model->rotation(0), 90.0f);
    QCOMPARE(panel->currentRotation(), 90.0f);
    QCOMPARE(current.count(), 1);
    drawn = cellPicture();  // turned counter-clockwise: blue on top, red below
    QVERIFY(isBlue(drawn.pixel(centre.x(), centre.y() - 12)));
    QVERIFY(isRed(drawn.pixel(centre.x(), centre.y() + 12)));

    for (int i = 0; i < 3; ++i) QTest::mouseClick(button("btn_rotateLeft"), Qt::LeftButton);
    // Four left turns add up to 360, which is kept as 360, not 0, but drawn the same as no turn.
    QCOMPARE(model->rotation(0), 360.0f);
    drawn = cellPicture();
    QVERIFY(isRed(drawn.pixel(centre.x() - 15, centre.y())));
    QVERIFY(isBlue(drawn.pixel(centre.x() + 15, centre.y())));
    QCOMPARE(model->fullSize(0), QSize(80, 40));  // the source's size, unrotated

    QTest::mouseClick(button("btn_rotateRight"), Qt::LeftButton);
    // A right turn subtracts 90: 360 - 90 = 270.
    QCOMPARE(model->rotation(0), 270.0f);
    panel->actions().rotateAll180->trigger();
    // 270 + 180 = 450, stored as it is.
    QCOMPARE(model->rotation(0), 450.0f);  // not normalised
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("1 images"));
  }

  void dropDecidesByTheFileSystem() {
    const QString a = writePicture(file("drop/a.png"));
    const QString noExtension = writePicture(file("drop/picture-without-extension"), 60, 40);
    const QString text = file("drop/notes.txt");
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // A folder whose name looks like a file with an extension. It must still be taken as a folder,
    // because the file system says so.
    const QString dotted = file("drop/2024.06");
    writePicture(dotted + "/x.png");
    writePicture(dotted + "/w.png");
    writePicture(dotted + "/sub/deep.png");  // dropped folders are scanned without subfolders
    const QString missing = file("drop/gone.png");

    // The dotted folder gives x and w but not sub/deep. a and the picture without an extension are
    // added. The text file and the missing path are both reported as invalid, in the order they
    // were dropped.
    dropPaths(panel.get(), {dotted, text, a, noExtension, missing});
    QCOMPARE(names(*model), (QStringList{"a.png", "picture-without-extension", "w.png", "x.png"}));
    QCOMPARE(interaction->reports, 1);
    QCOMPARE(interaction->invalid, (QStringList{text, missing}));
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("4 images"));

    // Dropping the same again: everything reported as existing, once.
    dropPaths(panel.get(), {a, dotted});
    QCOMPARE(interaction->reports, 2);
    // a, w and x are the three entries already in the list; nothing new is added.
    QCOMPARE(interaction->existing.size(), 3);
    QCOMPARE(model->count(), 4);
  }

  void commandLineFilesAreAddedLikeADrop() {
    const QString a = writePicture(file("cl/a.png"));
    writePicture(file("cl/folder/b.png"));
    // The doubled separator is collapsed, so b's stored path equals the clean one.
    panel->addPaths({file("cl//folder"), a});
    QCOMPARE(names(*model), (QStringList{"a.png", "b.png"}));
    QCOMPARE(model->fileName(1), file("cl/folder/b.png"));
  }

  void deleteKeyRemovesTheSelectionWithItsRotation() {
    addThree();  // c, a, b
    ImageListView* view = panel->view();
    view->setFocus();
    panel->actions().rotateLeft->trigger();  // c rotated
    // Rotating c creates one rotation record.
    QCOMPARE(model->rotateInfoList().InfoList.size(), size_t(1));
    // Shift+Right extends the selection from c to a.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);  // c and a
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(names(*model), QStringList{"b.png"});
    // Removing c also drops its rotation record.
    QVERIFY(model->rotateInfoList().InfoList.empty());
    QCOMPARE(panel->currentFileName(), file("b.png"));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(model->count(), 0);
    QCOMPARE(panel->counterLabel()->text(), QStringLiteral("No images"));
    QVERIFY(panel->tipPanel()->isVisible());
    // With an empty list, Delete does nothing and raises no error.
    QTest::keyClick(view, Qt::Key_Delete);  // nothing to do, nothing breaks
  }

  void removeAllAndTheContextMenu() {
    addThree();
    QStringList items;
    for (QAction* action : panel->contextMenu()->actions())
      items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"Add", "Add Folder", "Add form URL", "-", "Remove", "Remove All",
                                 "-", "Sort by"}));
    panel->actions().removeAll->trigger();
    QCOMPARE(model->count(), 0);
    QVERIFY(!panel->actions().removeAll->isEnabled());
  }

  void addFolderRemembersTheChoice() {
    writePicture(file("f/b.png"));
    writePicture(file("f/a.png"));
    writePicture(file("f/s/c.png"));
    interaction->folder = file("f");
    interaction->recursive = true;
    panel->actions().addFolder->trigger();
    QCOMPARE(names(*model), (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(panel->selFolderDir(), file("f"));
    QVERIFY(panel->recursive());
  }

  void missingFilesAreRemovedWithANotice() {
    const QStringList files = addThree();
    QFile::remove(files[1]);                 // a.png
    // Sorting makes the view look at the rows it shows, which is when the missing file is noticed.
    panel->actions().sortByName->trigger();  // any view change looks at the rows shown
    // The removal may come after the sort returns, hence the retrying compare.
    QTRY_COMPARE(model->count(), 2);
    QVERIFY(panel->noticeLabel()->isVisible());
    QVERIFY(panel->noticeLabel()->text().contains("a.png"));
  }

  void stripLimits() {
    addThree();
    QTest::mouseClick(button("btn_preview"), Qt::LeftButton);
    auto* splitter = panel->findChild<QSplitter*>("spl_view");
    QVERIFY(splitter);
    const int total = splitter->height();
    // Squeezes the strip to 10 pixels, then emits splitterMoved by hand so the panel's connected
    // limit handling runs as if the divider had been dragged.
    splitter->setSizes({total - 10, 10});
    QMetaObject::invokeMethod(splitter, "splitterMoved", Q_ARG(int, total - 10), Q_ARG(int, 1));
    // The strip is held to at least a fifth of the height, with one pixel of rounding slack: a
    // total of 500 needs at least 99.
    QVERIFY(splitter->sizes()[1] >= qRound(0.2 * total) - 1);
    splitter->setSizes({10, total - 10});
    QMetaObject::invokeMethod(splitter, "splitterMoved", Q_ARG(int, 10), Q_ARG(int, 1));
    // The strip is held to at most half the height, with one pixel of slack: a total of 500 allows
    // at most 251.
    QVERIFY(splitter->sizes()[1] <= qRound(0.5 * total) + 1);
  }

 private:
  // Declared in the order init creates them. cleanup resets them explicitly in dependency order
  // rather than relying on destruction order.
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<ImageListModel> model;
  std::unique_ptr<ThumbnailLoader> loader;
  std::unique_ptr<ScriptedInteraction> interaction;
  std::unique_ptr<ImageListPanel> panel;
};

QTEST_MAIN(ImageListPanelTest)
#include "image_list_panel_test.moc"
