#pragma once

#include "core/shortcut.h"

#include <Qt>

namespace hanapot {

// The virtual key of a key Qt reports: the keypad's keys when `keypad` is set; a symbol typed
// without Shift names its key ("@" on a Japanese keyboard); a symbol typed with `shifted` held
// names the key that gives it on a US keyboard (Shift+1 arrives as "!" and is the key 1), the
// best guess when the layout's own keys are not known. 0 for a key a shortcut cannot name, the
// modifier keys among them.
int virtualKeyForQtKey(int qtKey, bool keypad, bool shifted = true);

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
//
// `layoutKey` is the key pressed as the user's keyboard layout names it, by the symbol it types
// without Shift (keyForSymbol), when the desktop tells; 0 otherwise. It wins over what Qt
// reports, which is the symbol the modifiers made of the key: Shift+2 arrives as '"' on a
// Japanese keyboard and as "@" on a US one.
HotKeyCapture captureHotKey(int qtKey, Qt::KeyboardModifiers modifiers, int layoutKey = 0);

// What the user is told when the hot key chosen cannot be had: the key's text in 「」.
QString hotKeyTakenMessage(TShortCut value);

// The field's text: the shortcut's text, "なし" for no hot key.
QString hotKeyText(TShortCut value);

} // namespace hanapot
