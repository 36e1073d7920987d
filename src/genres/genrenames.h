#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace hanapot {

// The rule for a name that becomes a file or folder name in a data folder: a kaomoji genre, an
// AA genre or an AA title. The checks run in this order.
enum class NameCheck {
    Ok,
    Empty,
    // Equal, letter case included and without trimming, to a name in the list.
    Duplicate,
    // Holds one of \ / : * ? " < > |, or a control character, or is "." or "..": a name that
    // could address anything but one file or folder inside its data folder.
    ForbiddenCharacter,
    // Longer, in the bytes of a file name and with its ".txt" or ".lst", than a file name may be:
    // its file could never be written.
    TooLong,
};

// True when `name` holds a character that no such name may hold, or is "." or "..".
bool hasForbiddenNameCharacter(QStringView name);

// True when `name` with a four-byte suffix (".txt", ".lst") fits in a file name (NAME_MAX bytes
// once encoded as one).
bool fitsInFileName(QStringView name);

// Checks `name` against `names`; `ownName`, when given, is the entry being edited, whose own name
// is no duplicate (an AA title keeps its title when edited; a genre rename gives none, so that a
// rename onto the same name is refused).
NameCheck checkName(const QString &name, const QStringList &names,
                    const std::optional<QString> &ownName = std::nullopt);

// The rule for a kaomoji or AA genre name: checkName, and the name must read back from
// GenreList.ini as it was written; one that would not (blanks around it, or enclosed in
// apostrophes) is refused as ForbiddenCharacter.
NameCheck checkGenreName(const QString &name, const QStringList &names);

// "同じ名前のジャンルがあります。", "ファイル名に使用できない文字が含まれています。" or
// "ジャンル名が長すぎるため、ファイル名に使用できません。" for a genre name; empty for Ok and Empty
// (the buttons are disabled while the box is empty).
QString genreNameMessage(NameCheck check);

} // namespace hanapot
