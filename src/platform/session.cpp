// Which session the program runs in, from the toolkit's platform and the environment.
#include "session.h"

#include <QGuiApplication>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {
namespace {

Desktop desktopOf(const SessionEnvironment &environment)
{
    // The list names the most specific desktop first ("ubuntu:GNOME", "KDE", "sway"); the first
    // one known wins.
    const QStringList names = environment.currentDesktop.split(u':', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString lower = name.trimmed().toLower();
        if (lower == u"gnome"_s || lower == u"gnome-classic"_s || lower == u"gnome-flashback"_s)
            return Desktop::Gnome;
        if (lower == u"kde"_s)
            return Desktop::Kde;
        if (lower == u"sway"_s)
            return Desktop::Sway;
        if (lower == u"hyprland"_s)
            return Desktop::Hyprland;
    }
    // A compositor started by hand often leaves XDG_CURRENT_DESKTOP unset, but marks its
    // clients with a variable of its own.
    if (names.isEmpty()) {
        if (!environment.swaySocket.isEmpty())
            return Desktop::Sway;
        if (!environment.hyprlandSignature.isEmpty())
            return Desktop::Hyprland;
    }
    return Desktop::Unknown;
}

SessionKind kindOf(const SessionEnvironment &environment)
{
    const QString forced = environment.forcedKind.toLower();
    if (forced == u"wayland"_s)
        return SessionKind::Wayland;
    if (forced == u"xwayland"_s)
        return SessionKind::XWayland;
    if (forced == u"x11"_s)
        return SessionKind::X11;
    // Qt names its Wayland plug-ins "wayland", "wayland-egl", ...
    if (environment.platformName.startsWith(u"wayland"_s))
        return SessionKind::Wayland;
    if (environment.platformName == u"xcb"_s) {
        // An X server inside a Wayland session shows itself by the compositor's socket or the
        // session type the login manager set.
        if (!environment.waylandDisplay.isEmpty() ||
            environment.sessionType.compare(u"wayland"_s, Qt::CaseInsensitive) == 0)
            return SessionKind::XWayland;
        return SessionKind::X11;
    }
    return SessionKind::None;
}

QString desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Gnome:
        return u"GNOME"_s;
    case Desktop::Kde:
        return u"KDE"_s;
    case Desktop::Sway:
        return u"sway"_s;
    case Desktop::Hyprland:
        return u"Hyprland"_s;
    case Desktop::Unknown:
        break;
    }
    return {};
}

} // namespace

Session classifySession(const SessionEnvironment &environment)
{
    const SessionKind kind = kindOf(environment);
    return {kind, kind == SessionKind::None ? Desktop::Unknown : desktopOf(environment)};
}

SessionEnvironment currentSessionEnvironment()
{
    return {
        .platformName = QGuiApplication::platformName(),
        .waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY"),
        .sessionType = qEnvironmentVariable("XDG_SESSION_TYPE"),
        .currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        .swaySocket = qEnvironmentVariable("SWAYSOCK"),
        .hyprlandSignature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE"),
        .forcedKind = qEnvironmentVariable("HANAPOT_SESSION"),
    };
}

QString describeSession(const Session &session)
{
    QString kind;
    switch (session.kind) {
    case SessionKind::X11:
        kind = u"X11"_s;
        break;
    case SessionKind::Wayland:
        kind = u"Wayland"_s;
        break;
    case SessionKind::XWayland:
        kind = u"XWayland"_s;
        break;
    case SessionKind::None:
        kind = u"no desktop"_s;
        break;
    }
    const QString desktop = desktopName(session.desktop);
    return desktop.isEmpty() ? kind : kind + u" ("_s + desktop + u')';
}

} // namespace hanapot::platform
