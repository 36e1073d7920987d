/*
 * Data-driven Qt tests for two pairs of text conversions: colours to and from names or hex
 * strings, and shortcut values to and from key text such as "Shift+Ctrl+B". Each _data slot fills
 * a table of rows, and its partner slot fetches one row at a time with QFETCH and compares the
 * library's result. The colour-to-text slot also feeds the expected text back through
 * stringToColor, so each of its rows checks both directions. The last slot walks key codes 0x08 to
 * 0xFF and checks that the text of every named key parses back to a shortcut.
 */
#include "core/colorconv.h"
#include "core/shortcut.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;

namespace {
// The shortcut columns are int, so rows OR these aliases with a plain key code and the test slots
// cast the int back to TShortCut.
constexpr TShortCut Shift = ShiftMask;
constexpr TShortCut Ctrl = CtrlMask;
constexpr TShortCut Alt = AltMask;
} // namespace

class TestConversions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colorToString_data();
    void colorToString();
    void stringToColor_data();
    void stringToColor();
    void shortCutToText_data();
    void shortCutToText();
    void textToShortCut_data();
    void textToShortCut();
    void everyNamedKeyReadsBack();
};

void TestConversions::colorToString_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QString>("text");

    // A value that matches a named colour prints as that name, not as hex.
    QTest::newRow("pure white has a name") << TColor{0x00FFFFFF} << u"clWhite"_s;
    QTest::newRow("black") << TColor{0} << u"clBlack"_s;
    QTest::newRow("system colour by name") << TColor{0xFF000005} << u"clWindow"_s;
    // The system name belongs only to the exact value 0xFF000005; with top byte 0x80 the same low
    // bits match no name and fall back to $ and hex.
    QTest::newRow("same system colour, other top byte") << TColor{0x80000005} << u"$80000005"_s;
    QTest::newRow("plain colour, upper-case digits") << TColor{0x00FFE4DF} << u"$00FFE4DF"_s;
    // Hex output is padded to eight digits, so 0x00000A0B prints as $00000A0B and not $A0B.
    QTest::newRow("leading zeros kept") << TColor{0x00000A0B} << u"$00000A0B"_s;
    // clNone and clDefault lie outside both the plain 0x00 and the system 0xFF ranges but still
    // print by name.
    QTest::newRow("clNone") << TColor{0x1FFFFFFF} << u"clNone"_s;
    QTest::newRow("clDefault") << TColor{0x20000000} << u"clDefault"_s;
    QTest::newRow("last of the system names") << TColor{0xFF000006} << u"clWindowFrame"_s;
}

void TestConversions::colorToString()
{
    QFETCH(TColor, color);
    QFETCH(QString, text);

    // Each row is a round trip, so every name printed here must also be accepted by stringToColor.
    QCOMPARE(hanapot::colorToString(color), text);
    QCOMPARE(hanapot::stringToColor(text), std::optional<TColor>(color));
}

void TestConversions::stringToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<TColor>>("color");

    // An empty optional marks text that must be rejected rather than read as some colour.
    const std::optional<TColor> none;
    QTest::newRow("name") << u"clSkyBlue"_s << std::optional<TColor>(0x00F0CAA6);
    // Names match without regard to case but must keep the cl prefix, as the White row shows.
    QTest::newRow("name, upper case") << u"CLWHITE"_s << std::optional<TColor>(0x00FFFFFF);
    QTest::newRow("name, lower case") << u"cl3ddkshadow"_s << std::optional<TColor>(0xFF000015);
    QTest::newRow("hex with $") << u"$80000005"_s << std::optional<TColor>(0x80000005);
    QTest::newRow("hex, lower-case digits") << u"$00f25a00"_s << std::optional<TColor>(0x00F25A00);
    QTest::newRow("hex with 0x") << u"0xFF000005"_s << std::optional<TColor>(0xFF000005);
    // Plain decimal is read too; -1 wraps to 0xFFFFFFFF, the colour with every bit set.
    QTest::newRow("decimal") << u"16777215"_s << std::optional<TColor>(0x00FFFFFF);
    QTest::newRow("negative decimal") << u"-1"_s << std::optional<TColor>(0xFFFFFFFF);
    QTest::newRow("unknown name") << u"clPink"_s << none;
    QTest::newRow("name without prefix") << u"White"_s << none;
    QTest::newRow("empty") << QString() << none;
    // The whole string must parse: digits followed by junk, or a prefix with no digits, give no
    // colour.
    QTest::newRow("digits then junk") << u"12abc"_s << none;
    QTest::newRow("prefix alone") << u"$"_s << none;
}

void TestConversions::stringToColor()
{
    QFETCH(QString, text);
    QFETCH(std::optional<TColor>, color);

    QCOMPARE(hanapot::stringToColor(text), color);
}

