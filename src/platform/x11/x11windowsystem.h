#pragma once

#include "platform/windowsystem.h"
#include "platform/x11/xcbutil.h"

#include <QSet>

namespace hanapot::platform::x11 {

// The window walk and the focus change on an X display.
//
// The previous window is found in the window manager's stacking list (_NET_CLIENT_LIST_STACKING)
// from the top down, or, with no such window manager, among the root window's children. Skipped
// are the program's own windows (those Qt made, and any carrying our process id), windows that
// are not viewable or are minimised, and windows whose type is neither normal nor dialog (docks,
// panels, menus, notifications, the desktop).
//
// Activation asks the window manager with a _NET_ACTIVE_WINDOW message (source: a pager, that is
// on the user's behalf, with a current server time); without one it sets the input focus itself.
// Then it waits until the window manager reports the window active and the input focus lies in
// it.
class X11WindowSystem final : public WindowSystem {
public:
    explicit X11WindowSystem(xcb_connection_t *connection);

    std::optional<NativeWindow> previousWindow() override;
    bool activate(NativeWindow window, int timeoutMs) override;
    bool isActive(NativeWindow window) override;
    std::optional<QPoint> pointerPosition() override;

private:
    // Top-level client windows, topmost first.
    std::vector<xcb_window_t> stackingTopDown() const;
    std::vector<xcb_window_t> rootChildrenTopDown() const;
    bool acceptsAsTarget(xcb_window_t window, const QSet<xcb_window_t> &ownWindows) const;
    bool activeNow(xcb_window_t window, bool managed) const;
    bool focusWithin(xcb_window_t window) const;
    bool exists(xcb_window_t window) const;

    XConnection m_x;
};

} // namespace hanapot::platform::x11
