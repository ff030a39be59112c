// The convert command driven through the real main window: list, panels, checks, name clashes,
// the run on the cores and the completion window.
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/convert_completed_dlg.h"
#include "dialogs/process_dlg.h"
#include "frame_fixtures.h"
#include "image_list_model.h"
#include "imaging.h"
#include "job_assembly.h"
#include "listview/image_list_area.h"
#include "log.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/main_window.h"
#include "panels/convert_command.h"
#include "panels/install_panels.h"
#include "panels/panel_set.h"
#include "panels/rename_page.h"
#include "scripted_interaction.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// The window with its panels and convert command, messages answered by a script.
struct Window {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  std::unique_ptr<TMainForm> form;
  PanelSet* panels = nullptr;
  QString completionText;  // the completion window's text, once shown
  int completions = 0;

  Window() {
    TMainForm::Options o;
    o.Where = program.locations();
    o.PicturesFolder = world.pictures();
    o.Messages = &messages;
    o.ApplySkin = false;
    form = std::make_unique<TMainForm>(o);
    panels = InstallPanelSet(*form);
    InstallConvertCommand(*form, *panels);
    form->show();
  }

  // Copies test photographs (or makes pictures) into `folder` and adds them to the list.
  QStringList add(const QStringList& files) {
    form->imageList()->addPaths(files);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(form->imageList()->model().count(), files.size(), 20000); }();
    return files;
  }

  void edit(const std::function<void(PanelState&)>& change) {
    PanelState s = panels->state();
    change(s);
    panels->setState(s);
  }

  // Runs the command; the completion window, when it comes, is read and closed with "No".
  void convert(bool byKeyboard = false) {
    auto watcher = std::make_shared<std::function<void()>>();
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<std::function<void()>> self = watcher;
    *watcher = [this, self, done] {
      if (*done) return;
      if (auto* dlg = qobject_cast<TconvertCompletedDlg*>(QApplication::activeModalWidget())) {
        completionText = dlg->infoText();
        ++completions;
        dlg->noButton()->click();
        return;
      }
      if (auto again = self.lock()) QTimer::singleShot(20, form.get(), *again);
    };
    QTimer::singleShot(0, form.get(), *watcher);
    if (byKeyboard) {
      // Ctrl+Return through the window system, where the shortcut map sees it.
      form->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form.get()));
      QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    } else {
      QTest::mouseClick(form->destinationBar()->convertButton(), Qt::LeftButton);
    }
    *done = true;
    m_watchers.push_back(watcher);
  }

  std::vector<std::shared_ptr<std::function<void()>>> m_watchers;

  QStringList messageTexts() const {
    QStringList out;
    for (const auto& r : messages.records()) out << r.Text;
    return out;
  }
};

// The sample photographs: one copy each in photos/, the small Kodak one among the imaging data.
QString photo(const QString& name) {
  const QString shared = QStringLiteral(TALVENOR_TEST_DATA_DIR "/photos/") + name;
  return QFileInfo::exists(shared) ? shared
                                   : QStringLiteral(TALVENOR_TEST_DATA_DIR "/imaging/") + name;
}

QSize shownSize(const QString& path) {
  QImageReader r(path);
  r.setAutoTransform(true);
  QImage img = r.read();
  return img.size();
}

void writePicture(const QString& path, QSize size, const char* format) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  QVERIFY(img.save(path, format));
}

// A photograph-sized JPEG (a small drawn scene enlarged), made with the imaging layer.
bool writeLargeJpeg(const QString& path, int w, int h, int seed) {
  QImage scene(w / 10, h / 10, QImage::Format_RGB32);
  QPainter p(&scene);
  p.fillRect(scene.rect(), QColor::fromHsv((seed * 47) % 360, 90, 200));
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor::fromHsv((seed * 31 + i * 17) % 360, 160, 180));
    p.drawEllipse(QPoint((i * 53 + seed * 7) % scene.width(), (i * 29) % scene.height()), 30, 20);
  }
  p.end();
  imaging::WorkImage image;
  return imaging::fromQImage(image, scene).ok() &&
         imaging::resample(image, w, h, imaging::ResampleFilter::Bilinear).ok() &&
         imaging::saveImage(image, path).ok();
}

