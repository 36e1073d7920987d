// The layer switch of a build without X11 support.

#include "windowlayer.h"

namespace hanapot::platform {

std::unique_ptr<WindowLayer> createWindowLayer()
{
    return std::make_unique<NullWindowLayer>();
}

} // namespace hanapot::platform
