/*
 * Asks for a profile name in a line edit preset to a selected "Untitled". A validator strips "/"
 * and "\" from anything entered, and SetProfileName applies the same filter to names set from
 * code. OK, Enter in the field and Cancel end the dialog with mrOk or mrCancel, and ProfileName
 * reads the result.
 */
#include "save_profile_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "dialog_rules.h"
#include "prompter.h"

namespace talvenor {

namespace {
// Drops "/" and "\" from whatever reaches the field (keys, paste, drops), keeping the cursor
// where the kept text puts it.
class ProfileNameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    // Counts the characters removed before the cursor. For "a/b\c" with pos 5 the kept prefix is
    // "abc", so 2 were removed and pos becomes 3.
    const int removedBefore = static_cast<int>(pos - FilterProfileName(input.left(pos)).size());
    input = FilterProfileName(input);
    pos -= removedBefore;
    // Always Acceptable, because the input has already been changed to its filtered form.
    return Acceptable;
  }
};
}  // namespace

TsaveProfileDlg::TsaveProfileDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TsaveProfileDlg"));
  setWindowTitle(QStringLiteral("Save Profile"));
  auto* label = new QLabel(QStringLiteral("Profile Name :"), this);
  label->setObjectName(QStringLiteral("lbl_profileName"));
  m_edtProfileName = new QLineEdit(QStringLiteral("Untitled"), this);
  m_edtProfileName->setObjectName(QStringLiteral("edt_profileName"));
  m_edtProfileName->setValidator(new ProfileNameValidator(m_edtProfileName));
  m_edtProfileName->setMinimumWidth(222);
  // Selected so that typing replaces "Untitled" at once.
  m_edtProfileName->selectAll();
  label->setBuddy(m_edtProfileName);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btn_saveProfileOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btn_saveProfileCancel"));
  cancel->setAutoDefault(false);
  for (QPushButton* b : {ok, cancel}) b->setMinimumWidth(75);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // Enter in the field accepts the name directly.
  connect(m_edtProfileName, &QLineEdit::returnPressed, this, [this] { done(mrOk); });

  auto* field = new QHBoxLayout;
  field->addWidget(label);
  field->addWidget(m_edtProfileName, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 10, 15);
  layout->addLayout(field);
  layout->addSpacing(10);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_edtProfileName->setFocus();
}

QString TsaveProfileDlg::ProfileName() const { return m_edtProfileName->text(); }

void TsaveProfileDlg::SetProfileName(const QString& name) {
  // Filtered like typed input, so a given name cannot bring in "/" or "\". Selecting it lets the
  // user type over it.
  m_edtProfileName->setText(FilterProfileName(name));
  m_edtProfileName->selectAll();
}

// Esc and the close button give mrCancel, the same as the Cancel button.
void TsaveProfileDlg::reject() { done(mrCancel); }

}  // namespace talvenor
