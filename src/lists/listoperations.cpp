/*
 * Edits an item list and its selection in one place each: inserting a block of new items at the
 * registration position, removing the selected item (with or without a confirmation), moving it
 * one step or to an end, dropping it on a row, and telling whether its buttons are enabled. Every
 * operation that changes the items sets the selection afterwards, from the index it worked on.
 * Moves go through canMoveSelected before moveTarget, which trusts that check.
 */
#include "listoperations.h"

#include "core/itemlist.h"
#include "core/settings.h"
#include "core/usermessages.h"
#include "itemmessages.h"

namespace hanapot {

// The settings reader keeps Other.RegistPos within these.
static_assert(rpBelowSelected + 1 == RegistPosCount);

bool InsertAtRegistPos(TItemList &list, const QStringList &block, int registPos)
{
    if (block.isEmpty())
        return false;
    const int selected = list.selectedIndex();
    int at = 0;
    // With a selection at 2, below inserts at 3 and above at 2; with none, both insert at 0.
    switch (registPos) {
    case rpListTop:
        at = 0;
        break;
    case rpListBottom:
        at = list.count();
        break;
    case rpAboveSelected:
        at = selected < 0 ? 0 : selected;
        break;
    case rpBelowSelected:
        at = selected < 0 ? 0 : selected + 1;
        break;
    default:
        return false;
    }
    list.insertItems(at, block);
    // The last new item is selected: a block of 3 put in at 3 selects row 5.
    list.setSelectedIndex(at + static_cast<int>(block.size()) - 1);
    return true;
}

DeleteOutcome deleteSelectedItem(TItemList &list, UserMessages &messages)
{
    if (!list.hasSelection())
        return DeleteOutcome::NothingSelected;
    if (!messages.confirm(deleteItemQuestion(list.selectedItem())))
        return DeleteOutcome::Kept;
    // Cannot fail here, since the selection was checked above.
    removeSelectedItem(list);
    return DeleteOutcome::Deleted;
}

bool removeSelectedItem(TItemList &list)
{
    if (!list.hasSelection())
        return false;
    const int k = list.selectedIndex();
    list.removeItem(k);
    // The item that took the deleted one's place, or the new last one; nothing in an empty list.
    list.setSelectedIndex(k < list.count() ? k : k - 1);
    return true;
}

namespace {

// Gives -1 for Up from the first item or a count past the end for Down from the last, so it is
// only called after canMoveSelected.
int moveTarget(const TItemList &list, MoveDirection direction)
{
    const int s = list.selectedIndex();
    switch (direction) {
    case MoveDirection::Up:
        return s - 1;
    case MoveDirection::Down:
        return s + 1;
    case MoveDirection::Top:
        return 0;
    case MoveDirection::Bottom:
        return list.count() - 1;
    }
    // Only an out-of-range direction reaches this, and it names the item's own place.
    return s;
}

} // namespace

bool canMoveSelected(const TItemList &list, MoveDirection direction)
{
    const int s = list.selectedIndex();
    if (s < 0)
        return false;
    switch (direction) {
    case MoveDirection::Up:
    case MoveDirection::Top:
        return s > 0;
    case MoveDirection::Down:
    case MoveDirection::Bottom:
        return s < list.count() - 1;
    }
    return false;
}

bool moveSelectedItem(TItemList &list, MoveDirection direction)
{
    if (!canMoveSelected(list, direction))
        return false;
    const int to = moveTarget(list, direction);
    list.moveItem(list.selectedIndex(), to);
    list.setSelectedIndex(to);
    return true;
}

bool dropSelectedItem(TItemList &list, int row)
{
    // Read before the move so the view is put back at the same scroll position, whether or not the
    // drop is taken.
    const int top = list.topIndex();
    const int from = list.selectedIndex();
    const bool drops = row >= 0 && row < list.count() && from >= 0;
    if (drops) {
        list.moveItem(from, row);
        list.setSelectedIndex(row);
    }
    list.setTopIndex(top);
    // A drop on the item's own row changes nothing and reports no move.
    return drops && from != row;
}

bool listButtonsEnabled(const TItemList &list)
{
    return list.count() >= 1 && list.hasSelection();
}

} // namespace hanapot
