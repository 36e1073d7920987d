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

// The keyboard map as a table: the keysyms of each keycode by column (0 without Shift, 1 with
// it, 2 and 3 the same in the second group), NoSymbol where the key gives nothing.
class KeyboardMap {
public:
    KeyboardMap() = default;
    KeyboardMap(const KeyboardMap &) = delete;
    KeyboardMap &operator=(const KeyboardMap &) = delete;
    virtual ~KeyboardMap() = default;

    virtual xcb_keycode_t minKeycode() const = 0;
    virtual xcb_keycode_t maxKeycode() const = 0;
    virtual int columns() const = 0;
    virtual xcb_keysym_t keysym(xcb_keycode_t code, int column) const = 0;
};

// The map the server has now, read once; empty when it cannot be read.
class ServerKeyboardMap final : public KeyboardMap {
public:
    explicit ServerKeyboardMap(xcb_connection_t *connection);

    xcb_keycode_t minKeycode() const override { return m_min; }
    xcb_keycode_t maxKeycode() const override { return m_max; }
    int columns() const override { return m_columns; }
    xcb_keysym_t keysym(xcb_keycode_t code, int column) const override;

private:
    xcb_keycode_t m_min = 0;
    xcb_keycode_t m_max = 0;
    int m_columns = 0;
    std::vector<xcb_keysym_t> m_keysyms;
};

// The keycodes a hot key on `virtualKey` is grabbed on. A punctuation key is known by the symbol
// it types without Shift: only the keys that type it so. The same symbol often sits under Shift
// on another key (the "@" of a US keyboard is Shift+2), and that key is not the one the user
// chose. Other keys are found as keycodesFor() finds them: letters and digits have a key of
// their own on every layout, under Shift on some (the digits of a French keyboard), and the
// keypad's digits are under NumLock. Empty when the keyboard has no such key.
std::vector<xcb_keycode_t> hotKeyKeycodes(const KeyboardMap &map, quint32 virtualKey);

// The key of `code` for a hot key: named by the symbol it types without Shift (keyForSymbol), so
// that the key is recorded as the user's layout has it. 0 when that is no letter, digit or
// punctuation mark.
int layoutKeyOfKeycode(const KeyboardMap &map, xcb_keycode_t code);

} // namespace hanapot::platform::x11
