#pragma once

#include "platform/keyinjector.h"

#include <QList>

namespace hanapot {

// The values of AutoPaste.PasteKey, in the order of the options dialog's list.
enum class PasteKey : int {
    CtrlV = 0,
    ShiftInsert = 1,
    F9 = 2,
    ShiftF9 = 3,
    ShiftAltInsert = 4,
    AltV = 5,
};

// The key events that paste with `pasteKey` (an AutoPaste.PasteKey value), followed by Enter down
// and Enter up when `returnKey` is set. A value outside the table pastes with no key at all; the
// Enter still follows when asked for. Insert always travels as an extended key.
QList<platform::KeyStroke> pasteKeyStrokes(int pasteKey, bool returnKey);

// Enter down, Enter up: what AutoPaste.ReturnKey adds after the paste keys.
QList<platform::KeyStroke> returnKeyStrokes();

// True for the paste keys built on Shift+Insert, which X11 programs often answer by pasting the
// PRIMARY selection rather than the clipboard.
bool pasteKeyReadsPrimary(int pasteKey);

} // namespace hanapot
