#pragma once

#include "platform/pastetarget.h"
#include "platform/windowsystem.h"
#include "platform/x11/xcbutil.h"

#include <QAbstractNativeEventFilter>
#include <QSet>

namespace hanapot::platform::x11 {

// The previous window and the focus change on an X display.
//
// The current window is the active one (_NET_ACTIVE_WINDOW, or without a window manager the
// top-level window holding the input focus) as long as it is not ours and could take a paste.
//
// The previous window is the window the user was working in: the last window other than ours
// that the window manager made active (followed through the changes of _NET_ACTIVE_WINDOW on the
// root window), as long as it is still viewable, not minimised and a normal window or dialog.
// Failing that, it is searched in the window manager's stacking list (_NET_CLIENT_LIST_STACKING)
// from the top down, or, with no such window manager, among the root window's children. The
// search passes over the program's own windows (those Qt made, and any carrying our process id),
// windows that are not viewable or are minimised, windows whose type is neither normal nor dialog
// (docks, panels, menus, notifications, the desktop), and windows of the layers above and below
// the normal one. The rule is acceptsAsPasteTarget().
//
// Activation asks the window manager with a _NET_ACTIVE_WINDOW message (source: a pager, that is
// on the user's behalf, with a current server time); without one it sets the input focus itself.
// Then it waits until the window manager reports the window active and the input focus lies in
// it.
class X11WindowSystem final : public WindowSystem, private QAbstractNativeEventFilter {
public:
    // `connection` must be the toolkit's own: the changes of the active window arrive among its
    // events.
    explicit X11WindowSystem(xcb_connection_t *connection);
    X11WindowSystem(const X11WindowSystem &) = delete;
    X11WindowSystem &operator=(const X11WindowSystem &) = delete;
    ~X11WindowSystem() override;

    std::optional<NativeWindow> previousWindow() override;
    std::optional<NativeWindow> currentWindow() override;
    bool canTakePaste(NativeWindow window) override;
    bool activate(NativeWindow window, int timeoutMs) override;
    bool isActive(NativeWindow window) override;
    std::optional<QPoint> pointerPosition() override;
    std::optional<WindowClass> windowClass(NativeWindow window) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Reads _NET_ACTIVE_WINDOW and remembers it unless it is one of ours.
    void followActiveWindow();

    // Top-level client windows, topmost first.
    std::vector<xcb_window_t> stackingTopDown() const;
    std::vector<xcb_window_t> rootChildrenTopDown() const;
    WindowFacts factsOf(xcb_window_t window, const QSet<xcb_window_t> &ownWindows) const;
    bool isOurs(xcb_window_t window) const;
    bool activeNow(xcb_window_t window, bool managed) const;
    bool focusWithin(xcb_window_t window) const;
    // The top-level window that holds the input focus; none when the focus is on the root.
    xcb_window_t focusedTopLevel() const;
    bool exists(xcb_window_t window) const;

    XConnection m_x;
    // The last active window that is not ours; none until one was seen.
    xcb_window_t m_lastForeignActive = XCB_WINDOW_NONE;
};

} // namespace hanapot::platform::x11
