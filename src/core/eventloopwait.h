#pragma once

#include <functional>

namespace hanapot {

enum class WaitResult {
    Done,        // the condition came true (or the time of a plain wait passed)
    TimedOut,    // the condition was still false when the time was up
    Interrupted, // the application is ending; the caller should give up
};

// Waits `ms` milliseconds with the event loop running: timers fire, windows repaint and the
// clipboard we own answers other programs. The user's input stays queued until the wait is over,
// as it did while the old program slept.
WaitResult waitRunningEventLoop(int ms);

// Checks `condition` at once and then every `pollMs` with the event loop running as above, until
// it holds or `timeoutMs` has passed.
WaitResult pollRunningEventLoop(const std::function<bool()> &condition, int timeoutMs,
                                int pollMs = 5);

} // namespace hanapot
