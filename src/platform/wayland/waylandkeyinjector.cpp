#include "waylandkeyinjector.h"

#include "platform/wayland/waylandglobals.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace hanapot::platform {

namespace {

// The keysym each virtual key stands for, as on X11: the left-hand modifiers, the lower-case
// letters. Insert is the navigation block's whatever the "extended" flag says: the keypad's key
// has KP_Insert on its first level, never Insert. Beyond the paste keys, the letters, digits and
// the keys that move in a menu, so that a keyboard of this kind can stand in for the user's.
std::optional<xkb_keysym_t> keysymOf(quint8 virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XKB_KEY_a + static_cast<xkb_keysym_t>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XKB_KEY_0 + static_cast<xkb_keysym_t>(virtualKey - '0');
    switch (virtualKey) {
    case vk::Escape:
        return XKB_KEY_Escape;
    case vk::Left:
        return XKB_KEY_Left;
    case vk::Up:
        return XKB_KEY_Up;
    case vk::Right:
        return XKB_KEY_Right;
    case vk::Down:
        return XKB_KEY_Down;
    case vk::Return:
        return XKB_KEY_Return;
    case vk::Shift:
        return XKB_KEY_Shift_L;
    case vk::Control:
        return XKB_KEY_Control_L;
    case vk::Menu:
        return XKB_KEY_Alt_L;
    case vk::Insert:
        return XKB_KEY_Insert;
    case vk::V:
        return XKB_KEY_v;
    case vk::F9:
        return XKB_KEY_F9;
    default:
        return std::nullopt;
    }
}

// Wayland numbers keys by their evdev code; xkbcommon's keycodes are those plus 8.
constexpr xkb_keycode_t EvdevOffset = 8;

struct StateUnref final {
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

// The modifiers that holding the key down sets, by the keymap's own modifier map.
std::uint32_t modifiersOfKey(xkb_keymap *keymap, xkb_keycode_t keycode)
{
    const std::unique_ptr<xkb_state, StateUnref> state(xkb_state_new(keymap));
    if (!state)
        return 0;
    xkb_state_update_key(state.get(), keycode, XKB_KEY_DOWN);
    return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
}

} // namespace

void WaylandKeymap::ContextUnref::operator()(xkb_context *context) const
{
    xkb_context_unref(context);
}

void WaylandKeymap::KeymapUnref::operator()(xkb_keymap *keymap) const
{
    xkb_keymap_unref(keymap);
}

WaylandKeymap::~WaylandKeymap() = default;

std::optional<WaylandKeymap> WaylandKeymap::fromNames(const Names &names)
{
    WaylandKeymap keymap;
    // The names are the caller's: xkbcommon is not to mix the environment's into them.
    keymap.m_context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!keymap.m_context)
        return std::nullopt;
    const auto nameOrDefault = [](const QByteArray &name) {
        return name.isEmpty() ? nullptr : name.constData();
    };
    const xkb_rule_names ruleNames{
        .rules = nameOrDefault(names.rules),
        .model = nameOrDefault(names.model),
        .layout = nameOrDefault(names.layout),
        .variant = nameOrDefault(names.variant),
        .options = nameOrDefault(names.options),
    };
    keymap.m_keymap.reset(
        xkb_keymap_new_from_names(keymap.m_context.get(), &ruleNames, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap.m_keymap)
        return std::nullopt;
    return keymap;
}

WaylandKeymap::Names WaylandKeymap::namesFromEnvironment()
{
    return {
        .rules = qgetenv("XKB_DEFAULT_RULES"),
        .model = qgetenv("XKB_DEFAULT_MODEL"),
        .layout = qgetenv("XKB_DEFAULT_LAYOUT"),
        .variant = qgetenv("XKB_DEFAULT_VARIANT"),
        .options = qgetenv("XKB_DEFAULT_OPTIONS"),
    };
}

std::optional<WaylandKeymap> WaylandKeymap::fromText(const QByteArray &text)
{
    WaylandKeymap keymap;
    keymap.m_context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!keymap.m_context)
        return std::nullopt;
    keymap.m_keymap.reset(xkb_keymap_new_from_buffer(
        keymap.m_context.get(), text.constData(), static_cast<std::size_t>(text.size()),
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap.m_keymap)
        return std::nullopt;
    return keymap;
}

QByteArray WaylandKeymap::text() const
{
    char *const text = xkb_keymap_get_as_string(m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == nullptr)
        return {};
    QByteArray result(text);
    std::free(text);
    return result;
}

std::optional<WaylandKeymap::Key> WaylandKeymap::keyFor(quint8 virtualKey) const
{
    const std::optional<xkb_keysym_t> keysym = keysymOf(virtualKey);
    if (!keysym)
        return std::nullopt;
    xkb_keymap *const keymap = m_keymap.get();
    const xkb_keycode_t first = std::max(xkb_keymap_min_keycode(keymap), EvdevOffset);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
    // The first layout is the one a keyboard starts in; another one is taken only when the
    // first lacks the key (a Russian layout before a Latin one has no v).
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
            const xkb_keysym_t *syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms);
            if (std::find(syms, syms + std::max(count, 0), *keysym) == syms + std::max(count, 0))
                continue;
            return Key{keycode - EvdevOffset, layout, modifiersOfKey(keymap, keycode)};
        }
    }
    return std::nullopt;
}

