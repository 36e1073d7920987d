#pragma once

#include <QString>

namespace hanapot::platform {

// How the program reaches the desktop. The backends are chosen by it: under XWayland the X11
// backends reach X11 windows only, and the Wayland ones are out of reach of the toolkit.
enum class SessionKind {
    X11,      // an X server and nothing else
    Wayland,  // the toolkit speaks Wayland to the compositor
    XWayland, // the toolkit speaks X11 to the X server of a Wayland compositor
    None,     // no desktop at all (the toolkit draws offscreen or on a bare framebuffer)
};

// The desktop around the session, where it decides what the program can offer: how a global
// shortcut is bound, which protocols the compositor speaks.
enum class Desktop {
    Unknown,
    Gnome,
    Kde,
    Sway,
    Hyprland,
};

struct Session final {
    SessionKind kind = SessionKind::None;
    Desktop desktop = Desktop::Unknown;

    friend bool operator==(const Session &, const Session &) = default;
};

// What the session is judged from: the toolkit's platform plug-in and the environment the
// program was started in (an unset variable is an empty string).
struct SessionEnvironment final {
    QString platformName;      // QGuiApplication::platformName(): "xcb", "wayland", ...
    QString waylandDisplay;    // WAYLAND_DISPLAY
    QString sessionType;       // XDG_SESSION_TYPE: "x11", "wayland", "tty", ...
    QString currentDesktop;    // XDG_CURRENT_DESKTOP: a colon-separated list, "ubuntu:GNOME"
    QString swaySocket;        // SWAYSOCK: sway sets it whatever XDG_CURRENT_DESKTOP says
    QString hyprlandSignature; // HYPRLAND_INSTANCE_SIGNATURE: Hyprland's own mark
    // HANAPOT_SESSION: "wayland", "xwayland" or "x11" (any case) stands for what the toolkit
    // and the environment say, so that tests on the offscreen platform see a desktop's session.
    QString forcedKind;
};

Session classifySession(const SessionEnvironment &environment);

// The environment of this process; the toolkit's platform is known once the application object
// exists.
SessionEnvironment currentSessionEnvironment();

// "Wayland (sway)", "XWayland (GNOME)", "X11": for the program's log.
QString describeSession(const Session &session);

} // namespace hanapot::platform
