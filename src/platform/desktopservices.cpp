#include "desktopservices.h"

#include <QDesktopServices>

namespace hanapot::platform {

void QtDesktopServices::openUrl(const QUrl &url)
{
    // The answer only says whether a handler could be started; nothing is told to the user.
    static_cast<void>(QDesktopServices::openUrl(url));
}

} // namespace hanapot::platform
