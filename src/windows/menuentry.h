#pragma once

#include "lists/menustates.h"

#include <QAction>
#include <QKeySequence>

namespace hanapot {

// Puts a menu entry's worked-out state on its action.
inline void apply(QAction *action, const MenuEntryState &state)
{
    action->setEnabled(state.enabled);
    action->setVisible(state.visible);
}

// Shows `key` beside a context-menu entry: the key that does the same in the list. For display
// only: a shortcut of an action that sits in a popup menu alone is live nowhere, so the key keeps
// doing what the focused control makes it do. Were the action ever added to a widget, the
// shortcut would still act only while that widget has the focus.
inline void showKey(QAction *action, const QKeySequence &key)
{
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
}

} // namespace hanapot
