/*
 * Pure rules for the window code: the Windows version name that picks the button style, placing
 * and sizing windows on monitors, opacity, drag start and list auto-scroll. No state is shared;
 * each function works on its arguments alone. reachableGeometry turns the client area into the
 * framed window, lets reachableFrame choose a monitor by the title bar and shrink the frame, and
 * ends in fitWhollyOnMonitor, which builds on fitToMonitor.
 */
#include "windowrules.h"

#include "settings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString GetOSName(unsigned major, unsigned minor, WindowsPlatform platform, quint32 version)
{
    // Only the listed minor values give a name; another minor of major 4, 5 or 6 gives an empty
    // string, which usesNormalButtons rejects, and any other major gives the "不明" name with the
    // raw version number.
    switch (major) {
    case 3:
        return u"Windows NT 3.51"_s;
    case 4:
        if (platform == WindowsPlatform::NT)
            return u"Windows NT 4.0"_s;
        if (platform == WindowsPlatform::Windows) {
            if (minor == 0)
                return u"Windows 95"_s;
            if (minor == 10)
                return u"Windows 98"_s;
            if (minor == 90)
                return u"Windows Me"_s;
        }
        return {};
    case 5:
        if (minor == 0)
            return u"Windows 2000"_s;
        if (minor == 1)
            return u"Windows XP"_s;
        return {};
    case 6:
        if (minor == 0)
            return u"Windows Vista"_s;
        if (minor == 1)
            return u"Windows Vista以降"_s;
        return {};
    default:
        return u"不明 Version = "_s + QString::number(version);
    }
}

bool usesNormalButtons(const QString &osName)
{
    return osName == u"Windows XP"_s || osName == u"Windows Vista"_s ||
           osName == u"Windows Vista以降"_s;
}

QPoint fitToMonitor(const QRect &form, const QRect &monitor)
{
    QPoint at = form.topLeft();
    const int bottom = form.top() + form.height();
    const int right = form.left() + form.width();
    const int monitorBottom = monitor.top() + monitor.height();
    const int monitorRight = monitor.left() + monitor.width();
    if (form.top() < monitor.top())
        at.setY(monitor.top());
    if (form.left() < monitor.left())
        at.setX(monitor.left());
    // Checked after the top edge, so this wins: a 700-pixel-high window on a monitor 600 high at
    // top 0 gets y = 600 - 700 = -100.
    if (bottom > monitorBottom)
        at.setY(monitorBottom - form.height());
    if (right > monitorRight)
        at.setX(monitorRight - form.width());
    return at;
}

QPoint centredOver(const QRect &owner, const QSize &size, const QRect &monitor)
{
    // Integer division rounds toward zero, for odd and negative sizes alike.
    const QPoint centred(owner.left() + owner.width() / 2 - size.width() / 2,
                         owner.top() + owner.height() / 2 - size.height() / 2);
    // For owner (0, 0, 101x51) and size 40x20: left = 0 + 50 - 20 = 30, top = 0 + 25 - 10 = 15,
    // before fitting.
    return fitToMonitor(QRect(centred, size), monitor);
}

QRect fitWhollyOnMonitor(const QRect &form, const QRect &monitor, const QSize &minimum)
{
    // The minimum is applied last, so it wins over a smaller monitor, and fitToMonitor may then
    // push the top-left off the monitor.
    const QSize size = form.size().boundedTo(monitor.size()).expandedTo(minimum);
    QPoint at = fitToMonitor(QRect(form.topLeft(), size), monitor);
    // The title bar is what the user moves the window by: it stays on the monitor.
    at.setX(std::max(at.x(), monitor.left()));
    at.setY(std::max(at.y(), monitor.top()));
    return QRect(at, size);
}

namespace {

// Edges as 64-bit numbers: stored values may lie anywhere in the int range, and their sums
// must not overflow.
struct Span final {
    qint64 begin;
    qint64 end; // one past the last pixel

    qint64 overlap(const Span &other) const
    {
        // The length of the shared part, 0 when the spans do not meet.
        return std::max<qint64>(0, std::min(end, other.end) - std::max(begin, other.begin));
    }
};

Span horizontal(const QRect &r)
{
    return {r.left(), qint64{r.left()} + r.width()};
}

Span vertical(const QRect &r)
{
    return {r.top(), qint64{r.top()} + r.height()};
}

qint64 distance(qint64 x, const Span &span)
{
    // 0 inside the span, else how far x lies from it; since end is one past, x == end gives 1.
    if (x < span.begin)
        return span.begin - x;
    if (x >= span.end)
        return x - span.end + 1;
    return 0;
}

// True when the whole window lies on `monitor`.
bool whollyOn(qint64 left, qint64 top, qint64 width, qint64 height, const QRect &monitor)
{
    // The overlap equals the window's length only when the window lies inside the monitor on that
    // axis.
    return Span{left, left + width}.overlap(horizontal(monitor)) == width &&
           Span{top, top + height}.overlap(vertical(monitor)) == height;
}

struct Frame64 final {
    qint64 left;
    qint64 top;
    qint64 width;
    qint64 height;
};

QRect reachableFrame(const Frame64 &window, const QList<QRect> &monitors, const QSize &minimum);

} // namespace

