#pragma once

#include "platform/keyinjector.h"
#include "platform/windowsystem.h"

namespace hanapot::platform {

// Desktops where another window cannot be given the focus or sent keys: no previous window is
// ever found, so auto-paste leaves the text on the clipboard for the user to paste.
class NullWindowSystem final : public WindowSystem {
public:
    std::optional<NativeWindow> previousWindow() override;
    std::optional<NativeWindow> currentWindow() override;
    bool canTakePaste(NativeWindow window) override;
    bool activate(NativeWindow window, int timeoutMs) override;
    bool isActive(NativeWindow window) override;
    std::optional<QPoint> pointerPosition() override;
    std::optional<WindowClass> windowClass(NativeWindow window) override;
};

class NullKeyInjector final : public KeyInjector {
public:
    bool send(const QList<KeyStroke> &strokes) override;
    bool waitForModifiersReleased(int timeoutMs) override;
    bool available() const override { return false; }
};

} // namespace hanapot::platform
