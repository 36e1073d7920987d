// The X11 side of keys without a display: which keysym stands for each key a shortcut can name,
// which presses are new and which repeat a key held down, the lock variants of a hot key, and
// how a hot key is recorded and grabbed on a US and on a Japanese keyboard.

#include "core/shortcut.h"
#include "platform/x11/keypresstracker.h"
#include "platform/x11/x11globalhotkeys.h"
#include "platform/x11/x11keysyms.h"
#include "popup/hotkeycapture.h"

#include <QTest>
#include <X11/keysym.h>
#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;
using hanapot::keyName;
using hanapot::platform::x11::KeyboardMap;
using hanapot::platform::x11::KeyPressTracker;
using hanapot::platform::x11::keysymForVirtualKey;
using hanapot::platform::x11::ModifierMasks;

namespace {

// A keyboard map made of rows: keycode, then its keysyms without and with Shift.
class TableKeyboardMap final : public KeyboardMap {
public:
    TableKeyboardMap(
        std::initializer_list<std::pair<int, std::pair<xcb_keysym_t, xcb_keysym_t>>> rows)
    {
        for (const auto &[code, syms] : rows)
            m_rows[static_cast<xcb_keycode_t>(code)] = syms;
    }
    xcb_keycode_t minKeycode() const override { return 8; }
    xcb_keycode_t maxKeycode() const override { return 255; }
    int columns() const override { return 2; }
    xcb_keysym_t keysym(xcb_keycode_t code, int column) const override
    {
        const auto row = m_rows.find(code);
        if (row == m_rows.end())
            return XCB_NO_SYMBOL;
        return column == 0 ? row->second.first : column == 1 ? row->second.second : XCB_NO_SYMBOL;
    }

private:
    std::map<xcb_keycode_t, std::pair<xcb_keysym_t, xcb_keysym_t>> m_rows;
};

// The keys that differ between the two layouts, and a letter and the keypad's 1, as the X
// server's maps for "us" (pc105) and "jp" (jp106) have them.
const KeyboardMap &layout(const QString &name)
{
    static const TableKeyboardMap us{
        {10, {XK_1, XK_exclam}},
        {11, {XK_2, XK_at}},
        {20, {XK_minus, XK_underscore}},
        {21, {XK_equal, XK_plus}},
        {34, {XK_bracketleft, XK_braceleft}},
        {35, {XK_bracketright, XK_braceright}},
        {47, {XK_semicolon, XK_colon}},
        {48, {XK_apostrophe, XK_quotedbl}},
        {49, {XK_grave, XK_asciitilde}},
        {51, {XK_backslash, XK_bar}},
        {56, {XK_b, XK_B}},
        {87, {XK_KP_End, XK_KP_1}},
    };
    static const TableKeyboardMap jp{
        {10, {XK_1, XK_exclam}},
        {11, {XK_2, XK_quotedbl}},
        {20, {XK_minus, XK_equal}},
        {21, {XK_asciicircum, XK_asciitilde}},
        {34, {XK_at, XK_grave}},
        {35, {XK_bracketleft, XK_braceleft}},
        {47, {XK_semicolon, XK_plus}},
        {48, {XK_colon, XK_asterisk}},
        {49, {XK_Zenkaku_Hankaku, XK_Kanji}},
        {51, {XK_bracketright, XK_braceright}},
        {56, {XK_b, XK_B}},
        {87, {XK_KP_End, XK_KP_1}},
        {97, {XK_backslash, XK_underscore}},
        {132, {XK_backslash, XK_bar}},
    };
    return name == u"jp"_s ? static_cast<const KeyboardMap &>(jp) : us;
}

} // namespace

class TestX11Keys final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKeyAShortcutNamesHasAKeysym();
    void keysymOfEachKey_data();
    void keysymOfEachKey();
    void codesWithoutAKeyHaveNoKeysym_data();
    void codesWithoutAKeyHaveNoKeysym();
    void pressesAreToldFromAutorepeat_data();
    void pressesAreToldFromAutorepeat();
    void hotKeysAreGrabbedWithEveryLockVariant_data();
    void hotKeysAreGrabbedWithEveryLockVariant();
    void hotKeyIsTheKeyPressedOnEachLayout_data();
    void hotKeyIsTheKeyPressedOnEachLayout();
    void punctuationOnlyUnderShiftIsNotGrabbed_data();
    void punctuationOnlyUnderShiftIsNotGrabbed();
};

