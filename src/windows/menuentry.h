#pragma once

#include "lists/menustates.h"

#include <QAction>

namespace hanapot {

// Puts a menu entry's worked-out state on its action.
inline void apply(QAction *action, const MenuEntryState &state)
{
    action->setEnabled(state.enabled);
    action->setVisible(state.visible);
}

} // namespace hanapot
