#pragma once

#include "platform/windowsystem.h"

namespace hanapot {

// What a top-level window is for, as the desktop names it.
enum class WindowRole {
    Normal,  // an application's main window (also a window that names no role)
    Dialog,  // an application's dialog
    Dock,    // a panel, a task bar, a tray host
    Desktop, // the window that draws the desktop background and icons
    Other,   // menus, tooltips, notifications, splash screens, toolbars ...
};

// The stacking layer a window asked the window manager for.
enum class WindowLayer {
    Normal,
    Above, // kept on top of the normal windows
    Below, // kept underneath them
};

// What the choice of the paste target needs to know of one top-level window.
struct WindowFacts final {
    platform::NativeWindow window = 0;
    bool ours = false;      // one of the program's own windows
    bool viewable = false;  // mapped, and all its ancestors with it
    bool minimised = false; // hidden by the window manager (iconified, or on no desktop shown)
    WindowRole role = WindowRole::Normal;
    WindowLayer layer = WindowLayer::Normal;
};

// Where a window was found.
enum class TargetSource {
    // It was the last active window that is not ours: the window the user was working in.
    LastActive,
    // No such window could take the text; the stacking order is searched from the top.
    StackingOrder,
};

// True when a paste may go to the window. The window the user was working in is taken as long as
// it can still take keyboard input, whatever its layer. In the stacking order, the windows of
// other layers are passed over as well: a window kept on top (a video, a sticky note, a clock)
// stands above every window whether or not the user has touched it, and one kept below is never
// the window that was just left.
bool acceptsAsPasteTarget(const WindowFacts &window, TargetSource source);

} // namespace hanapot
