#include "windowrules.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString GetOSName(unsigned major, unsigned minor, WindowsPlatform platform, quint32 version)
{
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
    if (bottom > monitorBottom)
        at.setY(monitorBottom - form.height());
    if (right > monitorRight)
        at.setX(monitorRight - form.width());
    return at;
}

} // namespace hanapot
