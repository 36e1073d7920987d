#pragma once

#include "core/hotkey.h"

#include <QObject>
#include <memory>

namespace hanapot::platform {

// System-wide hot keys: key combinations that reach the program whichever window has the
// keyboard. Each is registered under a numeric id; a press is reported with that id.
class GlobalHotKeys : public QObject {
    Q_OBJECT
public:
    ~GlobalHotKeys() override = default;

    // Registers `args` (a virtual key and MOD_* flags) under `id`, in addition to whatever is
    // registered under other ids; registering again under the same id replaces the earlier key.
    // False when the key could not be registered (another program holds it, key 0, a key the
    // keyboard does not have): the program then has no such hot key. The reason is logged.
    virtual bool registerHotKey(int id, const HotKeyArgs &args) = 0;
    // Releases what is registered under `id`; nothing happens when nothing is.
    virtual void unregisterHotKey(int id) = 0;
    // False on a desktop that lets no program have a system-wide key (Wayland, where the key is
    // bound in the desktop's own settings to `hanapot --popup`): that no key could be had there
    // is how the desktop works, not something that went wrong.
    virtual bool offered() const { return true; }

Q_SIGNALS:
    // The key registered under `id` was pressed (once, however long it is held). Emitted from
    // the event loop after the key's event has been handled, so a slot may run an event loop of
    // its own (a menu).
    void activated(int id);

protected:
    explicit GlobalHotKeys(QObject *parent = nullptr) : QObject(parent) {}
};

// A desktop without global keys: nothing can be registered.
class NullGlobalHotKeys final : public GlobalHotKeys {
    Q_OBJECT
public:
    using GlobalHotKeys::GlobalHotKeys;
    bool registerHotKey(int, const HotKeyArgs &) override
    {
        qInfo("Hanapot: this desktop offers no global hot keys; none is registered");
        return false;
    }
    void unregisterHotKey(int) override {}
    bool offered() const override { return false; }
};

// The key a key event's native scan code stands for, named by the symbol it types without Shift
// on the keyboard layout in use (keyForSymbol): the hot-key field records the key the user
// pressed, whatever Shift made of it. 0 for a key that types no such symbol, or where the
// desktop does not tell.
int layoutKeyOfScanCode(quint32 nativeScanCode);

// The hot keys of the desktop the program runs on: key grabs on an X display, none elsewhere.
// Needs the QGuiApplication to exist and must not outlive it.
std::unique_ptr<GlobalHotKeys> createGlobalHotKeys();

} // namespace hanapot::platform
