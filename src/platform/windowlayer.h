#pragma once

#include "platform/windowsystem.h"

#include <memory>

namespace hanapot::platform {

// Which layer of the desktop a shown top-level window sits in: kept above the normal windows or
// among them. Toolkits switch this by recreating the window; this switches it in place.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    // Keeps `window` above the normal windows (`above` true) or puts it back among them. The
    // window has been shown at least once; while it is hidden the change takes effect when it
    // is shown again only if the caller repeats it then.
    virtual void setKeptAbove(NativeWindow window, bool above) = 0;
    // Keeps `window` out of the taskbar and the pager. The window manager forgets this when the
    // window is hidden, so it is asked before each showing (the window need not be mapped yet).
    virtual void keepOffTaskbar(NativeWindow window) { static_cast<void>(window); }

protected:
    WindowLayer() = default;
    WindowLayer(const WindowLayer &) = default;
    WindowLayer &operator=(const WindowLayer &) = default;
};

// A desktop without layers: nothing to switch.
class NullWindowLayer final : public WindowLayer {
public:
    void setKeptAbove(NativeWindow, bool) override {}
};

// The layer switch of the desktop the program runs on: the window manager's on an X display,
// one that does nothing elsewhere. Needs the QGuiApplication to exist and must not outlive it.
std::unique_ptr<WindowLayer> createWindowLayer();

} // namespace hanapot::platform
