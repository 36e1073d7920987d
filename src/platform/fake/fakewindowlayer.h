#pragma once

#include "platform/windowlayer.h"

#include <QList>

namespace hanapot::platform {

// Records every layer switch, in order, for tests.
class FakeWindowLayer final : public WindowLayer {
public:
    struct Switch final {
        NativeWindow window = 0;
        bool above = false;
        friend bool operator==(const Switch &, const Switch &) = default;
    };

    void setKeptAbove(NativeWindow window, bool above) override;
    void keepOffTaskbar(NativeWindow window) override { offTaskbar.append(window); }

    // The last state asked for `window`; false when none was.
    bool keptAbove(NativeWindow window) const;

    QList<Switch> switches;
    // The windows kept out of the taskbar, once per request.
    QList<NativeWindow> offTaskbar;
};

} // namespace hanapot::platform
