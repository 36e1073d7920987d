#pragma once

#include "platform/globalhotkeys.h"
#include "platform/x11/keypresstracker.h"
#include "platform/x11/xcbutil.h"

#include <QAbstractNativeEventFilter>
#include <map>
#include <vector>

namespace hanapot::platform::x11 {

// Where the modifiers sit in the keyboard's modifier map, as far as hot keys need them.
struct ModifierMasks final {
    std::uint16_t alt = XCB_MOD_MASK_1;
    // CapsLock (always the Lock modifier), NumLock and ScrollLock, those the map has: a hot key
    // works whichever of them is on.
    std::vector<std::uint16_t> locks{XCB_MOD_MASK_LOCK};

    // The X modifiers of MOD_SHIFT, MOD_CONTROL and MOD_ALT.
    std::uint16_t fromHotKey(quint32 modifiers) const noexcept;
    // The state bits of the lock modifiers, together.
    std::uint16_t lockBits() const noexcept;
    // `modifiers` with each combination of the lock modifiers that are not among them already.
    std::vector<std::uint16_t> withLocks(std::uint16_t modifiers) const;
};

// Global hot keys on an X display: passive grabs of the key on the root window, on Qt's own
// connection, so that the presses arrive among Qt's events.
//
// A key is grabbed on every keycode that gives its keysym, with its modifiers and each
// combination of the lock modifiers. When a change of the keyboard map or of the modifier map is
// announced, every key is grabbed afresh by the new map. A press of a grabbed key on the root
// window with exactly its modifiers (the locks aside) is reported through activated(), at the
// next turn of the event loop and never from within the event filter, since whoever reacts may
// run a nested event loop; a key held down reports its first press only.
class X11GlobalHotKeys final : public GlobalHotKeys, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `connection` must be Qt's: the grabbed keys are delivered to the connection that grabbed
    // them.
    explicit X11GlobalHotKeys(xcb_connection_t *connection, QObject *parent = nullptr);
    X11GlobalHotKeys(const X11GlobalHotKeys &) = delete;
    X11GlobalHotKeys &operator=(const X11GlobalHotKeys &) = delete;
    ~X11GlobalHotKeys() override;

    bool registerHotKey(int id, const HotKeyArgs &args) override;
    void unregisterHotKey(int id) override;

private:
    struct Grab final {
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        bool operator==(const Grab &) const = default;
    };
    struct Registration final {
        HotKeyArgs args;
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0; // without the locks
        std::vector<Grab> grabs;     // what the server has granted
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // Grabs every variant of the registration's key by the current maps. On failure nothing of
    // it stays grabbed and the reason is returned.
    bool grab(Registration &registration, const char *&reason);
    void release(Registration &registration);
    // True when another registration than `except` holds the grab.
    bool heldByOther(const Grab &grab, const Registration *except) const;
    void readModifierMasks();
    // After a change of the keyboard map: every key grabbed again, once the pending events are in.
    void scheduleRegrab();
    void regrabAll();

    XConnection m_x;
    ModifierMasks m_masks;
    std::map<int, Registration> m_keys;
    KeyPressTracker m_presses;
    std::uint8_t m_xkbFirstEvent = 0; // 0: no XKB extension
    bool m_regrabScheduled = false;
};

} // namespace hanapot::platform::x11
