/*
 * Works out which AA tab commands and menu entries are enabled, and applies the rules of the add
 * and edit window from its opening to "登録". start reads the edited entry once and records its
 * encoding, its text and a stamp of its file. confirm checks the title and the AA folder, then
 * hands over to confirmEdit or confirmAdd, which write the entry file before they touch the title
 * list. confirmEdit relies on the stamp, start text and unreadable flag that start recorded.
 */
#include "aarules.h"

#include "aastore.h"
#include "core/datapaths.h"
#include "core/itemlist.h"
#include "core/usermessages.h"
#include "lists/listoperations.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

AAButtonsState aaButtonsState(const TItemList &titles, bool hasGenre)
{
    // Edit, delete and preview follow listButtonsEnabled and also need a genre; adding needs only
    // the genre.
    const bool selected = hasGenre && listButtonsEnabled(titles);
    return {hasGenre, selected, selected, selected};
}

AAMainMenuState pmAAMainState(const TItemList &titles, bool hasGenre)
{
    AAMainMenuState s;
    // The index must also lie inside the list, so a selection index past the end turns the entry
    // commands off.
    const bool selected = titles.hasSelection() && titles.selectedIndex() < titles.count();
    for (MenuEntryState *e : {&s.mnuAutoPasteAA, &s.mnuCopyAA, &s.mnuAAPreview, &s.mnuAAEdit,
                              &s.mnuAADelete, &s.mnuAAMove})
        e->enabled = selected;
    const bool first = titles.selectedIndex() == 0;
    const bool last = titles.selectedIndex() == titles.count() - 1;
    // With three titles and index 2, last is true: the up entries are on and the down entries off.
    // With nothing selected, `selected` keeps all four off whatever first and last say.
    s.mnuAAUp.enabled = s.mnuAAIUp.enabled = selected && !first;
    s.mnuAADown.enabled = s.mnuAAIDown.enabled = selected && !last;
    // Adding never depends on a selection.
    s.mnuAAAdd.enabled = s.mnuAAClipAdd.enabled = hasGenre;
    return s;
}

AAAddMenuState pmAAState(bool hasGenre, bool clipboardHasText)
{
    AAAddMenuState s;
    s.mnuAAAddSub.enabled = hasGenre;
    s.mnuAAClipAddSub.enabled = hasGenre && clipboardHasText;
    return s;
}

QString aaFontCaption(const QString &family, int pointSize)
{
    return family + u" ("_s + QString::number(pointSize) + u"pt)"_s;
}

AAAddRules::AAAddRules(const TDataPaths &paths, QString aaGenre, TItemList &titles, Mode mode,
                       int registPos)
    : m_paths(paths), m_genre(std::move(aaGenre)), m_titles(titles), m_mode(mode),
      m_registPos(registPos)
{
}

QString AAAddRules::caption(Mode mode)
{
    return mode == Mode::Edit ? u"アスキーアートの編集"_s : u"アスキーアートの新規登録"_s;
}

QString AAAddRules::okText(Mode mode)
{
    return mode == Mode::Edit ? u"編集"_s : u"登録"_s;
}

AAAddRules::Start AAAddRules::start(const QString &clipboardText, UserMessages &messages)
{
    switch (m_mode) {
    case Mode::New:
        return {};
    case Mode::FromClipboard:
        return {{}, clipboardText};
    case Mode::Edit:
        break;
    }
    // The stamp is taken even when the read fails, so a later change by another program is still
    // noticed at "編集".
    const QString title = m_titles.selectedItem();
    if (const auto path = aaEntryPath(m_paths, m_genre, title)) {
        const AAEntryText entry = readAAEntry(*path);
        m_entryStamp = FileStamp::of(*path);
        if (entry.status == ListLoadResult::Status::Ok) {
            m_encoding = entry.encoding;
            m_startText = entry.text;
            return {title, entry.text};
        }
        // A missing file leaves the flag false; only a file that is there but unreadable is set
        // aside later.
        m_entryUnreadable = entry.status == ListLoadResult::Status::Unreadable;
    }
    // Reached when the title addresses no file and when the read failed; the title still fills its
    // box.
    ShowLoadError(messages, title + u".txt"_s);
    return {title, {}};
}

