#pragma once

#include "itemtarget.h"

#include <QString>

namespace hanapot {

class TItemList;
class UserMessages;

// "クリップボードから登録(&V)": every line of the clipboard text goes into `target` (the active
// tab's list, ItemTarget::forTab) as one block at the registration position, its last line
// selected. Repeated lines, empty lines and lines the list already holds are left out, the
// repeats and the duplicates each with a notice; "-" is an ordinary line here.
// Returns whether the opener goes on to save the kaomoji list and refresh the tab's buttons:
// false only when the target is a list and nothing was registered (it is left untouched).
bool registerClipboardText(const QString &clipboardText, const ItemTarget &target, int registPos,
                           UserMessages &messages);

// "お気に入りに登録(&F)" on the kaomoji tab: the selected kaomoji goes into the favourites at
// the registration position and is selected there, unless the favourites hold it already
// (notice). Returns whether it was added; the opener saves and refreshes either way.
bool registerIntoFavorites(const TItemList &kaomoji, TItemList &favorites, int registPos,
                           UserMessages &messages);

// "ポップアップメニューに登録(&P)": the selected item of `source` (the favourites or the
// kaomoji) is appended to the popup-menu items, their selection untouched, unless they hold it
// already (notice). Returns whether it was added; nothing needs saving at once.
bool registerIntoPopupMenu(const TItemList &source, TItemList &popupItems, UserMessages &messages);

} // namespace hanapot
