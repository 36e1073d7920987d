/*
 * Splits a TShortCut into its key, the bits under 0x1FFF, and a MOD_ flag for each modifier mask
 * set.
 */
#include "hotkey.h"

namespace hanapot {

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
