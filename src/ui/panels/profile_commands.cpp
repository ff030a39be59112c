/*
 * Connects the profile bar's selector, Save and Delete buttons to the profile store and the panel
 * set. Choosing a stored profile reads the panels' current state, writes the profile into it and
 * fills the panels back. Any later user edit moves the selector to index 0, "Custom". m_filling is
 * the shared guard: while the selector is refilled or a profile is applied, it stops those changes
 * from applying a profile again or counting as user edits. Saving asks for a name in a loop,
 * settles name clashes by renaming or overwriting, then refills the selector with the saved name
 * selected.
 */
#include "profile_commands.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>

#include "dialogs/same_profile_name_dlg.h"
#include "dialogs/save_profile_dlg.h"
#include "mainwindow/frame_bars.h"
#include "mainwindow/main_window.h"
#include "panel_profile.h"
#include "panels/panel_set.h"
#include "profile_conversion.h"
#include "profile_manager.h"
#include "prompter.h"
#include "utility.h"

namespace talvenor::ui {

namespace {

// Builds a one-off Message and returns the prompter's result, which remove() compares with mrYes.
int say(Prompter& prompter, MessageKind kind, const QString& text, MessageButtons buttons) {
  Message m;
  m.Kind = kind;
  m.Text = text;
  m.Buttons = buttons;
  return prompter.showMessage(m);
}

// The names come in the store's order. The selector puts "Custom" first, so the name at position i
// here sits at selector index i + 1.
QStringList storedNames(IPBProfileManager& store) {
  QStringList names;
  for (const TProfile& p : store.GetProfiles().List) names << p.Name;
  return names;
}

}  // namespace

// Counts from 1 and pads to at least three digits. For "web" with {"web_001"} taken, it returns
// "web_002". Past 999 the number just grows wider ("web_1000"), because arg only pads to a minimum
// width.
QString NextFreeProfileName(const QString& name, const QStringList& taken) {
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("%1_%2").arg(name).arg(n, 3, 10, QLatin1Char('0'));
    if (!taken.contains(candidate, Qt::CaseSensitive)) return candidate;
  }
}

// Parented to the window, so Qt deletes it with the window. The fill() at the end fills the
// selector without applying any profile.
ProfileCommands::ProfileCommands(TMainForm& window, PanelSet& panels)
    : QObject(&window), m_window(window), m_panels(panels) {
  ProfileBar* bar = m_window.profileBar();
  connect(bar->selector(), &QComboBox::currentIndexChanged, this, &ProfileCommands::onSelected);
  connect(bar->saveButton(), &QPushButton::clicked, this, &ProfileCommands::save);
  connect(bar->deleteButton(), &QPushButton::clicked, this, &ProfileCommands::remove);
  connect(&m_panels, &PanelSet::changedByUser, this, &ProfileCommands::onUserEdit);
  fill();
}

// Returns true after telling the user, so callers can simply return. The store's own error text,
// when there is one, takes the place of the generic message.
bool ProfileCommands::storeMissing() {
  if (m_window.services().store()) return false;
  const QString text = m_window.services().storeError();
  say(m_window.prompter(), MessageKind::Error,
      text.isEmpty() ? QStringLiteral("Can't load profileManager.dll") : text, mbOK);
  return true;
}

// Saves and restores m_filling rather than clearing it, so a fill nested in another guarded step
// keeps the outer guard.
void ProfileCommands::fill(const QString& select) {
  const bool was = m_filling;
  m_filling = true;
  QStringList names;
  if (IPBProfileManager* store = m_window.services().store()) names = storedNames(*store);
  ProfileBar* bar = m_window.profileBar();
  const int at = names.indexOf(select);  // exact: "web" is not "Web"
  // indexOf gives -1 for an empty or unknown name, which maps to index 0. Example: names {"a","b"}
  // with select "b" gives at = 1, so selector index 2.
  bar->fillProfiles(names, at < 0 ? 0 : at + 1);
  // Sets the Save/Delete buttons for the final index. m_filling is true here, so the profile is
  // not applied.
  onSelected(bar->selector()->currentIndex());
  m_filling = was;
}

// Index 0 is "Custom" and yields an empty name, which remove() treats as nothing to delete.
QString ProfileCommands::current() const {
  QComboBox* box = m_window.profileBar()->selector();
  return box->currentIndex() > 0 ? box->currentText() : QString();
}

