/*
 * Keeps one record per announced window, keyed by its number, with two copies of its facts: the
 * setters only change `pending`, and done() copies `pending` into `shown` and marks the window
 * complete. Every query goes through find(), which hides windows that have had no done() yet. A
 * private counter, `m_clock`, stamps each window when it becomes active, and activeWindow() and
 * previousWindow() choose by the highest stamp.
 */
#include "topleveltracker.h"

#include <utility>

namespace hanapot::platform {

ToplevelTracker::ToplevelTracker(QString ownAppId) : m_ownAppId(std::move(ownAppId)) {}

NativeWindow ToplevelTracker::add()
{
    // Pre-increment from 0, so the first window is 1 and 0 is never handed out.
    const NativeWindow number = ++m_lastNumber;
    m_toplevels.emplace(number, Toplevel{});
    return number;
}

void ToplevelTracker::setAppId(NativeWindow window, const QString &appId)
{
    // Changes for a number that is unknown or already closed are dropped; the same holds for
    // setTitle and setState.
    if (const auto it = m_toplevels.find(window); it != m_toplevels.end())
        it->second.pending.appId = appId;
}

void ToplevelTracker::setTitle(NativeWindow window, const QString &title)
{
    if (const auto it = m_toplevels.find(window); it != m_toplevels.end())
        it->second.pending.title = title;
}

void ToplevelTracker::setState(NativeWindow window, bool activated, bool minimised)
{
    if (const auto it = m_toplevels.find(window); it != m_toplevels.end()) {
        it->second.pending.activated = activated;
        it->second.pending.minimised = minimised;
    }
}

void ToplevelTracker::done(NativeWindow window)
{
    const auto it = m_toplevels.find(window);
    if (it == m_toplevels.end())
        return;
    Toplevel &toplevel = it->second;
    // A window that stays active keeps its place; one that comes back to the focus moves up.
    if (toplevel.pending.activated && !(toplevel.complete && toplevel.shown.activated))
        toplevel.activatedAt = ++m_clock;
    toplevel.shown = toplevel.pending;
    toplevel.complete = true;
}

void ToplevelTracker::close(NativeWindow window)
{
    m_toplevels.erase(window);
}

const ToplevelTracker::Toplevel *ToplevelTracker::find(NativeWindow window) const
{
    const auto it = m_toplevels.find(window);
    // A window without its first done() looks the same as one that does not exist.
    return it != m_toplevels.end() && it->second.complete ? &it->second : nullptr;
}

bool ToplevelTracker::ours(const Toplevel &toplevel) const
{
    // An empty own app_id would otherwise match every window whose app_id is empty.
    return !m_ownAppId.isEmpty() && toplevel.shown.appId == m_ownAppId;
}

std::vector<NativeWindow> ToplevelTracker::windows() const
{
    std::vector<NativeWindow> windows;
    for (const auto &[window, toplevel] : m_toplevels) {
        if (toplevel.complete)
            windows.push_back(window);
    }
    return windows;
}

bool ToplevelTracker::exists(NativeWindow window) const
{
    return find(window) != nullptr;
}

bool ToplevelTracker::isOurs(NativeWindow window) const
{
    const Toplevel *toplevel = find(window);
    return toplevel != nullptr && ours(*toplevel);
}

bool ToplevelTracker::isActivated(NativeWindow window) const
{
    const Toplevel *toplevel = find(window);
    return toplevel != nullptr && toplevel->shown.activated;
}

bool ToplevelTracker::isMinimised(NativeWindow window) const
{
    const Toplevel *toplevel = find(window);
    return toplevel != nullptr && toplevel->shown.minimised;
}

std::optional<QString> ToplevelTracker::appId(NativeWindow window) const
{
    if (const Toplevel *toplevel = find(window))
        return toplevel->shown.appId;
    return std::nullopt;
}

std::optional<QString> ToplevelTracker::title(NativeWindow window) const
{
    if (const Toplevel *toplevel = find(window))
        return toplevel->shown.title;
    return std::nullopt;
}

bool ToplevelTracker::canTakePaste(NativeWindow window) const
{
    const Toplevel *toplevel = find(window);
    return toplevel != nullptr && !ours(*toplevel) && !toplevel->shown.minimised;
}

std::optional<NativeWindow> ToplevelTracker::activeWindow() const
{
    std::optional<NativeWindow> active;
    std::uint64_t latest = 0;
    for (const auto &[window, toplevel] : m_toplevels) {
        // The strict comparison with `latest` starting at 0 passes over unstamped windows, and
        // among several active ones the highest stamp wins.
        if (toplevel.complete && toplevel.shown.activated && toplevel.activatedAt > latest) {
            active = window;
            latest = toplevel.activatedAt;
        }
    }
    return active;
}

std::optional<NativeWindow> ToplevelTracker::currentWindow() const
{
    // When the active window is ours or minimised, the choice falls to the most recent other
    // window that can take a paste.
    if (const std::optional<NativeWindow> active = activeWindow(); active && canTakePaste(*active))
        return active;
    return previousWindow();
}

std::optional<NativeWindow> ToplevelTracker::previousWindow() const
{
    std::optional<NativeWindow> previous;
    std::uint64_t latest = 0;
    for (const auto &[window, toplevel] : m_toplevels) {
        // canTakePaste goes through find(), so incomplete windows are skipped, and windows with
        // stamp 0 never pass the comparison.
        if (toplevel.activatedAt > latest && canTakePaste(window)) {
            previous = window;
            latest = toplevel.activatedAt;
        }
    }
    return previous;
}

} // namespace hanapot::platform
