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

// Keys that a Japanese keyboard types without Shift and a US keyboard only with it. They have
// codes of their own, outside those of the US keys, so that a shortcut names the key the user
// pressed ("Ctrl+@") rather than the US key that gives the symbol with Shift ("Ctrl+2").
inline constexpr int KeyAt = 0xE9;
inline constexpr int KeyColon = 0xEA;
inline constexpr int KeyCircumflex = 0xEB;

// The English name of a virtual key as it appears in a shortcut text ("A", "7", "F12", "PgUp",
// "Num *", ";"), or an empty text for a key without a name.
QString keyName(int virtualKey);

// The key named by the symbol it types without Shift: a letter in either case, a digit of the
// main row or a punctuation mark ("@", ";"); 0 when no key has that name.
int keyForSymbol(QChar symbol);

// "Shift+", "Ctrl+", "Alt+" (each when set, in this order), then the key's name; an empty text
// when the key has no name.
QString shortCutToText(TShortCut shortCut);

// Reads a shortcut text: leading "Shift+", "Ctrl+" (or "^") and "Alt+" in any order, then the
// name of a key, all ignoring case. 0 (no shortcut) when the rest names no key.
TShortCut textToShortCut(QStringView text);

} // namespace hanapot
