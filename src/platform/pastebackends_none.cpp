// The paste backends of a build without X11 support.

#include "nullbackends.h"
#include "pastebackends.h"
#include "qtclipboard.h"

namespace hanapot::platform {

PasteBackends createPasteBackends()
{
    return {std::make_unique<QtClipboard>(), std::make_unique<NullKeyInjector>(),
            std::make_unique<NullWindowSystem>()};
}

} // namespace hanapot::platform
