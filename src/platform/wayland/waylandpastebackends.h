#pragma once

#include "platform/pastebackends.h"

#include <optional>

namespace hanapot::platform {

// The paste backends of a program the toolkit runs natively on a Wayland compositor, over the
// program's own connection to it: keys through a virtual keyboard and the clipboard through
// data control where the compositor offers them, the toolkit's clipboard and no keys where it
// does not. nullopt when the toolkit does not speak Wayland or the compositor cannot be reached.
std::optional<PasteBackends> createWaylandPasteBackends();

} // namespace hanapot::platform
