#pragma once

#include <QList>
#include <QtGlobal>

namespace hanapot::platform {

// Windows virtual-key codes of the keys the program synthesises (letters and digits are their
// upper-case ASCII codes). The paste keys are chosen by these codes in the options, so they are
// the common currency between the rules and the backends; each backend maps them to its own keys.
namespace vk {
inline constexpr quint8 Return = 0x0D;
inline constexpr quint8 Shift = 0x10;
inline constexpr quint8 Control = 0x11;
inline constexpr quint8 Menu = 0x12; // Alt
inline constexpr quint8 Escape = 0x1B;
inline constexpr quint8 Left = 0x25;
inline constexpr quint8 Up = 0x26;
inline constexpr quint8 Right = 0x27;
inline constexpr quint8 Down = 0x28;
inline constexpr quint8 Insert = 0x2D;
inline constexpr quint8 V = 0x56;
inline constexpr quint8 F9 = 0x78;
} // namespace vk

// One synthesised key event, as the program has always described it: a virtual key, up or down,
// and the "extended key" flag (the Insert of the navigation block, not the one on the keypad).
struct KeyStroke final {
    // The flag bits of a key event: extended 1, key up 2.
    static constexpr quint32 ExtendedKeyFlag = 1;
    static constexpr quint32 KeyUpFlag = 2;

    quint8 virtualKey = 0;
    bool keyUp = false;
    bool extended = false;

    static constexpr KeyStroke down(quint8 key, bool extendedKey = false) noexcept
    {
        return {key, false, extendedKey};
    }
    static constexpr KeyStroke up(quint8 key, bool extendedKey = false) noexcept
    {
        return {key, true, extendedKey};
    }

    constexpr quint32 flags() const noexcept
    {
        return (extended ? ExtendedKeyFlag : 0U) | (keyUp ? KeyUpFlag : 0U);
    }

    friend constexpr bool operator==(const KeyStroke &, const KeyStroke &) = default;
};

// Synthesised keyboard input: the keys arrive at whatever window has the keyboard focus, as if
// the user had typed them.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // Sends the events in their order. Modifier keys that the user still holds down (Shift, Ctrl,
    // Alt, Super, AltGr; not the lock keys) are let go of just before the events and pressed again
    // just after them, so that the events arrive as they are: Ctrl+V, not Shift+Ctrl+V. False when
    // they cannot be sent (the desktop offers no way to synthesise keys, or a key has no place on
    // the keyboard); then none of them was sent.
    virtual bool send(const QList<KeyStroke> &strokes) = 0;

    // Waits until the user has released the modifier keys, at most `timeoutMs`, with the event
    // loop running meanwhile. True when they are all up. Waiting first lets a user who is still
    // letting go of a hot key finish, so that send() need not step in.
    virtual bool waitForModifiersReleased(int timeoutMs) = 0;

    // False when keys cannot be synthesised on this desktop at all, or the user refused it: a
    // paste then ends with the text on the clipboard for the user to paste. True while send()
    // may work, even if it has not been tried yet.
    virtual bool available() const { return true; }

    // Gets ready to send keys, before the focus is handed back to the window they are for: a
    // desktop that asks the user's leave first asks now, so that its question cannot take the
    // focus from that window between the activation and the keys. False when keys cannot be
    // sent now (available() then says whether they ever can).
    virtual bool prepare() { return available(); }

protected:
    KeyInjector() = default;
    KeyInjector(const KeyInjector &) = default;
    KeyInjector &operator=(const KeyInjector &) = default;
};

} // namespace hanapot::platform