void TestX11Keys::everyKeyAShortcutNamesHasAKeysym()
{
    // The hot-key field and the settings file know a key by its name; whatever they can name
    // must be a key that can be grabbed.
    for (int key = 0; key <= 0xFF; ++key) {
        if (keyName(key).isEmpty())
            continue;
        QVERIFY2(keysymForVirtualKey(static_cast<quint32>(key)).has_value(),
                 qPrintable(u"0x%1 %2"_s.arg(key, 2, 16, QChar(u'0')).arg(keyName(key))));
    }
}

void TestX11Keys::keysymOfEachKey_data()
{
    QTest::addColumn<quint32>("virtualKey");
    QTest::addColumn<quint32>("keysym");

    const auto row = [](quint32 virtualKey, quint32 keysym, const char *what = nullptr) {
        const QString name = what ? QString::fromUtf8(what) : keyName(int(virtualKey));
        QTest::newRow(qPrintable(u"0x%1 %2"_s.arg(virtualKey, 2, 16, QChar(u'0')).arg(name)))
            << virtualKey << keysym;
    };
    // Letters as the key gives them without Shift; the digits of the main row.
    for (quint32 i = 0; i < 26; ++i)
        row(0x41 + i, XK_a + i);
    for (quint32 i = 0; i < 10; ++i)
        row(0x30 + i, XK_0 + i);
    for (quint32 i = 0; i < 24; ++i)
        row(0x70 + i, XK_F1 + i);
    // The keypad: its digits (NumLock on), operators, and its 5 with NumLock off.
    for (quint32 i = 0; i < 10; ++i)
        row(0x60 + i, XK_KP_0 + i, qPrintable(u"Num %1"_s.arg(i)));
    row(0x6A, XK_KP_Multiply);
    row(0x6B, XK_KP_Add);
    row(0x6C, XK_KP_Separator, "Num separator");
    row(0x6D, XK_KP_Subtract);
    row(0x6E, XK_KP_Decimal);
    row(0x6F, XK_KP_Divide);
    row(0x0C, XK_KP_Begin);
    // The navigation block.
    row(0x2D, XK_Insert);
    row(0x2E, XK_Delete);
    row(0x24, XK_Home);
    row(0x23, XK_End);
    row(0x21, XK_Prior);
    row(0x22, XK_Next);
    row(0x25, XK_Left);
    row(0x26, XK_Up);
    row(0x27, XK_Right);
    row(0x28, XK_Down);
    // Keys of their own.
    row(0x20, XK_space);
    row(0x09, XK_Tab);
    row(0x0D, XK_Return);
    row(0x1B, XK_Escape);
    row(0x08, XK_BackSpace);
    row(0x13, XK_Pause);
    row(0x2C, XK_Print);
    row(0x14, XK_Caps_Lock);
    row(0x90, XK_Num_Lock);
    row(0x91, XK_Scroll_Lock);
    row(0x5B, XK_Super_L);
    row(0x5C, XK_Super_R);
    row(0x5D, XK_Menu);
    // The punctuation of a US keyboard, unshifted.
    row(0xBA, XK_semicolon);
    row(0xBB, XK_equal);
    row(0xBC, XK_comma);
    row(0xBD, XK_minus);
    row(0xBE, XK_period);
    row(0xBF, XK_slash);
    row(0xC0, XK_grave);
    row(0xDB, XK_bracketleft);
    row(0xDC, XK_backslash);
    row(0xDD, XK_bracketright);
    row(0xDE, XK_apostrophe);
    // The modifiers: the generic codes (the ones the paste keys send) are the left-hand keys.
    row(0x10, XK_Shift_L, "Shift");
    row(0x11, XK_Control_L, "Ctrl");
    row(0x12, XK_Alt_L, "Alt");
    row(0xA0, XK_Shift_L, "Left Shift");
    row(0xA1, XK_Shift_R);
    row(0xA2, XK_Control_L, "Left Ctrl");
    row(0xA3, XK_Control_R);
    row(0xA4, XK_Alt_L, "Left Alt");
    row(0xA5, XK_Alt_R);
}

void TestX11Keys::keysymOfEachKey()
{
    QFETCH(quint32, virtualKey);
    QFETCH(quint32, keysym);
    QCOMPARE(keysymForVirtualKey(virtualKey), std::optional<xcb_keysym_t>(keysym));
}

void TestX11Keys::codesWithoutAKeyHaveNoKeysym_data()
{
    QTest::addColumn<quint32>("virtualKey");
    QTest::newRow("0: no key") << 0U;
    QTest::newRow("0x07: unassigned") << 0x07U;
    QTest::newRow("0xff: unassigned") << 0xFFU;
    // Only the low byte is a key; a value above it is no key at all.
    QTest::newRow("0x141: A with a bit above the byte") << 0x141U;
}

