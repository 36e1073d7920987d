#pragma once

#include <QString>

namespace hanapot::platform {

// Shows a notice through the desktop's notification service (org.freedesktop.Notifications on
// the session bus), for a program that has no tray icon to show it by: GNOME without its tray
// extension, a compositor without a bar. Does not wait for the service. False when there is no
// session bus or no service on it; the caller then has no way but the log.
bool showDesktopNotification(const QString &appName, const QString &summary, const QString &body,
                             bool warning);

} // namespace hanapot::platform
