#pragma once

#include "platform/session.h"

#include <QString>

namespace hanapot {

// What the options dialog adds below "stay on top" and the mini window's options where the
// desktop keeps them from working: a Wayland compositor lets no ordinary window put itself above
// the others (or place itself), only the compositor's own rules do. Empty on X11.
QString stayOnTopNote(const platform::Session &session);

} // namespace hanapot
