#include "desktopkeys.h"

#include "core/shortcut.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// The key's name among the keyboard symbols every desktop here reads (xkbcommon's and GTK's
// names, which agree on these); an empty text for a key with none, and for modifier and lock
// keys, which a desktop treats as modifiers rather than as a key to bind.
QString symbolName(quint32 virtualKey)
{
    if (virtualKey >= 0x30 && virtualKey <= 0x39)
        return QString(QChar(u'0' + (virtualKey - 0x30)));
    // Letters by the symbol the key types without Shift: a desktop looks up a bound key on the
    // keyboard's first level, and "Shift+b" is the way to say "Shift+B".
    if (virtualKey >= 0x41 && virtualKey <= 0x5A)
        return QString(QChar(u'a' + (virtualKey - 0x41)));
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return u"KP_"_s + QString::number(virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return u"F"_s + QString::number(virtualKey - 0x6F);
    switch (virtualKey) {
    case 0x08:
        return u"BackSpace"_s;
    case 0x09:
        return u"Tab"_s;
    case 0x0C:
        return u"KP_Begin"_s;
    case 0x0D:
        return u"Return"_s;
    case 0x13:
        return u"Pause"_s;
    case 0x1B:
        return u"Escape"_s;
    case 0x20:
        return u"space"_s;
    case 0x21:
        return u"Page_Up"_s;
    case 0x22:
        return u"Page_Down"_s;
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
    case 0x2C:
        return u"Print"_s;
    case 0x2D:
        return u"Insert"_s;
    case 0x2E:
        return u"Delete"_s;
    case 0x5D:
        return u"Menu"_s;
    case 0x6A:
        return u"KP_Multiply"_s;
    case 0x6B:
        return u"KP_Add"_s;
    case 0x6C:
        return u"KP_Separator"_s;
    case 0x6D:
        return u"KP_Subtract"_s;
    case 0x6E:
        return u"KP_Decimal"_s;
    case 0x6F:
        return u"KP_Divide"_s;
    case 0x91:
        return u"Scroll_Lock"_s;
    case 0xBA:
        return u"semicolon"_s;
    case 0xBB:
        return u"equal"_s;
    case 0xBC:
        return u"comma"_s;
    case 0xBD:
        return u"minus"_s;
    case 0xBE:
        return u"period"_s;
    case 0xBF:
        return u"slash"_s;
    case 0xC0:
        return u"grave"_s;
    case 0xDB:
        return u"bracketleft"_s;
    case 0xDC:
        return u"backslash"_s;
    case 0xDD:
        return u"bracketright"_s;
    case 0xDE:
        return u"apostrophe"_s;
    case KeyAt:
        return u"at"_s;
    case KeyColon:
        return u"colon"_s;
    case KeyCircumflex:
        return u"asciicircum"_s;
    default:
        return {};
    }
}

struct ModifierNames {
    QString shift, ctrl, alt, win;
};

ModifierNames modifierNames(KeySyntax syntax)
{
    switch (syntax) {
    case KeySyntax::Gnome:
        return {u"<Shift>"_s, u"<Control>"_s, u"<Alt>"_s, u"<Super>"_s};
    case KeySyntax::Portal:
        return {u"SHIFT"_s, u"CTRL"_s, u"ALT"_s, u"LOGO"_s};
    case KeySyntax::Sway:
        return {u"Shift"_s, u"Ctrl"_s, u"Mod1"_s, u"Mod4"_s};
    case KeySyntax::Hyprland:
        return {u"SHIFT"_s, u"CTRL"_s, u"ALT"_s, u"SUPER"_s};
    }
    return {};
}

QStringList modifiersOf(KeySyntax syntax, quint32 modifiers)
{
    const ModifierNames names = modifierNames(syntax);
    QStringList list;
    if (modifiers & MOD_SHIFT)
        list << names.shift;
    if (modifiers & MOD_CONTROL)
        list << names.ctrl;
    if (modifiers & MOD_ALT)
        list << names.alt;
    if (modifiers & MOD_WIN)
        list << names.win;
    return list;
}

// Characters a shell (or GLib's parser) reads as they are, outside quotes.
bool plainInShell(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"/._-+,:@%=").contains(c);
}

} // namespace

QString desktopKeys(KeySyntax syntax, const HotKeyArgs &key)
{
    QString name = symbolName(key.key);
    if (name.isEmpty())
        return {};
    const QStringList modifiers = modifiersOf(syntax, key.modifiers);
    switch (syntax) {
    case KeySyntax::Gnome:
        return modifiers.join(QString()) + name;
    case KeySyntax::Portal:
    case KeySyntax::Sway:
        return (modifiers + QStringList{name}).join(u'+');
    case KeySyntax::Hyprland:
        // Hyprland's own examples write letters in capitals; it reads the key either way.
        if (name.size() == 1)
            name = name.toUpper();
        return modifiers.join(u' ') + u", "_s + name;
    }
    return {};
}

QString shellQuote(const QString &word)
{
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), plainInShell))
        return word;
    QString quoted = word;
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

QString popupCommandLine(const QString &executable)
{
    return shellQuote(executable) + u" --popup"_s;
}

QString swayBindingLine(const HotKeyArgs &key, const QString &command)
{
    const QString keys = desktopKeys(KeySyntax::Sway, key);
    return keys.isEmpty() ? QString() : u"bindsym "_s + keys + u" exec "_s + command;
}

QString hyprlandBindingLine(const HotKeyArgs &key, const QString &command)
{
    const QString keys = desktopKeys(KeySyntax::Hyprland, key);
    return keys.isEmpty() ? QString() : u"bind = "_s + keys + u", exec, "_s + command;
}

} // namespace hanapot
