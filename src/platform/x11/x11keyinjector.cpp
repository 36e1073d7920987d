#include "x11keyinjector.h"

#include "paste/eventloopwait.h"

#include <X11/keysym.h>
#include <algorithm>
#include <vector>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace hanapot::platform::x11 {

namespace {

struct KeySymbolsFree final {
    void operator()(xcb_key_symbols_t *symbols) const noexcept { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree>;

// The keys whose being held down would change what the paste keys mean.
constexpr std::uint32_t ModifierKeysyms[] = {
    XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,   XK_Alt_R,
    XK_Meta_L,  XK_Meta_R,  XK_Super_L,   XK_Super_R,   XK_Hyper_L, XK_Hyper_R,
};

// The keycodes that produce `keysym`, those that give it without Shift first. Empty when the
// keyboard map has no key for it.
std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    const Malloced<xcb_keycode_t> found(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!found)
        return codes;
    for (const xcb_keycode_t *code = found.get(); *code != XCB_NO_SYMBOL; ++code)
        codes.push_back(*code);
    std::stable_partition(codes.begin(), codes.end(), [symbols, keysym](xcb_keycode_t code) {
        return xcb_key_symbols_get_keysym(symbols, code, 0) == keysym;
    });
    return codes;
}

} // namespace

X11KeyInjector::X11KeyInjector(xcb_connection_t *connection) : m_x(connection) {}

std::optional<std::uint32_t> X11KeyInjector::keysymFor(quint8 virtualKey)
{
    switch (virtualKey) {
    case vk::Control:
        return XK_Control_L;
    case vk::Shift:
        return XK_Shift_L;
    case vk::Menu:
        return XK_Alt_L;
    case vk::V:
        // The key itself, not the capital letter, which would need Shift.
        return XK_v;
    case vk::Insert:
        return XK_Insert;
    case vk::F9:
        return XK_F9;
    case vk::Return:
        return XK_Return;
    default:
        return std::nullopt;
    }
}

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
        const std::optional<std::uint32_t> keysym = keysymFor(stroke.virtualKey);
        const std::vector<xcb_keycode_t> found =
            keysym ? keycodesFor(symbols.get(), *keysym) : std::vector<xcb_keycode_t>{};
        if (found.empty()) {
            qWarning("Hanapot: the keyboard has no key for virtual key 0x%02x; no keys were sent",
                     stroke.virtualKey);
            return false;
        }
        codes.push_back(found.front());
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto type = static_cast<std::uint8_t>(
            strokes[static_cast<qsizetype>(i)].keyUp ? XCB_KEY_RELEASE : XCB_KEY_PRESS);
        cookies.push_back(xcb_test_fake_input_checked(c, type, codes[i], XCB_CURRENT_TIME,
                                                      XCB_WINDOW_NONE, 0, 0, 0));
    }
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
    std::vector<xcb_keycode_t> modifiers;
    {
        const KeySymbols symbols(xcb_key_symbols_alloc(c));
        if (!symbols)
            return true;
        for (const std::uint32_t keysym : ModifierKeysyms) {
            const std::vector<xcb_keycode_t> codes = keycodesFor(symbols.get(), keysym);
            modifiers.insert(modifiers.end(), codes.begin(), codes.end());
        }
    }
    const auto released = [c, &modifiers] {
        const Malloced<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        if (!keymap)
            return true;
        return std::none_of(modifiers.begin(), modifiers.end(), [&keymap](xcb_keycode_t code) {
            return (keymap->keys[code / 8] & (1U << (code % 8))) != 0;
        });
    };
    return pollRunningEventLoop(released, timeoutMs, 10) == WaitResult::Done;
}

} // namespace hanapot::platform::x11
