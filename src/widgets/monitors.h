#pragma once

#include <QRect>

class QPoint;
class QWidget;

namespace hanapot {

// The whole rectangle of the monitor `window` is on (the primary monitor while it is on none);
// an empty rectangle without any monitor.
QRect monitorOf(const QWidget &window);

// The whole rectangle of the monitor that holds `point`, or of the one nearest to it.
QRect monitorNearest(const QPoint &point);

// The work area (the monitor less the desktop's panels) of the monitor `window` is on, or of the
// one nearest to `point`: where a window is wholly seen.
QRect workAreaOf(const QWidget &window);
QRect workAreaNearest(const QPoint &point);

} // namespace hanapot
