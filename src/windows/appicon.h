#pragma once

#include <QIcon>

namespace hanapot {

// The program's own icon, for the tray and the windows.
QIcon appIcon();

} // namespace hanapot