// Save is offered only on "Custom" or with no selection (-1); Delete only on a stored profile.
// Applying runs under m_filling so the page edits it causes don't send the selector back to
// "Custom".
void ProfileCommands::onSelected(int index) {
  ProfileBar* bar = m_window.profileBar();
  bar->saveButton()->setEnabled(index <= 0);
  bar->deleteButton()->setEnabled(index > 0);
  if (index > 0 && !m_filling) {
    m_filling = true;
    apply(bar->selector()->itemText(index));
    m_filling = false;
  }
}

// Moving to index 0 runs onSelected, which enables Save and disables Delete.
void ProfileCommands::onUserEdit() {
  if (m_filling) return;
  QComboBox* box = m_window.profileBar()->selector();
  if (box->currentIndex() != 0) box->setCurrentIndex(0);
}

// Starts from the panels' current state and lets ApplyProfile write the profile into it. The first
// entry whose name matches exactly wins.
bool ProfileCommands::apply(const QString& name) {
  if (storeMissing()) return false;
  const TProfileList list = m_window.services().store()->GetProfiles();
  for (const TProfile& profile : list.List) {
    if (profile.Name != name) continue;
    PanelState state = m_panels.state();
    ApplyProfile(profile, state);
    // A watermark picture that is gone: the rest applies, the picture watermark stays off.
    const bool pictureGone =
        state.ImageWatermark.Enabled && !QFileInfo(state.ImageWatermark.ImageFileName).isFile();
    if (pictureGone) state.ImageWatermark.Enabled = false;
    const bool was = m_filling;
    m_filling = true;
    m_panels.setState(state);
    m_filling = was;
    // The warning comes after the fill, so the panels already show the rest of the profile.
    if (pictureGone)
      say(m_window.prompter(), MessageKind::Warning,
          MissingWatermarkImageText(state.ImageWatermark.ImageFileName), mbOK);
    return true;
  }
  return false;
}

void ProfileCommands::save() {
  if (storeMissing()) return;
  IPBProfileManager& store = *m_window.services().store();
  Prompter& prompter = m_window.prompter();
  QString name;
  // Cancel ends the save with nothing stored. An empty name or one over 128 characters reopens the
  // dialog.
  for (;;) {
    TsaveProfileDlg dlg(&m_window);
    if (dlg.exec() != mrOk) return;
    name = dlg.ProfileName();
    if (name.isEmpty()) {
      say(prompter, MessageKind::Error, QStringLiteral("Profile name can't be empty"), mbYes);
      continue;
    }
    // The limit counts UTF-16 code units, since QString::size does.
    if (name.size() > 128) {
      say(prompter, MessageKind::Error,
          ShortenText(name, 128) +
              QStringLiteral("\r\nThe profile name is to long.\r\nTry a shorter name."),
          mbYes);
      continue;
    }
    break;
  }
  // Built once from the panels and reused for every retry, so a rename or overwrite stores the
  // same settings.
  const TProfile profile = CreateProfile(m_panels.state(), name);
  int result = store.SaveProfile(name, profile, false);
  // Rename retries under a number that is free in the store; Overwrite retries with replacing
  // allowed; any other answer leaves without saving.
  while (result == SaveProfileExists) {
    TsameProfileNameDlg clash(&m_window);
    clash.Initialize(ShortenText(name, 56));
    const int choice = clash.exec();
    if (choice == mrRename) {
      // Numbered against the store's own names; never replaces one of them.
      name = NextFreeProfileName(name, storedNames(store));
      result = store.SaveProfile(name, profile, false);
    } else if (choice == mrOverwrite) {
      result = store.SaveProfile(name, profile, true);
    } else {
      return;
    }
  }
  // Any result other than stored, after the clash loop, is reported as a failure.
  if (result != SaveProfileStored) {
    say(prompter, MessageKind::Error, QStringLiteral("Failed to save profile"), mbOK);
    return;
  }
  // The panels already match the saved profile; the fill only selects it.
  fill(name);
}

void ProfileCommands::remove() {
  if (storeMissing()) return;
  const QString name = current();
  if (name.isEmpty()) return;
  if (say(m_window.prompter(), MessageKind::Confirmation,
          QStringLiteral("Are you sure to remove the profile?\r\n") + name, mbYes | mbNo) != mrYes)
    return;
  // The selector is refilled, falling back to "Custom", only when the store reports the delete
  // done.
  if (m_window.services().store()->DeleteProfile(name)) fill();
}

ProfileCommands* InstallProfileCommands(TMainForm& window, PanelSet& panels) {
  return new ProfileCommands(window, panels);
}

}  // namespace talvenor::ui
