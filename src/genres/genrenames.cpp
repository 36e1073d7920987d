#include "genrenames.h"

#include <QFile>
#include <climits>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

bool hasForbiddenNameCharacter(QStringView name)
{
    if (name == u"." || name == u"..")
        return true;
    static constexpr QStringView Forbidden = u"\\/:*?\"<>|";
    for (const QChar c : name) {
        // NUL, the C0 and C1 controls and DEL: none belongs in a name a user types.
        if (c.category() == QChar::Other_Control || Forbidden.contains(c))
            return true;
    }
    return false;
}

bool fitsInFileName(QStringView name)
{
    constexpr qsizetype SuffixBytes = 4; // ".txt", ".lst"
    return QFile::encodeName(name.toString()).size() + SuffixBytes <= NAME_MAX;
}

NameCheck checkName(const QString &name, const QStringList &names,
                    const std::optional<QString> &ownName)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if ((!ownName || name != *ownName) && names.contains(name, Qt::CaseSensitive))
        return NameCheck::Duplicate;
    if (hasForbiddenNameCharacter(name))
        return NameCheck::ForbiddenCharacter;
    if (!fitsInFileName(name))
        return NameCheck::TooLong;
    return NameCheck::Ok;
}

NameCheck checkGenreName(const QString &name, const QStringList &names)
{
    const NameCheck check = checkName(name, names);
    if (check != NameCheck::Ok)
        return check;
    // GenreList.ini gives its values back without the spaces and tabs around them and without
    // one pair of enclosing quotation marks (" cannot be in a name at all): such a name would
    // come back from the catalogue as another genre, without its file.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (blank(name.front()) || blank(name.back()))
        return NameCheck::ForbiddenCharacter;
    if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'')
        return NameCheck::ForbiddenCharacter;
    return NameCheck::Ok;
}

QString genreNameMessage(NameCheck check)
{
    switch (check) {
    case NameCheck::Duplicate:
        return u"同じ名前のジャンルがあります。"_s;
    case NameCheck::ForbiddenCharacter:
        return u"ファイル名に使用できない文字が含まれています。"_s;
    case NameCheck::TooLong:
        return u"ジャンル名が長すぎるため、ファイル名に使用できません。"_s;
    case NameCheck::Ok:
    case NameCheck::Empty:
        break;
    }
    return {};
}

} // namespace hanapot
