#pragma once

#include "core/datapaths.h"
#include "core/genrecatalog.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace hanapot {

class AppData;

// What choosing an entry does. An entry carries nothing but its caption: the text action uses the
// caption as the text, the AA action takes the title from it and the genre from the caption of
// the entry's parent.
enum class PopupAction {
    None,
    Text, // clipboard, history, auto-paste
    AA,   // the entry file of an AA title, no history
    Edit, // the options dialog on its popup-menu page
    Quit,
    Search, // the search window, whose choice goes where the menu's would
};

// One entry of the popup menu.
struct PopupMenuEntry {
    // Exactly the item text: an "&" in it is a character, not an accelerator mark (see
    // popupMenuText()). A caption "-" is a separator.
    QString caption;
    PopupAction action = PopupAction::None;
    bool separator = false;
    bool enabled = true;
    // False for separators the tidying hides; a renderer leaves them out.
    bool visible = true;
    // The caption marks its accelerator with "&" (the edit and quit entries only).
    bool captionHasAccelerator = false;

    // The submenu (お気に入り, 履歴, a genre): one entry per line, each with `submenuAction` (a
    // line "-" is a separator), or the disabled empty entry when there are no lines; see
    // submenuCount() and submenuEntry(). It is kept as the lines themselves, so that a genre of
    // 100,000 kaomoji costs no more than its list, and a renderer can show it in a view that
    // makes rows only as they scroll into sight.
    bool hasSubmenu = false;
    QStringList submenuLines;
    PopupAction submenuAction = PopupAction::None;
    // A genre's file, read by fillSubmenu() when its submenu is about to open, so that a genre of
    // any size does not delay the menu; whether it exists was decided at the build.
    QString submenuFile;
    bool submenuFilled = false;
    // The file could not be read when the submenu opened: the submenu is one disabled entry with
    // this caption.
    QString submenuError;

    bool needsFill() const noexcept { return hasSubmenu && !submenuFilled; }
};

// The popup menu's top level, built afresh for every opening.
struct PopupMenuModel {
    std::vector<PopupMenuEntry> entries;
};

// Everything the menu is built from.
struct PopupMenuInput {
    QStringList popupItems; // lbPopupMenuSL, "----- (セパレータ) -----" for a separator
    QStringList favorites;  // lbFavorite
    QStringList history;    // lbHistory
    PopupGenreConfig config;
    TDataPaths paths;
    bool searchEntry = false; // Search.PopupMenuEntry: "検索(&F)..." at the top
};

// The captions of the fixed entries.
QString popupEmptyCaption();    // "登録されているアイテムがありません"
QString popupFavoriteCaption(); // "お気に入り"
QString popupHistoryCaption();  // "履歴"
QString popupEditCaption();     // "ポップアップメニュー編集(&P)..."
QString popupQuitCaption();     // "終了(&X)"
QString popupSearchCaption();   // "検索(&F)..."
// What precedes an AA genre's name in its entry's caption: "[AA] ".
QString popupAAPrefix();

// Builds the menu: when asked for, the search entry and a separator; the item entries; [separator,
// お気に入り]; [separator, one entry per kaomoji genre]; [separator, one entry per AA genre];
// [separator, 履歴] (bracketed blocks when configured); or the disabled empty entry alone when
// nothing is configured; then separator, edit, separator, quit. A genre whose file does not exist
// is a disabled entry without submenu. The top level's separators are tidied (tidySeparators()).
PopupMenuModel buildPopupMenu(const PopupMenuInput &input);
// The same from the program's data; also sets the genre counts of its popup configuration.
PopupMenuModel buildPopupMenu(AppData &data);

// Hides separators at the top and at the bottom, and all but the last of several in a row.
void tidySeparators(std::vector<PopupMenuEntry> &entries);

// Reads a genre entry's submenu from its file, once: one entry per line in file order, or the
// disabled empty entry for an empty file. A file that cannot be read (any more) gives one
// disabled entry naming it, since no message box can open while the menu holds the keyboard.
// Nothing happens to an entry that needs no filling.
void fillSubmenu(PopupMenuEntry &entry);
// The number of entries of a submenu (at least 1), and the entry in row `row` of it; a genre's
// submenu is filled first.
int submenuCount(const PopupMenuEntry &parent);
PopupMenuEntry submenuEntry(const PopupMenuEntry &parent, int row);
// Fills every genre submenu of the menu (for callers that want the whole tree at once).
void fillAllSubmenus(PopupMenuModel &menu);

// The text a menu widget shows for an entry: the caption with every "&" doubled, so the widget
// shows it as it is, except for captions that mark their accelerator.
QString popupMenuText(const PopupMenuEntry &entry);

// What choosing an entry asks for.
struct PopupCommand {
    PopupAction action = PopupAction::None;
    QString text;    // Text: the text for the clipboard and the history
    QString aaGenre; // AA: the parent's caption without its first five characters
    QString aaTitle; // AA: the entry's caption
    bool operator==(const PopupCommand &) const = default;
};
// The command of `entry`, chosen in the submenu of `parent` (nullptr on the top level).
PopupCommand popupCommand(const PopupMenuEntry &entry, const PopupMenuEntry *parent);

// The steps a command takes once the menu has closed, in this order: the clipboard (the text, or
// the AA entry file read by the AA reading rule), the history, the paste; or the options dialog;
// or quitting.
struct PopupCommandSteps {
    std::optional<QString> clipboardText;
    // AA: the entry file to read. When it is missing (the names address no file) or cannot be
    // read, the command stops there and the failure is reported with `aaEntryName`.
    std::optional<QString> aaEntryFile;
    QString aaEntryName; // genre + "/" + title + ".txt"
    bool addToHistory = false;
    bool paste = false; // AutoPaste.AutoPaste, after the clipboard was set
    bool openOptions = false;
    bool quit = false;
    bool openSearch = false;
};
PopupCommandSteps popupCommandSteps(const PopupCommand &command, bool autoPaste,
                                    const TDataPaths &paths);

} // namespace hanapot
