#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace hanapot {

// A shortcut value: the virtual-key code in the low byte, modifier flags above it. This is the
// form in which the hot key is kept and stored in the settings file.
using TShortCut = quint16;

inline constexpr TShortCut ShiftMask = 0x2000;
inline constexpr TShortCut CtrlMask = 0x4000;
inline constexpr TShortCut AltMask = 0x8000;

// The English name of a virtual key as it appears in a shortcut text ("A", "7", "F12", "PgUp",
// "Num *", ";"), or an empty text for a key without a name.
QString keyName(int virtualKey);

// "Shift+", "Ctrl+", "Alt+" (each when set, in this order), then the key's name; an empty text
// when the key has no name.
QString shortCutToText(TShortCut shortCut);

// Reads a shortcut text: leading "Shift+", "Ctrl+" (or "^") and "Alt+" in any order, then the
// name of a key, all ignoring case. 0 (no shortcut) when the rest names no key.
TShortCut textToShortCut(QStringView text);

} // namespace hanapot
