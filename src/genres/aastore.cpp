/*
 * Reads, writes, moves, sets aside and deletes the AA entry files, and normalises their line
 * breaks. An entry is read whole, decoded and given CR LF breaks, and it is written back
 * atomically with CR LF. A move never replaces its target, and setAsideFile relies on that to
 * rename a stray file to a free ".bak" name. The helpers for the selected title go through
 * aaEntryPath, so a title that cannot address a file is reported rather than used.
 */
#include "aastore.h"

#include "core/datapaths.h"
#include "core/itemlist.h"
#include "core/usermessages.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

QString withLineBreaks(QStringView text, QStringView lineBreak)
{
    QString out;
    // Leaves room for about one two-character break per sixteen characters.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        // A CR LF or an LF CR pair is one break, any other CR or LF one of its own.
        const QChar other = c == u'\r' ? u'\n' : u'\r';
        // "a\r\n\rb" becomes "a", a break, a break, "b": the CR LF pair is skipped as one, and the
        // lone CR that follows counts on its own.
        if (i + 1 < text.size() && text[i + 1] == other)
            ++i;
        out += lineBreak;
    }
    return out;
}

} // namespace

QString withCrLfLineBreaks(QStringView text)
{
    return withLineBreaks(text, u"\r\n");
}

QString withLfLineBreaks(QStringView text)
{
    return withLineBreaks(text, u"\n");
}

AAEntryText readAAEntry(const QString &path)
{
    const DataFileRead read = readDataFile(path);
    AAEntryText entry;
    entry.status = read.status;
    entry.error = read.error;
    // On failure the text stays empty and the encoding is the default; status and error carry the
    // reason.
    if (read.status != ListLoadResult::Status::Ok)
        return entry;
    DecodedText decoded = decodeText(read.bytes);
    entry.text = withCrLfLineBreaks(decoded.text);
    entry.encoding = decoded.encoding;
    return entry;
}

std::optional<QString> writeAAEntry(const QString &path, const QString &text,
                                    TextEncoding preferred)
{
    // Breaks are normalised before encoding, so the written file holds CR LF only.
    return writeFileAtomically(path, encodeText(withCrLfLineBreaks(text), preferred));
}

bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // POSIX rename() would replace the target silently; renameat2 refuses it in one step where
    // the file system supports the flag, and QFile::rename (which checks first) stands in
    // elsewhere.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    // EINVAL and ENOSYS mean the flag or the call is unsupported; any other error, such as an
    // existing target, is a refusal.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A dangling symbolic link counts as something in the way even though exists() is false for
    // it.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    return QFile::rename(from, to);
}

std::optional<QString> setAsideFile(const QString &path, bool *failed)
{
    if (failed)
        *failed = false;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // Tries "<path>.bak", then ".bak2" up to ".bak999", skipping names that are taken.
    for (int n = 1; n < 1000; ++n) {
        const QString backup = path + (n == 1 ? u".bak"_s : u".bak"_s + QString::number(n));
        if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
            continue;
        if (moveWithoutReplacing(path, backup))
            return backup;
        // A failed move to a free name ends the search instead of trying the next name.
        break;
    }
    // Also reached when all 999 names are taken.
    if (failed)
        *failed = true;
    return std::nullopt;
}

AATitleCheck checkAATitle(const QString &title, const QStringList &titles,
                          const std::optional<QString> &editedTitle)
{
    return checkName(title, titles, editedTitle);
}

QString aaTitleMessage(AATitleCheck check)
{
    switch (check) {
    case AATitleCheck::Empty:
        return u"アスキーアートの登録名を入力してください。"_s;
    case AATitleCheck::Duplicate:
        return u"同じ登録名のアスキーアートがあります。"_s;
    case AATitleCheck::ForbiddenCharacter:
        return u"ファイル名に使用できない文字が含まれています。"_s;
    case AATitleCheck::TooLong:
        return u"登録名が長すぎるため、ファイル名に使用できません。"_s;
    case AATitleCheck::Ok:
        break;
    }
    return {};
}

std::optional<QString> aaEntryPath(const TDataPaths &paths, const QString &aaGenre,
                                   const QString &title)
{
    return paths.aaEntryFile(aaGenre, title);
}

std::optional<QString> readSelectedAAEntry(const TDataPaths &paths, const QString &aaGenre,
                                           const TItemList &titles, UserMessages &messages)
{
    if (!titles.hasSelection())
        return std::nullopt;
    const QString title = titles.selectedItem();
    if (const auto path = aaEntryPath(paths, aaGenre, title)) {
        AAEntryText entry = readAAEntry(*path);
        // What leaves the program is text: a byte that belongs to no character goes as U+FFFD.
        if (entry.status == ListLoadResult::Status::Ok)
            return withEscapedBytesReplaced(std::move(entry.text));
    }
    // The same message covers an unaddressable title, a missing file and an unreadable one.
    ShowLoadError(messages, title + u".txt"_s);
    return std::nullopt;
}

AADeleteOutcome deleteSelectedAAEntry(const TDataPaths &paths, const QString &aaGenre,
                                      TItemList &titles, UserMessages &messages)
{
    if (!titles.hasSelection())
        return AADeleteOutcome::NothingSelected;
    const QString title = titles.selectedItem();
    // The question comes before the file is looked for, so a missing file is told only after Yes.
    if (!messages.confirm(u"「"_s + title + u"」 を削除しますか？"_s))
        return AADeleteOutcome::Kept;
    const auto path = aaEntryPath(paths, aaGenre, title);
    // An empty path only keeps QFileInfo constructible; `!path` decides first.
    const QFileInfo file(path.value_or(QString()));
    if (!path || !file.isFile()) {
        messages.warning(u"ファイルの削除に失敗しました。"_s);
        return AADeleteOutcome::NotThere;
    }
    // Its outcome is not told: the title goes whatever the file system said.
    DeletePaths(paths, {*path});
    const int i = titles.selectedIndex();
    titles.removeItem(i);
    // Removing index 2 of three leaves two titles and selects index 1; removing index 0 selects
    // the new index 0; removing the only title selects -1.
    titles.setSelectedIndex(i < titles.count() ? i : i - 1);
    return AADeleteOutcome::Deleted;
}

} // namespace hanapot
