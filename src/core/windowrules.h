#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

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
