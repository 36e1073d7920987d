#pragma once

#include "platform/topleveltracker.h"
#include "platform/windowsystem.h"

#include <QString>
#include <map>
#include <memory>

struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace hanapot::platform {

class WaylandConnection;

// The window the user was working in, on a Wayland desktop.
//
// Where the compositor lists its windows to a task bar (zwlr_foreign_toplevel_manager_v1: sway,
// Hyprland, labwc, wayfire, KDE Plasma 5), every window is followed with its app_id and state
// (ToplevelTracker keeps the books): the current window is the active one unless it is ours,
// else the one activated most recently that is not ours, still exists and is not minimised.
// Activation asks the compositor on behalf of the first seat and waits until it reports the
// window active. The program's own windows are told apart by their app_id; the window's class
// for the paste keys is its app_id.
//
// Elsewhere (GNOME, Plasma 6) no client may know or pick another program's window, but the
// compositor gives the focus back to the window that had it when ours closes. The window the
// user was working in is then one fixed number, WindowBeforeOurs, standing for "whichever window
// had the focus before ours": activating it means waiting until no window of ours has the focus.
//
// The pointer's position is never known: Wayland does not tell it to a client outside its
// windows.
class WaylandWindowSystem final : public WindowSystem {
public:
    // The window the compositor gives the focus back to when ours closes, where the windows are
    // not listed.
    static constexpr NativeWindow WindowBeforeOurs = ~NativeWindow{0};

    // The app_id Qt gives the program's windows: the desktop file name without ".desktop" when
    // the program set one, else the executable's name up to its first dot, after the reversed
    // organisation domain when there is one ("com.example.hanapot").
    static QString ownAppId();

    // `connection` is the program's own and outlives this. Where the compositor lists its
    // windows, the connection's event pump is started here: their changes come as events. Qt
    // gives a window its app_id when it makes it, so the program sets its desktop file name, if
    // it does, before this is made and before its first window. `ownAppId` names the program's
    // windows.
    explicit WaylandWindowSystem(WaylandConnection &connection,
                                 const QString &ownAppId = WaylandWindowSystem::ownAppId());
    WaylandWindowSystem(const WaylandWindowSystem &) = delete;
    WaylandWindowSystem &operator=(const WaylandWindowSystem &) = delete;
    ~WaylandWindowSystem() override;

    // True when the compositor lists its windows; false where only the focus return is known.
    bool listsWindows() const { return m_manager != nullptr; }
    const ToplevelTracker &toplevels() const { return m_tracker; }

    std::optional<NativeWindow> previousWindow() override;
    std::optional<NativeWindow> currentWindow() override;
    bool canTakePaste(NativeWindow window) override;
    bool activate(NativeWindow window, int timeoutMs) override;
    bool isActive(NativeWindow window) override;
    std::optional<QPoint> pointerPosition() override;
    std::optional<WindowClass> windowClass(NativeWindow window) override;

private:
    struct Handle;

    // The listeners of the compositor's events.
    struct Events;

    // Reads the events the compositor sent until now, so that a change made just before is seen.
    void catchUp();
    void forget(NativeWindow window);

    WaylandConnection &m_connection;
    ToplevelTracker m_tracker;
    wl_seat *m_seat = nullptr;
    zwlr_foreign_toplevel_manager_v1 *m_manager = nullptr;
    std::map<NativeWindow, std::unique_ptr<Handle>> m_handles;
};

} // namespace hanapot::platform
