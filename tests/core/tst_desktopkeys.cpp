/*
 * Tests how a hot key is written in four desktop key syntaxes (Gnome, Portal, Sway and Hyprland),
 * how a path is quoted for a shell, and the Sway and Hyprland binding lines built from those
 * pieces. Each keysInEachSyntax row gives the expected text for all four syntaxes at once. An
 * empty QString there means the key yields no text in any syntax.
 */
#include "core/desktopkeys.h"
#include "core/shortcut.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::HotKeyArgs;
using hanapot::KeySyntax;

class TestDesktopKeys final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysInEachSyntax_data();
    void keysInEachSyntax();
    void shellQuote_data();
    void shellQuote();
    void configLines();
};

namespace {
// Chains the text parser and ShortCutToHotKey, so each row built through it depends on both as
// well as on desktopKeys.
HotKeyArgs keyOf(QStringView text)
{
    return hanapot::ShortCutToHotKey(hanapot::textToShortCut(text));
}
} // namespace

void TestDesktopKeys::keysInEachSyntax_data()
{
    QTest::addColumn<HotKeyArgs>("key");
    QTest::addColumn<QString>("gnome");
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("sway");
    QTest::addColumn<QString>("hyprland");

    // Letters are lower case in three syntaxes but upper case for Hyprland, which separates
    // modifiers with blanks and puts a comma before the key.
    QTest::newRow("the default") << keyOf(u"Shift+Ctrl+B") << u"<Shift><Control>b"_s
                                 << u"SHIFT+CTRL+b"_s << u"Shift+Ctrl+b"_s << u"SHIFT CTRL, B"_s;
    // Sway writes Alt as Mod1; the row with every modifier shows it writes the Windows key as
    // Mod4.
    QTest::newRow("Alt and a function key")
        << keyOf(u"Alt+F12") << u"<Alt>F12"_s << u"ALT+F12"_s << u"Mod1+F12"_s << u"ALT, F12"_s;
    QTest::newRow("a digit of the main row")
        << keyOf(u"Ctrl+Alt+7") << u"<Control><Alt>7"_s << u"CTRL+ALT+7"_s << u"Ctrl+Mod1+7"_s
        << u"CTRL ALT, 7"_s;
    // Without modifiers, Hyprland still writes the comma, with an empty modifier list before it.
    QTest::newRow("no modifier") << keyOf(u"F9") << u"F9"_s << u"F9"_s << u"F9"_s << u", F9"_s;
    // The output order is Shift, Control, Alt, Super whatever order the MOD_ flags were ORed in.
    QTest::newRow("the Windows key with the others")
        << HotKeyArgs{0x5A, hanapot::MOD_WIN | hanapot::MOD_SHIFT | hanapot::MOD_CONTROL |
                                hanapot::MOD_ALT}
        << u"<Shift><Control><Alt><Super>z"_s << u"SHIFT+CTRL+ALT+LOGO+z"_s
        << u"Shift+Ctrl+Mod1+Mod4+z"_s << u"SHIFT CTRL ALT SUPER, Z"_s;
    // Keys whose symbols are the separators of a syntax are written by name.
    QTest::newRow("a punctuation key") << keyOf(u"Ctrl+,") << u"<Control>comma"_s << u"CTRL+comma"_s
                                       << u"Ctrl+comma"_s << u"CTRL, comma"_s;
    QTest::newRow("a key of Japanese keyboards")
        << keyOf(u"Ctrl+@") << u"<Control>at"_s << u"CTRL+at"_s << u"Ctrl+at"_s << u"CTRL, at"_s;
    QTest::newRow("the keypad") << keyOf(u"Ctrl+Num *") << u"<Control>KP_Multiply"_s
                                << u"CTRL+KP_Multiply"_s << u"Ctrl+KP_Multiply"_s
                                << u"CTRL, KP_Multiply"_s;
    QTest::newRow("a named key") << keyOf(u"Shift+PgUp") << u"<Shift>Page_Up"_s
                                 << u"SHIFT+Page_Up"_s << u"Shift+Page_Up"_s << u"SHIFT, Page_Up"_s;
    // An empty HotKeyArgs, a bare modifier key, a lock key and a code with no name all give empty
    // text in every syntax.
    QTest::newRow("no hot key: none")
        << HotKeyArgs{} << QString() << QString() << QString() << QString();
    QTest::newRow("a modifier key on its own: none")
        << keyOf(u"Ctrl+Shift") << QString() << QString() << QString() << QString();
    QTest::newRow("a lock key: none")
        << keyOf(u"Ctrl+Caps Lock") << QString() << QString() << QString() << QString();
    // 0xFF also has no text in shortCutToText, so it has no desktop name either.
    QTest::newRow("a key without a name: none") << HotKeyArgs{0xFF, hanapot::MOD_CONTROL}
                                                << QString() << QString() << QString() << QString();
}

