#pragma once

#include <QStringList>

namespace hanapot {

class TItemList;
class UserMessages;

// Where new items go (the Other.RegistPos option).
enum TRegistPos : int {
    rpListTop = 0,
    rpListBottom = 1,
    rpAboveSelected = 2,
    rpBelowSelected = 3,
};

// Puts a block of new items (already free of duplicates and empty lines) into `list` at the
// registration position, in their order, and selects the block's last item. Without a
// selection, above and below the selected item both mean the top. An unknown position or an
// empty block inserts nothing; returns whether the block went in.
bool InsertAtRegistPos(TItemList &list, const QStringList &block, int registPos);

enum class DeleteOutcome {
    NothingSelected, // nothing was asked, nothing is to be saved or refreshed
    Kept,            // the user answered No
    Deleted,
};

// Asks "「item」 を削除しますか？" and on Yes removes the selected item, then selects the item
// that took its place, or the new last item when the last one went. Callers save and refresh
// their buttons unless nothing was selected.
DeleteOutcome deleteSelectedItem(TItemList &list, UserMessages &messages);
// Removes the selected item without asking and selects the item that took its place, or the new
// last item when the last one went (nothing when the list is now empty). False without a
// selection.
bool removeSelectedItem(TItemList &list);

enum class MoveDirection { Up, Down, Top, Bottom };

// Whether the selected item can move that way: up and to the top unless it is the first item,
// down and to the bottom unless it is the last; never without a selection.
bool canMoveSelected(const TItemList &list, MoveDirection direction);
// Moves the selected item and selects it at its new place; returns false (and changes nothing)
// when the move is not possible.
bool moveSelectedItem(TItemList &list, MoveDirection direction);

// A drop at row `row` (-1 when the pointer is below the last item): the selected item moves
// there and stays selected, and the list keeps its scroll position. Returns whether it moved;
// callers save and refresh either way.
bool dropSelectedItem(TItemList &list, int row);

// The edit and delete buttons of a tab (and on the history tab the delete and delete-all
// buttons) are enabled exactly when its list has an item and a selection.
bool listButtonsEnabled(const TItemList &list);

} // namespace hanapot
