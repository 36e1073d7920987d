/*
 * Tests the hot-key field's decision for each key press. Each row of capture_data gives a Qt key
 * code and a modifier set to hanapot::captureHotKey, then checks the Action it returns and the
 * text hanapot::hotKeyText makes of the captured value. The rows cover keys that Shift turns into
 * another character, punctuation of a Japanese layout, keypad keys, keys that may stand alone,
 * refused keys, and the keys left to the dialog or ignored. everyCapturedKeyHasAName walks two
 * ranges of Qt key codes through virtualKeyForQtKey and keyName, so that every key the field can
 * take also has a name to show.
 */
#include "core/shortcut.h"
#include "popup/hotkeycapture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::HotKeyCapture;
using Action = hanapot::HotKeyCapture::Action;

// QTest needs this before Action can be stored in a data column with addColumn<Action> and
// compared with QTEST.
Q_DECLARE_METATYPE(Action)

class TestHotKeyCapture final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs capture_data with capture by the _data suffix and runs capture once for each
    // row.
    void capture_data();
    void capture();
    void everyCapturedKeyHasAName();
};

void TestHotKeyCapture::capture_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("text"); // the value as the field shows it

    // Named modifier sets, so a row can combine them with |, as in shift | ctrl for Shift+Ctrl+B.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

    // The text names the modifiers in the order Shift, Ctrl, Alt and then the key. The flags form
    // a bitmask, so the order in which a row ors them does not matter.
    QTest::newRow("Shift+Ctrl+B") << int(Qt::Key_B) << (shift | ctrl) << Action::Set
                                  << u"Shift+Ctrl+B"_s;
    QTest::newRow("Alt+F") << int(Qt::Key_F) << alt << Action::Set << u"Alt+F"_s;
    QTest::newRow("all three") << int(Qt::Key_Space) << (shift | ctrl | alt) << Action::Set
                               << u"Shift+Ctrl+Alt+Space"_s;
    // Shift turns the key 1 into "!": the hot key is still the key 1.
    QTest::newRow("Shift+Ctrl+1 arrives as !")
        << int(Qt::Key_Exclam) << (shift | ctrl) << Action::Set << u"Shift+Ctrl+1"_s;
    // This works like the row above: the key arrives as ':' with Shift held, and the text keeps
    // Shift and names the unshifted ';' key.
    QTest::newRow("Shift+Ctrl+; arrives as :")
        << int(Qt::Key_Colon) << (shift | ctrl) << Action::Set << u"Shift+Ctrl+;"_s;
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << Action::Set << u"Ctrl+["_s;
    // Without Shift, Qt reports what the key itself types on the user's layout: the keys of a
    // Japanese keyboard that a US one has only under Shift are named as they are.
    QTest::newRow("Ctrl+@ of a Japanese keyboard")
        << int(Qt::Key_At) << ctrl << Action::Set << u"Ctrl+@"_s;
    QTest::newRow("Ctrl+: of a Japanese keyboard")
        << int(Qt::Key_Colon) << ctrl << Action::Set << u"Ctrl+:"_s;
    QTest::newRow("Alt+^ of a Japanese keyboard")
        << int(Qt::Key_AsciiCircum) << alt << Action::Set << u"Alt+^"_s;
    // The same Key_At that Ctrl+@ accepts is refused here, because with no modifier it only types.
    // A refused capture shows the same text as an empty value.
    QTest::newRow("@ alone types") << int(Qt::Key_At) << none << Action::Refuse << u"なし"_s;
    // The keypad flag does not stop a keypad key that has Ctrl. The digit 5 is named plain "5",
    // while the keypad asterisk is named "Num *".
    QTest::newRow("Ctrl+keypad 5")
        << int(Qt::Key_5) << (ctrl | keypad) << Action::Set << u"Ctrl+5"_s;
    QTest::newRow("Ctrl+keypad *")
        << int(Qt::Key_Asterisk) << (ctrl | keypad) << Action::Set << u"Ctrl+Num *"_s;
    // Tab, Esc and Backspace are hot keys when a modifier is held. Without one, they fall under
    // the Clear and PassOn rows further down.
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << Action::Set << u"Ctrl+Tab"_s;
    QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << ctrl << Action::Set << u"Ctrl+Esc"_s;
    // Some keys have short names in the text: Backspace shows as "BkSp", and Insert further down
    // shows as "Ins".
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << Action::Set << u"Alt+BkSp"_s;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << Action::Set << u"Ctrl+Left"_s;
    // Keys that type nothing may stand alone.
    QTest::newRow("F5 alone") << int(Qt::Key_F5) << none << Action::Set << u"F5"_s;
    QTest::newRow("Shift+F12") << int(Qt::Key_F12) << shift << Action::Set << u"Shift+F12"_s;
    // Key_F24 is also the upper end of the second loop in everyCapturedKeyHasAName.
    QTest::newRow("F24") << int(Qt::Key_F24) << none << Action::Set << u"F24"_s;
    QTest::newRow("Pause alone") << int(Qt::Key_Pause) << none << Action::Set << u"Pause"_s;
    QTest::newRow("Insert alone") << int(Qt::Key_Insert) << none << Action::Set << u"Ins"_s;
    // A key that types or moves the cursor would be lost to every program.
    QTest::newRow("a letter alone") << int(Qt::Key_A) << none << Action::Refuse << u"なし"_s;
    QTest::newRow("Shift+letter") << int(Qt::Key_A) << shift << Action::Refuse << u"なし"_s;
    QTest::newRow("a digit alone") << int(Qt::Key_7) << none << Action::Refuse << u"なし"_s;
    // Shift is the only modifier here, so "!" still counts as a typed key and is refused, unlike
    // Shift+Ctrl+1 above.
    QTest::newRow("Shift+1 arrives as !")
        << int(Qt::Key_Exclam) << shift << Action::Refuse << u"なし"_s;
    QTest::newRow("Space alone") << int(Qt::Key_Space) << none << Action::Refuse << u"なし"_s;
    QTest::newRow("an arrow alone") << int(Qt::Key_Down) << none << Action::Refuse << u"なし"_s;
    // Shift does not make a cursor or editing key usable, unlike Shift+F12 above.
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << Action::Refuse << u"なし"_s;
    QTest::newRow("a keypad digit alone")
        << int(Qt::Key_3) << keypad << Action::Refuse << u"なし"_s;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << Action::Refuse << u"なし"_s;
    // With Meta held the capture is refused, even though Ctrl and a letter would be accepted on
    // their own.
    QTest::newRow("the Windows key held")
        << int(Qt::Key_A) << (ctrl | Qt::MetaModifier) << Action::Refuse << u"なし"_s;
    // Ctrl would normally make this key acceptable, but a key that has no name is refused, so the
    // field never holds a value it cannot show.
    QTest::newRow("a key without a name")
        << int(Qt::Key_Henkan) << ctrl << Action::Refuse << u"なし"_s;
    // Clearing, and the dialog's own keys.
    QTest::newRow("Backspace clears")
        << int(Qt::Key_Backspace) << none << Action::Clear << u"なし"_s;
    QTest::newRow("Delete clears") << int(Qt::Key_Delete) << none << Action::Clear << u"なし"_s;
    // PassOn leaves the key to the dialog. The field takes nothing, and its value stays empty.
    QTest::newRow("Escape is the dialog's")
        << int(Qt::Key_Escape) << none << Action::PassOn << u"なし"_s;
    QTest::newRow("Enter is the dialog's")
        << int(Qt::Key_Return) << none << Action::PassOn << u"なし"_s;
    QTest::newRow("keypad Enter too")
        << int(Qt::Key_Enter) << keypad << Action::PassOn << u"なし"_s;
    // Tab and Backtab without Ctrl are passed on, so focus can still leave the field.
    QTest::newRow("Tab moves on") << int(Qt::Key_Tab) << none << Action::PassOn << u"なし"_s;
    QTest::newRow("Shift+Tab moves back")
        << int(Qt::Key_Backtab) << shift << Action::PassOn << u"なし"_s;
    // A modifier key pressed by itself is neither set nor refused: it gives Ignore and leaves the
    // value empty.
    QTest::newRow("Ctrl held alone") << int(Qt::Key_Control) << ctrl << Action::Ignore << u"なし"_s;
    QTest::newRow("Shift held alone") << int(Qt::Key_Shift) << shift << Action::Ignore << u"なし"_s;
}