bool WaylandKeymap::hasPasteKeys() const
{
    return std::ranges::all_of(
        std::initializer_list<quint8>{vk::Return, vk::Shift, vk::Control, vk::Insert, vk::V},
        [this](quint8 key) { return keyFor(key).has_value(); });
}

std::optional<std::vector<VirtualKeyEvent>>
WaylandKeymap::eventsFor(const QList<KeyStroke> &strokes) const
{
    std::vector<Key> keys;
    for (const KeyStroke &stroke : strokes) {
        const std::optional<Key> key = keyFor(stroke.virtualKey);
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
    }
    // The virtual keyboard's own state: the compositor changes it only by the modifiers we
    // send, so a key that sets a modifier is followed by the new state.
    std::vector<VirtualKeyEvent> events;
    std::vector<Key> held;
    std::uint32_t depressed = 0;
    std::uint32_t layout = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key &key = keys[i];
        const bool pressed = !strokes[static_cast<qsizetype>(i)].keyUp;
        if (pressed && key.layout != layout) {
            layout = key.layout;
            events.push_back(VirtualKeyEvent::modifiers(depressed, layout));
        }
        events.push_back(VirtualKeyEvent::key(key.code, pressed));
        if (key.modifiers == 0)
            continue;
        std::erase(held, key);
        if (pressed)
            held.push_back(key);
        std::uint32_t now = 0;
        for (const Key &down : held)
            now |= down.modifiers;
        if (now != depressed) {
            depressed = now;
            events.push_back(VirtualKeyEvent::modifiers(depressed, layout));
        }
    }
    if (layout != 0)
        events.push_back(VirtualKeyEvent::modifiers(depressed, 0));
    return events;
}

namespace {

// The seat's keyboard as far as its keymap: asked for once, on creating the injector.
struct SeatKeymap final {
    std::uint32_t capabilities = 0;
    std::optional<WaylandKeymap> keymap;
};

void onSeatCapabilities(void *data, wl_seat *, std::uint32_t capabilities)
{
    static_cast<SeatKeymap *>(data)->capabilities = capabilities;
}

void onSeatName(void *, wl_seat *, const char *) {}

const wl_seat_listener seatListener{
    .capabilities = onSeatCapabilities,
    .name = onSeatName,
};

void onKeymap(void *data, wl_keyboard *, std::uint32_t format, std::int32_t fd, std::uint32_t size)
{
    auto *seat = static_cast<SeatKeymap *>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void *const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            const auto *text = static_cast<const char *>(mapped);
            seat->keymap = WaylandKeymap::fromText(
                QByteArray(text, static_cast<qsizetype>(qstrnlen(text, size))));
            munmap(mapped, size);
        }
    }
    close(fd);
}

