#pragma once

#include "platform/x11/xcbutil.h"

#include <QtGlobal>
#include <optional>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace hanapot::platform::x11 {

// The X keysym that stands for a Windows virtual key: the symbol the key gives without Shift on a
// US keyboard (the letter keys are the lower-case letters, the keypad's digits KP_0 to KP_9, the
// modifier keys their left-hand ones unless the code names the right one). Covers every key a
// shortcut can name, the keys a paste sends among them; nullopt for codes without a key.
std::optional<xcb_keysym_t> keysymForVirtualKey(quint32 virtualKey);

struct KeySymbolsFree final {
    void operator()(xcb_key_symbols_t *symbols) const noexcept { xcb_key_symbols_free(symbols); }
};
// The keyboard map as the server has it now; read afresh after every change of the map.
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree>;

// The keycodes whose keys give `keysym` in the keyboard map, the ones that give it without Shift
// first. Empty when the keyboard has no key for it.
std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym);

} // namespace hanapot::platform::x11
