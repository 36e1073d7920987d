/*
 * Decides whether a window may take a paste: it rules out null, own, hidden and minimised windows,
 * and every role but normal and dialog.
 */
#include "pastetarget.h"

namespace hanapot {

bool acceptsAsPasteTarget(const WindowFacts &window, TargetSource source)
{
    if (window.window == 0 || window.ours || !window.viewable || window.minimised)
        return false;
    if (window.role != WindowRole::Normal && window.role != WindowRole::Dialog)
        return false;
    // For example, a window kept Above passes as LastActive but is rejected when the stacking
    // order is searched.
    return source == TargetSource::LastActive || window.layer == WindowLayer::Normal;
}

} // namespace hanapot
