/*
 * Drives the list operations on a TItemList through Qt Test data rows: inserting a block at a
 * registration position, deleting the selected item after a question, moving the selection by
 * command or by drop, and whether the list buttons are enabled. Each test builds a fresh list with
 * fill from numbered(count) and a selected index, runs one operation, and compares the item texts
 * and the selected index with the row. Deletion talks to FakeMessages, which records every shown
 * message and returns a preset answer. Where a row leaves the items as they were, the insert, move
 * and drop tests expect the operation to report false, deriving that from the row itself.
 */
#include "common/fakemessages.h"
#include "core/listfixture.h"
#include "lists/listoperations.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::DeleteOutcome;
using hanapot::MoveDirection;
using hanapot::TItemList;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::fill;

namespace {

// Each item's text is its starting index, e.g. numbered(3) gives "0", "1", "2", so the expected
// rows show where every item moved; n of zero or less yields an empty list.
QStringList numbered(int n)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items.append(QString::number(i));
    return items;
}

} // namespace

class TestListOperations final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertAtRegistPos_data();
    void insertAtRegistPos();
    void deleteAsksAndReselects_data();
    void deleteAsksAndReselects();
    void deleteWithoutSelectionAsksNothing();
    void moves_data();
    void moves();
    void dropMovesSelectedAndKeepsScroll_data();
    void dropMovesSelectedAndKeepsScroll();
    void listButtons_data();
    void listButtons();
};

// From the rows: registPos 0 inserts at the top, 1 at the bottom, 2 above the selection and 3
// below it; with nothing selected both 2 and 3 insert at the top, and 4 or -1 insert nothing. In
// every row that inserts, the selection ends on the last inserted item, e.g. block x, y, z at the
// top gives index 2.
void TestListOperations::insertAtRegistPos_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("registPos");
    QTest::addColumn<QStringList>("block");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedAfter");

    const QStringList xyz{u"x"_s, u"y"_s, u"z"_s};
    QTest::newRow("top") << 3 << 1 << 0 << xyz
                         << QStringList{u"x"_s, u"y"_s, u"z"_s, u"0"_s, u"1"_s, u"2"_s} << 2;
    QTest::newRow("bottom") << 3 << 1 << 1 << xyz
                            << QStringList{u"0"_s, u"1"_s, u"2"_s, u"x"_s, u"y"_s, u"z"_s} << 5;
    // Six items with "4" selected: the block goes in at index 4, pushing "4" down, and the
    // selection lands on "z" at 4 + 3 - 1 = 6.
    QTest::newRow("above item 4") << 6 << 4 << 2 << xyz
                                  << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"x"_s,
                                                 u"y"_s, u"z"_s, u"4"_s, u"5"_s}
                                  << 6;
    QTest::newRow("below item 4") << 6 << 4 << 3 << xyz
                                  << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s,
                                                 u"x"_s, u"y"_s, u"z"_s, u"5"_s}
                                  << 7;
    QTest::newRow("below the last item")
        << 2 << 1 << 3 << QStringList{u"x"_s} << QStringList{u"0"_s, u"1"_s, u"x"_s} << 2;
    QTest::newRow("above, nothing selected") << 2 << -1 << 2 << QStringList{u"x"_s, u"y"_s}
                                             << QStringList{u"x"_s, u"y"_s, u"0"_s, u"1"_s} << 1;
    QTest::newRow("below, nothing selected")
        << 2 << -1 << 3 << QStringList{u"x"_s} << QStringList{u"x"_s, u"0"_s, u"1"_s} << 0;
    QTest::newRow("bottom of an empty list")
        << 0 << -1 << 1 << QStringList{u"x"_s} << QStringList{u"x"_s} << 0;
    QTest::newRow("unknown position")
        << 2 << 0 << 4 << QStringList{u"x"_s} << QStringList{u"0"_s, u"1"_s} << 0;
    QTest::newRow("negative position")
        << 2 << 0 << -1 << QStringList{u"x"_s} << QStringList{u"0"_s, u"1"_s} << 0;
    // An empty block counts as no insertion: the call reports false and the selection stays at 0.
    QTest::newRow("empty block") << 2 << 0 << 0 << QStringList{} << QStringList{u"0"_s, u"1"_s}
                                 << 0;
}

void TestListOperations::insertAtRegistPos()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, registPos);
    QFETCH(QStringList, block);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, numbered(count), selected);
    const bool inserted = hanapot::InsertAtRegistPos(list, block, registPos);
    // The expected return is derived: true exactly when the row's item count differs from count,
    // so the rows that insert nothing demand false.
    QCOMPARE(inserted, items.size() != count);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
}

// After deleting, the selection keeps its index, falls back to the new last item when the last one
// went, and becomes -1 when the list is empty; answering No changes nothing.
void TestListOperations::deleteAsksAndReselects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("first") << 3 << 0 << true << QStringList{u"1"_s, u"2"_s} << 0;
    QTest::newRow("middle") << 3 << 1 << true << QStringList{u"0"_s, u"2"_s} << 1;
    QTest::newRow("last") << 3 << 2 << true << QStringList{u"0"_s, u"1"_s} << 1;
    QTest::newRow("the only one") << 1 << 0 << true << QStringList{} << -1;
    QTest::newRow("answered No") << 3 << 1 << false << numbered(3) << 1;
}

