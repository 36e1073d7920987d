/*
 * Checks the menu and button states computed from a tab index, a list's selection and a few flags,
 * for the main popup menu, the add submenu and the history list. Each test turns every entry's
 * MenuEntryState into "on", "off" or "hidden" with show and compares one row of such strings, so a
 * data row states a whole menu at once, in the column order given above each expected column.
 */
#include "core/listfixture.h"
#include "lists/menustates.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::MainMenuState;
using hanapot::MenuEntryState;
using hanapot::TItemList;
using hanapot::test::fill;

namespace {

// An entry's state as a short string: "on", "off" or "hidden".
QString show(const MenuEntryState &e)
{
    // Visibility is tested first, so a hidden entry reads "hidden" whatever its enabled flag.
    return !e.visible ? u"hidden"_s : e.enabled ? u"on"_s : u"off"_s;
}

} // namespace

class TestMenuStates final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pmMain_data();
    void pmMain();
    void pmMainFollowsButtonsAndClipboard();
    void pmAdd_data();
    void pmAdd();
    void pmHistory_data();
    void pmHistory();
};

// From the rows: on the favourites tab (0) favoriteAdd and sep1 are hidden, on the kaomoji tab (1)
// they show, with sep1 on even without a selection. Every other entry needs a selection; up and
// iUp go off on the first item, down and iDown on the last.
void TestMenuStates::pmMain_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("selected");
    // autoPaste copy favoriteAdd sep1 popupMenuAdd move up iUp down iDown
    QTest::addColumn<QStringList>("expected");

    const QString on = u"on"_s, off = u"off"_s, hidden = u"hidden"_s;
    QTest::newRow("favourites, nothing selected")
        << 0 << -1 << QStringList{off, off, hidden, hidden, off, off, off, off, off, off};
    QTest::newRow("favourites, first of three")
        << 0 << 0 << QStringList{on, on, hidden, hidden, on, on, off, off, on, on};
    QTest::newRow("kaomoji, nothing selected")
        << 1 << -1 << QStringList{off, off, off, on, off, off, off, off, off, off};
    QTest::newRow("kaomoji, middle of three")
        << 1 << 1 << QStringList{on, on, on, on, on, on, on, on, on, on};
    QTest::newRow("kaomoji, last of three")
        << 1 << 2 << QStringList{on, on, on, on, on, on, on, on, off, off};
}

void TestMenuStates::pmMain()
{
    QFETCH(int, tab);
    QFETCH(int, selected);
    QFETCH(QStringList, expected);

    TItemList list;
    fill(list, {u"a"_s, u"b"_s, u"c"_s}, selected);
    // The three boolean arguments stay false in every row, so only the tab and the selection vary
    // here.
    const MainMenuState s = hanapot::pmMainState(tab, list, false, false, false);
    const QStringList actual{show(s.mnuAutoPaste), show(s.mnuCopy),         show(s.mnuFavoriteAdd),
                             show(s.mnuSep1),      show(s.mnuPopupMenuAdd), show(s.mnuMove),
                             show(s.mnuUp),        show(s.mnuIUp),          show(s.mnuDown),
                             show(s.mnuIDown)};
    QCOMPARE(actual, expected);
}

void TestMenuStates::pmMainFollowsButtonsAndClipboard()
{
    // Both values of flag are tried with delete set opposite to edit, so Edit, Delete and ClipAdd
    // each follow their own input rather than a shared one; all stay visible and Add is always
    // enabled. The braces list enabled first, then visible, as the button wrapping in pmHistory
    // also relies on.
    for (bool flag : {false, true}) {
        const MainMenuState s = hanapot::pmMainState({.tabIndex = 1,
                                                      .selected = 0,
                                                      .count = 1,
                                                      .editEnabled = flag,
                                                      .deleteEnabled = !flag,
                                                      .clipboardHasText = flag});
        QCOMPARE(s.mnuEdit, (MenuEntryState{flag, true}));
        QCOMPARE(s.mnuDelete, (MenuEntryState{!flag, true}));
        QCOMPARE(s.mnuClipAdd, (MenuEntryState{flag, true}));
        QCOMPARE(s.mnuAdd, (MenuEntryState{true, true}));
    }
}

// The add submenu: addSub is always on, clipAddSub follows the clipboard, favoriteAddSub and
// popupMenuAddSub need a selection, and on favourites sep3 and favoriteAddSub are hidden.
void TestMenuStates::pmAdd_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("clipboard");
    // addSub clipAddSub sep3 favoriteAddSub popupMenuAddSub
    QTest::addColumn<QStringList>("expected");

    const QString on = u"on"_s, off = u"off"_s, hidden = u"hidden"_s;
    QTest::newRow("favourites, selected")
        << 0 << true << false << QStringList{on, off, hidden, hidden, on};
    QTest::newRow("favourites, nothing selected, clipboard text")
        << 0 << false << true << QStringList{on, on, hidden, hidden, off};
    QTest::newRow("kaomoji, selected") << 1 << true << true << QStringList{on, on, on, on, on};
    QTest::newRow("kaomoji, nothing selected")
        << 1 << false << false << QStringList{on, off, on, off, off};
}

void TestMenuStates::pmAdd()
{
    QFETCH(int, tab);
    QFETCH(bool, selected);
    QFETCH(bool, clipboard);
    QFETCH(QStringList, expected);

    // Unlike pmMainState, pmAddState takes the selection as a plain flag, not a list.
    const hanapot::AddMenuState s = hanapot::pmAddState(tab, selected, clipboard);
    const QStringList actual{show(s.mnuAddSub), show(s.mnuClipAddSub), show(s.mnuSep3),
                             show(s.mnuFavoriteAddSub), show(s.mnuPopupMenuAddSub)};
    QCOMPARE(actual, expected);
}

void TestMenuStates::pmHistory_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    // buttons: delete allDelete; menu: autoPaste copy delete allDelete
    QTest::addColumn<QStringList>("expected");

    const QString on = u"on"_s, off = u"off"_s;
    const QStringList two{u"a"_s, u"b"_s};
    QTest::newRow("selected") << two << 0 << QStringList{on, on, on, on, on, on};
    QTest::newRow("last selected") << two << 1 << QStringList{on, on, on, on, on, on};
    // A press below the last row selects nothing: only what needs a selection goes off.
    QTest::newRow("press below the last row")
        << two << -1 << QStringList{off, on, off, off, off, on};
    // An empty list turns everything off, including both all-delete entries that a selection alone
    // does not need.
    QTest::newRow("empty") << QStringList{} << -1 << QStringList{off, off, off, off, off, off};
}

void TestMenuStates::pmHistory()
{
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(QStringList, expected);

    TItemList history;
    fill(history, items, selected);
    const hanapot::HistoryButtonsState b = hanapot::historyButtonsState(history);
    const hanapot::HistoryMenuState m = hanapot::pmHistoryState(history);
    // The history buttons carry only an enabled flag, so each is wrapped as a visible entry to
    // reuse show.
    const QStringList actual{show({b.sbDelete3, true}),   show({b.sbHistoryAllDelete, true}),
                             show(m.mnuAutoPasteHistory), show(m.mnuCopyHistory),
                             show(m.mnuHistoryDelete),    show(m.mnuHitstoryAllDelete)};
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestMenuStates)
#include "tst_menustates.moc"
