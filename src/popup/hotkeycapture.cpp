/*
 * Turns a Qt key press into a hot-key decision and a TShortCut value. virtualKeyForQtKey maps a Qt
 * key to a virtual key by trying, in order, the keypad table, the unshifted symbol, digits and
 * letters, F1 to F24, punctuation and named keys; the first nonzero result wins. captureHotKey
 * first settles lone modifiers, focus and dialog keys and the clearing keys. It then takes the
 * layout's key or the mapped one, refuses what cannot or must not be grabbed, and ORs in the
 * modifier masks. The two text functions give what the field and the error message show.
 */
#include "hotkeycapture.h"

#include <QString>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// The keypad's own keys; the others there (Home, arrows with Num Lock off) are the same virtual
// keys as elsewhere.
int keypadVirtualKey(int qtKey)
{
    // Keypad digits map as a run: Key_5 gives 0x60 + 5 = 0x65. Keypad comma and period give the
    // same key.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        return 0;
    }
}

// Punctuation keys by both their symbols, unshifted and shifted, on a US keyboard.
int punctuationVirtualKey(int qtKey)
{
    switch (qtKey) {
    // Shifted digit symbols map to their digit key: "!" gives 0x31, the value virtualKeyForQtKey
    // returns for Key_1.
    case Qt::Key_Exclam:
        return 0x31;
    case Qt::Key_At:
        return 0x32;
    case Qt::Key_NumberSign:
        return 0x33;
    case Qt::Key_Dollar:
        return 0x34;
    case Qt::Key_Percent:
        return 0x35;
    case Qt::Key_AsciiCircum:
        return 0x36;
    case Qt::Key_Ampersand:
        return 0x37;
    case Qt::Key_Asterisk:
        return 0x38;
    case Qt::Key_ParenLeft:
        return 0x39;
    case Qt::Key_ParenRight:
        return 0x30;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    default:
        return 0;
    }
}

int functionVirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Print:
        return 0x2C;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_NumLock:
        return 0x90;
    case Qt::Key_ScrollLock:
        return 0x91;
    default:
        return 0;
    }
}

// Keys that type a character or move the cursor: without Ctrl or Alt they stay the user's.
bool typesOrMoves(int virtualKey)
{
    // The ranges are the values the tables above give for digits, letters, keypad keys and
    // punctuation, plus 0x20–0x28 (Space, PageUp, PageDown, End, Home and the arrows), Backspace,
    // Tab, Return, Delete and Clear; KeyAt through KeyCircumflex count too.
    return (virtualKey >= 0x30 && virtualKey <= 0x39) ||
           (virtualKey >= 0x41 && virtualKey <= 0x5A) ||
           (virtualKey >= 0x60 && virtualKey <= 0x6F) ||
           (virtualKey >= 0xBA && virtualKey <= 0xC0) ||
           (virtualKey >= 0xDB && virtualKey <= 0xDE) ||
           (virtualKey >= KeyAt && virtualKey <= KeyCircumflex) ||
           (virtualKey >= 0x20 && virtualKey <= 0x28) || virtualKey == 0x08 || virtualKey == 0x09 ||
           virtualKey == 0x0D || virtualKey == 0x2E || virtualKey == 0x0C;
}

bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

int virtualKeyForQtKey(int qtKey, bool keypad, bool shifted)
{
    // The keypad is tried first, so keypad "*" gives 0x6A, while a shifted "*" off the keypad
    // falls through to the punctuation table and gives 0x38.
    if (keypad) {
        if (const int key = keypadVirtualKey(qtKey))
            return key;
    }
    // Without Shift the symbol is what the key itself types, on whatever layout.
    if (!shifted && qtKey > Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        // A zero from keyForSymbol leaves the choice to the tables below.
        if (const int key = keyForSymbol(QChar(static_cast<char16_t>(qtKey))))
            return key;
    }
    // Qt's codes for 0–9 and A–Z are returned as they are.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // F1 gives 0x70, F3 gives 0x70 + 2 = 0x72, and so on up to F24.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    if (const int key = punctuationVirtualKey(qtKey))
        return key;
    // Named keys come last; the result is 0 when no table knows the key.
    return functionVirtualKey(qtKey);
}

HotKeyCapture captureHotKey(int qtKey, Qt::KeyboardModifiers modifiers, int layoutKey)
{
    using Action = HotKeyCapture::Action;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // A modifier pressed on its own, whatever else is held, is ignored so the user can go on to
    // press the key itself.
    if (isModifierKey(qtKey))
        return {Action::Ignore};
    // Tab and Shift+Tab move the focus, as in any other field.
    if ((qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) && !ctrl && !alt)
        return {Action::PassOn};
    // These meanings hold only with no modifier at all: Ctrl+Delete goes on and becomes a hot key
    // with CtrlMask.
    if (!ctrl && !alt && !shift && !modifiers.testFlag(Qt::MetaModifier)) {
        switch (qtKey) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {Action::PassOn};
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return {Action::Clear};
        default:
            break;
        }
    }
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The layout's key wins everywhere but on the keypad, where the keypad table must decide.
    const int key =
        layoutKey != 0 && !keypad ? layoutKey : virtualKeyForQtKey(qtKey, keypad, shift);
    // The value has no room for the Windows key, and a key without a name cannot be shown.
    if (key == 0 || modifiers.testFlag(Qt::MetaModifier))
        return {Action::Refuse};
    // Without Ctrl or Alt, keys that type or move are refused with or without Shift: Shift+A is
    // refused, while Shift+F5 (0x74) is set with ShiftMask.
    if (!ctrl && !alt && typesOrMoves(key))
        return {Action::Refuse};
    // Ctrl+Shift+A gives 0x41 with ShiftMask and CtrlMask ORed in.
    TShortCut value = static_cast<TShortCut>(key);
    if (shift)
        value |= ShiftMask;
    if (ctrl)
        value |= CtrlMask;
    if (alt)
        value |= AltMask;
    return {Action::Set, value};
}

QString hotKeyText(TShortCut value)
{
    const QString text = shortCutToText(value);
    // An empty text is shown as "なし".
    return text.isEmpty() ? u"なし"_s : text;
}

QString hotKeyTakenMessage(TShortCut value)
{
    // The key's text goes inside 「」 in a fixed Japanese sentence.
    return u"ホットキー「"_s + hotKeyText(value) +
           u"」は他のプログラムが使用中のため登録できませんでした。"_s;
}

} // namespace hanapot
