#pragma once

#include "platform/desktopshortcut.h"

#include <QList>

namespace hanapot::platform {

// A desktop for tests: records every registration and answers with the result a test sets.
class FakeDesktopShortcut final : public DesktopShortcut {
public:
    FakeDesktopShortcut() = default;

    void registerShortcut(const ShortcutRequest &request, Done done) override
    {
        requests << request;
        done(result);
    }

    QList<ShortcutRequest> requests;
    ShortcutResult result{true, {}};
};

} // namespace hanapot::platform
