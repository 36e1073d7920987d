#pragma once

#include <QString>

namespace hanapot {

// The texts the item lists show the user. x is an item's text, g the name of the kaomoji genre
// selected in the main window. The duplicate notices are information boxes; the questions are
// Yes / No boxes where only Yes proceeds.

// The separator item of the popup-menu list; typing "-" alone in the add and edit dialogs
// stands for it.
inline QString popupSeparator()
{
    return QStringLiteral("----- (セパレータ) -----");
}

// "「x」 は\r\n\r\nすでにお気に入りに登録されています。"
QString alreadyInFavoritesMessage(const QString &x);
// "「x」 は\r\n\r\nすでにgに登録されています。" (adding one kaomoji)
QString alreadyInGenreMessage(const QString &x, const QString &g);
// "「x」 は\r\n\r\nすでにポップアップメニューに登録されています。"
QString alreadyInPopupMenuMessage(const QString &x);
// "「x」 は\r\n\r\n重複していたため自動的にカットしました。" (a line repeated within one input)
QString repeatedLineMessage(const QString &x);
// "「x」 は \r\n\r\nすでにgに登録済みです。" (adding many kaomoji; a blank after は)
QString alreadyRegisteredInGenreMessage(const QString &x, const QString &g);
// "「x」 は \r\n\r\nすでにgに登録されています。" (editing a kaomoji, or a kaomoji from the
// clipboard; a blank after は)
QString alreadyInGenreSpacedMessage(const QString &x, const QString &g);

// "「x」 を削除しますか？"
QString deleteItemQuestion(const QString &x);
// "履歴を全て削除します。\r\n\r\nよろしいですか？"
QString clearHistoryQuestion();

} // namespace hanapot
