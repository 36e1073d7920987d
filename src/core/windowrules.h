#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace hanapot {

// The Windows version names the button choice keys on. On Linux the program always shows the
// normal buttons; the table is kept so that settings and behaviour stay comparable.
enum class WindowsPlatform { Win32s, Windows, NT };
QString GetOSName(unsigned major, unsigned minor, WindowsPlatform platform, quint32 version);
// True for the names that get the normal (not the older-style) buttons.
bool usesNormalButtons(const QString &osName);

// Where a window of `form`'s place and size goes to stay on `monitor`: its top and left edges are
// pulled onto the monitor first, then its bottom and right edges, which win when the window is
// larger than the monitor.
QPoint fitToMonitor(const QRect &form, const QRect &monitor);

// Where a window of `size` opened over `owner` goes: centred over it, each half rounded toward
// zero (top = owner's top + owner's height / 2 - height / 2, left likewise), then pulled onto
// `monitor` as fitToMonitor() does, the bottom and right edges winning over the top and left.
QPoint centredOver(const QRect &owner, const QSize &size, const QRect &monitor);

// A window's place and size as the settings file holds them: any values at all.
struct StoredGeometry final {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window goes to lie wholly on `monitor` (a monitor's work area), given its frame
// `form`: it is made no larger than the monitor, though not below `minimum`, and pulled onto it.
// A window larger than the monitor even at its minimum keeps its top-left corner, with the title
// bar, on the monitor.
QRect fitWhollyOnMonitor(const QRect &form, const QRect &monitor, const QSize &minimum = {});

// The part of a window's top edge that tells which monitor a window belongs to: the monitor
// under this much of its title bar (or the nearest to it).
constexpr int TitleGripHeight = 20;
constexpr int TitleGripWidth = 48;

// Where a window goes so that the user sees all of it. `window` is the client area; the window
// manager's `frame` (with the title bar at its top) lies around it. The framed window is made at
// least `minimum` (client size) and at most as large as the monitor under its title bar (the
// nearest monitor when none is); it keeps its place when the framed window lies wholly on a
// monitor and did not have to shrink, else it is pulled onto the monitor under its title bar as
// fitWhollyOnMonitor does. `monitors` are the monitors' work areas; with none, only the minimum
// applies. The result is the client area again.
QRect reachableGeometry(const StoredGeometry &window, const QList<QRect> &monitors,
                        const QSize &minimum, const QMargins &frame = {});

// The opacity a translucent window is drawn with (0 to 255) for the percentage the settings
// hold. Values outside 0 to 100 count as the nearer end, and a window never becomes so
// transparent that the user loses it: below MinimumOpacityPercent it stays at that.
constexpr int MinimumOpacityPercent = 10;
int windowAlpha(int percent);

// A list item is dragged once the pointer, with the left button held, has moved this many
// pixels or more across or down from where the button went down.
constexpr int DragThreshold = 5;
bool dragStarts(const QPoint &pressed, const QPoint &now);

// Whole rows a list of `clientHeight` pixels shows for auto-scrolling: (height - 1) div row
// height.
int autoScrollVisibleRows(int clientHeight, int rowHeight);
// What a drag over row `row` does to the auto-scroll, with `top` the top index and
// `visibleRows` from autoScrollVisibleRows: no value when the pointer is over no item (the
// timer keeps its state), -1 or +1 to start scrolling by that step, 0 to stop the timer.
std::optional<int> autoScrollStep(int row, int top, int visibleRows);
// The auto-scroll timer's interval.
inline constexpr int AutoScrollInterval = 150;

// The automatic closing of the main window: it samples the pointer every 100 ms while the
// window is shown and hides the window once the pointer has stayed outside it for the waiting
// time, unless a message box, menu or dialog of the main window holds it open.
class AutoCloseRule final {
public:
    // Start: the countdown runs (one already running goes on); Stop: it is stopped and reset.
    enum class Countdown { Start, Stop };

    // One sample. `window` is the window's rectangle, whose right and bottom edges count as
    // inside, as its left and top do.
    static Countdown sample(const QRect &window, const QPoint &pointer, bool holdOpen)
    {
        const bool inside =
            pointer.x() >= window.left() && pointer.x() <= window.left() + window.width() &&
            pointer.y() >= window.top() && pointer.y() <= window.top() + window.height();
        if (inside)
            return Countdown::Stop;
        return holdOpen ? Countdown::Stop : Countdown::Start;
    }
};

} // namespace hanapot
