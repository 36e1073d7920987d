/*
 * Qt Test cases for TItemList, a list model of text items with a selected index and a top (scroll)
 * index. Each case builds a list with the `fill` helper (items, plus a selection where one is
 * passed). Most cases then watch it with QAbstractItemModelTester and count its signals with
 * QSignalSpy. Data-driven cases pair a `_data` slot, which declares columns and rows, with a slot
 * of the same name that fetches one row per run.
 */
#include "core/itemlist.h"
#include "core/listfile.h"
#include "listfixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TItemList;
using hanapot::test::fill;

namespace {

// Four items, so valid indexes are 0 to 3 and 4 is the count.
const QStringList Abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};

} // namespace

// QTest runs every private slot; each `_data` slot feeds rows to its namesake.
class TestItemList final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertKeepsTheSelectedItem_data();
    void insertKeepsTheSelectedItem();
    void removeKeepsOrDropsTheSelection_data();
    void removeKeepsOrDropsTheSelection();
    void replaceKeepsTheSelection();
    void moveIsRemovalThenInsertion_data();
    void moveIsRemovalThenInsertion();
    void selectingOutsideSelectsNothing_data();
    void selectingOutsideSelectsNothing();
    void viewsCannotPickTheSelectionWhileRowsChange();
    void searchesIgnoreCaseOrNot_data();
    void searchesIgnoreCaseOrNot();
    void topIndexIsClamped();
    void setContentResetsSelectionAndScroll();
    void itemsKeepTheirFileBytes();
};

void TestItemList::insertKeepsTheSelectedItem_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedAfter");

    // Inserting at the selected row pushes the selected item down, so the selection follows it
    // from 2 to 3.
    QTest::newRow("at the selection") << 2 << 2 << QStringList{u"x"_s}
                                      << QStringList{u"a"_s, u"b"_s, u"x"_s, u"c"_s, u"d"_s} << 3;
    // A block of two inserted before the selection shifts it by two, from 1 to 3.
    QTest::newRow("before, a block")
        << 1 << 0 << QStringList{u"x"_s, u"y"_s}
        << QStringList{u"x"_s, u"y"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 3;
    // Insertion below the selection leaves the selected index alone.
    QTest::newRow("after") << 1 << 2 << QStringList{u"x"_s}
                           << QStringList{u"a"_s, u"b"_s, u"x"_s, u"c"_s, u"d"_s} << 1;
    QTest::newRow("nothing selected") << -1 << 0 << QStringList{u"x"_s}
                                      << QStringList{u"x"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s} << -1;
    // An index past the count (99 against 4 items) appends, so the selection at 3 stays.
    QTest::newRow("past the end appends")
        << 3 << 99 << QStringList{u"x"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"x"_s}
        << 3;
}

void TestItemList::insertKeepsTheSelectedItem()
{
    QFETCH(int, selected);
    QFETCH(int, at);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, Abcd, selected);
    // The tester checks that each row change the model reports matches its rows, and turns any
    // mismatch into a test failure.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &TItemList::rowsInserted);
    QSignalSpy changed(&list, &TItemList::itemsChanged);
    list.insertItems(at, texts);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
    // A block insertion must arrive as one rowsInserted and one itemsChanged, not one per item.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestItemList::removeKeepsOrDropsTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("countAfter");

    // Removing the selected row clears the selection instead of moving it to a neighbour.
    QTest::newRow("the selected item") << 2 << 2 << -1 << 3;
    // Removing row 0 shifts the selected item from 2 to 1.
    QTest::newRow("before the selection") << 2 << 0 << 1 << 3;
    QTest::newRow("after the selection") << 1 << 3 << 1 << 3;
    // Index 4 equals the count and is out of range, so nothing is removed.
    QTest::newRow("out of range") << 1 << 4 << 1 << 4;
}

void TestItemList::removeKeepsOrDropsTheSelection()
{
    QFETCH(int, selected);
    QFETCH(int, removed);
    QFETCH(int, selectedAfter);
    QFETCH(int, countAfter);

    TItemList list;
    fill(list, Abcd, selected);
    // The text is taken before the removal so that a surviving selection can be shown to still
    // name the same item.
    const QString selectedText = list.selectedItem();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.removeItem(removed);
    QCOMPARE(list.count(), countAfter);
    QCOMPARE(list.selectedIndex(), selectedAfter);
    if (selectedAfter >= 0)
        QCOMPARE(list.selectedItem(), selectedText);
}

