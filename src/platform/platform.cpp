/*
 * Reports the toolkit's platform name and counts exactly "xcb" as an X11 display.
 */
#include "platform.h"

#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

QString windowSystemName()
{
    return QGuiApplication::platformName();
}

bool isX11()
{
    return windowSystemName() == u"xcb"_s;
}

} // namespace hanapot::platform