void TestConversions::shortCutToText_data()
{
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<QString>("text");

    // Modifiers are written Shift, Ctrl, Alt in that order, whatever order the masks were ORed in.
    QTest::newRow("default hot key") << (Shift | Ctrl | 0x42) << u"Shift+Ctrl+B"_s;
    QTest::newRow("modifiers in fixed order")
        << (Alt | Ctrl | Shift | 0x41) << u"Shift+Ctrl+Alt+A"_s;
    QTest::newRow("digit") << int{0x37} << u"7"_s;
    // Keypad 0x65 prints as 5, the same text as main-row 0x35, so textToShortCut reads it back as
    // 0x35.
    QTest::newRow("keypad digit") << (Ctrl | 0x65) << u"Ctrl+5"_s;
    QTest::newRow("F1") << (Alt | 0x70) << u"Alt+F1"_s;
    QTest::newRow("F24") << int{0x87} << u"F24"_s;
    QTest::newRow("BkSp") << int{0x08} << u"BkSp"_s;
    QTest::newRow("Enter") << int{0x0D} << u"Enter"_s;
    QTest::newRow("PgDn") << int{0x22} << u"PgDn"_s;
    QTest::newRow("Down") << int{0x28} << u"Down"_s;
    QTest::newRow("Del") << int{0x2E} << u"Del"_s;
    QTest::newRow("keypad operator") << (Ctrl | 0x6A) << u"Ctrl+Num *"_s;
    QTest::newRow("punctuation") << (Shift | 0xBA) << u"Shift+;"_s;
    // The expected text is a single backslash character.
    QTest::newRow("backslash") << int{0xDC} << u"\\"_s;
    // The keys of a Japanese keyboard that a US one has only under Shift.
    QTest::newRow("at") << (Ctrl | hanapot::KeyAt) << u"Ctrl+@"_s;
    QTest::newRow("colon") << (Shift | Ctrl | hanapot::KeyColon) << u"Shift+Ctrl+:"_s;
    QTest::newRow("circumflex") << (Alt | hanapot::KeyCircumflex) << u"Alt+^"_s;
    // A code with no name gives empty text even with modifiers set, and so does a zero shortcut.
    QTest::newRow("key without a name") << (Shift | Ctrl | 0x07) << QString();
    QTest::newRow("high code without a name") << (Ctrl | 0xFF) << QString();
    QTest::newRow("nothing") << 0 << QString();
}

void TestConversions::shortCutToText()
{
    QFETCH(int, shortCut);
    QFETCH(QString, text);

    QCOMPARE(hanapot::shortCutToText(static_cast<TShortCut>(shortCut)), text);
}

void TestConversions::textToShortCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shortCut");

    QTest::newRow("as written") << u"Shift+Ctrl+B"_s << (Shift | Ctrl | 0x42);
    QTest::newRow("lower case, other order") << u"ctrl+shift+b"_s << (Shift | Ctrl | 0x42);
    // A leading ^ stands for Ctrl and may follow other modifiers, so alt+^F5 gives Alt | Ctrl |
    // 0x74.
    QTest::newRow("caret for Ctrl") << u"^b"_s << (Ctrl | 0x42);
    QTest::newRow("caret after Alt") << u"alt+^F5"_s << (Alt | Ctrl | 0x74);
    QTest::newRow("F24") << u"Shift+F24"_s << (Shift | 0x87);
    QTest::newRow("name with blank") << u"ctrl+num del"_s << (Ctrl | 0x6E);
    // A name that ends in + is not split at that plus: "Num +" reads as key 0x6B.
    QTest::newRow("name ending in plus") << u"Alt+Num +"_s << (Alt | 0x6B);
    QTest::newRow("keypad digit reads as main row") << u"Ctrl+5"_s << (Ctrl | 0x35);
    // A modifier name on its own is the modifier key 0x10, with no mask bits.
    QTest::newRow("modifier key itself") << u"Shift"_s << int{0x10};
    // Text the parser cannot use in full gives 0, not a partial shortcut.
    QTest::newRow("trailing junk") << u"Shift+Ctrl+Q!"_s << 0;
    QTest::newRow("modifiers only") << u"Shift+Ctrl+"_s << 0;
    QTest::newRow("caret only") << u"^"_s << 0;
    QTest::newRow("caret key after Ctrl") << u"Ctrl+^"_s << (Ctrl | hanapot::KeyCircumflex);
    // A ^ that is the last character is the circumflex key, so ^^ is Ctrl plus that key.
    QTest::newRow("caret key after caret") << u"^^"_s << (Ctrl | hanapot::KeyCircumflex);
    QTest::newRow("at key") << u"Ctrl+@"_s << (Ctrl | hanapot::KeyAt);
    QTest::newRow("colon key") << u"Alt+:"_s << (Alt | hanapot::KeyColon);
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("unknown key") << u"Ctrl+F25"_s << 0;
    QTest::newRow("modifier after the key") << u"B+Shift"_s << 0;
    // A blank after + is not skipped, so the key is not found.
    QTest::newRow("blank before the key") << u"Ctrl+ B"_s << 0;
}

void TestConversions::textToShortCut()
{
    QFETCH(QString, text);
    QFETCH(int, shortCut);

    QCOMPARE(int{hanapot::textToShortCut(text)}, shortCut);
}

// Every key that has a name reads back as itself, except those whose name another key with a
// lower code already has. A slip in the name table that gives two keys one name shows up here.
void TestConversions::everyNamedKeyReadsBack()
{
    // Maps each key whose text is also the name of a lower code onto that code: keypad 0x60..0x69
    // onto 0x30..0x39 (0x65 - 0x30 = 0x35), and 0xA0, 0xA2, 0xA4 onto 0x10, 0x11, 0x12.
    const auto sharedNameOwner = [](int key) {
        if (key >= 0x60 && key <= 0x69) {
            return key - 0x30; // keypad digit -> main-row digit
        }
        switch (key) {
        case 0xA0:
            return 0x10; // left Shift -> Shift
        case 0xA2:
            return 0x11;
        case 0xA4:
            return 0x12;
        default:
            return key;
        }
    };
    // Codes without a name are skipped because they print as empty text.
    for (int key = 0x08; key <= 0xFF; ++key) {
        if (keyName(key).isEmpty()) {
            continue;
        }
        // Shift and Alt are added so that every name is also checked when it follows modifiers.
        const auto shortCut = static_cast<TShortCut>(Shift | Alt | key);
        QCOMPARE(int{hanapot::textToShortCut(hanapot::shortCutToText(shortCut))},
                 Shift | Alt | sharedNameOwner(key));
    }
}

// The conversions need no application object, so the test main creates none.
QTEST_APPLESS_MAIN(TestConversions)

#include "tst_conversions.moc"
