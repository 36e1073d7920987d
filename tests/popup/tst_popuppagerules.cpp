/*
 * Qt Test suite that replays scripted commands against the popup-menu item editor and the genre
 * picker page, then checks list contents, selection, button states and messages shown. Each
 * data-driven test builds a TItemList, or a GenrePickerPage from two string lists, runs the row's
 * commands in order, and compares the final state with the row's expected columns. FakeMessages
 * records every message the code shows and returns the answer set by setNextAnswer. Button states
 * are compared as five-letter strings from the letters helpers, so one column states all five
 * buttons at once.
 */
#include "common/fakemessages.h"
#include "core/listfixture.h"
#include "lists/itemmessages.h"
#include "popup/popuppagerules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::GenrePickerButtons;
using hanapot::GenrePickerPage;
using hanapot::PopupItemEditor;
using hanapot::PopupListButtons;
using hanapot::TItemList;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::fill;

namespace {

// The five buttons as letters, '-' for a disabled one: 編集 E, 削除 D, 全て削除 A, 上へ U,
// 下へ W.
QString letters(const PopupListButtons &b)
{
    // Letter order is fixed so expected strings in the data rows read position by position; for
    // example, only edit and up enabled gives "E--U-".
    return QString() + (b.edit ? u'E' : u'-') + (b.del ? u'D' : u'-') +
           (b.allDelete ? u'A' : u'-') + (b.up ? u'U' : u'-') + (b.down ? u'W' : u'-');
}

// The picker's buttons the same way: 追加 A, 削除 D, 全て削除 X, 上へ U, 下へ W.
QString letters(const GenrePickerButtons &b)
{
    // For example, only add and all-delete enabled gives "A-X--", the state most picker rows
    // expect after a catalogue press.
    return QString() + (b.add ? u'A' : u'-') + (b.del ? u'D' : u'-') + (b.allDelete ? u'X' : u'-') +
           (b.up ? u'U' : u'-') + (b.down ? u'W' : u'-');
}

// "press 2" → 2.
int argument(const QString &command)
{
    // Takes the text after the first space, so "drop -1" gives -1. A command with no argument
    // gives an empty section, which toInt turns into 0.
    return command.section(u' ', 1).toInt();
}

// Expected rows compare against the texts the production code returns, so the tests follow any
// change to the separator or message wording.
const QString Sep = hanapot::popupSeparator();
const QString AskCopy = PopupItemEditor::favoritesCopyQuestion();
const QString NothingToDelete = PopupItemEditor::deleteNothingSelectedMessage();

} // namespace

class TestPopupPageRules final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemListCommands_data();
    void itemListCommands();
    void nothingSelectedWarnings();
    void emptyingKeepsTheFileEncoding();
    void separatorsOnly_data();
    void separatorsOnly();
    void pickerCommands_data();
    void pickerCommands();
};