void onEnter(void *, wl_keyboard *, std::uint32_t, wl_surface *, wl_array *) {}
void onLeave(void *, wl_keyboard *, std::uint32_t, wl_surface *) {}
void onKey(void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void onModifiers(void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t)
{
}
void onRepeatInfo(void *, wl_keyboard *, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener{
    .keymap = onKeymap,
    .enter = onEnter,
    .leave = onLeave,
    .key = onKey,
    .modifiers = onModifiers,
    .repeat_info = onRepeatInfo,
};

wl_seat *bindSeat(WaylandConnection &connection)
{
    const WaylandGlobal &seat = connection.globals().seat;
    return static_cast<wl_seat *>(
        wl_registry_bind(connection.registry(), seat.name, &wl_seat_interface,
                         std::min<std::uint32_t>(seat.version, WL_SEAT_RELEASE_SINCE_VERSION)));
}

void releaseSeat(wl_seat *seat)
{
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}

// The keymap of the seat's keyboard, when it has one that holds the paste keys. The seat is
// bound for the question alone: its answers go to a listener that lives no longer than that.
std::optional<WaylandKeymap> seatKeymap(WaylandConnection &connection)
{
    SeatKeymap answer;
    wl_seat *const seat = bindSeat(connection);
    wl_seat_add_listener(seat, &seatListener, &answer);
    bool answered = connection.roundTrip();
    if (answered && (answer.capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        wl_keyboard *const keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, &answer);
        answered = connection.roundTrip();
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard);
        else
            wl_keyboard_destroy(keyboard);
    }
    releaseSeat(seat);
    // The seat's keyboard may be another program's virtual keyboard, whose keymap holds only
    // the keys it typed.
    if (!answered || !answer.keymap || !answer.keymap->hasPasteKeys())
        return std::nullopt;
    return std::move(answer.keymap);
}

// A keymap in an anonymous file, the way a keyboard hands its keymap over; -1 on failure.
int keymapFile(const QByteArray &text)
{
    const int fd = memfd_create("hanapot-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    // The text goes with its terminating NUL, which the size counts.
    const char *data = text.constData();
    std::size_t left = static_cast<std::size_t>(text.size()) + 1;
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written <= 0) {
            close(fd);
            return -1;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return fd;
}

} // namespace

std::unique_ptr<WaylandKeyInjector> WaylandKeyInjector::create(WaylandConnection &connection)
{
    const WaylandGlobals &globals = connection.globals();
    if (!globals.seat.offered() || !globals.virtualKeyboardManager.offered() || connection.broken())
        return nullptr;
    std::optional<WaylandKeymap> keymap = seatKeymap(connection);
    if (!keymap)
        keymap = WaylandKeymap::fromNames(WaylandKeymap::namesFromEnvironment());
    if (!keymap) {
        qWarning("Hanapot: no keyboard map could be made for the keys Hanapot sends (check "
                 "XKB_DEFAULT_LAYOUT); auto-paste only copies");
        return nullptr;
    }
    std::unique_ptr<WaylandKeyInjector> injector(
        new WaylandKeyInjector(connection, std::move(*keymap)));
    // This seat has no listener: the virtual keyboard only needs to name it.
    injector->m_seat = bindSeat(connection);
    injector->m_manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
        wl_registry_bind(connection.registry(), globals.virtualKeyboardManager.name,
                         &zwp_virtual_keyboard_manager_v1_interface, 1));
    injector->m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        injector->m_manager, injector->m_seat);

    // The whole keymap, once: the target reads every later key through it.
    const QByteArray text = injector->m_keymap.text();
    const int fd = keymapFile(text);
    if (fd < 0) {
        qWarning("Hanapot: the keyboard map could not be handed to the compositor; auto-paste "
                 "only copies");
        return nullptr;
    }
    zwp_virtual_keyboard_v1_keymap(injector->m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(text.size() + 1));
    // The request took its own copy of the descriptor.
    close(fd);
    if (!connection.roundTrip())
        return nullptr;
    return injector;
}

WaylandKeyInjector::WaylandKeyInjector(WaylandConnection &connection, WaylandKeymap keymap)
    : m_connection(connection), m_keymap(std::move(keymap))
{
    m_clock.start();
}

WaylandKeyInjector::~WaylandKeyInjector()
{
    if (m_keyboard != nullptr)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager != nullptr)
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat != nullptr)
        releaseSeat(m_seat);
    m_connection.flush();
}

std::uint32_t WaylandKeyInjector::nextTime()
{
    m_lastTime = std::max(static_cast<std::uint32_t>(m_clock.elapsed()), m_lastTime + 1);
    return m_lastTime;
}

bool WaylandKeyInjector::send(const QList<KeyStroke> &strokes)
{
    const std::optional<std::vector<VirtualKeyEvent>> events = m_keymap.eventsFor(strokes);
    if (!events) {
        qWarning("Hanapot: the keyboard map has no key for one of the keys to send; no keys were "
                 "sent");
        return false;
    }
    if (m_connection.broken())
        return false;
    for (const VirtualKeyEvent &event : *events) {
        if (event.kind == VirtualKeyEvent::Kind::Key) {
            zwp_virtual_keyboard_v1_key(m_keyboard, nextTime(), event.code,
                                        event.pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                      : WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, event.depressed, 0, 0, event.layout);
        }
    }
    m_connection.flush();
    return !m_connection.broken();
}

bool WaylandKeyInjector::waitForModifiersReleased(int)
{
    return true;
}

} // namespace hanapot::platform
