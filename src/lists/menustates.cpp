/*
 * Works out, from the tab shown, the selected row, the item count and a few flags, the state of
 * each entry of the main popup menu, its add submenu, the history popup menu and the history
 * buttons. Every function is a pure computation with no shared state.
 */
#include "menustates.h"

#include "core/itemlist.h"

namespace hanapot {
namespace {

// The second flag is always true here; only the kaomoji-only entries give it another value.
MenuEntryState enabledIf(bool enabled)
{
    return {enabled, true};
}

} // namespace

MainMenuState pmMainState(const MainMenuInput &input)
{
    const bool selected = input.selected >= 0;
    // Tab 1 is the kaomoji tab; a selected index of -1 means no selection.
    const bool onKaomoji = input.tabIndex == 1;
    MainMenuState state;
    state.mnuAutoPaste = enabledIf(selected);
    state.mnuCopy = enabledIf(selected);
    state.mnuPopupMenuAdd = enabledIf(selected);
    state.mnuMove = enabledIf(selected);
    // The submenu is out of reach without a selection, but its entries are kept consistent.
    state.mnuUp = enabledIf(selected && input.selected > 0);
    state.mnuIUp = state.mnuUp;
    // With 5 items, row 4 cannot go down but row 2 can.
    state.mnuDown = enabledIf(selected && input.selected != input.count - 1);
    state.mnuIDown = state.mnuDown;
    state.mnuEdit = enabledIf(input.editEnabled);
    state.mnuDelete = enabledIf(input.deleteEnabled);
    // Favourites cannot be registered into themselves.
    state.mnuFavoriteAdd = {onKaomoji && selected, onKaomoji};
    state.mnuSep1 = {true, onKaomoji};
    state.mnuClipAdd = enabledIf(input.clipboardHasText);
    state.mnuAdd = enabledIf(true);
    return state;
}

// Reads the selection and the count from the list and builds the input for the overload above.
MainMenuState pmMainState(int tabIndex, const TItemList &list, bool editEnabled, bool deleteEnabled,
                          bool clipboardHasText)
{
    return pmMainState({.tabIndex = tabIndex,
                        .selected = list.selectedIndex(),
                        .count = list.count(),
                        .editEnabled = editEnabled,
                        .deleteEnabled = deleteEnabled,
                        .clipboardHasText = clipboardHasText});
}

AddMenuState pmAddState(int tabIndex, bool hasSelection, bool clipboardHasText)
{
    // The same tab rule as the main menu: the favourite entries are for the kaomoji tab only.
    const bool onKaomoji = tabIndex == 1;
    AddMenuState state;
    state.mnuAddSub = enabledIf(true);
    state.mnuClipAddSub = enabledIf(clipboardHasText);
    state.mnuSep3 = {true, onKaomoji};
    state.mnuFavoriteAddSub = {onKaomoji && hasSelection, onKaomoji};
    state.mnuPopupMenuAddSub = enabledIf(hasSelection);
    return state;
}

// The first flag needs items and a selection, the second only items; pmHistoryState takes
// sbHistoryAllDelete from this result for its last entry.
HistoryButtonsState historyButtonsState(const TItemList &history)
{
    const bool hasItems = history.count() > 0;
    return {hasItems && history.hasSelection(), hasItems};
}

HistoryMenuState pmHistoryState(const TItemList &history)
{
    const bool selected = history.hasSelection();
    // The first three entries need a selected history item; the last follows whether the history
    // has any item.
    return {enabledIf(selected), enabledIf(selected), enabledIf(selected),
            enabledIf(historyButtonsState(history).sbHistoryAllDelete)};
}

} // namespace hanapot