// Columns: the starting list, the commands replayed in order, the list afterwards, the selected
// index (-1 for none), the button letters, and the texts of every message shown, in order.
void TestPopupPageRules::itemListCommands_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QStringList>("messages");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    const QStringList fav{u"f1"_s, u"f2"_s};
    const QStringList none;

    // After set-up only 全て削除 is enabled, and only when there are lines to delete.
    QTest::newRow("set-up with lines") << abc << none << abc << -1 << u"--A--"_s << none;
    QTest::newRow("set-up empty") << none << none << none << -1 << u"-----"_s << none;
    QTest::newRow("press on a row")
        << abc << QStringList{u"press 1"_s} << abc << 1 << u"EDAUW"_s << none;
    // "press -1" is a press below the last row. It clears the selection, and the buttons fall back
    // to the set-up state.
    QTest::newRow("press below the last row keeps 全て削除")
        << abc << QStringList{u"press 1"_s, u"press -1"_s} << abc << -1 << u"--A--"_s << none;
    // Deleting index 1 of a,b,c leaves a,c. The selection stays at 1, which is now c.
    QTest::newRow("削除 of a middle line selects its follower")
        << abc << QStringList{u"press 1"_s, u"delete"_s} << QStringList{u"a"_s, u"c"_s} << 1
        << u"EDAUW"_s << none;
    // Deleting index 2 of three lines would leave the selection past the end, so it moves to the
    // new last index, 1.
    QTest::newRow("削除 of the last line selects the new last")
        << abc << QStringList{u"press 2"_s, u"delete"_s} << QStringList{u"a"_s, u"b"_s} << 1
        << u"EDAUW"_s << none;
    QTest::newRow("削除 of the first line selects row 0")
        << abc << QStringList{u"press 0"_s, u"delete"_s} << QStringList{u"b"_s, u"c"_s} << 0
        << u"EDAUW"_s << none;
    QTest::newRow("削除 of the only line disables all five")
        << QStringList{u"a"_s} << QStringList{u"press 0"_s, u"delete"_s} << none << -1 << u"-----"_s
        << none;
    // The warning is shown and the lines are untouched, yet all five buttons end up enabled while
    // the selection stays -1.
    QTest::newRow("削除 with nothing selected warns, then enables the five")
        << abc << QStringList{u"delete"_s} << abc << -1 << u"EDAUW"_s
        << QStringList{NothingToDelete};
    // Unlike the 削除 button, the key shows no warning and changes nothing when no row is selected.
    QTest::newRow("Delete key without a selection does nothing")
        << abc << QStringList{u"key"_s} << abc << -1 << u"--A--"_s << none;
    QTest::newRow("Delete key deletes like 削除")
        << abc << QStringList{u"press 2"_s, u"key"_s} << QStringList{u"a"_s, u"b"_s} << 1
        << u"EDAUW"_s << none;
    QTest::newRow("全て削除") << abc << QStringList{u"press 0"_s, u"allDelete"_s} << none << -1
                              << u"-----"_s << none;
    // The separator is inserted at the selected index 2, pushing c and d down, and it becomes the
    // selection.
    QTest::newRow("セパレータ on the third line")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList{u"press 2"_s, u"sep"_s}
        << QStringList{u"a"_s, u"b"_s, Sep, u"c"_s, u"d"_s} << 2 << u"EDAUW"_s << none;
    // With no selection the separator goes to index 0 and is selected, but edit, up and down stay
    // off.
    QTest::newRow("セパレータ without a selection goes on top")
        << abc << QStringList{u"sep"_s} << QStringList{Sep, u"a"_s, u"b"_s, u"c"_s} << 0
        << u"-DA--"_s << none;
    QTest::newRow("セパレータ into an empty list")
        << none << QStringList{u"sep"_s} << QStringList{Sep} << 0 << u"-DA--"_s << none;
    QTest::newRow("上へ") << abc << QStringList{u"press 1"_s, u"up"_s}
                          << QStringList{u"b"_s, u"a"_s, u"c"_s} << 0 << u"EDAUW"_s << none;
    // Moving the first line up is a no-op, and the selection stays on row 0.
    QTest::newRow("上へ on the first line")
        << abc << QStringList{u"press 0"_s, u"up"_s} << abc << 0 << u"EDAUW"_s << none;
    QTest::newRow("下へ") << abc << QStringList{u"press 1"_s, u"down"_s}
                          << QStringList{u"a"_s, u"c"_s, u"b"_s} << 2 << u"EDAUW"_s << none;
    QTest::newRow("下へ on the last line")
        << abc << QStringList{u"press 2"_s, u"down"_s} << abc << 2 << u"EDAUW"_s << none;
    // Without a selection both moves leave the list and the set-up button state alone.
    QTest::newRow("moves leave the buttons as they were")
        << abc << QStringList{u"up"_s, u"down"_s} << abc << -1 << u"--A--"_s << none;
    // Dropping onto row 2 moves the selected a there, and the selection follows it to 2.
    QTest::newRow("drop on a row")
        << abc << QStringList{u"press 0"_s, u"drop 2"_s} << QStringList{u"b"_s, u"c"_s, u"a"_s} << 2
        << u"EDAUW"_s << none;
    QTest::newRow("drop below the last row moves nothing")
        << abc << QStringList{u"press 0"_s, u"drop -1"_s} << abc << 0 << u"EDAUW"_s << none;
    // Accepting the dialog enables all five buttons even though nothing is selected.
    QTest::newRow("new-item dialog's OK on a list with lines")
        << abc << QStringList{u"addOk"_s} << abc << -1 << u"EDAUW"_s << none;
    // An empty list gets the favourites without the copy question, so no message appears and row 0
    // is selected.
    QTest::newRow("favourites into an empty list without asking")
        << none << QStringList{u"favNo"_s} << fav << 0 << u"EDAUW"_s << none;
    // A list with lines triggers the copy question, and Yes replaces the lines with the
    // favourites.
    QTest::newRow("favourites over the lines on Yes")
        << abc << QStringList{u"favYes"_s} << fav << 0 << u"EDAUW"_s << QStringList{AskCopy};
    // No keeps both the lines and the earlier selection of row 1.
    QTest::newRow("favourites: No keeps the lines")
        << abc << QStringList{u"press 1"_s, u"favNo"_s} << abc << 1 << u"EDAUW"_s
        << QStringList{AskCopy};
}