// A replacement changes one row in place: dataChanged for that row only, one itemsChanged, and no
// selectionChanged.
void TestItemList::replaceKeepsTheSelection()
{
    TItemList list;
    fill(list, Abcd, 1);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changedRows(&list, &TItemList::dataChanged);
    QSignalSpy changed(&list, &TItemList::itemsChanged);
    QSignalSpy selection(&list, &TItemList::selectionChanged);

    list.replaceItem(1, u"B"_s);
    QCOMPARE(list.items(), (QStringList{u"a"_s, u"B"_s, u"c"_s, u"d"_s}));
    QCOMPARE(list.selectedIndex(), 1);
    QCOMPARE(changedRows.size(), 1);
    QCOMPARE(changedRows.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(selection.size(), 0);

    list.replaceItem(1, u"B"_s); // the same text changes nothing
    list.replaceItem(7, u"x"_s);
    // Neither the unchanged text nor the out-of-range index 7 may add an itemsChanged, so the
    // count stays at 1.
    QCOMPARE(changed.size(), 1);
}

void TestItemList::moveIsRemovalThenInsertion_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedAfter");

    // A move counts as a removal of the moved item, so moving the selected item clears the
    // selection.
    QTest::newRow("the selected item goes down")
        << 1 << 1 << 3 << QStringList{u"a"_s, u"c"_s, u"d"_s, u"b"_s} << -1;
    QTest::newRow("the selected item goes up")
        << 2 << 2 << 0 << QStringList{u"c"_s, u"a"_s, u"b"_s, u"d"_s} << -1;
    // Removing d (below b) leaves b at 1, then inserting at 0 pushes it to 2.
    QTest::newRow("another one passes it upwards")
        << 1 << 3 << 0 << QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s} << 2;
    // Removing a (above b) moves b to 0, and inserting at 2 lands below it, so 0 stays.
    QTest::newRow("another one passes it downwards")
        << 1 << 0 << 2 << QStringList{u"b"_s, u"c"_s, u"a"_s, u"d"_s} << 0;
    QTest::newRow("below it") << 1 << 2 << 3 << QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s} << 1;
}

void TestItemList::moveIsRemovalThenInsertion()
{
    QFETCH(int, selected);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, Abcd, selected);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy moved(&list, &TItemList::rowsMoved);
    QSignalSpy changed(&list, &TItemList::itemsChanged);
    list.moveItem(from, to);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
    // Views must see a single rowsMoved, not a removal plus an insertion.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestItemList::selectingOutsideSelectsNothing_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");

    // The three rows probe just outside each end of the valid range, including an empty list.
    QTest::newRow("0 in an empty list") << QStringList{} << 0;
    QTest::newRow("count") << Abcd << 4;
    QTest::newRow("below -1") << Abcd << -2;
}

void TestItemList::selectingOutsideSelectsNothing()
{
    QFETCH(QStringList, items);
    QFETCH(int, index);

    TItemList list;
    // A non-empty list starts with row 0 selected, so an invalid index must clear an existing
    // selection.
    fill(list, items, items.isEmpty() ? -1 : 0);
    list.setSelectedIndex(index);
    QCOMPARE(list.selectedIndex(), -1);
    QVERIFY(!list.hasSelection());
    QCOMPARE(list.selectedItem(), QString());
}

// A list view moves its current row to a neighbour when the current row is removed and reports
// that; bound to the list both ways, it must not overrule the list's own rule.
void TestItemList::viewsCannotPickTheSelectionWhileRowsChange()
{
    TItemList list;
    fill(list, Abcd, 2);
    // The selection model plays the part of a list view's current row.
    QItemSelectionModel view(&list);
    view.setCurrentIndex(list.index(2), QItemSelectionModel::ClearAndSelect);
    // View to list: a current row becomes the list's selection, and no current row becomes -1.
    connect(&view, &QItemSelectionModel::currentChanged, &list,
            [&list](const QModelIndex &current) {
                list.setSelectedIndex(current.isValid() ? current.row() : -1);
            });
    // List to view; the check skips a call that would set the index the view already has.
    connect(&list, &TItemList::selectionChanged, &view, [&](int index) {
        if (view.currentIndex() != list.index(index))
            view.setCurrentIndex(list.index(index), QItemSelectionModel::ClearAndSelect);
    });

    list.removeItem(2);
    QCOMPARE(list.selectedIndex(), -1);
    QVERIFY(!view.currentIndex().isValid());

    // Row 1 is selected, then an insertion at 0 must shift it to 2, and the view's current row
    // must follow.
    list.setSelectedIndex(1);
    list.insertItem(0, u"x"_s);
    QCOMPARE(list.selectedIndex(), 2);
    QCOMPARE(view.currentIndex().row(), 2);
}

void TestItemList::searchesIgnoreCaseOrNot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ignoringCase");
    QTest::addColumn<int>("exact");

    // Case-insensitive search returns the first match, "abc" at 0, while the exact search finds
    // "ABC" at 1.
    QTest::newRow("other case first") << u"ABC"_s << 0 << 1;
    QTest::newRow("exact first") << u"abc"_s << 0 << 0;
    // Full-width letters also match ignoring case: these find "ＸＹ" at 2, but not exactly.
    QTest::newRow("full-width letters") << u"ｘｙ"_s << 2 << -1;
    // Searches compare whole items, so a prefix finds nothing.
    QTest::newRow("part of an item") << u"ab"_s << -1 << -1;
    QTest::newRow("empty") << QString() << -1 << -1;
}

