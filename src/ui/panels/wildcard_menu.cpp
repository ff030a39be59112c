/*
 * Builds the wildcard menu and the special-symbol submenu, and inserts a chosen token into a line
 * or text editor. Each menu action captures its token in a lambda that calls the caller's
 * `chosen`. That lambda is connected with the menu as context, so the connections end when the
 * menu is destroyed.
 */
#include "wildcard_menu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "picture_info_manager.h"

namespace talvenor::ui {

namespace {

// The table index of the last wildcard of a menu group, or -1.
int lastOfGroup(const TPBPictureInfoManager::WildcatTable& table, int infoType) {
  // Scans the whole table, so the last matching entry wins.
  int last = -1;
  for (const TWildcatData& w : table)
    if (w.InfoType == infoType) last = w.WildcatId;
  return last;
}

}  // namespace

void BuildWildcardMenu(QMenu* menu, const TPBPictureInfoManager& pictureInfo,
                       std::function<void(const QString&)> chosen) {
  menu->clear();
  const auto& table = pictureInfo.info();
  // Separators before the file group, between the date, EXIF, image and file-date groups.
  const int separators[] = {2, lastOfGroup(table, 22) + 3, lastOfGroup(table, 21) + 4,
                            lastOfGroup(table, 20) + 6};
  // Walks every menu position. A position listed in `separators`, or any position left after the
  // table runs out, becomes a separator; every other position takes the next table entry.
  const int total = TPBPictureInfoManager::WildcatCount + 4;
  std::size_t next = 0;
  for (int position = 0; position < total; ++position) {
    if (std::find(std::begin(separators), std::end(separators), position) != std::end(separators) ||
        next >= table.size()) {
      menu->addSeparator();
      continue;
    }
    const TWildcatData& w = table[next++];
    QAction* action = menu->addAction(w.strWildcatDesc);
    action->setData(w.strWildcat);
    action->setToolTip(w.strWildcat);
    // The token is captured by value, so the lambda does not refer to the table.
    QObject::connect(action, &QAction::triggered, menu,
                     [chosen, token = w.strWildcat] { chosen(token); });
  }
}

void BuildSpecialSymbolMenu(QMenu* menu, std::function<void(const QString&)> chosen) {
  auto* sub = new QMenu(QObject::tr("Special Symbol"), menu);
  sub->menuAction()->setObjectName(QStringLiteral("mni_insetSpChar"));
  struct Symbol {
    const char* name;
    QString caption;
    QString symbol;
  };
  const Symbol symbols[] = {
      {"mni_Copyright", QStringLiteral("Copyright(\u00A9)"), QStringLiteral("\u00A9")},
      {"mni_Registered", QStringLiteral("Registered(\u00AE)"), QStringLiteral("\u00AE")},
      {"mni_Brand", QStringLiteral("Trademark(\u2122)"), QStringLiteral("\u2122")}};
  for (const Symbol& s : symbols) {
    QAction* a = sub->addAction(s.caption);
    a->setObjectName(QString::fromLatin1(s.name));
    QObject::connect(a, &QAction::triggered, menu, [chosen, symbol = s.symbol] { chosen(symbol); });
  }
  const QList<QAction*> items = menu->actions();
  // Inserted before the third item, i.e. at position 2; appended when the menu has fewer than
  // three items.
  menu->insertMenu(items.size() > 2 ? items[2] : nullptr, sub);
}

void InsertWildcard(const QString& token, QLineEdit* field) {
  // E.g. text "ab" with the caret at 1 and token "{X}" becomes "a{X}b" with the caret at 4.
  const int caret = field->cursorPosition();
  QString text = field->text();
  text.insert(caret, token);
  field->setText(text);
  field->setCursorPosition(caret + static_cast<int>(token.size()));
  field->setFocus();
}

void InsertWildcard(const QString& token, QTextEdit* field) {
  field->setFocus();
  // Focuses first, then inserts through the editor's cursor, which replaces any selection and
  // leaves the caret after the token.
  field->textCursor().insertText(token);
}

void InsertWildcard(const QString& token, QPlainTextEdit* field) {
  field->setFocus();
  field->textCursor().insertText(token);
}

}  // namespace talvenor::ui
