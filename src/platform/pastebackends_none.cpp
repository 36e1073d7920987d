// The paste backends of a build without X11 support.

#include "nullbackends.h"
#include "pastebackends.h"
#include "qtclipboard.h"

#ifdef HANAPOT_HAS_WAYLAND
#include "wayland/waylandpastebackends.h"
#endif

namespace hanapot::platform {

PasteBackends createPasteBackends()
{
#ifdef HANAPOT_HAS_WAYLAND
    // A Wayland build tries the compositor's own backends first and falls back to the ones below
    // only when they cannot be made.
    if (std::optional<PasteBackends> wayland = createWaylandPasteBackends())
        return std::move(*wayland);
#endif
    // The connection stays null because nothing here must outlive the backends; copying still
    // works through the toolkit's clipboard.
    PasteBackends backends;
    backends.clipboard = std::make_unique<QtClipboard>();
    backends.keyInjector = std::make_unique<NullKeyInjector>();
    backends.windowSystem = std::make_unique<NullWindowSystem>();
    return backends;
}

} // namespace hanapot::platform
