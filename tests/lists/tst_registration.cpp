/*
 * Tests the registration paths that add text to the lists: splitting clipboard text into lines,
 * registering those lines into the list behind a tab, and copying the selected item of one list
 * into favourites or the popup menu. ItemTarget::forTab chooses the list from the tab index and
 * carries the genre name used in notices. FakeMessages records every notice, so each test compares
 * the exact texts reported for the lines or items that were skipped.
 */
#include "common/fakemessages.h"
#include "core/listfixture.h"
#include "lists/listoperations.h"
#include "lists/newitems.h"
#include "lists/registration.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::ItemTarget;
using hanapot::TItemList;
using hanapot::test::FakeMessages;
using hanapot::test::fill;

class TestRegistration final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitLines_data();
    void splitLines();
    void clipboard_data();
    void clipboard();
    void clipboardOnAnotherTabRegistersNothing();
    void intoFavorites_data();
    void intoFavorites();
    void intoPopupMenu();
};

// Each of CR LF, LF and CR ends a line; a final break adds no empty line, LF followed by CR counts
// as two breaks, and the text stops at the first NUL.
void TestRegistration::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("mixed breaks") << u"a\r\nb\nc\rd"_s
                                  << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("final break adds nothing") << u"a\r\n"_s << QStringList{u"a"_s};
    QTest::newRow("empty lines") << u"\r\n\n\ra"_s
                                 << QStringList{QString(), QString(), QString(), u"a"_s};
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("NUL ends the text") << u"a\nb\0c"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestRegistration::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(hanapot::splitLines(text), lines);
}

void TestRegistration::clipboard_data()
{
    QTest::addColumn<bool>("kaomoji");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("registPos");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("notices");

    // Clipboard a, b, a into favourites b, c at the bottom: the second "a" is cut as a repeat and
    // "b" is already there, so only "a" is appended and selected at index 2, with one notice for
    // each skipped line.
    QTest::newRow("repeat and favourite")
        << false << QStringList{u"b"_s, u"c"_s} << int(hanapot::rpListBottom) << u"a\r\nb\r\na"_s
        << QStringList{u"b"_s, u"c"_s, u"a"_s} << 2
        << QStringList{u"「a」 は\r\n\r\n重複していたため自動的にカットしました。"_s,
                       u"「b」 は\r\n\r\nすでにお気に入りに登録されています。"_s};
    // Duplicates are matched without regard to case ("X" against "x"), and the kaomoji notice
    // names the genre passed to forTab.
    QTest::newRow("all in the kaomoji list")
        << true << QStringList{u"x"_s, u"y"_s} << int(hanapot::rpListTop) << u"X\ny\nx\n"_s
        << QStringList{u"x"_s, u"y"_s} << 0
        << QStringList{u"「X」 は \r\n\r\nすでに喜びに登録されています。"_s,
                       u"「y」 は \r\n\r\nすでに喜びに登録されています。"_s};
    // Empty lines are not registered; "-" and "q" go in below the selected "x" and the selection
    // ends on "q".
    QTest::newRow("dash is ordinary, no empty item at the end")
        << true << QStringList{u"x"_s} << int(hanapot::rpBelowSelected) << u"-\n\nq\n"_s
        << QStringList{u"x"_s, u"-"_s, u"q"_s} << 2 << QStringList{};
}

void TestRegistration::clipboard()
{
    QFETCH(bool, kaomoji);
    QFETCH(QStringList, items);
    QFETCH(int, registPos);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, itemsAfter);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, notices);

    TItemList favorites;
    TItemList kaomojiList;
    // Only the tested tab's list is filled, with its first item selected, which is where
    // rpBelowSelected inserts after.
    fill(kaomoji ? kaomojiList : favorites, items, 0);
    FakeMessages messages;
    const ItemTarget target =
        ItemTarget::forTab(kaomoji ? 1 : 0, favorites, kaomojiList, u"喜び"_s);
    const bool changed = hanapot::registerClipboardText(clipboard, target, registPos, messages);
    QCOMPARE(changed, itemsAfter != items);
    QCOMPARE(messages.texts(), notices);
    const TItemList &list = kaomoji ? kaomojiList : favorites;
    QCOMPARE(list.items(), itemsAfter);
    QCOMPARE(list.selectedIndex(), selectedAfter);
}