void TestItemList::searchesIgnoreCaseOrNot()
{
    QFETCH(QString, text);
    QFETCH(int, ignoringCase);
    QFETCH(int, exact);

    TItemList list;
    fill(list, {u"abc"_s, u"ABC"_s, u"ＸＹ"_s, u"(^_^)"_s});
    QCOMPARE(list.indexOfIgnoringCase(text), ignoringCase);
    // containsIgnoringCase must agree with indexOfIgnoringCase finding something.
    QCOMPARE(list.containsIgnoringCase(text), ignoringCase >= 0);
    QCOMPARE(list.indexOf(text), exact);
}

void TestItemList::topIndexIsClamped()
{
    TItemList list;
    fill(list, {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s});
    // With 10 items and 4 visible rows, the highest top index is 10 - 4 = 6.
    list.setVisibleRowCount(4);
    QSignalSpy top(&list, &TItemList::topIndexChanged);

    list.setTopIndex(9);
    QCOMPARE(list.topIndex(), 6); // the last item on the last visible row
    // Negative values clamp to 0.
    list.setTopIndex(-1);
    QCOMPARE(list.topIndex(), 0);
    list.setTopIndex(6);
    // Nine items are left, so the top of 6 is clamped to 9 - 4 = 5.
    list.removeItem(0);
    QCOMPARE(list.topIndex(), 5);
    // With 20 visible rows, every item fits, so the top must be 0.
    list.setVisibleRowCount(20);
    QCOMPARE(list.topIndex(), 0);
    // The five changes are 0→6, 6→0, 0→6, 6→5 and 5→0.
    QCOMPARE(top.size(), 5);
}

void TestItemList::setContentResetsSelectionAndScroll()
{
    TItemList list;
    fill(list, Abcd, 3);
    list.setTopIndex(2);
    QSignalSpy selection(&list, &TItemList::selectionChanged);
    QSignalSpy changed(&list, &TItemList::itemsChanged);
    // New content replaces the items and encoding, and must reset selection 3 and top 2 with one
    // signal each.
    list.setContent({{u"z"_s}, hanapot::TextEncoding::Utf8});
    QCOMPARE(list.items(), QStringList{u"z"_s});
    QCOMPARE(list.selectedIndex(), -1);
    QCOMPARE(list.topIndex(), 0);
    QCOMPARE(list.content().encoding, hanapot::TextEncoding::Utf8);
    QCOMPARE(selection.size(), 1);
    QCOMPARE(changed.size(), 1);
}

// Items loaded from a file keep their file bytes through moves, insertions and removals, while new
// or edited items are encoded afresh when written.
void TestItemList::itemsKeepTheirFileBytes()
{
    // Second codes: written afresh, each of these would take the code Windows prefers.
    TItemList list;
    list.setContent(hanapot::parseListFile("\xed\x40\r\n\xfa\x58\r\nold\r\n\x87\x90\r\n"_ba));
    QCOMPARE(list.items(), (QStringList{u"纊"_s, u"㈱"_s, u"old"_s, u"≒"_s}));
    // Traced: the move gives [㈱,old,≒,纊], the insertion [㈱,new,old,≒,纊], the edit
    // [㈱,new,edited,≒,纊], and removing row 0 gives the expected list.
    list.moveItem(0, 3);
    list.insertItem(1, u"new"_s);
    list.replaceItem(2, u"edited"_s);
    list.replaceItem(3, u"≒"_s); // no change at all
    list.removeItem(0);
    QCOMPARE(list.items(), (QStringList{u"new"_s, u"edited"_s, u"≒"_s, u"纊"_s}));
    QCOMPARE(hanapot::formatListFile(list.content()),
             "new\r\nedited\r\n\x87\x90\r\n\xed\x40\r\n"_ba);

    // An edit that comes back to the same text is an edit: the item is encoded afresh.
    list.replaceItem(2, u"≒!"_s);
    // The item's kept bytes were dropped by the first replacement, so returning to the same text
    // does not bring them back.
    list.replaceItem(2, u"≒"_s);
    QCOMPARE(hanapot::formatListFile(list.content()),
             "new\r\nedited\r\n\x81\xe0\r\n\xed\x40\r\n"_ba);

    // Clearing drops every item's bytes, so a re-added item is written in the encoder's form, not
    // the file's.
    list.clear();
    list.appendItem(u"纊"_s);
    QCOMPARE(hanapot::formatListFile(list.content()), "\xfa\x5c\r\n"_ba);
}

// Runs every slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestItemList)
#include "tst_itemlist.moc"
