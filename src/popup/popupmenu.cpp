/*
 * Builds the popup menu's top level from the configured items, favourites, history and genres,
 * tidying its separators. Favourites and history carry their lines from the build; a genre carries
 * only its file path until fillSubmenu() reads it. submenuCount() and submenuEntry() then turn the
 * lines into entries row by row. A chosen entry becomes a PopupCommand through popupCommand(), and
 * that command becomes the steps to run through popupCommandSteps().
 */
#include "popupmenu.h"

#include "core/appdata.h"
#include "core/listfile.h"
#include "lists/itemmessages.h"

#include <QDebug>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString popupEmptyCaption()
{
    return u"登録されているアイテムがありません"_s;
}
QString popupFavoriteCaption()
{
    return u"お気に入り"_s;
}
QString popupHistoryCaption()
{
    return u"履歴"_s;
}
QString popupSearchCaption()
{
    return u"検索(&F)..."_s;
}

QString popupEditCaption()
{
    return u"ポップアップメニュー編集(&P)..."_s;
}
QString popupQuitCaption()
{
    return u"終了(&X)"_s;
}
QString popupAAPrefix()
{
    return u"[AA] "_s;
}

namespace {

PopupMenuEntry separatorEntry()
{
    PopupMenuEntry entry;
    entry.caption = u"-"_s;
    // The separator flag, not the caption, is what tidySeparators() and the renderers check.
    entry.separator = true;
    return entry;
}

PopupMenuEntry emptyEntry()
{
    PopupMenuEntry entry;
    entry.caption = popupEmptyCaption();
    entry.enabled = false;
    return entry;
}

// An entry for one line of a list; a line "-" is a separator, as a menu takes that caption.
void setLine(PopupMenuEntry &entry, const QString &line, PopupAction action)
{
    entry.caption = line;
    // A separator line keeps the action None, so choosing it does nothing.
    if (line == u"-")
        entry.separator = true;
    else
        entry.action = action;
}

// A submenu of lines held in memory (favourites, history).
PopupMenuEntry listSubmenu(const QString &caption, const QStringList &lines)
{
    PopupMenuEntry entry;
    entry.caption = caption;
    entry.hasSubmenu = true;
    // Marked filled from the start, so needsFill() is false and fillSubmenu() leaves these alone.
    entry.submenuFilled = true;
    entry.submenuLines = lines;
    entry.submenuAction = PopupAction::Text;
    return entry;
}

// Whether a genre's file is there to be read: a regular file, or a link to one.
bool fileExists(const std::optional<QString> &path)
{
    return path && QFileInfo(*path).isFile();
}

PopupMenuEntry genreEntry(const QString &caption, const std::optional<QString> &path,
                          PopupAction action)
{
    PopupMenuEntry entry;
    entry.caption = caption;
    // Existence is checked once, here: a missing file gives a disabled entry without a submenu, so
    // fillSubmenu() never tries to read it.
    entry.enabled = fileExists(path);
    if (entry.enabled) {
        entry.hasSubmenu = true;
        entry.submenuFile = *path;
        entry.submenuAction = action;
    }
    return entry;
}

} // namespace

PopupMenuModel buildPopupMenu(const PopupMenuInput &input)
{
    PopupMenuModel menu;
    auto &top = menu.entries;
    if (input.searchEntry) {
        PopupMenuEntry search;
        search.caption = popupSearchCaption();
        search.captionHasAccelerator = true;
        search.action = PopupAction::Search;
        top.push_back(std::move(search));
        top.push_back(separatorEntry());
    }
    const PopupGenreConfig &config = input.config;
    // An empty favourites or history list still counts once switched on; it gives a submenu
    // holding only the empty entry.
    const bool configured = !input.popupItems.isEmpty() || !config.genres.isEmpty() ||
                            !config.aaGenres.isEmpty() || config.pmFavorite || config.pmHistory;
    if (!configured) {
        top.push_back(emptyEntry());
    } else {
        const QString separatorLine = popupSeparator();
        for (const QString &line : input.popupItems) {
            // Only the configured separator line becomes a separator here; a plain "-" line
            // becomes one through setLine().
            if (line == separatorLine)
                top.push_back(separatorEntry());
            else
                setLine(top.emplace_back(), line, PopupAction::Text);
        }
        if (config.pmFavorite) {
            top.push_back(separatorEntry());
            top.push_back(listSubmenu(popupFavoriteCaption(), input.favorites));
        }
        if (!config.genres.isEmpty()) {
            top.push_back(separatorEntry());
            for (const QString &genre : config.genres)
                top.push_back(genreEntry(genre, input.paths.kaomojiFile(genre), PopupAction::Text));
        }
        if (!config.aaGenres.isEmpty()) {
            top.push_back(separatorEntry());
            for (const QString &genre : config.aaGenres)
                top.push_back(genreEntry(popupAAPrefix() + genre,
                                         input.paths.aaTitleListFile(genre), PopupAction::AA));
        }
        if (config.pmHistory) {
            top.push_back(separatorEntry());
            top.push_back(listSubmenu(popupHistoryCaption(), input.history));
        }
    }
    // Separators are pushed without regard to their neighbours. For example, with no search entry
    // and only favourites, the menu starts with a separator, which tidySeparators() then hides.
    top.push_back(separatorEntry());
    PopupMenuEntry edit;
    edit.caption = popupEditCaption();
    edit.captionHasAccelerator = true;
    edit.action = PopupAction::Edit;
    top.push_back(std::move(edit));
    top.push_back(separatorEntry());
    PopupMenuEntry quit;
    quit.caption = popupQuitCaption();
    quit.captionHasAccelerator = true;
    quit.action = PopupAction::Quit;
    top.push_back(std::move(quit));
    tidySeparators(top);
    return menu;
}

