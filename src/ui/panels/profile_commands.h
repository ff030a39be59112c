// The profile bar's commands: the selector ("Custom" and the stored profiles), "Save Profile"
// and "Delete Profile", applying a chosen profile to every panel and falling back to "Custom"
// on the next edit by the user. Profiles are looked up by name, never by their place in a list:
// names that differ only in letter case are different profiles.
#pragma once

#include <QObject>
#include <QString>

namespace talvenor::ui {

class PanelSet;
class TMainForm;

inline const QString kProfileCustom = QStringLiteral("Custom");

class ProfileCommands : public QObject {
 public:
  ProfileCommands(TMainForm& window, PanelSet& panels);

  // Refills the selector from the store and selects `select` (empty or unknown: "Custom")
  // without applying it.
  void fill(const QString& select = {});
  // The selector's current profile name, empty on "Custom".
  QString current() const;

  void save();
  void remove();
  // Applies the stored profile `name` to the panels; false when the store has none.
  bool apply(const QString& name);

 private:
  void onSelected(int index);
  void onUserEdit();
  bool storeMissing();

  TMainForm& m_window;
  PanelSet& m_panels;
  bool m_filling = false;
};

ProfileCommands* InstallProfileCommands(TMainForm& window, PanelSet& panels);

// The first of name_001, name_002, ... that is not in `taken` (compared exactly).
QString NextFreeProfileName(const QString& name, const QStringList& taken);

}  // namespace talvenor::ui
