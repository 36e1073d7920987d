#include "genrenames.h"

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

NameCheck checkName(const QString &name, const QStringList &names,
                    const std::optional<QString> &ownName)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if ((!ownName || name != *ownName) && names.contains(name, Qt::CaseSensitive))
        return NameCheck::Duplicate;
    if (hasForbiddenNameCharacter(name))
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
    case NameCheck::Ok:
    case NameCheck::Empty:
        break;
    }
    return {};
}

} // namespace hanapot
