// The wildcard menus of the rename pattern and the text watermark: 26 items, the 22 wildcard
// descriptions of the picture-information table in table order with four separators between
// their groups. Each item carries its token in its data(); `chosen` receives the token.
#pragma once

#include <functional>

#include <QString>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

namespace talvenor {
class TPBPictureInfoManager;
}

namespace talvenor::ui {

void BuildWildcardMenu(QMenu* menu, const TPBPictureInfoManager& pictureInfo,
                       std::function<void(const QString& token)> chosen);

// Inserts the "Special Symbol" submenu (item name "mni_insetSpChar") at position 2 of the
// text-watermark menu: "Copyright(©)", "Registered(®)" and "Trademark(™)" ("mni_Copyright",
// "mni_Registered", "mni_Brand"), each handing its symbol to `chosen`.
void BuildSpecialSymbolMenu(QMenu* menu, std::function<void(const QString& symbol)> chosen);

// Inserts `token` into the field before the character at the caret, puts the caret right after
// it and focuses the field.
void InsertWildcard(const QString& token, QLineEdit* field);
void InsertWildcard(const QString& token, QTextEdit* field);
void InsertWildcard(const QString& token, QPlainTextEdit* field);

}  // namespace talvenor::ui
