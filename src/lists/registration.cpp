/*
 * Registers items into the favourites, kaomoji or popup-menu lists. Each path checks the receiving
 * list case-insensitively and posts a notice instead of adding a duplicate. Clipboard text goes
 * through splitLines and collectNewItems and is inserted as one block by InsertAtRegistPos. A
 * selected item goes in singly, either at the registration position or at the popup list's end.
 */
#include "registration.h"

#include "core/itemlist.h"
#include "core/usermessages.h"
#include "itemmessages.h"
#include "listoperations.h"
#include "newitems.h"

namespace hanapot {

bool registerClipboardText(const QString &clipboardText, const ItemTarget &target, int registPos,
                           UserMessages &messages)
{
    // With no target list, it returns true so the caller still saves and refreshes, and no list is
    // touched.
    if (target.isNone())
        return true;
    const QStringList accepted = collectNewItems(
        splitLines(clipboardText), *target.list, SeparatorLines::Ordinary,
        [&target](const QString &line) {
            // A kaomoji target names its genre in the duplicate notice; any other target uses the
            // favourites notice.
            return target.kind == ItemTarget::Kind::Kaomoji
                       ? alreadyInGenreSpacedMessage(line, target.genreName)
                       : alreadyInFavoritesMessage(line);
        },
        messages);
    if (accepted.isEmpty())
        return false;
    // Accepted lines keep their input order within the inserted block.
    InsertAtRegistPos(*target.list, accepted, registPos);
    return true;
}

bool registerIntoFavorites(const TItemList &kaomoji, TItemList &favorites, int registPos,
                           UserMessages &messages)
{
    if (!kaomoji.hasSelection())
        return false;
    const QString text = kaomoji.selectedItem();
    if (favorites.containsIgnoringCase(text)) {
        messages.information(alreadyInFavoritesMessage(text));
        return false;
    }
    return InsertAtRegistPos(favorites, {text}, registPos);
}

bool registerIntoPopupMenu(const TItemList &source, TItemList &popupItems, UserMessages &messages)
{
    if (!source.hasSelection())
        return false;
    const QString text = source.selectedItem();
    if (popupItems.containsIgnoringCase(text)) {
        messages.information(alreadyInPopupMenuMessage(text));
        return false;
    }
    // The item is appended at the end; no registration position applies here.
    popupItems.appendItem(text);
    return true;
}

} // namespace hanapot