void TestListOperations::deleteAsksAndReselects()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, yes);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, numbered(count), selected);
    FakeMessages messages;
    // Because numbered items carry their index as text, the quoted item in the question equals
    // selected, which is what the expected text below formats in.
    messages.setNextAnswer(yes ? UserMessages::Answer::Yes : UserMessages::Answer::No);
    const DeleteOutcome outcome = hanapot::deleteSelectedItem(list, messages);
    QCOMPARE(outcome, yes ? DeleteOutcome::Deleted : DeleteOutcome::Kept);
    // Exactly one question is shown, whether it is answered Yes or No.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.at(0).icon, UserMessages::Icon::Question);
    QCOMPARE(messages.shown.at(0).caption, u"Hanapot"_s);
    QCOMPARE(messages.shown.at(0).text, u"「%1」 を削除しますか？"_s.arg(selected));
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
}

void TestListOperations::deleteWithoutSelectionAsksNothing()
{
    TItemList list;
    // fill is called without a selected index here; the NothingSelected outcome relies on that
    // leaving no item selected.
    fill(list, numbered(2));
    FakeMessages messages;
    QCOMPARE(hanapot::deleteSelectedItem(list, messages), DeleteOutcome::NothingSelected);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(list.count(), 2);
}

// Up and Down swap the selected item with its neighbour, Top and Bottom carry it to an end, and
// the selection follows the item; e.g. "bottom" moves "1" from index 1 to 3, giving 0, 2, 3, 1.
void TestListOperations::moves_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<MoveDirection>("direction");
    QTest::addColumn<QStringList>("items"); // unchanged when the move is not possible
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("up") << 2 << MoveDirection::Up << QStringList{u"0"_s, u"2"_s, u"1"_s, u"3"_s}
                        << 1;
    QTest::newRow("down") << 1 << MoveDirection::Down << QStringList{u"0"_s, u"2"_s, u"1"_s, u"3"_s}
                          << 2;
    QTest::newRow("top") << 2 << MoveDirection::Top << QStringList{u"2"_s, u"0"_s, u"1"_s, u"3"_s}
                         << 0;
    QTest::newRow("bottom") << 1 << MoveDirection::Bottom
                            << QStringList{u"0"_s, u"2"_s, u"3"_s, u"1"_s} << 3;
    QTest::newRow("up from the first") << 0 << MoveDirection::Up << numbered(4) << 0;
    QTest::newRow("top from the first") << 0 << MoveDirection::Top << numbered(4) << 0;
    QTest::newRow("down from the last") << 3 << MoveDirection::Down << numbered(4) << 3;
    QTest::newRow("bottom from the last") << 3 << MoveDirection::Bottom << numbered(4) << 3;
    QTest::newRow("nothing selected") << -1 << MoveDirection::Down << numbered(4) << -1;
}

void TestListOperations::moves()
{
    QFETCH(int, selected);
    QFETCH(MoveDirection, direction);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, numbered(4), selected);
    // canMoveSelected is asked before moving, so it reflects the starting state and must agree
    // with what moveSelectedItem then reports.
    const bool possible = items != numbered(4);
    QCOMPARE(hanapot::canMoveSelected(list, direction), possible);
    QCOMPARE(hanapot::moveSelectedItem(list, direction), possible);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
}

// The moved item ends at index row: "down" lifts "1" from index 1 and puts it at 4, "up" puts "5"
// at 2; row -1, a drop below the last item, changes nothing.
void TestListOperations::dropMovesSelectedAndKeepsScroll_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("down") << 1 << 4 << QStringList{u"0"_s, u"2"_s, u"3"_s, u"4"_s, u"1"_s, u"5"_s}
                          << 4;
    QTest::newRow("up") << 5 << 2 << QStringList{u"0"_s, u"1"_s, u"5"_s, u"2"_s, u"3"_s, u"4"_s}
                        << 2;
    QTest::newRow("below the last item") << 1 << -1 << numbered(6) << 1;
    QTest::newRow("nothing selected") << -1 << 2 << numbered(6) << -1;
}

void TestListOperations::dropMovesSelectedAndKeepsScroll()
{
    QFETCH(int, selected);
    QFETCH(int, row);
    QFETCH(QStringList, items);
    QFETCH(int, selectedAfter);

    TItemList list;
    fill(list, numbered(6), selected);
    // Six rows with three visible, scrolled so row 2 is at the top; every row then checks that the
    // drop left this scroll position as it was, even when nothing moved.
    list.setVisibleRowCount(3);
    list.setTopIndex(2);
    QCOMPARE(hanapot::dropSelectedItem(list, row), items != numbered(6));
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedIndex(), selectedAfter);
    QCOMPARE(list.topIndex(), 2);
}

// The buttons need a selected item; an empty list has none.
void TestListOperations::listButtons_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("selected") << 2 << 1 << true;
    QTest::newRow("nothing selected") << 2 << -1 << false;
    QTest::newRow("empty") << 0 << -1 << false;
}

void TestListOperations::listButtons()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, enabled);

    TItemList list;
    fill(list, numbered(count), selected);
    QCOMPARE(hanapot::listButtonsEnabled(list), enabled);
}

QTEST_GUILESS_MAIN(TestListOperations)
#include "tst_listoperations.moc"