void TestHotKeyCapture::capture()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    // captureHotKey takes a key code and a modifier set, not an event, so the test needs no
    // widget.
    const HotKeyCapture capture = hanapot::captureHotKey(key, modifiers);
    QTEST(capture.action, "action");
    // The value is checked through hotKeyText, so a refused, cleared, passed-on or ignored capture
    // must give the same text as an empty value.
    QTEST(hanapot::hotKeyText(capture.value), "text");
}

// Whatever the field takes, it can show, and the registration finds a key for it.
void TestHotKeyCapture::everyCapturedKeyHasAName()
{
    // This covers the printable range from Key_Space to Key_AsciiTilde. Each code is asked for
    // both without and with the keypad flag, because the flag can map a code to a different
    // virtual key.
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
        for (const bool keypad : {false, true}) {
            const int virtualKey = hanapot::virtualKeyForQtKey(key, keypad);
            // A result of 0 means the code has no virtual key. Only codes that do map must have a
            // name, and the failure message gives the Qt key code.
            if (virtualKey != 0)
                QVERIFY2(!hanapot::keyName(virtualKey).isEmpty(), qPrintable(QString::number(key)));
        }
    }
    // The second range, from Key_Escape to Key_F24, holds the editing, cursor, lock, modifier and
    // function keys. It is asked only without the keypad flag.
    for (int key = Qt::Key_Escape; key <= Qt::Key_F24; ++key) {
        const int virtualKey = hanapot::virtualKeyForQtKey(key, false);
        if (virtualKey != 0)
            QVERIFY2(!hanapot::keyName(virtualKey).isEmpty(), qPrintable(QString::number(key)));
    }
}

// A QCoreApplication is enough, because nothing in this file makes a widget.
QTEST_GUILESS_MAIN(TestHotKeyCapture)
#include "tst_hotkeycapture.moc"