void TestX11Keys::codesWithoutAKeyHaveNoKeysym()
{
    QFETCH(quint32, virtualKey);
    QCOMPARE(keysymForVirtualKey(virtualKey), std::nullopt);
}

void TestX11Keys::pressesAreToldFromAutorepeat_data()
{
    // Key events in their order: "p56@1000" is keycode 56 going down at 1000 ms, "r56@1100" up.
    // `fresh` has one letter per press: N for a new press, R for a repeat.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("fresh");

    QTest::newRow("pressed, released, pressed again") << u"p56@1000 r56@1100 p56@1300"_s << u"NN"_s;
    QTest::newRow("a quick second press") << u"p56@1000 r56@1040 p56@1041"_s << u"NN"_s;
    // Qt asks the server for detectable autorepeat: presses without releases in between.
    QTest::newRow("held down, detectable autorepeat")
        << u"p56@1000 p56@1660 p56@1700 p56@1740 r56@1750"_s << u"NRRR"_s;
    // Without it, every repeat is a release and a press at the same moment.
    QTest::newRow("held down, classic autorepeat")
        << u"p56@1000 r56@1660 p56@1660 r56@1700 p56@1700 r56@1710"_s << u"NRR"_s;
    QTest::newRow("then pressed anew") << u"p56@1000 p56@1660 r56@1700 p56@1800"_s << u"NRN"_s;
    // Autorepeat is of the last key pressed: another key in between ends it.
    QTest::newRow("another key pressed in between") << u"p56@1000 p38@1100 p56@1200"_s << u"NNN"_s;
    QTest::newRow("another key released in between") << u"p56@1000 r38@1010 p56@1040"_s << u"NR"_s;
    // Its release went to another program: a press long after is the user's next one.
    QTest::newRow("release unseen, pressed again later") << u"p56@1000 p56@3001"_s << u"NN"_s;
    QTest::newRow("release unseen, within the repeat gap") << u"p56@1000 p56@3000"_s << u"NR"_s;
    // The server's clock runs over 2^32 ms; the repeats go on across it.
    QTest::newRow("clock wraps while held") << u"p56@4294967200 p56@40"_s << u"NR"_s;
    QTest::newRow("clock wraps, classic autorepeat")
        << u"p56@4294967200 r56@0 p56@0 r56@40"_s << u"NR"_s;
    QTest::newRow("clock wraps between presses")
        << u"p56@4294967200 r56@4294967290 p56@40"_s << u"NN"_s;
}

void TestX11Keys::pressesAreToldFromAutorepeat()
{
    QFETCH(QString, events);
    QFETCH(QString, fresh);

    KeyPressTracker tracker;
    QString seen;
    for (const QString &event : events.split(u' ')) {
        const qsizetype at = event.indexOf(u'@');
        const auto keycode = static_cast<std::uint8_t>(event.mid(1, at - 1).toUInt());
        const auto time = static_cast<std::uint32_t>(event.mid(at + 1).toULongLong());
        if (event.startsWith(u'p'))
            seen += tracker.press(keycode, time) ? u'N' : u'R';
        else
            tracker.release(keycode, time);
    }
    QCOMPARE(seen, fresh);
}