void TestPopupPageRules::itemListCommands()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, commands);

    // Matches the fav list in the data rows, which expect f1,f2 after a copy.
    TItemList favorites;
    fill(favorites, {u"f1"_s, u"f2"_s});
    TItemList list;
    fill(list, items, 1); // the editor's set-up clears any selection
    PopupItemEditor editor(list);
    FakeMessages messages;
    // Commands are matched by name or prefix. An unknown one fails the row through QFAIL, so a
    // typo in the data cannot pass silently.
    for (const QString &command : commands) {
        if (command.startsWith(u"press"))
            editor.press(argument(command));
        else if (command == u"delete")
            editor.btnDelete(messages);
        else if (command == u"key")
            editor.deleteKey(messages);
        else if (command == u"allDelete")
            editor.btnAllDelete();
        else if (command == u"sep")
            editor.btnSep();
        else if (command == u"up")
            editor.btnUp();
        else if (command == u"down")
            editor.btnDown();
        else if (command.startsWith(u"drop"))
            editor.drop(argument(command));
        else if (command == u"addOk")
            editor.addDialogAccepted();
        else if (command.startsWith(u"fav")) {
            // The answer must be set before favListCopy, because the question is asked inside it.
            // When the list is empty no question is asked and the answer goes unused.
            messages.setNextAnswer(command == u"favYes" ? UserMessages::Answer::Yes
                                                        : UserMessages::Answer::No);
            editor.favListCopy(favorites, messages);
        } else
            QFAIL(qPrintable(command));
    }

    // QTEST compares each value with the current row's column of the given name.
    QTEST(list.items(), "itemsAfter");
    QTEST(list.selectedIndex(), "selected");
    QTEST(letters(editor.buttons()), "buttons");
    QTEST(messages.texts(), "messages");
}

// With nothing selected, mayEdit refuses and warns, and 削除 warns with a second text. Both use the
// warning icon and caption, and the list is left as it was.
void TestPopupPageRules::nothingSelectedWarnings()
{
    TItemList list;
    fill(list, {u"a"_s});
    PopupItemEditor editor(list);
    FakeMessages messages;

    QVERIFY(!editor.mayEdit(messages));
    editor.btnDelete(messages);
    QCOMPARE(messages.shown.size(), 2);
    for (const FakeMessages::Shown &shown : messages.shown) {
        QCOMPARE(shown.icon, UserMessages::Icon::Warning);
        QCOMPARE(shown.caption, u"警告"_s);
    }
    QCOMPARE(messages.shown[0].text, u"編集するアイテムを選択してください。"_s);
    QCOMPARE(messages.shown[1].text, u"削除するアイテムを選択してください。"_s);
    QCOMPARE(list.items(), QStringList{u"a"_s});

    editor.press(0);
    QVERIFY(editor.mayEdit(messages));
    // The count stays at 2, so a passing mayEdit shows no message.
    QCOMPARE(messages.shown.size(), 2);
}

// The working copy goes back into the popup menu's file: emptying it or filling it from the
// favourites must not change the encoding the file is written in.
void TestPopupPageRules::emptyingKeepsTheFileEncoding()
{
    TItemList favorites;
    fill(favorites, {u"f1"_s});
    TItemList list;
    // Content is set with an explicit encoding, not through fill, so the checks below can see
    // whether emptying or refilling resets it.
    list.setContent({{u"a"_s}, hanapot::TextEncoding::Utf8});
    PopupItemEditor editor(list);
    FakeMessages messages;

    editor.btnAllDelete();
    QCOMPARE(list.content().encoding, hanapot::TextEncoding::Utf8);
    // The list is empty after 全て削除, so the favourites are copied without a question.
    editor.favListCopy(favorites, messages);
    QCOMPARE(list.items(), QStringList{u"f1"_s});
    QCOMPARE(list.content().encoding, hanapot::TextEncoding::Utf8);
}

// Rows for checkItems, which rejects a list made only of separators.
void TestPopupPageRules::separatorsOnly_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("passes");

    // An empty list passes: only a list that has separators and nothing else is rejected.
    QTest::newRow("empty list") << QStringList{} << true;
    QTest::newRow("one separator") << QStringList{Sep} << false;
    QTest::newRow("separators only") << QStringList{Sep, Sep, Sep} << false;
    QTest::newRow("a separator and an item") << QStringList{Sep, u"a"_s} << true;
    // A line close to the separator text still counts as an item, so the list passes.
    QTest::newRow("a line that only looks like one")
        << QStringList{u"----- (セパレータ) ----- "_s} << true;
}

