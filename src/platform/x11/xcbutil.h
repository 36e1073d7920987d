#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace hanapot::platform::x11 {

// xcb hands out replies, errors and lookup results in malloc'd memory.
struct FreeDeleter final {
    void operator()(void *memory) const noexcept { std::free(memory); }
};
template <typename T> using Malloced = std::unique_ptr<T, FreeDeleter>;

// Qt's connection to the X server; nullptr when the program does not run on X11.
xcb_connection_t *qtConnection();

// The atoms the paste backends use, interned once per connection.
enum class Atom : std::size_t {
    NetSupported,
    NetSupportingWmCheck,
    NetClientListStacking,
    NetActiveWindow,
    NetWmPid,
    NetWmWindowType,
    NetWmWindowTypeNormal,
    NetWmWindowTypeDialog,
    NetWmWindowTypeDock,
    NetWmWindowTypeDesktop,
    NetWmState,
    NetWmStateHidden,
    NetWmStateAbove,
    NetWmStateBelow,
    WmState,
    Clipboard,
    Targets,
    Timestamp,
    Count
};

// A connection with its root window and atoms, and the property reads the backends share.
class XConnection final {
public:
    explicit XConnection(xcb_connection_t *connection);

    xcb_connection_t *get() const noexcept { return m_connection; }
    xcb_window_t root() const noexcept { return m_root; }
    xcb_atom_t atom(Atom atom) const noexcept { return m_atoms[static_cast<std::size_t>(atom)]; }
    // False once the connection has broken; every request fails then.
    bool isUsable() const;

    // Starts reading a whole 32-bit property (a list of windows, atoms or numbers).
    xcb_get_property_cookie_t requestProperty32(xcb_window_t window, xcb_atom_t property,
                                                xcb_atom_t type) const;
    // Its values; empty when the window lacks the property (or has gone).
    std::vector<std::uint32_t> property32(xcb_get_property_cookie_t cookie) const;
    std::vector<std::uint32_t> property32(xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) const
    {
        return property32(requestProperty32(window, property, type));
    }

    // A window manager that follows the desktop conventions runs and handles
    // _NET_ACTIVE_WINDOW requests.
    bool windowManagerActivates() const;

    // A current server timestamp, for requests that the window manager or the server judge by
    // their time; XCB_CURRENT_TIME when none can be had.
    xcb_timestamp_t serverTime() const;

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, static_cast<std::size_t>(Atom::Count)> m_atoms{};
};

} // namespace hanapot::platform::x11
