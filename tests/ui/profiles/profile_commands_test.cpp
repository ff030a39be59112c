// The profile bar driven through the real main window: save, apply to every panel, the fall-back
// to "Custom", Rename numbering, Overwrite and Delete by name.
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "frame_fixtures.h"
#include "imaging.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/main_window.h"
#include "panel_profile.h"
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
    for (const TProfile& p : form->services().store()->GetProfiles().List) out << p.Name;
    return out;
  }
  QStringList selectorItems() const {
    QStringList out;
    for (int i = 0; i < bar()->selector()->count(); ++i) out << bar()->selector()->itemText(i);
    return out;
  }
};

// Answers the next modal dialogs in turn: each handler gets the active modal widget and
// returns true once it has dealt with it.
void answerDialogs(QWidget* owner, std::vector<std::function<bool(QWidget*)>> steps) {
  auto queue = std::make_shared<std::vector<std::function<bool(QWidget*)>>>(std::move(steps));
  auto tick = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = tick;
  *tick = [queue, self, owner, tick]() mutable {
    if (queue->empty()) {
      tick.reset();
      return;
    }
    if (QWidget* w = QApplication::activeModalWidget(); w && queue->front()(w))
      queue->erase(queue->begin());
    if (!queue->empty())
      QTimer::singleShot(20, owner, [self] {
        if (auto t = self.lock()) (*t)();
      });
    else
      tick.reset();
  };
  QTimer::singleShot(0, owner, [t = tick] { (*t)(); });
}

std::function<bool(QWidget*)> typeName(const QString& name) {
  return [name](QWidget* w) {
    auto* dlg = qobject_cast<TsaveProfileDlg*>(w);
    if (!dlg) return false;
    dlg->nameField()->setText(name);
    QTest::keyClick(dlg->nameField(), Qt::Key_Return);
    return true;
  };
}

std::function<bool(QWidget*)> clashChoice(int result) {
  return [result](QWidget* w) {
    auto* dlg = qobject_cast<TsameProfileNameDlg*>(w);
    if (!dlg) return false;
    dlg->done(result);
    return true;
  };
}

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

}  // namespace

class ProfileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(imaging::initialize("ui_profile_commands_test")); }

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
    saved = w.panels->state();
    answerDialogs(w.form.get(), {typeName(QStringLiteral("Web"))});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Web")});
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("Web"));
    QVERIFY(!w.bar()->saveButton()->isEnabled());
    QVERIFY(w.bar()->deleteButton()->isEnabled());

    // Other values, then the profile: every panel comes back.
    w.bar()->selector()->setCurrentIndex(0);
    w.panels->setState(PanelState{});
    QVERIFY(!(w.panels->state().Resize == saved.Resize));
    w.bar()->selector()->setCurrentIndex(1);
    const PanelState applied = w.panels->state();
    QCOMPARE(applied.Format, saved.Format);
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
    w.form->actions().convertTo[ifTiff]->trigger();
    answerDialogs(w.form.get(), {typeName(QStringLiteral("name")), clashChoice(mrOverwrite)});
    QTest::mouseClick(w.bar()->saveButton(), Qt::LeftButton);
    for (const TProfile& q : store.GetProfiles().List)
      if (q.Name == QStringLiteral("name")) QCOMPARE(q.Format, ifTiff);
    QCOMPARE(w.names().size(), 3);

    // Delete of "Web" when "web" exists too: only "Web" goes, the question names it.
    QCOMPARE(store.SaveProfile(QStringLiteral("web"), p, false), 0);
    QCOMPARE(store.SaveProfile(QStringLiteral("Web"), p, false), 0);
    w.profiles->fill(QStringLiteral("Web"));
    QCOMPARE(w.bar()->selector()->currentText(), QStringLiteral("Web"));
    w.messages.setAnswer(MessageId::Other, mrYes);
    QTest::mouseClick(w.bar()->deleteButton(), Qt::LeftButton);
    QVERIFY(w.messages.records().back().Text.contains(QStringLiteral("\"Web\"")) ||
            w.messages.records().back().Text.endsWith(QStringLiteral("Web")));
    QVERIFY(!w.names().contains(QStringLiteral("Web")));
    QVERIFY(w.names().contains(QStringLiteral("web")));
    QCOMPARE(w.bar()->selector()->currentIndex(), 0);
  }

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

QTEST_MAIN(ProfileCommandsTest)
#include "profile_commands_test.moc"
