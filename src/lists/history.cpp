/*
 * Keeps the history list most-recent-first, and empties it only after the user confirms.
 */
#include "history.h"

#include "core/itemlist.h"
#include "core/usermessages.h"
#include "itemmessages.h"

namespace hanapot {

void AddToHistory(TItemList &history, const QString &text, int maxItem)
{
    // indexOf is exact, so a text that differs only in case becomes a new item.
    const int found = history.indexOf(text);
    if (found >= 0) {
        // Moving keeps the count the same, so only the insert branch needs to trim.
        history.moveItem(found, 0);
    } else {
        if (history.count() >= maxItem)
            history.removeItem(history.count() - 1);
        history.insertItem(0, text);
    }
    // Both branches leave the used text at index 0, and that is what gets selected.
    history.setSelectedIndex(0);
}

bool clearHistory(TItemList &history, UserMessages &messages)
{
    if (!messages.confirm(clearHistoryQuestion()))
        return false;
    history.replaceItems({});
    return true;
}

} // namespace hanapot
