#pragma once

#include "platform/desktopservices.h"

#include <QList>

namespace hanapot::platform {

// Records every address it is asked to open, in order, for tests.
class FakeDesktopServices final : public DesktopServices {
public:
    void openUrl(const QUrl &url) override;

    QList<QUrl> opened;
};

} // namespace hanapot::platform
