/*
 * Records each opened address in `opened` and opens nothing.
 */
#include "fakedesktopservices.h"

namespace hanapot::platform {

void FakeDesktopServices::openUrl(const QUrl &url)
{
    opened.append(url);
}

} // namespace hanapot::platform
