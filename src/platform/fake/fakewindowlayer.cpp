/*
 * Logs every layer switch; a window's current state is the one from its newest switch.
 */
#include "fakewindowlayer.h"

namespace hanapot::platform {

void FakeWindowLayer::setKeptAbove(NativeWindow window, bool above)
{
    switches.append({window, above});
}

bool FakeWindowLayer::keptAbove(NativeWindow window) const
{
    // Newest first: (1, true) followed by (1, false) answers false.
    for (auto it = switches.crbegin(); it != switches.crend(); ++it) {
        if (it->window == window)
            return it->above;
    }
    return false;
}

} // namespace hanapot::platform