void TestRegistration::clipboardOnAnotherTabRegistersNothing()
{
    TItemList favorites;
    TItemList kaomoji;
    FakeMessages messages;
    // Tab 3 maps to neither list handed to forTab.
    const ItemTarget target = ItemTarget::forTab(3, favorites, kaomoji, u"g"_s);
    // Another tab still saves and refreshes as the command always does when it got so far.
    QVERIFY(hanapot::registerClipboardText(u"a\na"_s, target, 0, messages));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(favorites.isEmpty() && kaomoji.isEmpty());
}

// The kaomoji list is "A", "(^_^)"; "A" matches the favourite "a" regardless of case, and the
// notice quotes the kaomoji's own text. When nothing is added, the favourites' selection stays at
// -1.
void TestRegistration::intoFavorites_data()
{
    QTest::addColumn<int>("kaomojiSelected");
    QTest::addColumn<QStringList>("favoritesAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("notices");

    // The favourites hold "a" and "b" with nothing selected; registration is below the selection.
    QTest::newRow("new, nothing selected: the top")
        << 1 << QStringList{u"(^_^)"_s, u"a"_s, u"b"_s} << 0 << QStringList{};
    QTest::newRow("already a favourite")
        << 0 << QStringList{u"a"_s, u"b"_s} << -1
        << QStringList{u"「A」 は\r\n\r\nすでにお気に入りに登録されています。"_s};
    QTest::newRow("no kaomoji selected")
        << -1 << QStringList{u"a"_s, u"b"_s} << -1 << QStringList{};
}

void TestRegistration::intoFavorites()
{
    QFETCH(int, kaomojiSelected);
    QFETCH(QStringList, favoritesAfter);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, notices);

    TItemList kaomoji;
    TItemList favorites;
    fill(kaomoji, {u"A"_s, u"(^_^)"_s}, kaomojiSelected);
    fill(favorites, {u"a"_s, u"b"_s});
    FakeMessages messages;
    const bool added =
        hanapot::registerIntoFavorites(kaomoji, favorites, hanapot::rpBelowSelected, messages);
    // added is expected exactly when the favourites grew to three items.
    QCOMPARE(added, favoritesAfter.size() == 3);
    QCOMPARE(messages.texts(), notices);
    QCOMPARE(favorites.items(), favoritesAfter);
    QCOMPARE(favorites.selectedIndex(), selectedAfter);
    QCOMPARE(kaomoji.count(), 2); // the kaomoji stays in its genre
}

void TestRegistration::intoPopupMenu()
{
    TItemList source;
    TItemList popup;
    fill(source, {u"Abc"_s, u"new"_s}, 1);
    fill(popup, {u"aBC"_s, u"----- (セパレータ) -----"_s}, 0);
    FakeMessages messages;

    // "new" goes to the bottom, after the separator, even though the popup's first item is
    // selected, and that selection is left at 0.
    QVERIFY(hanapot::registerIntoPopupMenu(source, popup, messages));
    QCOMPARE(popup.items(), (QStringList{u"aBC"_s, u"----- (セパレータ) -----"_s, u"new"_s}));
    QCOMPARE(popup.selectedIndex(), 0);

    source.setSelectedIndex(0);
    // "Abc" matches "aBC" regardless of case, so it is refused with one notice and the popup keeps
    // three items.
    QVERIFY(!hanapot::registerIntoPopupMenu(source, popup, messages));
    QCOMPARE(messages.texts(),
             QStringList{u"「Abc」 は\r\n\r\nすでにポップアップメニューに登録されています。"_s});
    QCOMPARE(popup.count(), 3);

    source.setSelectedIndex(-1);
    // With no source item selected the call fails without any further notice, so the count of
    // shown messages stays at one.
    QVERIFY(!hanapot::registerIntoPopupMenu(source, popup, messages));
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