// The finished outputs in a folder (the temporaries being written are hidden ".part" files).
QStringList finishedOutputs(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

QStringList temporaries(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class ConvertCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("ui_convert_command_test")); }

  void threePhotographsToHalfSizePngWithText() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const QStringList files =
        w.add({photo("Canon_40D.jpg"), photo("Kodak_CX7530.jpg"), photo("Nikon_D70.jpg")});
    const QString out = w.world.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    w.form->actions().convertTo[ifPng]->trigger();
    w.edit([&](PanelState& s) {
      s.Resize.Enabled = true;
      s.Resize.ByPercent = true;
      s.Resize.Percent = 50;
      s.TextWatermark.Enabled = true;
      s.TextWatermark.Text = {QStringLiteral("Talvenor {Original_Name}")};
      s.Destination.Folder = out;
    });
    w.convert(true);
    QCOMPARE(w.completionText, QStringLiteral("3/3 image(s) are converted."));
    for (const QString& f : files) {
      const QString png =
          out + QLatin1Char('/') + QFileInfo(f).completeBaseName() + QStringLiteral(".png");
      QVERIFY2(QFile::exists(png), qPrintable(png));
      const QSize source = shownSize(f);
      const QSize result = shownSize(png);
      QVERIFY2(qAbs(result.width() - source.width() / 2) <= 1 &&
                   qAbs(result.height() - source.height() / 2) <= 1,
               qPrintable(QStringLiteral("%1: %2x%3 from %4x%5")
                              .arg(png)
                              .arg(result.width())
                              .arg(result.height())
                              .arg(source.width())
                              .arg(source.height())));
    }
    // The destination went to the top of the recent folders.
    QCOMPARE(w.form->services().settings().Folders.value(0), out);
  }

  void patternAndDestinationRefusals() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const QString src = w.world.root() + QStringLiteral("/a.png");
    writePicture(src, {40, 30}, "PNG");
    w.add({src});
    // An empty custom pattern: the rename page is shown with its pattern field focused.
    w.edit([](PanelState& s) {
      s.Rename.Preset = 0;
      s.Rename.Pattern.clear();
      s.Rename.Advanced = true;
    });
    w.panels->showPage(piFormats);
    w.convert();
    QCOMPARE(w.messageTexts().value(0), QStringLiteral("Please input valid output file name"));
    QCOMPARE(w.panels->currentPage(), int(piRename));
    QVERIFY2(w.panels->renamePage()->patternField()->isVisible(), "pattern field hidden");
    QCOMPARE(w.form->focusWidget(), static_cast<QWidget*>(w.panels->renamePage()->patternField()));
    // A pattern with a forbidden character.
    w.edit([](PanelState& s) { s.Rename.Pattern = QStringLiteral("a|b"); });
    w.convert();
    QVERIFY(w.messageTexts().value(1).startsWith(
        QStringLiteral("Output file name can not contain any of the following characters")));
    // An empty destination: refused, the folder box focused.
    w.edit([](PanelState& s) {
      s.Rename.Pattern = QStringLiteral("{Original_Name}");
      s.Destination.Folder.clear();
    });
    w.convert();
    QCOMPARE(w.messageTexts().value(2),
             QStringLiteral("The specified destination folder can't be empty."));
    QCOMPARE(w.form->focusWidget(), static_cast<QWidget*>(w.form->destinationBar()->folderBox()));
    // A missing destination: No converts nothing, Yes creates it and converts.
    const QString missing = w.world.root() + QStringLiteral("/new/deeper");
    w.edit([&](PanelState& s) { s.Destination.Folder = missing; });
    w.messages.setAnswer(MessageId::Other, mrNo);
    w.convert();
    QCOMPARE(w.messageTexts().value(3), kAskCreateFolder);
    QVERIFY(!QDir(missing).exists());
    QCOMPARE(w.completions, 0);
    w.messages.setAnswer(MessageId::Other, mrYes);
    w.convert();
    QVERIFY(QFile::exists(missing + QStringLiteral("/a.jpg")));
    QCOMPARE(w.completionText, QStringLiteral("1/1 image(s) are converted."));
    // A watermark picture that is gone is said; nothing converts without it.
    QFile::remove(missing + QStringLiteral("/a.jpg"));
    w.edit([&](PanelState& s) {
      s.ImageWatermark.Enabled = true;
      s.ImageWatermark.ImageFileName = w.world.root() + QStringLiteral("/gone.png");
    });
    w.convert();
    QVERIFY(
        w.messageTexts().last().startsWith(QStringLiteral("The watermark image does not exist")));
    QVERIFY(!QFile::exists(missing + QStringLiteral("/a.jpg")));
  }

  void nameClashesWithApplyToAll() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QStringList files;
    for (const char* n : {"a", "b", "c"}) {
      files << w.world.root() + QStringLiteral("/%1.png").arg(QLatin1String(n));
      writePicture(files.last(), {20, 20}, "PNG");
    }
    w.add(files);
    const QString out = w.world.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    for (const char* n : {"a", "b", "c"})
      writePicture(out + QStringLiteral("/%1.jpg").arg(QLatin1String(n)), {5, 5}, "JPG");
    w.edit([&](PanelState& s) { s.Destination.Folder = out; });
    // Cancel: nothing converted, no completion window.
    w.messages.setSameNameAnswer(mrCancel);
    w.convert();
    QCOMPARE(w.completions, 0);
    QCOMPARE(shownSize(out + QStringLiteral("/a.jpg")), QSize(5, 5));
    // Skip with "Apply to all": asked once, nothing replaced.
    const auto asked = [&] {
      int n = 0;
      for (const auto& r : w.messages.records()) n += r.SameName ? 1 : 0;
      return n;
    };
    const int before = asked();
    w.messages.setSameNameAnswer(mrSkip, true);
    w.convert();
    QCOMPARE(asked() - before, 1);
    QCOMPARE(shownSize(out + QStringLiteral("/b.jpg")), QSize(5, 5));
    // Rename with "Apply to all": new files beside the old ones.
    w.messages.setSameNameAnswer(mrRename, true);
    w.convert();
    QCOMPARE(w.completionText, QStringLiteral("3/3 image(s) are converted."));
    QCOMPARE(shownSize(out + QStringLiteral("/a.jpg")), QSize(5, 5));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 6);
    // Overwrite with "Apply to all": asked once, the old files replaced, nothing added.
    const int beforeOverwrite = asked();
    w.messages.setSameNameAnswer(mrOverwrite, true);
    w.convert();
    QCOMPARE(asked() - beforeOverwrite, 1);
    QCOMPARE(w.completionText, QStringLiteral("3/3 image(s) are converted."));
    for (const char* n : {"a", "b", "c"})
      QCOMPARE(shownSize(out + QStringLiteral("/%1.jpg").arg(QLatin1String(n))), QSize(20, 20));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 6);
    QCOMPARE(temporaries(out), QStringList());
  }

  // Cancel in the progress window stops the run within one image: the images being converted
  // when the stop is confirmed are abandoned (their temporaries removed), and no other one starts.
  void cancelStopsWithinOneImage() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const QString src = w.world.root() + QStringLiteral("/big");
    QDir().mkpath(src);
    QStringList files;
    for (int i = 0; i < 6; ++i) {
      files << src + QStringLiteral("/big%1.jpg").arg(i);
      QVERIFY(writeLargeJpeg(files.last(), 6000, 4000, i));
    }
    w.add(files);
    const QString out = w.world.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    w.edit([&](PanelState& s) { s.Destination.Folder = out; });

    // Once the first output is on disk: Cancel, then Yes to the stop question.
    enum { Waiting, Pressed, Confirmed } stage = Waiting;
    QString question;
    qsizetype outputsAtStop = -1;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
      if (stage == Waiting) {
        TprocessDlg* progress = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* dlg = qobject_cast<TprocessDlg*>(top); dlg && dlg->isVisible()) progress = dlg;
        if (!progress || finishedOutputs(out).isEmpty()) return;
        stage = Pressed;
        QPointer<QPushButton> cancel = progress->cancelButton();
        QTimer::singleShot(0, progress, [cancel] {
          if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
        });
        return;
      }
      if (stage != Pressed) return;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible()) continue;
        question = box->text();
        outputsAtStop = finishedOutputs(out).size();
        stage = Confirmed;
        box->button(QMessageBox::Yes)->click();
      }
    });
    poll.start();
    w.convert();
    poll.stop();

    QCOMPARE(int(stage), int(Confirmed));
    QCOMPARE(question, QStringLiteral("Are you sure you want to stop converting?"));
    const QStringList outputs = finishedOutputs(out);
    QVERIFY2(outputs.size() <= outputsAtStop + 1,
             qPrintable(QStringLiteral("%1 outputs at the stop, %2 at the end")
                            .arg(outputsAtStop)
                            .arg(outputs.size())));
    QVERIFY(outputs.size() < files.size());
    QCOMPARE(temporaries(out), QStringList());
    // A cancelled run's destination does not become a recent folder, written files or not.
    QVERIFY(!w.form->services().settings().Folders.contains(out));
    QCOMPARE(w.completionText,
             QStringLiteral("%1/%2 image(s) are converted.").arg(outputs.size()).arg(files.size()));
    // Every output that is there is whole.
    for (const QString& f : outputs) QCOMPARE(shownSize(out + u'/' + f), QSize(6000, 4000));
  }

  // Sources that fail are listed after the completion window and written into the log, each
  // with its reason: one damaged after it was added, one deleted.
  void failedSourcesAreListedAndLogged() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QStringList files;
    for (const char* n : {"damaged", "gone", "fine"}) {
      files << w.world.root() + QStringLiteral("/%1.png").arg(QLatin1String(n));
      writePicture(files.last(), {40, 30}, "PNG");
    }
    w.add(files);
    QVERIFY(WriteText(files[0], QByteArray("\x89PNG\r\n\x1a\n and then nothing of a picture")));
    QVERIFY(QFile::remove(files[1]));
    const QString out = w.world.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    w.edit([&](PanelState& s) { s.Destination.Folder = out; });
    w.convert();
    QVERIFY(QFile::exists(out + QStringLiteral("/fine.jpg")));

    const QString listed = w.messageTexts().last();
    QVERIFY2(listed.startsWith(QStringLiteral("These images were not converted:")),
             qPrintable(listed));
    QVERIFY2(listed.contains(files[0] + QStringLiteral(": corrupt or truncated image")),
             qPrintable(listed));

    TLog* log = w.form->services().log();
    QVERIFY(log);
    const std::optional<QStringList> lines = log->ReadAllLogs();
    QVERIFY(lines);
    const QString text = lines->join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("Type: Warning")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Info: These images were not converted:")),
             qPrintable(text));
    QVERIFY2(text.contains(files[0] + QStringLiteral(": corrupt or truncated image")),
             qPrintable(text));
    QVERIFY2(text.contains(files[1] + QStringLiteral(": no such file")), qPrintable(text));
    QVERIFY2(!text.contains(files[2]), qPrintable(text));
    QVERIFY(w.form->services().settings().Folders.contains(out));

    // A run that converts nothing leaves the recent folders as they were.
    const QString other = w.world.root() + QStringLiteral("/other");
    QDir().mkpath(other);
    const QStringList recent = w.form->services().settings().Folders;
    w.edit([&](PanelState& s) { s.Destination.Folder = other; });
    QVERIFY(QFile::remove(files[2]));
    w.convert();
    QCOMPARE(w.form->services().settings().Folders, recent);
    writePicture(files[2], {40, 30}, "PNG");
    w.edit([&](PanelState& s) { s.Destination.Folder = out; });

    // A run where everything converts adds nothing to the log.
    QVERIFY(QFile::remove(files[0]));
    writePicture(files[0], {40, 30}, "PNG");
    writePicture(files[1], {40, 30}, "PNG");
    w.messages.setSameNameAnswer(mrOverwrite, true);
    const QStringList logged = log->ReadAllLogs().value_or(QStringList());
    w.convert();
    const QStringList counts = w.completionText.section(u' ', 0, 0).split(u'/');
    QVERIFY2(counts.size() == 2 && counts[0] == counts[1], qPrintable(w.completionText));
    QCOMPARE(log->ReadAllLogs().value_or(QStringList()), logged);
  }

  void oneDocumentPdf() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QStringList files;
    for (const char* n : {"p1", "p2"}) {
      files << w.world.root() + QStringLiteral("/%1.png").arg(QLatin1String(n));
      writePicture(files.last(), {64, 48}, "PNG");
    }
    w.add(files);
    const QString out = w.world.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    w.form->actions().convertTo[ifPdf]->trigger();
    w.edit([&](PanelState& s) {
      s.Format.PdfInOneDoc = true;
      s.Format.PdfFileName = QStringLiteral("album");
      s.Destination.Folder = out;
    });
    w.convert();
    QVERIFY(QFile::exists(out + QStringLiteral("/album.pdf")));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
    QFile pdf(out + QStringLiteral("/album.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().count("/Type /Page") >= 2);
  }

  void sameFolderOverwriteKeepsTheOtherSource() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const QString folder = w.world.root() + QStringLiteral("/same");
    QDir().mkpath(folder);
    const QString png = folder + QStringLiteral("/x.png");
    const QString jpg = folder + QStringLiteral("/x.jpg");
    writePicture(png, {30, 20}, "PNG");
    writePicture(jpg, {60, 40}, "JPG");
    w.add({png, jpg});
    w.edit([](PanelState& s) { s.Destination.SameFolder = true; });
    w.messages.setSameNameAnswer(mrOverwrite, true);
    w.convert();
    // Both sources converted: x.jpg from itself, x.png's output renamed beside it.
    QCOMPARE(w.completionText, QStringLiteral("2/2 image(s) are converted."));
    QCOMPARE(shownSize(jpg), QSize(60, 40));
    const QStringList outputs = QDir(folder).entryList({QStringLiteral("x_*.jpg")}, QDir::Files);
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(shownSize(folder + QLatin1Char('/') + outputs.first()), QSize(30, 20));
  }
};

QTEST_MAIN(ConvertCommandTest)
#include "convert_command_test.moc"
