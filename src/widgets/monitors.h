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

} // namespace hanapot
