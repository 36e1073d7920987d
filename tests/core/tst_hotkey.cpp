#include "core/hotkey.h"
#include "core/shortcut.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::HotKeyArgs;
using hanapot::MOD_ALT;
using hanapot::MOD_CONTROL;
using hanapot::MOD_SHIFT;

class TestHotKey final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortCutToHotKey_data();
    void shortCutToHotKey();
    void atomIdIsANamedIdOfTheName_data();
    void atomIdIsANamedIdOfTheName();
};

void TestHotKey::shortCutToHotKey_data()
{
    QTest::addColumn<hanapot::TShortCut>("shortCut");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint32>("modifiers");

    QTest::newRow("default") << hanapot::textToShortCut(u"Shift+Ctrl+B") << 0x42u
                             << (MOD_SHIFT | MOD_CONTROL);
    QTest::newRow("Alt alone") << hanapot::textToShortCut(u"Alt+F12") << 0x7Bu << MOD_ALT;
    QTest::newRow("all three") << hanapot::textToShortCut(u"Shift+Ctrl+Alt+Space") << 0x20u
                               << (MOD_SHIFT | MOD_CONTROL | MOD_ALT);
    QTest::newRow("Ctrl alone") << hanapot::textToShortCut(u"Ctrl+Ins") << 0x2Du << MOD_CONTROL;
    QTest::newRow("no modifier") << hanapot::textToShortCut(u"F9") << 0x78u << 0u;
    // Bits between the key byte and the modifiers stay with the key, as the registration gets it.
    QTest::newRow("bits above the key byte")
        << hanapot::TShortCut{0x5042} << 0x1042u << MOD_CONTROL;
    QTest::newRow("unreadable text: nothing to register")
        << hanapot::textToShortCut(u"Shift+Ctrl+Q!") << 0u << 0u;
}

void TestHotKey::shortCutToHotKey()
{
    QFETCH(hanapot::TShortCut, shortCut);
    QFETCH(quint32, key);
    QFETCH(quint32, modifiers);
    QCOMPARE(hanapot::ShortCutToHotKey(shortCut), (HotKeyArgs{key, modifiers}));
}

void TestHotKey::atomIdIsANamedIdOfTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sameId");
    QTest::addColumn<QString>("otherId");

    QTest::newRow("the hot key's")
        << hanapot::HotKeyAtomName.toString() << u"HANAPOTHOTKEY"_s << u"HanapotHotKey2"_s;
    QTest::newRow("one letter") << u"a"_s << u"A"_s << u"b"_s;
    QTest::newRow("empty") << QString() << QString() << u" "_s;
    QTest::newRow("Japanese") << u"花ぽっと"_s << u"花ぽっと"_s << u"花ポット"_s;
}

// The id is a named id (0xC000 and up, never one of the small numbered ids), the same for the
// name in any case, in every run, and not the id of a neighbouring name.
void TestHotKey::atomIdIsANamedIdOfTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, sameId);
    QFETCH(QString, otherId);

    const int id = hanapot::hotKeyAtom(name);
    QVERIFY2(id >= 0xC000 && id <= 0xFFFF, qPrintable(QString::number(id, 16)));
    QCOMPARE(hanapot::hotKeyAtom(sameId), id);
    QVERIFY(hanapot::hotKeyAtom(otherId) != id);
}

QTEST_APPLESS_MAIN(TestHotKey)
#include "tst_hotkey.moc"
