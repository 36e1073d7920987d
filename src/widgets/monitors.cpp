/*
 * Finds the screen for a window or a point and returns either its whole geometry or its work area.
 * For a window, that is its own screen, or the primary screen when it has none. For a point, it is
 * the screen that contains it, otherwise the screen whose rectangle is nearest by squared
 * distance, otherwise the primary screen. An empty QRect results when no screen is found.
 */
#include "monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace hanapot {

QRect monitorOf(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

namespace {

const QScreen *screenNearest(const QPoint &point)
{
    const QScreen *best = QGuiApplication::screenAt(point);
    if (!best) {
        qint64 bestDistance = -1;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect g = screen->geometry();
            // dx is 0 while the point lies within the screen's horizontal span, otherwise its
            // distance to the nearer edge. For example, with left 0, right 1919 and x = 2000, dx =
            // 81.
            const qint64 dx =
                std::max({qint64{g.left()} - point.x(), qint64{0}, qint64{point.x()} - g.right()});
            const qint64 dy =
                std::max({qint64{g.top()} - point.y(), qint64{0}, qint64{point.y()} - g.bottom()});
            // 64-bit arithmetic keeps the squares of large coordinates from overflowing, and
            // squared distances order the same way as distances.
            const qint64 distance = dx * dx + dy * dy;
            // On a tie, the screen listed first keeps the place.
            if (bestDistance < 0 || distance < bestDistance) {
                best = screen;
                bestDistance = distance;
            }
        }
    }
    // This is reached when no screen holds the point and the screen list gave none. primaryScreen
    // may be null as well, which the callers turn into an empty rectangle.
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best;
}

} // namespace

QRect monitorNearest(const QPoint &point)
{
    const QScreen *screen = screenNearest(point);
    return screen ? screen->geometry() : QRect();
}

QRect workAreaOf(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect workAreaNearest(const QPoint &point)
{
    const QScreen *screen = screenNearest(point);
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace hanapot