void TestX11Keys::hotKeysAreGrabbedWithEveryLockVariant_data()
{
    QTest::addColumn<quint32>("hotKeyModifiers"); // MOD_SHIFT, MOD_CONTROL, MOD_ALT
    QTest::addColumn<quint16>("alt");
    QTest::addColumn<QList<quint16>>("locks");
    QTest::addColumn<QList<quint16>>("variants");

    constexpr quint16 Shift = XCB_MOD_MASK_SHIFT;
    constexpr quint16 Lock = XCB_MOD_MASK_LOCK;
    constexpr quint16 Control = XCB_MOD_MASK_CONTROL;
    constexpr quint16 Mod1 = XCB_MOD_MASK_1;
    constexpr quint16 Mod2 = XCB_MOD_MASK_2;
    constexpr quint16 Mod3 = XCB_MOD_MASK_3;
    constexpr quint16 Mod4 = XCB_MOD_MASK_4;
    const quint32 shiftCtrl = hanapot::MOD_SHIFT | hanapot::MOD_CONTROL;

    QTest::newRow("Shift+Ctrl; CapsLock only")
        << shiftCtrl << Mod1 << QList<quint16>{Lock}
        << QList<quint16>{Shift | Control, Shift | Control | Lock};
    // The usual map: NumLock on Mod2, no ScrollLock modifier.
    QTest::newRow("Shift+Ctrl; CapsLock, NumLock")
        << shiftCtrl << Mod1 << QList<quint16>{Lock, Mod2}
        << QList<quint16>{Shift | Control, Shift | Control | Lock, Shift | Control | Mod2,
                          Shift | Control | Lock | Mod2};
    QTest::newRow("Ctrl+Alt; CapsLock, NumLock, ScrollLock")
        << quint32{hanapot::MOD_CONTROL | hanapot::MOD_ALT} << Mod1
        << QList<quint16>{Lock, Mod2, Mod3}
        << QList<quint16>{Control | Mod1,
                          Control | Mod1 | Lock,
                          Control | Mod1 | Mod2,
                          Control | Mod1 | Lock | Mod2,
                          Control | Mod1 | Mod3,
                          Control | Mod1 | Lock | Mod3,
                          Control | Mod1 | Mod2 | Mod3,
                          Control | Mod1 | Lock | Mod2 | Mod3};
    // Alt where the map puts it.
    QTest::newRow("Alt on Mod4") << quint32{hanapot::MOD_ALT} << Mod4 << QList<quint16>{Lock}
                                 << QList<quint16>{Mod4, Mod4 | Lock};
    QTest::newRow("no modifiers") << quint32{0} << Mod1 << QList<quint16>{Lock, Mod2}
                                  << QList<quint16>{0, Lock, Mod2, Lock | Mod2};
    // Two locks on one modifier count once; a lock on the key's own modifier changes nothing.
    QTest::newRow("NumLock and ScrollLock share Mod2")
        << shiftCtrl << Mod1 << QList<quint16>{Lock, Mod2, Mod2}
        << QList<quint16>{Shift | Control, Shift | Control | Lock, Shift | Control | Mod2,
                          Shift | Control | Lock | Mod2};
    QTest::newRow("NumLock on Alt's modifier")
        << quint32{hanapot::MOD_ALT} << Mod2 << QList<quint16>{Lock, Mod2}
        << QList<quint16>{Mod2, Mod2 | Lock};
}

void TestX11Keys::hotKeysAreGrabbedWithEveryLockVariant()
{
    QFETCH(quint32, hotKeyModifiers);
    QFETCH(quint16, alt);
    QFETCH(QList<quint16>, locks);
    QFETCH(QList<quint16>, variants);

    ModifierMasks masks;
    masks.alt = alt;
    masks.locks.assign(locks.begin(), locks.end());
    const std::uint16_t modifiers = masks.fromHotKey(hotKeyModifiers);
    std::vector<std::uint16_t> got = masks.withLocks(modifiers);
    std::vector<std::uint16_t> expected(variants.begin(), variants.end());
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
    // The key's own modifiers in every variant, and nothing but them and the locks.
    for (const std::uint16_t variant : got)
        QCOMPARE(variant & ~masks.lockBits(), modifiers & ~masks.lockBits());
}