void TestPopupPageRules::separatorsOnly()
{
    QFETCH(QStringList, items);
    QFETCH(bool, passes);

    TItemList list;
    fill(list, items);
    // Declared const to show that checkItems can be called on a const editor.
    const PopupItemEditor editor(list);
    FakeMessages messages;
    QCOMPARE(editor.checkItems(messages), passes);
    if (passes) {
        QVERIFY(messages.shown.isEmpty());
    } else {
        // A failing check shows exactly one warning, with the application's name as its caption.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text,
                 u"ポップアップメニューアイテムにセパレータのみの登録はできません。"_s);
        QCOMPARE(messages.shown[0].caption, u"Hanapot"_s);
        QCOMPARE(messages.shown[0].icon, UserMessages::Icon::Warning);
    }
}

// Columns: aa picks the AA or kaomoji page, then the starting chosen and catalogue lists, the
// commands, the chosen list afterwards, both selections, the button letters and the message texts.
void TestPopupPageRules::pickerCommands_data()
{
    QTest::addColumn<bool>("aa");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("chosenAfter");
    QTest::addColumn<int>("chosenSelected");
    QTest::addColumn<int>("catalogueSelected");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QStringList>("messages");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    const QStringList none;

    // The first rows run on both page kinds, prefixed with the page name, because a mouse press
    // treats 全て削除 differently on each kind.
    for (const bool aa : {false, true}) {
        const char *page = aa ? "AA" : "顔文字";
        auto row = [page](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", page, name);
        };
        // When chosen genres exist, the set-up selects chosen row 0 and leaves the catalogue
        // unselected.
        row("set-up with chosen genres") << aa << QStringList{u"b"_s} << abc << none
                                         << QStringList{u"b"_s} << 0 << -1 << u"-DXUW"_s << none;
        row("set-up without") << aa << none << abc << none << none << -1 << -1 << u"-----"_s
                              << none;
        // 全て削除 was enabled by the set-up: the AA page's mouse turns it off, the kaomoji
        // page's leaves it.
        row("press on a catalogue name")
            << aa << QStringList{u"b"_s} << abc << QStringList{u"pressG 2"_s} << QStringList{u"b"_s}
            << -1 << 2 << (aa ? u"A----"_s : u"A-X--"_s) << none;
        row("press on empty space")
            << aa << QStringList{u"b"_s} << abc << QStringList{u"pressC -1"_s}
            << QStringList{u"b"_s} << -1 << -1 << (aa ? u"-----"_s : u"--X--"_s) << none;
        // After a press on the catalogue the AA page's 全て削除 is off; a press on a chosen
        // name turns it on again.
        row("press on a chosen name")
            << aa << QStringList{u"b"_s} << abc << QStringList{u"pressG 0"_s, u"pressC 0"_s}
            << QStringList{u"b"_s} << 0 << -1 << u"-DXUW"_s << none;
        // With no chosen names, presses on the chosen list enable nothing.
        row("press on a chosen name without 全て削除")
            << aa << none << abc << QStringList{u"pressC 0"_s, u"pressC -1"_s} << none << -1 << -1
            << u"-----"_s << none;
    }
    // 追加 appends the selected catalogue name c to the end of the chosen list, and the catalogue
    // selection stays on 2.
    QTest::newRow("追加 appends") << false << QStringList{u"b"_s} << abc
                                  << QStringList{u"pressG 2"_s, u"add"_s}
                                  << QStringList{u"b"_s, u"c"_s} << -1 << 2 << u"A-X--"_s << none;
    QTest::newRow("追加 into an empty list enables 全て削除")
        << true << none << abc << QStringList{u"pressG 0"_s, u"add"_s} << QStringList{u"a"_s} << -1
        << 0 << u"A-X--"_s << none;
    // The duplicate check ignores case. The message quotes the catalogue's spelling, and the
    // chosen list is unchanged.
    QTest::newRow("追加 refuses a name differing in case")
        << false << QStringList{u"Joy"_s} << QStringList{u"joy"_s, u"sad"_s}
        << QStringList{u"pressG 0"_s, u"add"_s} << QStringList{u"Joy"_s} << -1 << 0 << u"A-X--"_s
        << QStringList{u"「joy」 はすでに登録されています。"_s};
    // Without a catalogue selection, 追加 does nothing and shows no message.
    QTest::newRow("追加 without a catalogue selection")
        << false << none << abc << QStringList{u"add"_s} << none << -1 << -1 << u"-----"_s << none;
    // The chosen list is replaced by the whole catalogue in catalogue order, so c,a becomes a,b,c.
    QTest::newRow("全て追加 takes the catalogue's order")
        << false << QStringList{u"c"_s, u"a"_s} << abc << QStringList{u"allAdd"_s} << abc << -1
        << -1 << u"-DXUW"_s << none;
    // The set-up selection at row 0 is deleted, and b, its follower, becomes the new row 0
    // selection.
    QTest::newRow("削除 selects the follower")
        << false << abc << abc << QStringList{u"delete"_s} << QStringList{u"b"_s, u"c"_s} << 0 << -1
        << u"-DXUW"_s << none;
    QTest::newRow("削除 of the last selects the new last")
        << false << abc << abc << QStringList{u"pressC 2"_s, u"delete"_s}
        << QStringList{u"a"_s, u"b"_s} << 1 << -1 << u"-DXUW"_s << none;
    // Only 削除 and 全て削除 follow the list: 上へ and 下へ keep their state.
    QTest::newRow("削除 of the only name")
        << true << QStringList{u"a"_s} << abc << QStringList{u"delete"_s} << none << -1 << -1
        << u"---UW"_s << none;
    // A press on empty space clears the selection first, so 削除 removes nothing.
    QTest::newRow("削除 without a selection")
        << false << QStringList{u"a"_s} << abc << QStringList{u"pressC -1"_s, u"delete"_s}
        << QStringList{u"a"_s} << -1 << -1 << u"--X--"_s << none;
    // The key deletes the selected a like 削除, but unlike the button it leaves every button state
    // as it was.
    QTest::newRow("Delete key leaves the buttons")
        << false << QStringList{u"a"_s} << abc << QStringList{u"key"_s} << none << -1 << -1
        << u"-DXUW"_s << none;
    QTest::newRow("全て削除") << false << abc << abc << QStringList{u"allDelete"_s} << none << -1
                              << -1 << u"-----"_s << none;
    QTest::newRow("上へ") << false << abc << abc << QStringList{u"pressC 2"_s, u"up"_s}
                          << QStringList{u"a"_s, u"c"_s, u"b"_s} << 1 << -1 << u"-DXUW"_s << none;
    // The set-up selection at row 0 moves down, so a goes to index 1 and the selection follows it.
    QTest::newRow("下へ") << true << abc << abc << QStringList{u"down"_s}
                          << QStringList{u"b"_s, u"a"_s, u"c"_s} << 1 << -1 << u"-DXUW"_s << none;
}

