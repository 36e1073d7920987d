#pragma once

#include "platform/clipboard.h"
#include "platform/keyinjector.h"
#include "platform/windowsystem.h"

#include <memory>

namespace hanapot::platform {

// What copying and auto-pasting need from the desktop.
struct PasteBackends final {
    // What the backends are built on and must outlive them (the program's own connection to a
    // Wayland compositor); null when they need nothing of the kind. Declared first, so that it
    // goes last.
    std::shared_ptr<void> connection;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<KeyInjector> keyInjector;
    std::unique_ptr<WindowSystem> windowSystem;
};

// The backends of the desktop the program runs on: on an X display the X11 ones; on a Wayland
// compositor those its protocols allow (createWaylandPasteBackends); elsewhere the toolkit's
// clipboard with neither a window walk nor synthesised keys, so that auto-paste only copies. Needs
// the QGuiApplication to exist; the backends must not outlive it.
PasteBackends createPasteBackends();

} // namespace hanapot::platform
