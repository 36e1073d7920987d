#pragma once

#include "platform/keyinjector.h"
#include "platform/x11/xcbutil.h"

namespace hanapot::platform::x11 {

// Synthesised keys through the XTEST extension. Each virtual key stands for one keysym (Ctrl is
// Control_L, Alt is Alt_L, V is the lower-case v, and so on: keysymForVirtualKey()), sent with the
// keycode that the current keyboard map gives it; the "extended" flag has no meaning on X11. The
// modifier keys the user holds are found in the keyboard state (QueryKeymap) by the modifier map,
// leaving out the keys that switch a lock; send() releases them before the events and presses them
// after.
class X11KeyInjector final : public KeyInjector {
public:
    explicit X11KeyInjector(xcb_connection_t *connection);

    bool send(const QList<KeyStroke> &strokes) override;
    bool waitForModifiersReleased(int timeoutMs) override;

private:
    XConnection m_x;
};

} // namespace hanapot::platform::x11
