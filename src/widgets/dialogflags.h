#pragma once

#include <Qt>

namespace hanapot {

// A dialog of a fixed size: a title bar with a close button, and nothing to maximise or minimise.
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

} // namespace hanapot
