/*
 * Reports that a profile name is already stored and offers Rename, Overwrite or Cancel, each
 * ending the dialog with its result. Initialize puts the name, in bold plain text, under a fixed
 * tip.
 */
#include "same_profile_name_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "prompter.h"

namespace talvenor {

TsameProfileNameDlg::TsameProfileNameDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TsameProfileNameDlg"));
  setWindowTitle(QStringLiteral("Profile Already Exists"));
  auto* tip = new QLabel(QStringLiteral("The profile already exists"), this);
  tip->setObjectName(QStringLiteral("lbl_tip"));
  m_lblName = new QLabel(this);
  m_lblName->setObjectName(QStringLiteral("lbl_name"));
  m_lblName->setTextFormat(Qt::PlainText);
  m_lblName->setMinimumWidth(250);
  QFont bold = m_lblName->font();
  bold.setBold(true);
  m_lblName->setFont(bold);

  struct Spec {
    const char* name;
    QString text;
    int result;
  };
  const Spec specs[] = {{"btn_Rename", QStringLiteral("&Rename"), mrRename},
                        {"btn_overwrite", QStringLiteral("&Overwrite"), mrOverwrite},
                        {"btn_cancel", QStringLiteral("Cancel"), mrCancel}};
  auto* buttons = new QHBoxLayout;
  for (const Spec& spec : specs) {
    auto* button = new QPushButton(spec.text, this);
    button->setObjectName(QString::fromLatin1(spec.name));
    button->setMinimumWidth(75);
    const int result = spec.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    // Rename is the default, so Enter chooses it.
    if (result == mrRename) button->setDefault(true);
    buttons->addWidget(button);
  }
  // The stretch after the buttons keeps them at the left.
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 10, 10, 15);
  layout->addWidget(tip);
  layout->addWidget(m_lblName);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TsameProfileNameDlg::Initialize(const QString& profileName) {
  m_lblName->setText(profileName);
  // The tooltip repeats the name as given.
  m_lblName->setToolTip(PlainToolTip(profileName));
}

QString TsameProfileNameDlg::nameText() const { return m_lblName->text(); }

// Esc and the close button end with mrCancel, not QDialog's own rejected result.
void TsameProfileNameDlg::reject() { done(mrCancel); }

}  // namespace talvenor
