#pragma once

namespace hanapot {

class TItemList;

// The states the context menus and the "登録" drop-down take when they open. Each entry is
// named after its menu item; the windows copy them onto their actions.
struct MenuEntryState {
    bool enabled = true;
    bool visible = true;

    friend bool operator==(const MenuEntryState &, const MenuEntryState &) = default;
};

// What pmMain's states depend on.
struct MainMenuInput {
    int tabIndex = 0;           // 0 favourites, 1 kaomoji
    int selected = -1;          // the tab list's selection
    int count = 0;              // the tab list's item count
    bool editEnabled = false;   // the tab's "編集" button
    bool deleteEnabled = false; // the tab's "削除" button
    bool clipboardHasText = false;
};

// The list context menu of the favourites and kaomoji tabs. The separators other than mnuSep1
// are always shown.
struct MainMenuState {
    MenuEntryState mnuAutoPaste;
    MenuEntryState mnuCopy;
    MenuEntryState mnuFavoriteAdd;
    MenuEntryState mnuPopupMenuAdd;
    MenuEntryState mnuSep1;
    MenuEntryState mnuAdd;
    MenuEntryState mnuClipAdd;
    MenuEntryState mnuEdit;
    MenuEntryState mnuDelete;
    MenuEntryState mnuMove;
    MenuEntryState mnuUp;
    MenuEntryState mnuDown;
    MenuEntryState mnuIUp;
    MenuEntryState mnuIDown;
};

MainMenuState pmMainState(const MainMenuInput &input);
// The same for a tab list as it is now.
MainMenuState pmMainState(int tabIndex, const TItemList &list, bool editEnabled, bool deleteEnabled,
                          bool clipboardHasText);

// The "登録" buttons' drop-down of the favourites and kaomoji tabs.
struct AddMenuState {
    MenuEntryState mnuAddSub;
    MenuEntryState mnuClipAddSub;
    MenuEntryState mnuSep3;
    MenuEntryState mnuFavoriteAddSub;
    MenuEntryState mnuPopupMenuAddSub;
};

AddMenuState pmAddState(int tabIndex, bool hasSelection, bool clipboardHasText);

// The history list's context menu.
struct HistoryMenuState {
    MenuEntryState mnuAutoPasteHistory;
    MenuEntryState mnuCopyHistory;
    MenuEntryState mnuHistoryDelete;
    MenuEntryState mnuHitstoryAllDelete;
};

// The history tab's buttons. "削除" needs a selected item; "全て削除" only something to clear,
// so a press below the last row, which selects nothing, leaves it enabled.
struct HistoryButtonsState {
    bool sbDelete3 = false;
    bool sbHistoryAllDelete = false;

    friend bool operator==(const HistoryButtonsState &, const HistoryButtonsState &) = default;
};

HistoryButtonsState historyButtonsState(const TItemList &history);

// "履歴を全て削除(&H)" goes with the "全て削除" button; the others need a selected item.
HistoryMenuState pmHistoryState(const TItemList &history);

} // namespace hanapot
