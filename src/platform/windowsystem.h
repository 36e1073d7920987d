#pragma once

#include "core/pastekeyrules.h"

#include <QPoint>
#include <QtGlobal>
#include <optional>

namespace hanapot::platform {

// A top-level window of the desktop, as the window system names it (an X window id).
using NativeWindow = quintptr;

// The desktop's windows as far as handing the keyboard focus back is concerned.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The window the user was working in before turning to the program: the last window other
    // than the program's own that was active, while it can still take keyboard input; else,
    // walking the stacking order from the top, the first visible normal window of the normal
    // layer that is not one of the program's own (acceptsAsPasteTarget() in platform/pastetarget.h
    // is the rule). nullopt when there is none.
    virtual std::optional<NativeWindow> previousWindow() = 0;

    // The window the user is working in at this moment: the active window, unless it is one of
    // the program's own or cannot take keyboard input; then previousWindow(). Asked when the hot
    // key is pressed, before the program's menu opens, for the paste that follows from the menu.
    virtual std::optional<NativeWindow> currentWindow() = 0;

    // True while `window` still exists and could take a paste: visible, not minimised, not one
    // of the program's own, a normal window or a dialog (acceptsAsPasteTarget() for the window the
    // user was working in).
    virtual bool canTakePaste(NativeWindow window) = 0;

    // Makes `window` the active window with the keyboard focus and waits, with the event loop
    // running, until the desktop reports it so, at most `timeoutMs`. False when the window has
    // gone or did not become active in time.
    virtual bool activate(NativeWindow window, int timeoutMs) = 0;

    // True while `window` is the active window with the keyboard focus.
    virtual bool isActive(NativeWindow window) = 0;

    // The mouse pointer's position on the desktop; nullopt when it cannot be read.
    virtual std::optional<QPoint> pointerPosition() = 0;

    // The names the window gives its program (WM_CLASS); nullopt when it gives none or has gone.
    virtual std::optional<WindowClass> windowClass(NativeWindow window) = 0;

protected:
    WindowSystem() = default;
    WindowSystem(const WindowSystem &) = default;
    WindowSystem &operator=(const WindowSystem &) = default;
};

} // namespace hanapot::platform
