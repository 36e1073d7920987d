// The hot keys of a build without X11 support: none.

#include "platform/globalhotkeys.h"

namespace hanapot::platform {

int layoutKeyOfScanCode(quint32)
{
    return 0;
}

std::unique_ptr<GlobalHotKeys> createGlobalHotKeys()
{
    return std::make_unique<NullGlobalHotKeys>();
}

} // namespace hanapot::platform
