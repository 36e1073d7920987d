/*
 * Waits inside a nested QEventLoop that leaves user input queued, ended either by a single-shot
 * timer or by a polling timer that checks a condition and a deadline. Both waits share NestedLoop,
 * whose result stays Interrupted unless a timer calls finish before the loop exits. An application
 * exit that ends the loop therefore reads as Interrupted.
 */
#include "eventloopwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace hanapot {

namespace {

// Runs a nested loop until `finish` is called with the result. A loop that ends on its own was
// ended by the application quitting (QCoreApplication::exit ends every loop).
class NestedLoop final {
public:
    void finish(WaitResult result)
    {
        m_result = result;
        m_loop.quit();
    }

    WaitResult run()
    {
        // No loop can run without an application or while it is closing down, so the wait gives up
        // at once.
        if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown())
            return WaitResult::Interrupted;
        m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        return m_result;
    }

private:
    QEventLoop m_loop;
    WaitResult m_result = WaitResult::Interrupted;
};

} // namespace

WaitResult waitRunningEventLoop(int ms)
{
    NestedLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&loop] { loop.finish(WaitResult::Done); });
    // A negative wait counts as zero, so the timer fires as soon as the loop runs.
    timer.start(std::max(ms, 0));
    return loop.run();
}

WaitResult pollRunningEventLoop(const std::function<bool()> &condition, int timeoutMs, int pollMs)
{
    if (condition())
        return WaitResult::Done;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0), Qt::PreciseTimer);
    NestedLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The condition is checked before the deadline, so a condition that holds at the last poll
        // still gives Done.
        if (condition()) {
            poll.stop();
            loop.finish(WaitResult::Done);
        } else if (deadline.hasExpired()) {
            poll.stop();
            loop.finish(WaitResult::TimedOut);
        }
    });
    // The poll interval is at least 1 ms. The deadline is only checked at a poll, so a timeout can
    // end up to one interval late.
    poll.start(std::max(pollMs, 1));
    return loop.run();
}

} // namespace hanapot
