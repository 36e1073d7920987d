#pragma once

#include "platform/globalhotkeys.h"

#include <QList>
#include <optional>

namespace hanapot::platform {

// Hot keys for tests: records every registration and release in order, refuses the keys a test
// says another program holds, and delivers presses the way a desktop does.
class FakeGlobalHotKeys final : public GlobalHotKeys {
    Q_OBJECT
public:
    struct Registration final {
        int id = 0;
        HotKeyArgs args;
        friend bool operator==(const Registration &, const Registration &) = default;
    };

    using GlobalHotKeys::GlobalHotKeys;

    bool registerHotKey(int id, const HotKeyArgs &args) override;
    void unregisterHotKey(int id) override;

    // Another program holds `args`: registering it fails from now on.
    void holdElsewhere(const HotKeyArgs &args);
    // The key registered under `id` now; nothing when none is.
    std::optional<HotKeyArgs> registered(int id) const;
    // Presses the key registered under `id`. The press is delivered by the event loop, as a
    // desktop's key event is, so it reaches whatever loop runs then (a dialog's, a menu's).
    void press(int id);

    // Every registration asked for, granted or not, in order.
    QList<Registration> registrations;
    // Every release asked for, in order.
    QList<int> releases;

private:
    void forget(int id);

    QList<HotKeyArgs> m_heldElsewhere;
    QList<Registration> m_active;
};

} // namespace hanapot::platform
