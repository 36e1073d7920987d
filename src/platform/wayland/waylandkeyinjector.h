#pragma once

#include "platform/keyinjector.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace hanapot::platform {

class WaylandConnection;

// One request to a virtual keyboard: a key going down or up (by its evdev code, the keymap's
// keycode less 8), or the state of the modifiers that the target is to see from now on.
struct VirtualKeyEvent final {
    enum class Kind { Key, Modifiers };

    Kind kind = Kind::Key;
    std::uint32_t code = 0;      // Key
    bool pressed = false;        // Key
    std::uint32_t depressed = 0; // Modifiers: the modifiers of the keys held down
    std::uint32_t layout = 0;    // Modifiers: the layout (xkb group) the keys are read in

    static VirtualKeyEvent key(std::uint32_t code, bool pressed)
    {
        return {Kind::Key, code, pressed, 0, 0};
    }
    static VirtualKeyEvent modifiers(std::uint32_t depressed, std::uint32_t layout)
    {
        return {Kind::Modifiers, 0, false, depressed, layout};
    }
    friend bool operator==(const VirtualKeyEvent &, const VirtualKeyEvent &) = default;
};

// A complete xkbcommon keyboard map and where the program's virtual keys sit on it. A virtual
// keyboard sends keycodes, and the target reads them through the keymap the virtual keyboard
// uploaded: the keymap must be the user's own, so that what the target makes of the keys is what
// the user's keyboard would have made.
class WaylandKeymap final {
public:
    // The names xkbcommon builds a keymap from; an empty one takes xkbcommon's default.
    struct Names final {
        QByteArray rules;
        QByteArray model;
        QByteArray layout;
        QByteArray variant;
        QByteArray options;
    };

    // Where a virtual key sits: its evdev code, the layout it is found in, and the modifiers
    // that holding it down sets (none for a key that is not a modifier).
    struct Key final {
        std::uint32_t code = 0;
        std::uint32_t layout = 0;
        std::uint32_t modifiers = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    // The keymap the names describe; nullopt when xkbcommon cannot build it.
    static std::optional<WaylandKeymap> fromNames(const Names &names);
    // The names the desktop gives the keyboard of a session without one of its own to ask:
    // XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and _OPTIONS.
    static Names namesFromEnvironment();
    // A keymap in xkbcommon's text format, as a compositor hands it to its clients.
    static std::optional<WaylandKeymap> fromText(const QByteArray &text);

    WaylandKeymap(WaylandKeymap &&) noexcept = default;
    WaylandKeymap &operator=(WaylandKeymap &&) noexcept = default;
    ~WaylandKeymap();

    // The whole keymap in the text format, without a terminating NUL.
    QByteArray text() const;
    // The key whose first level in a layout carries the keysym that the virtual key stands for,
    // in the first layout that has one; the lowest keycode of several. nullopt when no layout
    // has it.
    std::optional<Key> keyFor(quint8 virtualKey) const;
    // True when every key the paste keys and Enter need is on the keymap: a keymap that only
    // holds the keys another program typed is no use.
    bool hasPasteKeys() const;
    // The requests that type the strokes, each key event followed by the modifiers that follow
    // from it, and the keymap's first layout again at the end; nullopt when a key is not on
    // the keymap.
    std::optional<std::vector<VirtualKeyEvent>> eventsFor(const QList<KeyStroke> &strokes) const;

private:
    struct ContextUnref final {
        void operator()(xkb_context *context) const;
    };
    struct KeymapUnref final {
        void operator()(xkb_keymap *keymap) const;
    };

    WaylandKeymap() = default;

    std::unique_ptr<xkb_context, ContextUnref> m_context;
    std::unique_ptr<xkb_keymap, KeymapUnref> m_keymap;
};

// Synthesised keys through a virtual keyboard (zwp_virtual_keyboard_v1, offered by wlroots
// compositors), on the program's own connection. The virtual keyboard is attached once, for as
// long as the injector lives, with a full keymap: the seat's own when it has a keyboard (the
// compositor hands it to every client that asks), else one built from the XKB_DEFAULT_*
// names. The compositor gives the keys to the window that has the keyboard focus.
class WaylandKeyInjector final : public KeyInjector {
public:
    // Null when the compositor offers no seat or no virtual keyboard, or no keymap can be made.
    // The connection must outlive the injector.
    static std::unique_ptr<WaylandKeyInjector> create(WaylandConnection &connection);

    WaylandKeyInjector(const WaylandKeyInjector &) = delete;
    WaylandKeyInjector &operator=(const WaylandKeyInjector &) = delete;
    ~WaylandKeyInjector() override;

    bool send(const QList<KeyStroke> &strokes) override;
    // A virtual keyboard is a keyboard of its own: the target reads our keys with the modifiers
    // we send, not with those the user still holds on the real keyboard, so there is nothing to
    // wait for (and the compositor does not show us the real keys while the focus is elsewhere).
    bool waitForModifiersReleased(int timeoutMs) override;

private:
    WaylandKeyInjector(WaylandConnection &connection, WaylandKeymap keymap);

    // Key events need timestamps in milliseconds that go forward.
    std::uint32_t nextTime();

    WaylandConnection &m_connection;
    WaylandKeymap m_keymap;
    wl_seat *m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_manager = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    QElapsedTimer m_clock;
    std::uint32_t m_lastTime = 0;
};

} // namespace hanapot::platform
