#include "hotkey.h"

namespace hanapot {

int hotKeyAtom(QStringView name)
{
    // FNV-1a over the name's UTF-16 units, folded into the 0x4000 ids of the range.
    quint32 hash = 2166136261u;
    for (const QChar c : name) {
        hash ^= c.toUpper().unicode();
        hash *= 16777619u;
    }
    return int(0xC000u + ((hash ^ (hash >> 14)) & 0x3FFFu));
}

HotKeyArgs ShortCutToHotKey(TShortCut shortCut)
{
    HotKeyArgs args;
    args.key = shortCut & 0x1FFFu;
    if ((shortCut & ShiftMask) != 0)
        args.modifiers |= MOD_SHIFT;
    if ((shortCut & AltMask) != 0)
        args.modifiers |= MOD_ALT;
    if ((shortCut & CtrlMask) != 0)
        args.modifiers |= MOD_CONTROL;
    return args;
}

} // namespace hanapot