PopupMenuModel buildPopupMenu(AppData &data)
{
    PopupGenreConfig &config = data.popupGenres();
    // Each count is the index of the last genre, so no genres give -1.
    config.fmPopupMenuCount = static_cast<int>(config.genres.size()) - 1;
    config.aaPopupMenuCount = static_cast<int>(config.aaGenres.size()) - 1;
    PopupMenuInput input{data.popupItems().items(), data.favorites().items(),
                         data.history().items(), config, data.paths()};
    input.searchEntry = data.settings().searchPopupMenuEntry;
    return buildPopupMenu(input);
}

void tidySeparators(std::vector<PopupMenuEntry> &entries)
{
    bool itemSeen = false;
    PopupMenuEntry *pending = nullptr; // the last separator since the last item
    for (PopupMenuEntry &entry : entries) {
        if (!entry.separator) {
            // Only visible items count, and an invisible item does not end a run of separators.
            itemSeen = entry.visible || itemSeen;
            if (entry.visible)
                pending = nullptr;
            continue;
        }
        // Separators before the first visible item are hidden.
        entry.visible = itemSeen;
        if (!entry.visible)
            continue;
        // Of separators in a row only the last stays shown; for example, item, A, B, item hides A
        // and keeps B.
        if (pending)
            pending->visible = false;
        pending = &entry;
    }
    // A separator still pending at the end follows the last visible item and is hidden.
    if (pending)
        pending->visible = false;
}

void fillSubmenu(PopupMenuEntry &entry)
{
    if (!entry.needsFill())
        return;
    // The entry is marked filled before reading, so a failed read gives the error row and is not
    // retried for this entry.
    entry.submenuFilled = true;
    ListLoadResult loaded = loadListFile(entry.submenuFile);
    if (loaded.status != ListLoadResult::Status::Ok) {
        qWarning().noquote() << "popup menu: cannot read" << entry.submenuFile << loaded.error;
        // Clearing the lines makes submenuCount() give 1, a row that submenuEntry() turns into the
        // error entry.
        entry.submenuLines.clear();
        entry.submenuError =
            u"「"_s + QFileInfo(entry.submenuFile).fileName() + u"」 の読み込みに失敗しました。"_s;
        return;
    }
    entry.submenuLines = std::move(loaded.content.items);
}

int submenuCount(const PopupMenuEntry &parent)
{
    if (!parent.hasSubmenu)
        return 0;
    return std::max(1, static_cast<int>(parent.submenuLines.size()));
}

PopupMenuEntry submenuEntry(const PopupMenuEntry &parent, int row)
{
    PopupMenuEntry entry;
    // The error takes precedence: every row of the submenu shows the same disabled caption.
    if (!parent.submenuError.isEmpty()) {
        entry.caption = parent.submenuError;
        entry.enabled = false;
    } else if (parent.submenuLines.isEmpty()) {
        entry = emptyEntry();
    } else {
        // QStringList::value() gives an empty string for a row out of range.
        setLine(entry, parent.submenuLines.value(row), parent.submenuAction);
    }
    return entry;
}

void fillAllSubmenus(PopupMenuModel &menu)
{
    for (PopupMenuEntry &entry : menu.entries)
        fillSubmenu(entry);
}

QString popupMenuText(const PopupMenuEntry &entry)
{
    // Accelerator captions such as "終了(&X)" pass unchanged; any other caption, such as "A&B",
    // becomes "A&&B" and shows its "&" literally.
    if (entry.captionHasAccelerator)
        return entry.caption;
    QString text = entry.caption;
    text.replace(u'&', u"&&"_s);
    return text;
}

PopupCommand popupCommand(const PopupMenuEntry &entry, const PopupMenuEntry *parent)
{
    PopupCommand command;
    // Disabled entries and separators give the None command.
    if (!entry.enabled || entry.separator)
        return command;
    command.action = entry.action;
    switch (entry.action) {
    case PopupAction::Text:
        command.text = entry.caption;
        break;
    case PopupAction::AA:
        command.aaTitle = entry.caption;
        // For example, a parent "[AA] foo" gives the genre "foo"; on the top level there is no
        // parent and the genre stays empty.
        command.aaGenre = parent ? parent->caption.mid(5) : QString();
        break;
    case PopupAction::None:
    case PopupAction::Edit:
    case PopupAction::Quit:
    case PopupAction::Search:
        break;
    }
    return command;
}

PopupCommandSteps popupCommandSteps(const PopupCommand &command, bool autoPaste,
                                    const TDataPaths &paths)
{
    PopupCommandSteps steps;
    switch (command.action) {
    case PopupAction::Text:
        steps.clipboardText = command.text;
        // Text goes to the clipboard and the history, and is pasted when autoPaste is set.
        steps.addToHistory = true;
        steps.paste = autoPaste;
        break;
    case PopupAction::AA:
        // AA reads the entry file found from genre and title, is reported by a name such as
        // "genre/title.txt", and never enters the history.
        steps.aaEntryFile = paths.aaEntryFile(command.aaGenre, command.aaTitle);
        steps.aaEntryName = command.aaGenre + u'/' + command.aaTitle + u".txt"_s;
        steps.paste = autoPaste;
        break;
    case PopupAction::Edit:
        steps.openOptions = true;
        break;
    case PopupAction::Quit:
        steps.quit = true;
        break;
    case PopupAction::Search:
        steps.openSearch = true;
        break;
    case PopupAction::None:
        break;
    }
    return steps;
}

} // namespace hanapot
