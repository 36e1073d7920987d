#pragma once

#include "platform/windowlayer.h"

#include <xcb/xcb.h>

namespace hanapot::platform::x11 {

// Asks the window manager to change _NET_WM_STATE_ABOVE (or to add the skip-taskbar and
// skip-pager states) of a mapped window (a client message to the root window, as the desktop
// conventions say); a window that is not mapped gets the property itself, which the window
// manager reads when the window is mapped.
class X11WindowLayer final : public WindowLayer {
public:
    explicit X11WindowLayer(xcb_connection_t *connection);

    void setKeptAbove(NativeWindow window, bool above) override;
    void keepOffTaskbar(NativeWindow window) override;

private:
    bool isMapped(xcb_window_t window) const;
    // Adds the states to the window or removes them: by the window manager when the window is
    // mapped, in the property otherwise.
    void changeStates(xcb_window_t window, bool add, xcb_atom_t first, xcb_atom_t second);
    void changeProperty(xcb_window_t window, bool add, xcb_atom_t first, xcb_atom_t second);

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_above = XCB_ATOM_NONE;
    xcb_atom_t m_skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t m_skipPager = XCB_ATOM_NONE;
};

} // namespace hanapot::platform::x11
