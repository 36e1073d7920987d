/*
 * Holds the X connection state shared by the platform helpers: the root of the default screen, the
 * atoms the code names through Atom, and reads of 32-bit properties. The constructor sends every
 * intern request before reading any reply, so all atoms cost one round trip; an atom that fails
 * stays none. Property reads are split into a request half and a reply half so that callers can
 * send several requests before waiting. windowManagerActivates() and serverTime() query the server
 * afresh on each call and keep nothing.
 */
#include "xcbutil.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace hanapot::platform::x11 {

namespace {

// Indexed by Atom, so the names must stay in the order of its enumerators.
constexpr std::array<const char *, static_cast<std::size_t>(Atom::Count)> AtomNames = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "WM_STATE",
    "CLIPBOARD",
    "TARGETS",
    "TIMESTAMP",
};

// Long enough for any client list; the values are 32-bit words.
constexpr std::uint32_t MaxPropertyWords = 1U << 16;

struct Disconnect final {
    void operator()(xcb_connection_t *connection) const noexcept { xcb_disconnect(connection); }
};

} // namespace

xcb_connection_t *qtConnection()
{
    // Null without a QGuiApplication, or when Qt's platform is not X11 and so has no X11 native
    // interface.
    const auto *app = qGuiApp;
    if (app == nullptr)
        return nullptr;
    const auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

XConnection::XConnection(xcb_connection_t *connection) : m_connection(connection)
{
    // A null or broken connection leaves m_root none, so isUsable() stays false.
    if (m_connection == nullptr || xcb_connection_has_error(m_connection) != 0)
        return;
    // Qt opens the default screen of the display; so do we.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    if (screens.rem > 0)
        m_root = screens.data->root;

    std::array<xcb_intern_atom_cookie_t, AtomNames.size()> cookies{};
    for (std::size_t i = 0; i < AtomNames.size(); ++i)
        cookies[i] = xcb_intern_atom(
            m_connection, 0, static_cast<std::uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]);
    for (std::size_t i = 0; i < AtomNames.size(); ++i) {
        const Malloced<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        // A failed intern leaves the atom none.
        m_atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
}

bool XConnection::isUsable() const
{
    return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0 &&
           m_root != XCB_WINDOW_NONE;
}

xcb_get_property_cookie_t XConnection::requestProperty32(xcb_window_t window, xcb_atom_t property,
                                                         xcb_atom_t type) const
{
    // The delete flag is 0. A property of another type returns no value, so property32() then
    // gives an empty list.
    return xcb_get_property(m_connection, 0, window, property, type, 0, MaxPropertyWords);
}

std::vector<std::uint32_t> XConnection::property32(xcb_get_property_cookie_t cookie) const
{
    const Malloced<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    // The value length is in bytes, divided by 4 for words; a negative length counts as none.
    return {values, values + std::max(count, 0)};
}

bool XConnection::windowManagerActivates() const
{
    // The check window names itself in the same property, which tells a running window manager
    // from a stale property left by one that has gone.
    const std::vector<std::uint32_t> check =
        property32(m_root, atom(Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW);
    // E.g. the root names check window W, and W's own property must name W again, the vectors
    // compared element by element.
    if (check.empty() ||
        property32(check.front(), atom(Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW) != check)
        return false;
    const std::vector<std::uint32_t> supported =
        property32(m_root, atom(Atom::NetSupported), XCB_ATOM_ATOM);
    // A running window manager still counts only if it lists _NET_ACTIVE_WINDOW in _NET_SUPPORTED.
    return std::find(supported.begin(), supported.end(), atom(Atom::NetActiveWindow)) !=
           supported.end();
}

xcb_timestamp_t XConnection::serverTime() const
{
    // Only events carry the server's time, and Qt reads every event of its own connection. So a
    // short-lived connection of ours touches a property of a window of its own and reads the
    // notification. It reaches the display Qt uses unless Qt was given another one by option.
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(nullptr, &screenNumber));
    // On any failure here or below, XCB_CURRENT_TIME is returned and callers send it as it is.
    if (xcb_connection_has_error(connection.get()) != 0)
        return XCB_CURRENT_TIME;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return XCB_CURRENT_TIME;

    const xcb_window_t window = xcb_generate_id(connection.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1×1 input-only window at -1,-1 that selects only property changes; it is never mapped and
    // goes away with the connection.
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screens.data->root, -1, -1, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // Appending zero bytes leaves the property unchanged but still makes the server send a
    // PropertyNotify carrying its time.
    xcb_change_property(connection.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection.get());

    // Waits at most 500 ms, draining the queued events before each poll.
    const QDeadlineTimer deadline(500);
    pollfd fd{xcb_get_file_descriptor(connection.get()), POLLIN, 0};
    while (!deadline.hasExpired()) {
        while (const Malloced<xcb_generic_event_t> event{xcb_poll_for_event(connection.get())}) {
            // Any other event on this private connection is dropped.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<const xcb_property_notify_event_t *>(event.get())->time;
        }
        if (xcb_connection_has_error(connection.get()) != 0)
            break;
        const int wait = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
        // An interrupted poll is tried again; any other poll error, or a broken connection, ends
        // the wait.
        if (::poll(&fd, 1, wait) < 0 && errno != EINTR)
            break;
    }
    return XCB_CURRENT_TIME;
}

} // namespace hanapot::platform::x11
