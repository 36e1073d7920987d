#pragma once

#include <QIcon>
#include <QString>

namespace hanapot {

// The program's own icon, for the windows.
QIcon appIcon();
// The same pictures for the tray icon: the small drawn sizes only. The scalable one needs a
// reader that a program sitting in the tray need not load.
QIcon trayIcon();
// The icon of an image file, read when it is first drawn or measured: building a window that is
// never shown reads and decodes nothing.
QIcon deferredIcon(const QString &file);

} // namespace hanapot