void TestPopupPageRules::pickerCommands()
{
    QFETCH(bool, aa);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, commands);

    GenrePickerPage page(aa ? GenrePickerPage::Kind::AA : GenrePickerPage::Kind::Kaomoji, chosen,
                         catalogue);
    FakeMessages messages;
    for (const QString &command : commands) {
        if (command.startsWith(u"pressC"))
            page.pressChosen(argument(command));
        else if (command.startsWith(u"pressG"))
            page.pressCatalogue(argument(command));
        else if (command == u"add")
            page.btnAdd(messages);
        else if (command == u"allAdd")
            page.btnAllAdd();
        else if (command == u"delete")
            page.btnDelete();
        else if (command == u"key")
            page.deleteKey();
        else if (command == u"allDelete")
            page.btnAllDelete();
        else if (command == u"up")
            page.btnUp();
        else if (command == u"down")
            page.btnDown();
        else
            QFAIL(qPrintable(command));
    }

    QTEST(page.chosen().items(), "chosenAfter");
    QTEST(page.chosen().selectedIndex(), "chosenSelected");
    QTEST(page.catalogue().selectedIndex(), "catalogueSelected");
    QTEST(letters(page.buttons()), "buttons");
    QTEST(messages.texts(), "messages");
    // No command may alter the catalogue itself, only its selection.
    QCOMPARE(page.catalogue().items(), catalogue);
    // Every picker message is informational with the application caption, unlike the item editor's
    // warnings.
    for (const FakeMessages::Shown &shown : messages.shown) {
        QCOMPARE(shown.caption, u"Hanapot"_s);
        QCOMPARE(shown.icon, UserMessages::Icon::Information);
    }
}

// QTEST_GUILESS_MAIN runs the suite with a QCoreApplication, so the rules are exercised without
// any widgets.
QTEST_GUILESS_MAIN(TestPopupPageRules)
#include "tst_popuppagerules.moc"