void TestDesktopKeys::keysInEachSyntax()
{
    QFETCH(HotKeyArgs, key);
    QFETCH(QString, gnome);
    QFETCH(QString, portal);
    QFETCH(QString, sway);
    QFETCH(QString, hyprland);
    QCOMPARE(hanapot::desktopKeys(KeySyntax::Gnome, key), gnome);
    QCOMPARE(hanapot::desktopKeys(KeySyntax::Portal, key), portal);
    QCOMPARE(hanapot::desktopKeys(KeySyntax::Sway, key), sway);
    QCOMPARE(hanapot::desktopKeys(KeySyntax::Hyprland, key), hyprland);
}

void TestDesktopKeys::shellQuote_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("quoted");

    // Paths made only of plain characters, including non-ASCII ones, stay unquoted; a blank, a
    // quote or a dollar makes the whole word single-quoted.
    QTest::newRow("a plain path") << u"/usr/bin/hanapot"_s << u"/usr/bin/hanapot"_s;
    QTest::newRow("a space") << u"/home/a b/hanapot"_s << u"'/home/a b/hanapot'"_s;
    // A single quote cannot sit inside single quotes, so it becomes close quote, escaped quote,
    // reopen: it's turns into 'it'\''s'.
    QTest::newRow("a quote") << u"/opt/it's/hanapot"_s << u"'/opt/it'\\''s/hanapot'"_s;
    // Single quotes stop the shell from expanding $HOME.
    QTest::newRow("a dollar") << u"/opt/$HOME/hanapot"_s << u"'/opt/$HOME/hanapot'"_s;
    QTest::newRow("Japanese") << u"/opt/花/hanapot"_s << u"/opt/花/hanapot"_s;
    // An empty word becomes '' so it still counts as one argument.
    QTest::newRow("empty") << QString() << u"''"_s;
}

void TestDesktopKeys::shellQuote()
{
    QFETCH(QString, word);
    QFETCH(QString, quoted);
    QCOMPARE(hanapot::shellQuote(word), quoted);
}

void TestDesktopKeys::configLines()
{
    // The binding lines below put this command after the key text in that desktop's syntax.
    const QString command = hanapot::popupCommandLine(u"/usr/bin/hanapot"_s);
    QCOMPARE(command, u"/usr/bin/hanapot --popup"_s);
    QCOMPARE(hanapot::swayBindingLine(keyOf(u"Shift+Ctrl+B"), command),
             u"bindsym Shift+Ctrl+b exec /usr/bin/hanapot --popup"_s);
    QCOMPARE(hanapot::hyprlandBindingLine(keyOf(u"Shift+Ctrl+B"), command),
             u"bind = SHIFT CTRL, B, exec, /usr/bin/hanapot --popup"_s);
    // With no hot key, both binding lines are empty rather than a line with a blank key.
    QCOMPARE(hanapot::swayBindingLine(HotKeyArgs{}, command), QString());
    QCOMPARE(hanapot::hyprlandBindingLine(HotKeyArgs{}, command), QString());
}

QTEST_APPLESS_MAIN(TestDesktopKeys)
#include "tst_desktopkeys.moc"
