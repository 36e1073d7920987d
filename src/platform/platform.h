#pragma once

#include <QString>

namespace hanapot::platform {

// The windowing system the program runs on, as the toolkit names it ("xcb", "offscreen", ...).
QString windowSystemName();

// True when the desktop is an X11 display, where the global hot key, the window walk and the
// synthesised paste keys are available.
bool isX11();

} // namespace hanapot::platform
