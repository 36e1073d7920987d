#include "x11globalhotkeys.h"

#include "core/shortcut.h"
#include "platform/x11/x11keysyms.h"

#include <QCoreApplication>
#include <X11/keysym.h>
#include <algorithm>
#include <cstring>
#include <optional>

namespace hanapot::platform {

namespace x11 {

namespace {

// The events of the XKB extension share one event number and tell their kind in the second byte.
constexpr std::uint8_t XkbNewKeyboardNotify = 0;
constexpr std::uint8_t XkbMapNotify = 1;

// The modifier bits of a key event's state: Shift, Lock, Control, Mod1 to Mod5. The buttons and
// the keyboard group lie above them.
constexpr std::uint16_t ModifierStateBits = 0xFF;

// The hot key as the settings write it ("Shift+Ctrl+B"), for the log.
QByteArray hotKeyText(const HotKeyArgs &args)
{
    if (args.key == 0)
        return QByteArrayLiteral("(none)");
    QString text;
    if (args.key <= 0xFF) {
        TShortCut shortCut = static_cast<TShortCut>(args.key);
        if ((args.modifiers & MOD_SHIFT) != 0)
            shortCut |= ShiftMask;
        if ((args.modifiers & MOD_CONTROL) != 0)
            shortCut |= CtrlMask;
        if ((args.modifiers & MOD_ALT) != 0)
            shortCut |= AltMask;
        text = shortCutToText(shortCut);
    }
    if (text.isEmpty())
        text = QStringLiteral("(virtual key 0x%1)").arg(args.key, 2, 16, QLatin1Char('0'));
    return text.toUtf8();
}

bool contains(const std::vector<xcb_keycode_t> &codes, xcb_keycode_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

std::uint16_t ModifierMasks::fromHotKey(quint32 modifiers) const noexcept
{
    std::uint16_t mask = 0;
    if ((modifiers & MOD_SHIFT) != 0)
        mask |= XCB_MOD_MASK_SHIFT;
    if ((modifiers & MOD_CONTROL) != 0)
        mask |= XCB_MOD_MASK_CONTROL;
    if ((modifiers & MOD_ALT) != 0)
        mask |= alt;
    return mask;
}

std::uint16_t ModifierMasks::lockBits() const noexcept
{
    std::uint16_t bits = 0;
    for (const std::uint16_t lock : locks)
        bits |= lock;
    return bits;
}

std::vector<std::uint16_t> ModifierMasks::withLocks(std::uint16_t modifiers) const
{
    // A lock that shares its bit with one of the key's own modifiers changes nothing.
    std::vector<std::uint16_t> free;
    for (const std::uint16_t lock : locks) {
        if (lock != 0 && (lock & modifiers) == 0 &&
            std::find(free.begin(), free.end(), lock) == free.end())
            free.push_back(lock);
    }
    std::vector<std::uint16_t> variants;
    const std::size_t combinations = std::size_t{1} << free.size();
    for (std::size_t chosen = 0; chosen < combinations; ++chosen) {
        std::uint16_t variant = modifiers;
        for (std::size_t i = 0; i < free.size(); ++i) {
            if ((chosen & (std::size_t{1} << i)) != 0)
                variant |= free[i];
        }
        variants.push_back(variant);
    }
    return variants;
}

X11GlobalHotKeys::X11GlobalHotKeys(xcb_connection_t *connection, QObject *parent)
    : GlobalHotKeys(parent), m_x(connection)
{
    if (!m_x.isUsable())
        return;
    xcb_connection_t *c = m_x.get();
    constexpr char XkbName[] = "XKEYBOARD";
    const Malloced<xcb_query_extension_reply_t> xkb(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(XkbName)), XkbName),
        nullptr));
    if (xkb && xkb->present != 0)
        m_xkbFirstEvent = xkb->first_event;
    readModifierMasks();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (auto &[id, registration] : m_keys)
        release(registration);
}

void X11GlobalHotKeys::readModifierMasks()
{
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const KeySymbols symbols(xcb_key_symbols_alloc(c));
    ModifierMasks masks;
    if (!mapping || !symbols) {
        m_masks = masks;
        return;
    }
    // Rows of the map: Shift, Lock, Control, Mod1 ... Mod5. The lock keys and Alt live in the
    // Mod rows, wherever the keyboard's configuration put them.
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    std::uint16_t numLock = 0;
    std::uint16_t scrollLock = 0;
    std::optional<std::uint16_t> alt;
    std::optional<std::uint16_t> meta;
    constexpr int FirstModRow = 3;
    for (int row = FirstModRow; row < 8; ++row) {
        const auto bit = static_cast<std::uint16_t>(1U << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[row * perModifier + i];
            if (code == 0)
                continue;
            // The key's symbols without and with Shift, and the first one of its second group.
            for (const int column : {0, 1, 2}) {
                const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols.get(), code, column);
                if (keysym == XK_Num_Lock)
                    numLock |= bit;
                else if (keysym == XK_Scroll_Lock)
                    scrollLock |= bit;
                else if ((keysym == XK_Alt_L || keysym == XK_Alt_R) && !alt)
                    alt = bit;
                else if ((keysym == XK_Meta_L || keysym == XK_Meta_R) && !meta)
                    meta = bit;
            }
        }
    }
    masks.alt = alt.value_or(meta.value_or(XCB_MOD_MASK_1));
    masks.locks = {XCB_MOD_MASK_LOCK};
    for (const std::uint16_t lock : {numLock, scrollLock}) {
        if (lock != 0)
            masks.locks.push_back(lock);
    }
    m_masks = masks;
}

