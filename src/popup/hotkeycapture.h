#pragma once

#include "core/shortcut.h"

#include <Qt>

namespace hanapot {

// The virtual key of a key Qt reports, as a US keyboard has it: the key itself, not the symbol
// Shift gives it (Shift+1 is the key 1), the keypad's keys when `keypad` is set. 0 for a key a
// shortcut cannot name, the modifier keys among them.
int virtualKeyForQtKey(int qtKey, bool keypad);

// What the hot-key field does with a key press.
struct HotKeyCapture {
    enum class Action {
        Set,    // the field takes `value`
        Clear,  // the field becomes empty (no hot key, value 0)
        Refuse, // the key cannot be a hot key: the value stays, the user hears a beep
        PassOn, // not the field's key: Tab moves the focus, Escape and Enter go to the dialog
        Ignore, // a modifier on its own, or Meta: nothing happens yet
    };
    Action action = Action::Ignore;
    TShortCut value = 0;

    friend bool operator==(const HotKeyCapture &, const HotKeyCapture &) = default;
};

// A key that types or moves the cursor needs Ctrl or Alt to be a hot key: grabbed for the whole
// desktop, a bare letter (or Shift with one) would no longer reach any program. Keys that type
// nothing (the function keys, Pause, Insert, Print and the like) may stand alone.
HotKeyCapture captureHotKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The field's text: the shortcut's text, "なし" for no hot key.
QString hotKeyText(TShortCut value);

} // namespace hanapot
