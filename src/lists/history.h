#pragma once

#include <QString>

namespace hanapot {

class TItemList;
class UserMessages;

// Records a text just used: an item of exactly that text (letter case counts) moves to the top,
// otherwise the text goes in at the top, the oldest item giving way when the history already
// holds `maxItem` items (one item only, even when a hand-edited file brought in more). The top
// item is selected afterwards. The history is then never empty, so its "全て削除" button is
// enabled; its "削除" button keeps its state.
void AddToHistory(TItemList &history, const QString &text, int maxItem);

// "全て削除": asks "履歴を全て削除します。\r\n\r\nよろしいですか？" and on Yes empties the
// history. Returns whether it did, in which case the tab's "全て削除" and "削除" buttons are
// disabled. Nothing is saved here.
bool clearHistory(TItemList &history, UserMessages &messages);

} // namespace hanapot
