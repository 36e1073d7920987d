#include "x11keyinjector.h"

#include "core/eventloopwait.h"
#include "platform/x11/x11keysyms.h"

#include <X11/keysym.h>
#include <algorithm>
#include <vector>
#include <xcb/xtest.h>

namespace hanapot::platform::x11 {

namespace {

// Keys that sit in the modifier map but switch a lock: a synthesised press would toggle it.
constexpr std::uint32_t LockKeysyms[] = {
    XK_Caps_Lock,
    XK_Shift_Lock,
    XK_Num_Lock,
    XK_Scroll_Lock,
    XK_ISO_Lock,
    XK_ISO_Level3_Lock,
    XK_ISO_Level5_Lock,
    XK_ISO_Group_Lock,
    XK_ISO_Next_Group_Lock,
    XK_ISO_Prev_Group_Lock,
    XK_ISO_First_Group_Lock,
    XK_ISO_Last_Group_Lock,
};

// The keys of the modifier map (Shift, Control, Mod1 to Mod5; not Lock) that are down now, in
// the order of the map. Empty when none is, or when the server does not say.
std::vector<xcb_keycode_t> heldModifierKeys(xcb_connection_t *c, xcb_key_symbols_t *symbols)
{
    const auto mappingCookie = xcb_get_modifier_mapping(c);
    const auto keymapCookie = xcb_query_keymap(c);
    const Malloced<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, mappingCookie, nullptr));
    const Malloced<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(c, keymapCookie, nullptr));
    std::vector<xcb_keycode_t> held;
    if (!mapping || !keymap)
        return held;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    constexpr int LockRow = 1; // Shift, Lock, Control, Mod1 ... Mod5
    for (int row = 0; row < 8; ++row) {
        if (row == LockRow)
            continue;
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[row * perModifier + i];
            if (code == 0 || (keymap->keys[code / 8] & (1U << (code % 8))) == 0)
                continue;
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, code, 0);
            if (std::find(std::begin(LockKeysyms), std::end(LockKeysyms), keysym) !=
                    std::end(LockKeysyms) ||
                std::find(held.begin(), held.end(), code) != held.end())
                continue;
            held.push_back(code);
        }
    }
    return held;
}

} // namespace

X11KeyInjector::X11KeyInjector(xcb_connection_t *connection) : m_x(connection) {}

bool X11KeyInjector::send(const QList<KeyStroke> &strokes)
{
    if (!m_x.isUsable()) {
        qWarning("Hanapot: the connection to the X server is not usable; no keys were sent");
        return false;
    }
    xcb_connection_t *c = m_x.get();
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (xtest == nullptr || xtest->present == 0) {
        qWarning("Hanapot: the X server lacks the XTEST extension; no keys were sent");
        return false;
    }
    // The keyboard map may have changed since the last paste, so it is read afresh.
    const KeySymbols symbols(xcb_key_symbols_alloc(c));
    if (!symbols)
        return false;
    // Every key is looked up before the first is sent, so that a missing one leaves no key held.
    std::vector<xcb_keycode_t> codes;
    for (const KeyStroke &stroke : strokes) {
        const std::optional<xcb_keysym_t> keysym = keysymForVirtualKey(stroke.virtualKey);
        const std::vector<xcb_keycode_t> found =
            keysym ? keycodesFor(symbols.get(), *keysym) : std::vector<xcb_keycode_t>{};
        if (found.empty()) {
            qWarning("Hanapot: the keyboard has no key for virtual key 0x%02x; no keys were sent",
                     stroke.virtualKey);
            return false;
        }
        codes.push_back(found.front());
    }
    // Modifiers the user still holds would change what the keys mean: they are let go of for
    // the keys and pressed again after them, so that the user's hand and the server agree again.
    const std::vector<xcb_keycode_t> held = heldModifierKeys(c, symbols.get());
    std::vector<xcb_void_cookie_t> cookies;
    const auto fake = [&cookies, c](std::uint8_t type, xcb_keycode_t code) {
        cookies.push_back(
            xcb_test_fake_input_checked(c, type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0));
    };
    for (const xcb_keycode_t code : held)
        fake(XCB_KEY_RELEASE, code);
    for (std::size_t i = 0; i < codes.size(); ++i)
        fake(static_cast<std::uint8_t>(strokes[static_cast<qsizetype>(i)].keyUp ? XCB_KEY_RELEASE
                                                                                : XCB_KEY_PRESS),
             codes[i]);
    for (auto code = held.rbegin(); code != held.rend(); ++code)
        fake(XCB_KEY_PRESS, *code);
    bool sent = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        const Malloced<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error) {
            qWarning("Hanapot: a synthesised key was refused (X error %d)", error->error_code);
            sent = false;
        }
    }
    return sent;
}

bool X11KeyInjector::waitForModifiersReleased(int timeoutMs)
{
    if (!m_x.isUsable())
        return true;
    xcb_connection_t *c = m_x.get();
    const KeySymbols symbols(xcb_key_symbols_alloc(c));
    if (!symbols)
        return true;
    const auto released = [c, &symbols] { return heldModifierKeys(c, symbols.get()).empty(); };
    return pollRunningEventLoop(released, timeoutMs, 10) == WaitResult::Done;
}

} // namespace hanapot::platform::x11
