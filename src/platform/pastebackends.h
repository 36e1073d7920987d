#pragma once

#include "platform/clipboard.h"
#include "platform/keyinjector.h"
#include "platform/windowsystem.h"

#include <memory>

namespace hanapot::platform {

// What copying and auto-pasting need from the desktop.
struct PasteBackends final {
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<KeyInjector> keyInjector;
    std::unique_ptr<WindowSystem> windowSystem;
};

// The backends of the desktop the program runs on: on an X display the X11 ones; elsewhere the
// toolkit's clipboard with neither a window walk nor synthesised keys, so that auto-paste only
// copies. Needs the QGuiApplication to exist; the backends must not outlive it.
PasteBackends createPasteBackends();

} // namespace hanapot::platform
