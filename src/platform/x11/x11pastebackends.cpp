// The paste backends of a build with X11 support: X11 on an X display, Wayland's on a Wayland
// compositor, the plain ones elsewhere.

#include "platform/nullbackends.h"
#include "platform/pastebackends.h"
#include "platform/qtclipboard.h"
#include "platform/x11/x11clipboard.h"
#include "platform/x11/x11keyinjector.h"
#include "platform/x11/x11windowsystem.h"

#ifdef HANAPOT_HAS_WAYLAND
#include "platform/wayland/waylandpastebackends.h"
#endif

namespace hanapot::platform {

PasteBackends createPasteBackends()
{
#ifdef HANAPOT_HAS_WAYLAND
    if (std::optional<PasteBackends> wayland = createWaylandPasteBackends())
        return std::move(*wayland);
#endif
    PasteBackends backends;
    if (xcb_connection_t *connection = x11::qtConnection()) {
        backends.clipboard = std::make_unique<x11::X11Clipboard>(connection);
        backends.keyInjector = std::make_unique<x11::X11KeyInjector>(connection);
        backends.windowSystem = std::make_unique<x11::X11WindowSystem>(connection);
    } else {
        backends.clipboard = std::make_unique<QtClipboard>();
        backends.keyInjector = std::make_unique<NullKeyInjector>();
        backends.windowSystem = std::make_unique<NullWindowSystem>();
    }
    return backends;
}

} // namespace hanapot::platform
