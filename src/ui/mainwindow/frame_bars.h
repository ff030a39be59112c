// The bars of the main window's frame: the profile bar at the top and the destination bar with
// the convert picture at the bottom. They hold the controls only; the profile commands and the
// destination rules are connected by the parts that own them (profiles, convert command).
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace talvenor::ui {

class ProfileBar : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileBar(QWidget* parent = nullptr);
  // "Custom" followed by `names`; selects entry `index` (0: "Custom").
  void fillProfiles(const QStringList& names, int index = 0);

  QComboBox* selector() const { return m_selector; }  // cbb_profileList
  QPushButton* saveButton() const { return m_save; }
  QPushButton* deleteButton() const { return m_delete; }

 private:
  QComboBox* m_selector;
  QPushButton* m_save;
  QPushButton* m_delete;
};

class DestinationBar : public QWidget {
  Q_OBJECT
 public:
  explicit DestinationBar(QWidget* parent = nullptr);
  // Recent folders (most recent first) and the current destination text.
  void setFolders(const QStringList& recent, const QString& current);
  QString destination() const;

  QLabel* label() const { return m_label; }          // lbl_desFolder
  QComboBox* folderBox() const { return m_folder; }  // recent destinations, editable
  QPushButton* browseButton() const { return m_browse; }
  QPushButton* openButton() const { return m_open; }
  QCheckBox* sameFolderBox() const { return m_sameFolder; }  // cb_originalFolder
  QToolButton* convertButton() const { return m_convert; }   // btn_Convert

 private:
  QLabel* m_label;
  QComboBox* m_folder;
  QPushButton* m_browse;
  QPushButton* m_open;
  QCheckBox* m_sameFolder;
  QToolButton* m_convert;
};

}  // namespace talvenor::ui