AAAddRules::Outcome AAAddRules::confirm(const QString &title, const QString &text,
                                        UserMessages &messages)
{
    // In edit mode the selected title is passed so that keeping the same name is not a duplicate.
    const std::optional<QString> edited =
        m_mode == Mode::Edit ? std::optional<QString>(m_titles.selectedItem()) : std::nullopt;
    if (const AATitleCheck check = checkAATitle(title, m_titles.items(), edited);
        check != AATitleCheck::Ok) {
        messages.warning(aaTitleMessage(check));
        return Outcome::FocusTitle;
    }
    // Title errors are reported before a missing AA folder.
    if (!QFileInfo(m_paths.AADir).isDir()) {
        messages.warning(u"「AA」 フォルダが見つかりません。\r\n\r\n"_s +
                         (m_mode == Mode::Edit ? u"編集することができませんでした。"_s
                                               : u"新規登録できませんでした。"_s));
        return Outcome::Stay;
    }
    return m_mode == Mode::Edit ? confirmEdit(title, text, messages)
                                : confirmAdd(title, text, messages);
}

bool AAAddRules::setAside(const QString &path, UserMessages &messages)
{
    bool failed = false;
    // A missing file is no failure: only `failed` tells that a file there could not be moved.
    setAsideFile(path, &failed);
    if (failed)
        messages.error(path + u" に書き込めません"_s);
    return !failed;
}

AAAddRules::Outcome AAAddRules::confirmEdit(const QString &title, const QString &text,
                                            UserMessages &messages)
{
    const int index = m_titles.selectedIndex();
    // No selection: nothing is written and the window closes.
    if (index < 0)
        return Outcome::Close;
    const QString oldTitle = m_titles.item(index);
    // The path of the new title; it is the old file's path when the title is unchanged.
    const auto path = aaEntryPath(m_paths, m_genre, title);
    if (!path) {
        messages.warning(u"「"_s + m_genre + u"」 フォルダが見つかりません。"_s);
        return Outcome::Stay;
    }
    if (const auto oldPath = aaEntryPath(m_paths, m_genre, oldTitle);
        oldPath && m_entryStamp && !m_entryStamp->matches(*oldPath)) {
        // Another program changed the entry while the window was open. What was not edited here
        // takes no one's place; what was, only when the user says so.
        const bool editedHere = title != oldTitle || withCrLfLineBreaks(text) != m_startText;
        // Both sides are CR LF text, so a change only in line breaks does not count as an edit.
        if (!editedHere ||
            !messages.confirmDefaultNo(u"このアスキーアートはほかのプログラムで変更されました。\n"
                                       u"編集した内容で上書きしますか？"_s)) {
            qInfo("Hanapot: %s was changed by another program while it was edited: the other "
                  "program's version is kept",
                  qUtf8Printable(*oldPath));
            return Outcome::Close;
        }
        // Dropped once the user agrees, so a retry after a later failure does not ask again.
        m_entryStamp.reset();
    }
    if (title != oldTitle) {
        // The new name may hold a file the title list does not name: it is kept aside rather
        // than replaced.
        if (!setAside(*path, messages))
            return Outcome::Stay;
        // Its result is not checked: if the old file could not move, the entry is still written at
        // the new path.
        if (const auto oldPath = aaEntryPath(m_paths, m_genre, oldTitle))
            moveWithoutReplacing(*oldPath, *path);
        m_titles.replaceItem(index, title);
    }
    // After the unreadable file is set aside the flag is cleared, so a retry after a write failure
    // does not set aside again.
    if (m_entryUnreadable && !setAside(*path, messages))
        return Outcome::Stay;
    m_entryUnreadable = false;
    // The encoding from start is kept; an entry never read is written with the Cp932 default.
    if (const auto error = writeAAEntry(*path, text, m_encoding)) {
        messages.error(*error);
        return Outcome::Stay;
    }
    return Outcome::Close;
}

AAAddRules::Outcome AAAddRules::confirmAdd(const QString &title, const QString &text,
                                           UserMessages &messages)
{
    const auto path = aaEntryPath(m_paths, m_genre, title);
    if (!path) {
        messages.warning(u"「"_s + m_genre + u"」 フォルダが見つかりません。"_s);
        return Outcome::Stay;
    }
    // A duplicate title was refused by confirm, so any file at this path is not in the list and is
    // kept aside.
    if (!setAside(*path, messages))
        return Outcome::Stay;
    if (const auto error = writeAAEntry(*path, text)) {
        messages.error(*error);
        return Outcome::Stay;
    }
    // The file is written: its title goes in, at the top should the position be unknown.
    if (!InsertAtRegistPos(m_titles, {title}, m_registPos))
        InsertAtRegistPos(m_titles, {title}, rpListTop);
    return Outcome::Close;
}

} // namespace hanapot
