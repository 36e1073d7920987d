#pragma once

#include "core/shortcut.h"

#include <QStringView>
#include <QtGlobal>

namespace hanapot {

// Modifier flags of a registered hot key, as the registration takes them.
inline constexpr quint32 MOD_ALT = 0x0001;
inline constexpr quint32 MOD_CONTROL = 0x0002;
inline constexpr quint32 MOD_SHIFT = 0x0004;
// The Windows key. The program's own hot key never holds it (its value has no bit for it), but a
// key bound in the desktop's settings may.
inline constexpr quint32 MOD_WIN = 0x0008;

// The name under which the hot key is registered; its id is derived from it.
inline constexpr QStringView HotKeyAtomName = u"HanapotHotKey";

// The id a name stands for (`FHotKeyId` for HotKeyAtomName): a number from 0xC000 to 0xFFFF, the
// range of named ids, that depends on the name alone (letters in either case give the same id),
// so it is the same in every run and never collides with a small numbered id.
int hotKeyAtom(QStringView name);

// What registering a hot key needs: the virtual key and the modifier flags.
struct HotKeyArgs {
    quint32 key = 0;
    quint32 modifiers = 0;
    bool operator==(const HotKeyArgs &) const = default;
};

// Key = the shortcut's bits below the modifiers (0x1FFF); modifiers = MOD_SHIFT for Shift, MOD_ALT
// for Alt, MOD_CONTROL for Ctrl. A shortcut of 0 (no hot key) gives key 0, which registers
// nothing.
HotKeyArgs ShortCutToHotKey(TShortCut shortCut);

} // namespace hanapot
