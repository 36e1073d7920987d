#include "shortcut.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// Keys outside the fixed ranges are named as the system names them on a US keyboard, so that a
// settings file moved between machines keeps its hot key.
QString systemKeyName(int virtualKey)
{
    switch (virtualKey) {
    case 0x0C:
        return u"Num 5"_s;
    case 0x10:
    case 0xA0:
        return u"Shift"_s;
    case 0x11:
    case 0xA2:
        return u"Ctrl"_s;
    case 0x12:
    case 0xA4:
        return u"Alt"_s;
    case 0x13:
        return u"Pause"_s;
    case 0x14:
        return u"Caps Lock"_s;
    case 0x2C:
        return u"Prnt Scrn"_s;
    case 0x5B:
        return u"Left Windows"_s;
    case 0x5C:
        return u"Right Windows"_s;
    case 0x5D:
        return u"Application"_s;
    case 0x6A:
        return u"Num *"_s;
    case 0x6B:
        return u"Num +"_s;
    case 0x6D:
        return u"Num -"_s;
    case 0x6E:
        return u"Num Del"_s;
    case 0x6F:
        return u"Num /"_s;
    case 0x90:
        return u"Num Lock"_s;
    case 0x91:
        return u"Scroll Lock"_s;
    case 0xA1:
        return u"Right Shift"_s;
    case 0xA3:
        return u"Right Ctrl"_s;
    case 0xA5:
        return u"Right Alt"_s;
    case 0xBA:
        return u";"_s;
    case 0xBB:
        return u"="_s;
    case 0xBC:
        return u","_s;
    case 0xBD:
        return u"-"_s;
    case 0xBE:
        return u"."_s;
    case 0xBF:
        return u"/"_s;
    case 0xC0:
        return u"`"_s;
    case 0xDB:
        return u"["_s;
    case 0xDC:
        return u"\\"_s;
    case 0xDD:
        return u"]"_s;
    case 0xDE:
        return u"'"_s;
    case KeyAt:
        return u"@"_s;
    case KeyColon:
        return u":"_s;
    case KeyCircumflex:
        return u"^"_s;
    default:
        return {};
    }
}

// Removes `prefix` from the front of `text` when it is there, ignoring case.
bool takePrefix(QStringView &text, QStringView prefix)
{
    if (!text.startsWith(prefix, Qt::CaseInsensitive)) {
        return false;
    }
    text = text.mid(prefix.size());
    return true;
}

} // namespace

QString keyName(int virtualKey)
{
    switch (virtualKey) {
    case 0x08:
        return u"BkSp"_s;
    case 0x09:
        return u"Tab"_s;
    case 0x0D:
        return u"Enter"_s;
    case 0x1B:
        return u"Esc"_s;
    case 0x20:
        return u"Space"_s;
    case 0x21:
        return u"PgUp"_s;
    case 0x22:
        return u"PgDn"_s;
    case 0x23:
        return u"End"_s;
    case 0x24:
        return u"Home"_s;
    case 0x25:
        return u"Left"_s;
    case 0x26:
        return u"Up"_s;
    case 0x27:
        return u"Right"_s;
    case 0x28:
        return u"Down"_s;
    case 0x2D:
        return u"Ins"_s;
    case 0x2E:
        return u"Del"_s;
    default:
        break;
    }
    if (virtualKey >= 0x30 && virtualKey <= 0x39) {
        return QString(QChar(u'0' + (virtualKey - 0x30)));
    }
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) {
        return QString(QChar(u'A' + (virtualKey - 0x41)));
    }
    // The keypad's digits share the main row's names, so reading such a shortcut back gives the
    // main-row key.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        return QString(QChar(u'0' + (virtualKey - 0x60)));
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x87) {
        return u"F"_s + QString::number(virtualKey - 0x6F);
    }
    return systemKeyName(virtualKey);
}

int keyForSymbol(QChar symbol)
{
    // Single-character names are the symbols themselves; the main-row digits come before the
    // keypad's, which share their names.
    if (!symbol.isPrint() || symbol.isSpace())
        return 0;
    const QString name(symbol.toUpper());
    for (int key = 0x30; key <= 0xFF; ++key) {
        if (keyName(key) == name)
            return key;
    }
    return 0;
}

QString shortCutToText(TShortCut shortCut)
{
    const QString name = keyName(shortCut & 0xFF);
    if (name.isEmpty()) {
        return {};
    }
    QString text;
    if (shortCut & ShiftMask) {
        text += u"Shift+"_s;
    }
    if (shortCut & CtrlMask) {
        text += u"Ctrl+"_s;
    }
    if (shortCut & AltMask) {
        text += u"Alt+"_s;
    }
    return text + name;
}

TShortCut textToShortCut(QStringView text)
{
    QStringView rest = text;
    int modifiers = 0;
    for (;;) {
        if (takePrefix(rest, u"Shift+")) {
            modifiers |= ShiftMask;
        } else if ((modifiers == 0 || rest.size() > 1) && takePrefix(rest, u"^")) {
            // A caret that ends the text after other modifiers is the key "^" ("Ctrl+^").
            modifiers |= CtrlMask;
        } else if (takePrefix(rest, u"Ctrl+")) {
            modifiers |= CtrlMask;
        } else if (takePrefix(rest, u"Alt+")) {
            modifiers |= AltMask;
        } else {
            break;
        }
    }
    // Nothing after the modifiers is no shortcut. Comparing the empty rest with the key names
    // would otherwise match the first key without a name and give a hot key nobody chose.
    if (rest.isEmpty()) {
        return 0;
    }
    // The first key with that name wins: keys that share a name (the keypad's digits, the
    // left and right modifier keys) read back as the lower code.
    for (int key = 0x08; key <= 0xFF; ++key) {
        if (rest.compare(keyName(key), Qt::CaseInsensitive) == 0) {
            return static_cast<TShortCut>(key | modifiers);
        }
    }
    return 0;
}

} // namespace hanapot
