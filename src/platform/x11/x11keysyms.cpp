#include "x11keysyms.h"

#include "core/shortcut.h"

#include <X11/keysym.h>
#include <algorithm>

namespace hanapot::platform::x11 {

std::optional<xcb_keysym_t> keysymForVirtualKey(quint32 virtualKey)
{
    // Runs of codes that map to runs of keysyms.
    if (virtualKey >= 0x30 && virtualKey <= 0x39) // 0 to 9
        return XK_0 + (virtualKey - 0x30);
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) // A to Z, as the key gives them unshifted
        return XK_a + (virtualKey - 0x41);
    if (virtualKey >= 0x60 && virtualKey <= 0x69) // the keypad's digits
        return XK_KP_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1 to F24
        return XK_F1 + (virtualKey - 0x70);

    switch (virtualKey) {
    case 0x08:
        return XK_BackSpace;
    case 0x09:
        return XK_Tab;
    case 0x0C: // the keypad's 5 with NumLock off
        return XK_KP_Begin;
    case 0x0D:
        return XK_Return;
    case 0x10: // Shift, Ctrl, Alt: either hand's key; the left one is sent
    case 0xA0:
        return XK_Shift_L;
    case 0x11:
    case 0xA2:
        return XK_Control_L;
    case 0x12:
    case 0xA4:
        return XK_Alt_L;
    case 0xA1:
        return XK_Shift_R;
    case 0xA3:
        return XK_Control_R;
    case 0xA5:
        return XK_Alt_R;
    case 0x13:
        return XK_Pause;
    case 0x14:
        return XK_Caps_Lock;
    case 0x1B:
        return XK_Escape;
    case 0x20:
        return XK_space;
    case 0x21:
        return XK_Prior;
    case 0x22:
        return XK_Next;
    case 0x23:
        return XK_End;
    case 0x24:
        return XK_Home;
    case 0x25:
        return XK_Left;
    case 0x26:
        return XK_Up;
    case 0x27:
        return XK_Right;
    case 0x28:
        return XK_Down;
    case 0x2C:
        return XK_Print;
    case 0x2D:
        return XK_Insert;
    case 0x2E:
        return XK_Delete;
    case 0x5B:
        return XK_Super_L;
    case 0x5C:
        return XK_Super_R;
    case 0x5D:
        return XK_Menu;
    case 0x6A:
        return XK_KP_Multiply;
    case 0x6B:
        return XK_KP_Add;
    case 0x6C:
        return XK_KP_Separator;
    case 0x6D:
        return XK_KP_Subtract;
    case 0x6E:
        return XK_KP_Decimal;
    case 0x6F:
        return XK_KP_Divide;
    case 0x90:
        return XK_Num_Lock;
    case 0x91:
        return XK_Scroll_Lock;
    // The punctuation keys, as a US keyboard has them.
    case 0xBA:
        return XK_semicolon;
    case 0xBB:
        return XK_equal;
    case 0xBC:
        return XK_comma;
    case 0xBD:
        return XK_minus;
    case 0xBE:
        return XK_period;
    case 0xBF:
        return XK_slash;
    case 0xC0:
        return XK_grave;
    case 0xDB:
        return XK_bracketleft;
    case 0xDC:
        return XK_backslash;
    case 0xDD:
        return XK_bracketright;
    case 0xDE:
        return XK_apostrophe;
    // A Japanese keyboard's own.
    case KeyAt:
        return XK_at;
    case KeyColon:
        return XK_colon;
    case KeyCircumflex:
        return XK_asciicircum;
    default:
        return std::nullopt;
    }
}

std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    const Malloced<xcb_keycode_t> found(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!found)
        return codes;
    for (const xcb_keycode_t *code = found.get(); *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(codes.begin(), codes.end(), *code) == codes.end())
            codes.push_back(*code);
    }
    std::stable_partition(codes.begin(), codes.end(), [symbols, keysym](xcb_keycode_t code) {
        return xcb_key_symbols_get_keysym(symbols, code, 0) == keysym;
    });
    return codes;
}

namespace {

// The printable ASCII symbols: their keysyms are their character codes.
bool isAsciiSymbol(xcb_keysym_t keysym)
{
    return keysym > XK_space && keysym <= XK_asciitilde;
}

bool isPunctuation(xcb_keysym_t keysym)
{
    return isAsciiSymbol(keysym) && !(keysym >= XK_0 && keysym <= XK_9) &&
           !(keysym >= XK_A && keysym <= XK_Z) && !(keysym >= XK_a && keysym <= XK_z);
}

} // namespace

ServerKeyboardMap::ServerKeyboardMap(xcb_connection_t *connection)
{
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const Malloced<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        return;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    m_min = setup->min_keycode;
    m_max = setup->max_keycode;
    m_columns = mapping->keysyms_per_keycode;
}

xcb_keysym_t ServerKeyboardMap::keysym(xcb_keycode_t code, int column) const
{
    if (code < m_min || code > m_max || column < 0 || column >= m_columns)
        return XCB_NO_SYMBOL;
    const auto at = static_cast<std::size_t>((code - m_min) * m_columns + column);
    return at < m_keysyms.size() ? m_keysyms[at] : XCB_NO_SYMBOL;
}

std::vector<xcb_keycode_t> hotKeyKeycodes(const KeyboardMap &map, quint32 virtualKey)
{
    std::vector<xcb_keycode_t> codes;
    const std::optional<xcb_keysym_t> wanted =
        virtualKey <= 0xFF ? keysymForVirtualKey(virtualKey) : std::nullopt;
    if (!wanted || map.columns() <= 0)
        return codes;
    const int columns = isPunctuation(*wanted) ? 1 : map.columns();
    // Column by column, so that the keys that give it without Shift come first.
    for (int column = 0; column < columns; ++column) {
        for (int code = map.minKeycode(); code != 0 && code <= map.maxKeycode(); ++code) {
            const auto keycode = static_cast<xcb_keycode_t>(code);
            if (map.keysym(keycode, column) == *wanted &&
                std::find(codes.begin(), codes.end(), keycode) == codes.end())
                codes.push_back(keycode);
        }
    }
    return codes;
}

int layoutKeyOfKeycode(const KeyboardMap &map, xcb_keycode_t code)
{
    const xcb_keysym_t unshifted = map.keysym(code, 0);
    if (!isAsciiSymbol(unshifted))
        return 0;
    return keyForSymbol(QChar(static_cast<char16_t>(unshifted)));
}

} // namespace hanapot::platform::x11