QRect reachableGeometry(const StoredGeometry &window, const QList<QRect> &monitors,
                        const QSize &minimum, const QMargins &frame)
{
    // Edges are widened in 64 bits, so int values plus the margins cannot overflow; the minimum
    // grows by the frame too.
    const QRect framed =
        reachableFrame({qint64{window.left} - frame.left(), qint64{window.top} - frame.top(),
                        qint64{window.width} + frame.left() + frame.right(),
                        qint64{window.height} + frame.top() + frame.bottom()},
                       monitors, minimum.grownBy(frame));
    return framed.marginsRemoved(frame);
}

namespace {

QRect reachableFrame(const Frame64 &window, const QList<QRect> &monitors, const QSize &minimum)
{
    const qint64 left = window.left;
    const qint64 top = window.top;
    qint64 width = std::max<qint64>(window.width, minimum.width());
    qint64 height = std::max<qint64>(window.height, minimum.height());
    if (monitors.isEmpty()) {
        // A quarter of int's maximum keeps left + width within int for the QRect.
        constexpr qint64 Largest = std::numeric_limits<int>::max() / 4;
        return QRect(static_cast<int>(std::clamp<qint64>(left, -Largest, Largest)),
                     static_cast<int>(std::clamp<qint64>(top, -Largest, Largest)),
                     static_cast<int>(std::min(width, Largest)),
                     static_cast<int>(std::min(height, Largest)));
    }

    // The monitor under the title bar's left end, or the one nearest to it.
    const qint64 gripX = left + std::min<qint64>(width, TitleGripWidth) / 2;
    const qint64 gripY = top + TitleGripHeight / 2;
    const QRect *monitor = &monitors.front();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect &m : monitors) {
        const qint64 d = distance(gripX, horizontal(m)) + distance(gripY, vertical(m));
        // Strictly less, so on a tie the earlier monitor stays; a distance of 0 means the point
        // lies on the monitor.
        if (d < best) {
            best = d;
            monitor = &m;
        }
    }

    // The caps only lower the sizes, so the sum changes exactly when either side shrank.
    const qint64 wanted = width + height;
    width = std::min<qint64>(width, std::max(monitor->width(), minimum.width()));
    height = std::min<qint64>(height, std::max(monitor->height(), minimum.height()));
    // A window that had to shrink is put wholly on the monitor.
    const bool shrunk = width + height != wanted;
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    // Any monitor counts here, not only the one chosen above.
    const bool onScreen = std::any_of(monitors.cbegin(), monitors.cend(), [&](const QRect &m) {
        return whollyOn(left, top, width, height, m);
    });
    if (onScreen && !shrunk)
        return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)), size);
    // Far-off values are first brought next to the monitor, so that the rectangle fits in int.
    const qint64 nearLeft =
        std::clamp<qint64>(left, qint64{monitor->left()} - width, horizontal(*monitor).end);
    const qint64 nearTop =
        std::clamp<qint64>(top, qint64{monitor->top()} - height, vertical(*monitor).end);
    const QRect near(QPoint(static_cast<int>(nearLeft), static_cast<int>(nearTop)), size);
    // The size is passed as the minimum, so fitWhollyOnMonitor does not shrink it again.
    return fitWhollyOnMonitor(near, *monitor, size);
}

} // namespace

int windowAlpha(int percent)
{
    // 5 counts as 10 and 150 as 100 before the conversion.
    return alphaFromPercent(std::clamp(percent, MinimumOpacityPercent, 100));
}

bool dragStarts(const QPoint &pressed, const QPoint &now)
{
    const QPoint moved = now - pressed;
    // From (0, 0), moving to (4, 4) starts no drag; moving to (5, 0) does.
    return std::abs(moved.x()) >= DragThreshold || std::abs(moved.y()) >= DragThreshold;
}

int autoScrollVisibleRows(int clientHeight, int rowHeight)
{
    // A height of 100 with rows of 20 gives 99 / 20 = 4; a row height of 0 or less gives 0.
    return rowHeight > 0 ? (clientHeight - 1) / rowHeight : 0;
}

std::optional<int> autoScrollStep(int row, int top, int visibleRows)
{
    if (row < 0)
        return std::nullopt;
    // With top 10 and 4 visible rows: row 10 gives -1, row 12 gives 0, row 14 gives 1; at row 0
    // nothing scrolls up.
    if (row == top && row > 0)
        return -1;
    if (row - top >= visibleRows)
        return 1;
    return 0;
}

} // namespace hanapot
