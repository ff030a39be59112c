// The profile bar driven through the real main window: save, apply to every panel, the fall-back
// to "Custom", Rename numbering, Overwrite and Delete by name.
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/convert_completed_dlg.h"
#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "frame_fixtures.h"
#include "image_list_model.h"
#include "imaging.h"
#include "listview/image_list_area.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/main_window.h"
#include "mini/mini_form.h"
#include "panel_profile.h"
#include "panels/convert_command.h"
#include "panels/format_page.h"
#include "panels/install_panels.h"
#include "panels/panel_set.h"
#include "panels/profile_commands.h"
#include "profile_manager.h"
#include "scripted_interaction.h"

using namespace talvenor;
using namespace talvenor::ui;
using namespace talvenor::ui::test;

namespace {

// Builds the real main window over a temporary user world and a program copy, with skins off.
// Messages go to ScriptedInteraction instead of dialogs. The panels are installed before the
// profile commands, which take them as an argument.
struct Window {
  UserWorld world;
  ProgramCopy program;
  ScriptedInteraction messages;
  std::unique_ptr<TMainForm> form;
  PanelSet* panels = nullptr;
  ProfileCommands* profiles = nullptr;

  Window() {
    TMainForm::Options o;
    o.Where = program.locations();
    o.PicturesFolder = world.pictures();
    o.Messages = &messages;
    o.ApplySkin = false;
    form = std::make_unique<TMainForm>(o);
    panels = InstallPanelSet(*form);
    profiles = InstallProfileCommands(*form, *panels);
    form->show();
  }
  ProfileBar* bar() const { return form->profileBar(); }
  QStringList names() const {
    QStringList out;
    // Gives the profile names in the store's own order, which can differ from the selector's.
    for (const TProfile& p : form->services().store()->GetProfiles().List) out << p.Name;
    return out;
  }
  QStringList selectorItems() const {
    QStringList out;
    // Unlike names(), this list includes the selector's "Custom" entry at index 0.
    for (int i = 0; i < bar()->selector()->count(); ++i) out << bar()->selector()->itemText(i);
    return out;
  }
};

// Answers the next modal dialogs in turn: each handler gets the active modal widget and
// returns true once it has dealt with it.
void answerDialogs(QWidget* owner, std::vector<std::function<bool(QWidget*)>> steps) {
  // The queue is shared by every tick. Each handler sees the active modal widget and returns true
  // once it has dealt with it; only then is it removed.
  auto queue = std::make_shared<std::vector<std::function<bool(QWidget*)>>>(std::move(steps));
  auto tick = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = tick;
  *tick = [queue, self, owner, tick]() mutable {
    if (queue->empty()) {
      tick.reset();
      return;
    }
    // If no modal widget is up yet, or the front handler declines the widget, the same handler is
    // tried again 20 ms later.
    if (QWidget* w = QApplication::activeModalWidget(); w && queue->front()(w))
      queue->erase(queue->begin());
    if (!queue->empty())
      QTimer::singleShot(20, owner, [self] {
        if (auto t = self.lock()) (*t)();
      });
    else
      tick.reset();
  };
  // The first tick is queued with no delay. It runs once the event loop turns, which is after the
  // caller's following click has opened its modal dialog.
  QTimer::singleShot(0, owner, [t = tick] { (*t)(); });
}

// Handles only the save dialog: it types the name and presses Return to accept. Any other widget
// is declined, so the handler waits for the next tick.
std::function<bool(QWidget*)> typeName(const QString& name) {
  return [name](QWidget* w) {
    auto* dlg = qobject_cast<TsaveProfileDlg*>(w);
    if (!dlg) return false;
    dlg->nameField()->setText(name);
    QTest::keyClick(dlg->nameField(), Qt::Key_Return);
    return true;
  };
}

// Handles only the same-name dialog, closing it with the given result such as mrRename or
// mrOverwrite.
std::function<bool(QWidget*)> clashChoice(int result) {
  return [result](QWidget* w) {
    auto* dlg = qobject_cast<TsameProfileNameDlg*>(w);
    if (!dlg) return false;
    dlg->done(result);
    return true;
  };
}

// Sets values that differ from the defaults in several panels, so that applying a profile visibly
// changes each of them.
PanelState distinctive() {
  PanelState s;
  s.Format.Format = ifPng;
  s.Format.PngInterlaced = true;
  s.Resize.Enabled = true;
  s.Resize.ByPercent = true;
  s.Resize.Percent = 50;
  s.TextWatermark.Enabled = true;
  s.TextWatermark.Text = {QStringLiteral("(c) {Original_Name}")};
  s.Correction.Brightness = 20;
  s.Correction.BlurSharpen = -40;
  s.Border.Enabled = true;
  s.Border.Left = s.Border.Right = s.Border.Top = s.Border.Bottom = 3;
  s.Rename.Preset = 0;
  s.Rename.Pattern = QStringLiteral("web_{Original_Name}");
  s.Rename.Advanced = true;
  return s;
}

// The sample photographs (real camera files with EXIF).
QString photo(const QString& name) {
  return QStringLiteral(TALVENOR_TEST_DATA_DIR "/photos/") + name;
}

// The outputs of `sources` in a folder, in source order: the file named after each source (mini
// mode and the command-line tool keep the source's name, the window adds the profile's prefix).
QByteArrayList outputsOf(const QString& folder, const QStringList& sources, QString* names) {
  QByteArrayList out;
  const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  for (const QString& src : sources) {
    const QString base = QFileInfo(src).completeBaseName();
    QString found;
    for (const QString& f : files)
      if (QFileInfo(f).completeBaseName().endsWith(base)) found = f;
    out << (found.isEmpty() ? QByteArray() : ReadAll(folder + u'/' + found));
    *names +=
        QStringLiteral("%1 (%2 bytes, %3) ")
            .arg(found)
            .arg(out.last().size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(out.last(), QCryptographicHash::Md5).toHex().left(8)));
  }
  if (files.size() != sources.size()) *names += QStringLiteral("[%1 files]").arg(files.size());
  return out;
}

}  // namespace

class ProfileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("ui_profile_commands_test")); }

  // On a new window the selector holds only "Custom". Save is enabled and Delete is disabled
  // there.
  void saveApplyAndFallBackToCustom() {
    Window w;
    QVERIFY(w.form->services().store());
    QCOMPARE(w.selectorItems(), QStringList{QStringLiteral("Custom")});
    QVERIFY(w.bar()->saveButton()->isEnabled());
    QVERIFY(!w.bar()->deleteButton()->isEnabled());

    PanelState saved = w.panels->state();
    const PanelState d = distinctive();
    saved.Format = d.Format;
    saved.Resize = d.Resize;
    saved.TextWatermark = d.TextWatermark;
    saved.Correction = d.Correction;
    saved.Border = d.Border;
    saved.Rename = d.Rename;
    w.panels->setState(saved);
    // The state is read back after setting it, so the later comparisons use the values the panels
    // actually hold.
    saved = w.panels->state();
    // The answers are queued before the click, because the click opens the save dialog modally and
    // does not return until it closes.
    answerDialogs(w.form.get(), {typeName(QStringLiteral("Web"))});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Web")});
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("Web"));
    // Once the new profile is selected, Save is disabled and Delete is enabled.
    QVERIFY(!w.bar()->saveButton()->isEnabled());
    QVERIFY(w.bar()->deleteButton()->isEnabled());

    // Other values, then the profile: every panel comes back.
    w.bar()->selector()->setCurrentIndex(0);
    w.panels->setState(PanelState{});
    QVERIFY(!(w.panels->state().Resize == saved.Resize));
    w.bar()->selector()->setCurrentIndex(1);
    const PanelState applied = w.panels->state();
    QCOMPARE(applied.Format, saved.Format);
    // Resize is compared only through these three fields, not as a whole.
    QCOMPARE(applied.Resize.Enabled, saved.Resize.Enabled);
    QCOMPARE(applied.Resize.ByPercent, saved.Resize.ByPercent);
    QCOMPARE(applied.Resize.Percent, saved.Resize.Percent);
    QVERIFY(applied.TextWatermark == saved.TextWatermark);
    QVERIFY(applied.Correction == saved.Correction);
    QVERIFY(applied.Border == saved.Border);
    QVERIFY(applied.Rename == saved.Rename);
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("Web"));

    // A user edit falls back to "Custom".
    QTest::mouseClick(w.panels->formatPage()->formatButton(ifJpg), Qt::LeftButton);
    QCOMPARE(w.bar()->selector()->currentIndex(), 0);
    QVERIFY(w.bar()->saveButton()->isEnabled());
  }

  void renameOverwriteAndDeleteByName() {
    Window w;
    IPBProfileManager& store = *w.form->services().store();
    TProfile p;
    p.Format = ifJpg;
    // SaveProfile returns 0 on these calls. fill() then reloads the selector from the store.
    QCOMPARE(store.SaveProfile(QStringLiteral("name_001"), p, false), 0);
    p.Format = ifGif;
    QCOMPARE(store.SaveProfile(QStringLiteral("name"), p, false), 0);
    w.profiles->fill();

    // Rename: the next free number of the store's own list; name_001 stays as it was.
    answerDialogs(w.form.get(), {typeName(QStringLiteral("name")), clashChoice(mrRename)});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    QVERIFY(w.names().contains(QStringLiteral("name_002")));
    for (const TProfile& q : store.GetProfiles().List)
      if (q.Name == QStringLiteral("name_001")) QCOMPARE(q.Format, ifJpg);
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("name_002"));

    // Overwrite replaces "name" with the panels.
    w.bar()->selector()->setCurrentIndex(0);
    // The TIFF action changes the panels, and Overwrite must then store TIFF under "name".
    w.form->actions().convertTo[ifTiff]->trigger();
    answerDialogs(w.form.get(), {typeName(QStringLiteral("name")), clashChoice(mrOverwrite)});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    for (const TProfile& q : store.GetProfiles().List)
      if (q.Name == QStringLiteral("name")) QCOMPARE(q.Format, ifTiff);
    // Overwriting adds no entry: the store holds name_001, name and name_002.
    QCOMPARE(w.names().size(), 3);

    // Delete of "Web" when "web" exists too: only "Web" goes, the question names it.
    QCOMPARE(store.SaveProfile(QStringLiteral("web"), p, false), 0);
    QCOMPARE(store.SaveProfile(QStringLiteral("Web"), p, false), 0);
    // fill selects "Web", the exact spelling, even though "web" exists too.
    w.profiles->fill(QStringLiteral("Web"));
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("Web"));
    // Answers the confirmation question with Yes. The question's text must name "Web", either
    // quoted or at its end.
    w.messages.setAnswer(MessageId::Other, mrYes);
    QTest::mouseClick(w.bar()->deleteButton(), Qt::LeftButton);
    QVERIFY(w.messages.records().back().Text.contains(QStringLiteral("\"Web\"")) ||
            w.messages.records().back().Text.endsWith(QStringLiteral("Web")));
    QVERIFY(!w.names().contains(QStringLiteral("Web")));
    QVERIFY(w.names().contains(QStringLiteral("web")));
    // Once "Web" is deleted, the selector falls back to "Custom".
    QCOMPARE(w.bar()->selector()->currentIndex(), 0);
  }

  // A profile saved with the profile bar converts the same sources to the same bytes from the
  // window, in mini mode and with talvenor-cli convert --profile.
  void savedProfileConvertsIdenticallyEverywhere_data() {
    // Seven rows, one per output format. The text column says whether the text watermark is part
    // of the profile.
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("text");
    QTest::newRow("JPEG, 50 %, text, border, correction") << int(ifJpg) << true;
    QTest::newRow("PNG, 50 %, text, border, correction") << int(ifPng) << true;
    QTest::newRow("BMP") << int(ifBmp) << false;
    QTest::newRow("TGA") << int(ifTga) << false;
    QTest::newRow("TIFF") << int(ifTiff) << true;
    QTest::newRow("GIF") << int(ifGif) << false;
    QTest::newRow("PSD") << int(ifPsd) << false;
  }
  void savedProfileConvertsIdenticallyEverywhere() {
    QFETCH(int, format);
    QFETCH(bool, text);
    Window w;
    InstallConvertCommand(*w.form, *w.panels);
    const QString sources = w.world.root() + QStringLiteral("/sources");
    QDir().mkpath(sources);
    QStringList files;
    for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg", "Fujifilm_FinePix_E500.jpg"}) {
      files << sources + u'/' + QLatin1String(name);
      QVERIFY(QFile::copy(photo(QLatin1String(name)), files.last()));
    }
    // A grey picture and one with transparency, where colour modes and alpha handling tell.
    QImage picture(90, 60, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, qRgba(x * 2, 200 - y * 3, x + y, y < 20 ? 0 : 160 + x));
    files << sources + QStringLiteral("/grey.png") << sources + QStringLiteral("/clear.png");
    // files[3] is the grey copy and files[4] keeps the alpha, so both depend on the three photos
    // being listed first.
    QVERIFY(picture.convertToFormat(QImage::Format_Grayscale8).save(files[3]));
    QVERIFY(picture.save(files[4]));

    // The panels set by hand, saved as "Share" through the bar.
    PanelState s = w.panels->state();
    const PanelState d = distinctive();
    s.Resize = d.Resize;
    s.Correction = d.Correction;
    s.Border = d.Border;
    s.Rename = d.Rename;
    if (text) s.TextWatermark = d.TextWatermark;
    w.panels->setState(s);
    // The format comes from the window's convert-to action rather than from the panel state.
    w.form->actions().convertTo[format]->trigger();
    answerDialogs(w.form.get(), {typeName(QStringLiteral("Share"))});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Share")});

    // From the window, with the profile chosen in the selector after other values.
    w.bar()->selector()->setCurrentIndex(0);
    w.panels->setState(PanelState{});
    // Selecting Custom, resetting, then selecting "Share" applies the saved profile. Only the
    // destination is changed after that.
    w.bar()->selector()->setCurrentIndex(1);
    const QString fromWindow = w.world.root() + QStringLiteral("/window");
    QDir().mkpath(fromWindow);
    PanelState target = w.panels->state();
    target.Destination.Folder = fromWindow;
    target.Destination.SameFolder = false;
    w.panels->setState(target);
    w.form->imageList()->addPaths(files);
    // Waits up to 20 seconds for the list to load every file before converting.
    QTRY_COMPARE_WITH_TIMEOUT(w.form->imageList()->model().count(), files.size(), 20000);
    // The completed dialog is answered with No. The outputs are read as soon as the convert click
    // returns.
    answerDialogs(w.form.get(), {[](QWidget* m) {
                    auto* dlg = qobject_cast<TconvertCompletedDlg*>(m);
                    if (dlg) dlg->noButton()->click();
                    return dlg != nullptr;
                  }});
    QTest::mouseClick(w.form->destinationBar()->convertButton(), Qt::LeftButton);
    QString windowNames, miniNames, cliNames;
    const QByteArrayList window = outputsOf(fromWindow, files, &windowNames);
    QVERIFY2(!window.contains(QByteArray()), qPrintable(windowNames));

    // Mini mode: into "Talvenor Converted" beside the first file.
    ScriptedInteraction miniMessages;
    TForm1::Options o;
    o.Where = w.program.locations();
    // Mini mode takes the profile name first and then the files.
    o.Arguments = QStringList{QStringLiteral("Share")} + files;
    o.Messages = &miniMessages;
    o.ApplySkin = false;
    // Opening a folder is replaced by a stub that reports success.
    o.OpenFolder = [](const QString&) { return true; };
    TForm1 mini(o);
    QCOMPARE(mini.run(), int(meAllConverted));
    const QByteArrayList fromMini =
        outputsOf(sources + QStringLiteral("/Talvenor Converted"), files, &miniNames);

    // The command-line tool.
    const QString fromCli = w.world.root() + QStringLiteral("/cli");
    QProcess cli;
    cli.start(BuiltProgramFolder() + QStringLiteral("/talvenor-cli"),
              QStringList{QStringLiteral("convert"), QStringLiteral("--profile"),
                          QStringLiteral("Share"), QStringLiteral("--out"), fromCli} +
                  files);
    QVERIFY(cli.waitForFinished(120000));
    // The tool's standard error becomes the failure message.
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QByteArrayList cliOutputs = outputsOf(fromCli, files, &cliNames);

    // The window's outputs are the reference: mini mode and the command-line tool must match them
    // byte for byte, source by source.
    QVERIFY2(fromMini == window,
             qPrintable(QStringLiteral("window: %1\nmini:   %2").arg(windowNames, miniNames)));
    QVERIFY2(cliOutputs == window,
             qPrintable(QStringLiteral("window: %1\ncli:    %2").arg(windowNames, cliNames)));
  }

  // Applying a profile whose watermark picture is missing reports it with exactly one message. It
  // turns the image watermark off, still applies the rest and keeps the selector on that profile.
  void missingWatermarkPictureIsSaidOnce() {
    Window w;
    PanelState s = w.panels->state();
    s.ImageWatermark.Enabled = true;
    s.ImageWatermark.ImageFileName = w.world.root() + QStringLiteral("/gone.png");
    s.Correction.Brightness = 30;
    QCOMPARE(w.form->services().store()->SaveProfile(
                 QStringLiteral("logo"), CreateProfile(s, QStringLiteral("logo")), false),
             0);
    w.profiles->fill();
    const auto before = w.messages.records().size();
    w.bar()->selector()->setCurrentIndex(1);
    QCOMPARE(w.messages.records().size(), before + 1);
    QVERIFY(w.messages.records().back().Text.contains(QStringLiteral("does not exist")));
    QVERIFY(!w.panels->state().ImageWatermark.Enabled);
    QCOMPARE(w.panels->state().Correction.Brightness, 30);  // the rest applied
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("logo"));
  }
};

// QTEST_MAIN creates the application object and runs the slots. initTestCase initialises the
// imaging library under a fixed name.
QTEST_MAIN(ProfileCommandsTest)
#include "profile_commands_test.moc"
