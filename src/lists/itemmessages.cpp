/*
 * Builds the texts shown to the user by joining strings. The duplicate notices share one heading:
 * the item in corner brackets, then は and a blank line written with CRLF.
 */
#include "itemmessages.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// "「x」 は" and the paragraph break; some of the notices have a blank before the break.
enum class Blank { No, Yes };

QString heading(const QString &x, Blank blank = Blank::No)
{
    // "\r\n\r\n" leaves one empty line between the heading and the sentence. Blank::Yes puts a
    // space before it, as the notices for adding many kaomoji and for editing one have.
    return u"「"_s + x + (blank == Blank::Yes ? u"」 は \r\n\r\n"_s : u"」 は\r\n\r\n"_s);
}

} // namespace

QString alreadyInFavoritesMessage(const QString &x)
{
    return heading(x) + u"すでにお気に入りに登録されています。"_s;
}

QString alreadyInGenreMessage(const QString &x, const QString &g)
{
    return heading(x) + u"すでに"_s + g + u"に登録されています。"_s;
}

QString alreadyInPopupMenuMessage(const QString &x)
{
    return heading(x) + u"すでにポップアップメニューに登録されています。"_s;
}

QString repeatedLineMessage(const QString &x)
{
    return heading(x) + u"重複していたため自動的にカットしました。"_s;
}

QString alreadyRegisteredInGenreMessage(const QString &x, const QString &g)
{
    return heading(x, Blank::Yes) + u"すでに"_s + g + u"に登録済みです。"_s;
}

QString alreadyInGenreSpacedMessage(const QString &x, const QString &g)
{
    return heading(x, Blank::Yes) + u"すでに"_s + g + u"に登録されています。"_s;
}

QString deleteItemQuestion(const QString &x)
{
    // No heading and no line break here: the question stays on one line, with a space after the
    // closing bracket.
    return u"「"_s + x + u"」 を削除しますか？"_s;
}

QString clearHistoryQuestion()
{
    return u"履歴を全て削除します。\r\n\r\nよろしいですか？"_s;
}

} // namespace hanapot
