/*
 * Sets the _NET_WM_STATE entries that keep a window above the others or off the taskbar and pager.
 * The constructor interns the four atoms once and takes the root of the first listed screen; if
 * any of these is missing, changeStates() leaves every window as it is. changeStates() asks the
 * server whether the window is mapped: a mapped window is changed by a client message to the root
 * window, which the window manager acts on, and an unmapped one by rewriting its property through
 * changeProperty(). createWindowLayer() picks this layer when Qt runs on X and the do-nothing one
 * otherwise.
 */
#include "x11windowlayer.h"

#include "platform/x11/xcbutil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hanapot::platform::x11 {
namespace {

// _NET_WM_STATE client message actions.
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;
// The request comes from a normal application.
constexpr std::uint32_t SourceApplication = 1;

// Blocks for one round trip; only_if_exists is 0, so the atom is created if the server lacks it,
// and a failed request gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const Malloced<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

X11WindowLayer::X11WindowLayer(xcb_connection_t *connection)
    : m_connection(connection), m_state(internAtom(connection, "_NET_WM_STATE")),
      m_above(internAtom(connection, "_NET_WM_STATE_ABOVE")),
      m_skipTaskbar(internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR")),
      m_skipPager(internAtom(connection, "_NET_WM_STATE_SKIP_PAGER"))
{
    // With no screen in the setup m_root stays none, and changeStates() then returns at once on
    // every call.
    if (const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data)
        m_root = screen->root;
}

bool X11WindowLayer::isMapped(xcb_window_t window) const
{
    const Malloced<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // A failed request, as for a destroyed window, counts as unmapped; both the viewable and the
    // unviewable state count as mapped.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

void X11WindowLayer::setKeptAbove(NativeWindow window, bool above)
{
    changeStates(static_cast<xcb_window_t>(window), above, m_above, XCB_ATOM_NONE);
}

void X11WindowLayer::keepOffTaskbar(NativeWindow window)
{
    changeStates(static_cast<xcb_window_t>(window), true, m_skipTaskbar, m_skipPager);
}

void X11WindowLayer::changeStates(xcb_window_t window, bool add, xcb_atom_t first,
                                  xcb_atom_t second)
{
    // `second` may be none, since setKeptAbove() passes a single state; `first` may not.
    if (window == 0 || m_root == XCB_WINDOW_NONE || m_state == XCB_ATOM_NONE ||
        first == XCB_ATOM_NONE)
        return;
    if (!isMapped(window)) {
        // A window that is not mapped is not yet managed, so the property itself is written and
        // the window manager reads it at map time; the flush sends the request now.
        changeProperty(window, add, first, second);
        xcb_flush(m_connection);
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_state;
    // The EWMH layout: action, up to two states (the second none when only one changes), then the
    // source indication.
    event.data.data32[0] = add ? StateAdd : StateRemove;
    event.data.data32[1] = first;
    event.data.data32[2] = second;
    event.data.data32[3] = SourceApplication;
    // Sent with propagate 0 and the substructure masks, so that it reaches the window manager
    // selecting substructure redirect on the root.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

void X11WindowLayer::changeProperty(xcb_window_t window, bool add, xcb_atom_t first,
                                    xcb_atom_t second)
{
    // Reads the present list (up to 1024 atoms) so that the other states the window already holds
    // survive the rewrite.
    const Malloced<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_state, XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    std::vector<xcb_atom_t> states;
    // A missing property or one of another format starts from an empty list.
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        states.assign(values, values + count);
    }
    for (const xcb_atom_t state : {first, second}) {
        if (state == XCB_ATOM_NONE)
            continue;
        // Erasing first keeps each state at most once: with {ABOVE}, add=true and first=ABOVE the
        // list stays {ABOVE}; with add=false it becomes {}.
        std::erase(states, state);
        if (add)
            states.push_back(state);
    }
    // Replaces the whole property with the edited list; changeStates() flushes afterwards.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

} // namespace hanapot::platform::x11

namespace hanapot::platform {

// The X11 layer needs Qt's own X connection; without one the do-nothing layer is returned.
std::unique_ptr<WindowLayer> createWindowLayer()
{
    if (xcb_connection_t *connection = x11::qtConnection())
        return std::make_unique<x11::X11WindowLayer>(connection);
    return std::make_unique<NullWindowLayer>();
}

} // namespace hanapot::platform