void TestX11Keys::hotKeyIsTheKeyPressedOnEachLayout_data()
{
    // The key pressed, the modifiers held and what Qt reports for them; the field's text, and
    // the keycodes the hot key is grabbed on.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("keycode");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("grabbed");

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::newRow("us Ctrl+2") << u"us"_s << 11 << ctrl << int(Qt::Key_2) << u"Ctrl+2"_s
                               << QList<int>{11};
    QTest::newRow("us Shift+Ctrl+2")
        << u"us"_s << 11 << shiftCtrl << int(Qt::Key_At) << u"Shift+Ctrl+2"_s << QList<int>{11};
    QTest::newRow("us Shift+Ctrl+;")
        << u"us"_s << 47 << shiftCtrl << int(Qt::Key_Colon) << u"Shift+Ctrl+;"_s << QList<int>{47};
    QTest::newRow("us Ctrl+`") << u"us"_s << 49 << ctrl << int(Qt::Key_QuoteLeft) << u"Ctrl+`"_s
                               << QList<int>{49};
    QTest::newRow("us Ctrl+B") << u"us"_s << 56 << ctrl << int(Qt::Key_B) << u"Ctrl+B"_s
                               << QList<int>{56};
    QTest::newRow("jp Ctrl+@") << u"jp"_s << 34 << ctrl << int(Qt::Key_At) << u"Ctrl+@"_s
                               << QList<int>{34};
    QTest::newRow("jp Shift+Ctrl+@") << u"jp"_s << 34 << shiftCtrl << int(Qt::Key_QuoteLeft)
                                     << u"Shift+Ctrl+@"_s << QList<int>{34};
    QTest::newRow("jp Ctrl+:") << u"jp"_s << 48 << ctrl << int(Qt::Key_Colon) << u"Ctrl+:"_s
                               << QList<int>{48};
    QTest::newRow("jp Shift+Ctrl+2") << u"jp"_s << 11 << shiftCtrl << int(Qt::Key_QuoteDbl)
                                     << u"Shift+Ctrl+2"_s << QList<int>{11};
    QTest::newRow("jp Ctrl+^") << u"jp"_s << 21 << ctrl << int(Qt::Key_AsciiCircum) << u"Ctrl+^"_s
                               << QList<int>{21};
    QTest::newRow("jp Shift+Ctrl+;")
        << u"jp"_s << 47 << shiftCtrl << int(Qt::Key_Plus) << u"Shift+Ctrl+;"_s << QList<int>{47};
    QTest::newRow("jp Ctrl+[") << u"jp"_s << 35 << ctrl << int(Qt::Key_BracketLeft) << u"Ctrl+["_s
                               << QList<int>{35};
    // Both the yen key and the ro key type a backslash: either is the hot key.
    QTest::newRow("jp Ctrl+\\ on the ro key")
        << u"jp"_s << 97 << ctrl << int(Qt::Key_Backslash) << u"Ctrl+\\"_s << QList<int>{97, 132};
    QTest::newRow("jp Ctrl+B") << u"jp"_s << 56 << ctrl << int(Qt::Key_B) << u"Ctrl+B"_s
                               << QList<int>{56};
    // The keypad is known by what Qt reports, on any layout.
    QTest::newRow("jp Ctrl+keypad 1")
        << u"jp"_s << 87 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
        << int(Qt::Key_1) << u"Ctrl+1"_s << QList<int>{87};
}

void TestX11Keys::hotKeyIsTheKeyPressedOnEachLayout()
{
    QFETCH(QString, layout);
    QFETCH(int, keycode);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, qtKey);
    QFETCH(QList<int>, grabbed);

    const KeyboardMap &map = ::layout(layout);
    const int layoutKey =
        hanapot::platform::x11::layoutKeyOfKeycode(map, static_cast<xcb_keycode_t>(keycode));
    const hanapot::HotKeyCapture capture = hanapot::captureHotKey(qtKey, modifiers, layoutKey);
    QCOMPARE(capture.action, hanapot::HotKeyCapture::Action::Set);
    QTEST(hanapot::hotKeyText(capture.value), "text");
    const std::vector<xcb_keycode_t> codes =
        hanapot::platform::x11::hotKeyKeycodes(map, capture.value & 0xFFU);
    QCOMPARE(QList<int>(codes.begin(), codes.end()), grabbed);
}

void TestX11Keys::punctuationOnlyUnderShiftIsNotGrabbed_data()
{
    // A hot key read from the settings names a key by the symbol it types without Shift; a
    // layout where no key types it so has no such key.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("grabbed");

    QTest::newRow("us Ctrl+@") << u"us"_s << u"Ctrl+@"_s << QList<int>{};
    QTest::newRow("us Ctrl+:") << u"us"_s << u"Ctrl+:"_s << QList<int>{};
    QTest::newRow("jp Ctrl+`") << u"jp"_s << u"Ctrl+`"_s << QList<int>{};
    QTest::newRow("jp Ctrl+=") << u"jp"_s << u"Ctrl+="_s << QList<int>{};
    QTest::newRow("jp Ctrl+'") << u"jp"_s << u"Ctrl+'"_s << QList<int>{};
    // The keypad's digits are under NumLock.
    QTest::newRow("jp Ctrl+keypad 1") << u"jp"_s << QString() << QList<int>{87};
}

void TestX11Keys::punctuationOnlyUnderShiftIsNotGrabbed()
{
    QFETCH(QString, layout);
    QFETCH(QString, text);
    QFETCH(QList<int>, grabbed);

    const quint32 key = text.isEmpty() ? 0x61U : hanapot::textToShortCut(text) & 0xFFU;
    QVERIFY(key != 0);
    const std::vector<xcb_keycode_t> codes =
        hanapot::platform::x11::hotKeyKeycodes(::layout(layout), key);
    QCOMPARE(QList<int>(codes.begin(), codes.end()), grabbed);
}

QTEST_GUILESS_MAIN(TestX11Keys)
#include "tst_x11keys.moc"
