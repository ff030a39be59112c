/*
 * Answers the list panel with standard Qt dialogs parented to m_parent. The class is its own
 * ListProgress and AddReport, so progress() and report() return this object. A progress run goes
 * begin, then step, setMaximum, isCancelled and processEvents, then end. The dialog exists only
 * between begin and end; outside that span step and setMaximum do nothing and isCancelled is
 * false.
 */
#include "widget_list_interaction.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

#include "utility.h"

namespace talvenor::ui {

WidgetListInteraction::WidgetListInteraction(QWidget* parent) : m_parent(parent) {}
WidgetListInteraction::~WidgetListInteraction() = default;

QStringList WidgetListInteraction::chooseFiles(const QString& folder) {
  QStringList patterns;
  // Each supported extension becomes a wildcard pattern, and three more patterns are appended
  // after them.
  for (const QString& ext : SupportedExtensions()) patterns << QLatin1Char('*') + ext;
  patterns << QStringLiteral("*.jpeg") << QStringLiteral("*.tiff") << QStringLiteral("*.webp");
  const QString filter =
      QStringLiteral("All images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
  // Returns an empty list when the dialog is cancelled, as the interface expects.
  return QFileDialog::getOpenFileNames(m_parent, QStringLiteral("Select images"), folder, filter);
}

bool WidgetListInteraction::chooseFolder(QString& folder, bool& recursive) {
  const QString chosen =
      QFileDialog::getExistingDirectory(m_parent, QStringLiteral("Select A Folder"), folder);
  if (chosen.isEmpty()) return false;
  folder = chosen;
  // The subfolder question comes only after a folder is chosen; answering No still returns true,
  // with recursive false.
  recursive = QMessageBox::question(m_parent, QStringLiteral("Talvenor"),
                                    QStringLiteral("Include subfolders?")) == QMessageBox::Yes;
  return true;
}

bool WidgetListInteraction::chooseUrls(QStringList& urls, QString& folder) {
  bool ok = false;
  const QString text = QInputDialog::getMultiLineText(
      m_parent, QStringLiteral("Talvenor"), QStringLiteral("Image addresses, one a line:"),
      urls.join(QLatin1Char('\n')), &ok);
  if (!ok) return false;
  // Blank lines are dropped but lines are not trimmed: "a\n\nb" gives two addresses.
  urls = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // With no folder given, the dialog starts in the user's Pictures folder.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString chosen =
      QFileDialog::getExistingDirectory(m_parent, QStringLiteral("Select A Folder"), folder);
  // Cancelling here returns false, though urls already holds the edited list.
  if (chosen.isEmpty()) return false;
  folder = chosen;
  return true;
}

void WidgetListInteraction::begin(int count, const QString& text) {
  // Assigning the unique_ptr destroys any dialog left from an earlier run. The range is 0..count.
  m_dialog = std::make_unique<QProgressDialog>(text, QStringLiteral("Cancel"), 0, count, m_parent);
  m_dialog->setWindowTitle(QStringLiteral("Talvenor"));
  m_dialog->setWindowModality(Qt::WindowModal);
  // The dialog appears only when the work is expected to take longer than 300 ms.
  m_dialog->setMinimumDuration(300);
  m_dialog->setValue(0);
}

void WidgetListInteraction::setMaximum(int count) {
  if (m_dialog) m_dialog->setMaximum(count);
}

void WidgetListInteraction::step(int increment) {
  if (m_dialog) m_dialog->setValue(m_dialog->value() + increment);
}

bool WidgetListInteraction::isCancelled() const { return m_dialog && m_dialog->wasCanceled(); }

// Destroying the dialog closes it and ends the progress run.
void WidgetListInteraction::end() { m_dialog.reset(); }

void WidgetListInteraction::processEvents() { QCoreApplication::processEvents(); }

void WidgetListInteraction::showReport(const QStringList& existing, const QStringList& invalid) {
  QStringList lines;
  // Each line is a label, a tab and the path, with existing files listed before invalid ones; they
  // appear in the box's detailed text.
  for (const QString& file : existing) lines << QStringLiteral("Existing image\t") + file;
  for (const QString& file : invalid) lines << QStringLiteral("Invalid image\t") + file;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Can't Add These Images"),
                  QStringLiteral("These images were not added:"), QMessageBox::Ok, m_parent);
  box.setDetailedText(lines.join(QLatin1Char('\n')));
  box.exec();
}

}  // namespace talvenor::ui
