// The hot keys of a build without X11 support: none.

#include "platform/globalhotkeys.h"

namespace hanapot::platform {

std::unique_ptr<GlobalHotKeys> createGlobalHotKeys()
{
    return std::make_unique<NullGlobalHotKeys>();
}

} // namespace hanapot::platform