bool X11GlobalHotKeys::registerHotKey(int id, const HotKeyArgs &args)
{
    // The earlier key of this id goes first, whether or not the new one can be had.
    unregisterHotKey(id);
    Registration registration;
    registration.args = args;
    const char *reason = nullptr;
    if (!grab(registration, reason)) {
        qWarning("Hanapot: the hot key %s is not available: %s", hotKeyText(args).constData(),
                 reason);
        return false;
    }
    m_keys[id] = std::move(registration);
    return true;
}

void X11GlobalHotKeys::unregisterHotKey(int id)
{
    const auto found = m_keys.find(id);
    if (found == m_keys.end())
        return;
    release(found->second);
    m_keys.erase(found);
}

bool X11GlobalHotKeys::grab(Registration &registration, const char *&reason)
{
    registration.keycodes.clear();
    registration.grabs.clear();
    if (!m_x.isUsable()) {
        reason = "the connection to the X server is not usable";
        return false;
    }
    const HotKeyArgs &args = registration.args;
    if (args.key == 0) {
        reason = "no key is set";
        return false;
    }
    if (args.key > 0xFF || !keysymForVirtualKey(args.key)) {
        reason = "X11 has no such key";
        return false;
    }
    xcb_connection_t *c = m_x.get();
    registration.keycodes = hotKeyKeycodes(ServerKeyboardMap(c), args.key);
    if (registration.keycodes.empty()) {
        reason = "the keyboard has no such key";
        return false;
    }
    registration.modifiers = m_masks.fromHotKey(args.modifiers);

    // All the requests first, then their answers: one round trip.
    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (const xcb_keycode_t code : registration.keycodes) {
        for (const std::uint16_t modifiers : m_masks.withLocks(registration.modifiers)) {
            requests.emplace_back(Grab{code, modifiers},
                                  xcb_grab_key_checked(c, 0, m_x.root(), modifiers, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::optional<std::uint8_t> refusal;
    for (const auto &[variant, cookie] : requests) {
        const Malloced<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error)
            registration.grabs.push_back(variant);
        else if (!refusal || *refusal != XCB_ACCESS)
            refusal = error->error_code;
    }
    if (!refusal)
        return true;
    // Half a hot key (one that works only while NumLock is off, say) is none: what was granted
    // goes back.
    release(registration);
    reason =
        *refusal == XCB_ACCESS ? "another program holds it" : "the X server refused to grab it";
    return false;
}

bool X11GlobalHotKeys::heldByOther(const Grab &grab, const Registration *except) const
{
    for (const auto &[id, registration] : m_keys) {
        if (&registration != except &&
            std::find(registration.grabs.begin(), registration.grabs.end(), grab) !=
                registration.grabs.end())
            return true;
    }
    return false;
}

void X11GlobalHotKeys::release(Registration &registration)
{
    if (m_x.isUsable()) {
        std::vector<xcb_void_cookie_t> cookies;
        for (const Grab &grab : registration.grabs) {
            // Two ids with the same key share the server's grab.
            if (!heldByOther(grab, &registration))
                cookies.push_back(
                    xcb_ungrab_key_checked(m_x.get(), grab.keycode, m_x.root(), grab.modifiers));
        }
        // Waited for, so that the key is free for other programs once this returns: one that
        // grabs it next may be quicker with its request than we are with ours otherwise.
        for (const xcb_void_cookie_t cookie : cookies) {
            // Releasing a grab that is not there is no error; none is expected.
            const Malloced<xcb_generic_error_t> error(xcb_request_check(m_x.get(), cookie));
        }
    }
    registration.grabs.clear();
}

void X11GlobalHotKeys::scheduleRegrab()
{
    // A new keyboard map comes with a burst of notifications; one grab after them does.
    if (m_regrabScheduled)
        return;
    m_regrabScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { regrabAll(); }, Qt::QueuedConnection);
}

void X11GlobalHotKeys::regrabAll()
{
    m_regrabScheduled = false;
    if (!m_x.isUsable())
        return;
    readModifierMasks();
    const ServerKeyboardMap map(m_x.get());
    for (auto &[id, registration] : m_keys) {
        // A key whose keycodes and lock variants stayed as they were keeps its grabs, so that no
        // press falls into a gap.
        std::vector<Grab> wanted;
        const std::uint16_t modifiers = m_masks.fromHotKey(registration.args.modifiers);
        for (const xcb_keycode_t code : hotKeyKeycodes(map, registration.args.key)) {
            for (const std::uint16_t variant : m_masks.withLocks(modifiers))
                wanted.push_back({code, variant});
        }
        if (!wanted.empty() && wanted == registration.grabs)
            continue;
        release(registration);
        const char *reason = nullptr;
        if (!grab(registration, reason))
            qWarning("Hanapot: the hot key %s is not available after the keyboard changed: %s",
                     hotKeyText(registration.args).constData(), reason);
    }
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7F;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // Both events share one layout.
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        const bool pressed = type == XCB_KEY_PRESS;
        // Every key event is followed, also those of our own windows, so that a key held down
        // is known as such wherever its release went.
        const bool fresh = pressed ? m_presses.press(key->detail, key->time) : false;
        if (!pressed)
            m_presses.release(key->detail, key->time);
        // Our grabs deliver to the root window; a key that reaches one of our windows is the
        // window's. Qt sees the events of our keys too: it takes the time of the user's last
        // action from them, and the menu's keyboard grab needs a time no older than the press.
        if (!pressed || !fresh || key->event != m_x.root())
            return false;
        const auto state = static_cast<std::uint16_t>(key->state & ModifierStateBits);
        for (const auto &[id, registration] : m_keys) {
            const std::uint16_t locks = m_masks.lockBits() & ~registration.modifiers;
            if (registration.grabs.empty() || !contains(registration.keycodes, key->detail) ||
                (state & static_cast<std::uint16_t>(~locks)) != registration.modifiers)
                continue;
            // Whoever answers may open a menu with an event loop of its own: not from in here.
            QMetaObject::invokeMethod(
                this, [this, hotKey = id] { Q_EMIT activated(hotKey); }, Qt::QueuedConnection);
        }
        return false;
    }
    case XCB_MAPPING_NOTIFY: {
        const auto *mapping = static_cast<const xcb_mapping_notify_event_t *>(message);
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER)
            scheduleRegrab();
        // Qt reads the new map too.
        return false;
    }
    default:
        if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent) {
            const std::uint8_t xkbType = static_cast<const std::uint8_t *>(message)[1];
            if (xkbType == XkbNewKeyboardNotify || xkbType == XkbMapNotify)
                scheduleRegrab();
        }
        return false;
    }
}

} // namespace x11

int layoutKeyOfScanCode(quint32 nativeScanCode)
{
    xcb_connection_t *connection = x11::qtConnection();
    if (connection == nullptr || nativeScanCode == 0 || nativeScanCode > 0xFF)
        return 0;
    return x11::layoutKeyOfKeycode(x11::ServerKeyboardMap(connection),
                                   static_cast<xcb_keycode_t>(nativeScanCode));
}

std::unique_ptr<GlobalHotKeys> createGlobalHotKeys()
{
    if (xcb_connection_t *connection = x11::qtConnection())
        return std::make_unique<x11::X11GlobalHotKeys>(connection);
    return std::make_unique<NullGlobalHotKeys>();
}

} // namespace hanapot::platform
