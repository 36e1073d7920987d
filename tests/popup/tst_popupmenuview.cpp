/*
 * Drives the real Qt menus that PopupMenuView makes from a PopupMenuModel. Each test builds a
 * model from files in a temporary data folder and opens it through OpenMenu, or through exec(). It
 * then sends keys and pointer events through the window system, and reads back the rendered QMenu
 * tree and the optional PopupCommand reported when the menu closes. std::nullopt stands for
 * nothing chosen, and describe() prints it as "nothing". The tests cover the shown text of
 * captions, choosing by keys and accelerators, reuse of windows between openings, placement on the
 * screen, long submenus shown as a PopupListView, and the AA picture shown beside a highlighted
 * title.
 */
#include "genres/aapreviewpopup.h"
#include "lists/itemmessages.h"
#include "popup/popuplistmenu.h"
#include "popup/popupmenu.h"
#include "popup/popupmenuview.h"
#include "popuptestdata.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>
#include <QWindow>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using hanapot::PopupAction;
using hanapot::PopupCommand;
using hanapot::PopupListView;
using hanapot::PopupMenuModel;
using hanapot::PopupMenuView;
using hanapot::test::Config;
using hanapot::test::DataFolder;
using hanapot::test::describe;
using hanapot::test::Files;
using hanapot::test::inputFor;

namespace {

const QString Sep = hanapot::popupSeparator();
const QString Empty = u"(登録されているアイテムがありません)"_s;
// The end every menu has, as the user sees it: the accelerators of the edit and quit entries
// are marked with brackets.
const QStringList Tail{u"-"_s, u"ポップアップメニュー編集([P])..."_s, u"-"_s, u"終了([X])"_s};

// What a menu shows for an action's text: "&&" as "&", the accelerator "&c" as "[c]".
QString shownText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone "&" at the very end is kept as it is. Otherwise "&" takes the character after it:
        // "&&" gives "&", and "終了(&X)" gives "終了([X])".
        if (text.at(i) != u'&' || i + 1 == text.size()) {
            out += text.at(i);
        } else if (text.at(++i) == u'&') {
            out += u'&';
        } else {
            out += u'[' + text.at(i) + u']';
        }
    }
    return out;
}

QRect screenRoom()
{
    // availableGeometry leaves out the parts of the screen the desktop reserves, so this is the
    // room a menu has to fit in.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The rendered tree, one line per shown entry: "-" a separator, "(text)" a disabled entry,
// "text >" an entry with a submenu arrow, followed by its submenu's rows indented (the submenu is
// opened to make them). A submenu shown as a list gives "[list of N rows]".
void describe(QMenu *menu, const QString &indent, QStringList &out)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            out.append(indent + u'-');
            continue;
        }
        // A QWidgetAction stands for a long submenu shown as a list. If its widget is not a
        // PopupListView, the line reports -1 rows.
        if (auto *widget = qobject_cast<QWidgetAction *>(action)) {
            auto *list = qobject_cast<PopupListView *>(widget->defaultWidget());
            out.append(indent + u"[list of %1 rows]"_s.arg(list ? list->model()->rowCount() : -1));
            continue;
        }
        QString line = shownText(action->text());
        if (!action->isEnabled())
            line = u'(' + line + u')';
        // setActiveAction opens the submenu the way hovering does. If the submenu does not become
        // visible, "<did not open>" takes the place of its rows.
        if (QMenu *submenu = action->menu()) {
            out.append(line + u" >"_s);
            menu->setActiveAction(action);
            if (!submenu->isVisible()) {
                out.append(indent + u"  <did not open>"_s);
                continue;
            }
            describe(submenu, indent + u"  "_s, out);
            continue;
        }
        out.append(indent + line);
    }
}

// Presses the keys of `script` as the keyboard does: into the window system, which hands them to
// the menu that is open in front. Tokens are key names ("Down", "Esc", "PgDown", "Return") or one
// character ("p"). False when no menu was open to take a key.
bool press(const QString &script)
{
    for (const QString &token : script.split(u' ', Qt::SkipEmptyParts)) {
        // The active popup is looked up again for each token. After Right the next key goes to the
        // submenu just opened, and after Return or Esc there may be no popup left, which returns
        // false.
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !popup->windowHandle())
            return false;
        // A one-character token is sent as that Latin-1 character. A longer token is parsed by
        // QKeySequence, and the first key of the sequence is sent.
        if (token.size() == 1)
            QTest::keyClick(popup->windowHandle(), token.at(0).toLatin1());
        else
            QTest::keyClick(popup->windowHandle(), QKeySequence::fromString(token)[0].key());
    }
    return true;
}

// A menu opened without waiting, and what it reported once it closed.
struct OpenMenu {
    PopupMenuView view;
    // The outer optional says whether the callback has run. The inner one holds the command, or
    // nullopt when nothing was chosen.
    std::optional<std::optional<PopupCommand>> result;

    void open(PopupMenuModel &menu, const QPoint &at = {40, 30})
    {
        // The callback captures this, so the OpenMenu must stay at the same address while its menu
        // can still report.
        view.open(menu, at,
                  [this](std::optional<PopupCommand> command) { result = std::move(command); });
    }
    // While no menu is open, view.menu() returns null, as chooseByKeys checks after a choice.
    QMenu *top() const { return view.menu(); }
};

// The submenu of the top-level entry shown as `caption`, opened as the pointer does.
QMenu *openSubmenu(QMenu *top, const QString &caption)
{
    // The match is made on shownText, so callers give captions as they are shown, such as "[AA]
    // g".
    for (QAction *action : top->actions()) {
        if (action->menu() && shownText(action->text()) == caption) {
            top->setActiveAction(action);
            return action->menu();
        }
    }
    return nullptr;
}

// Lines "(・&・)0", "(・&・)1", ... with a separator line at each row of `separators`.
QByteArray genreLines(int count, const QList<int> &separators = {})
{
    QByteArray bytes;
    bytes.reserve(count * 14);
    for (int i = 0; i < count; ++i) {
        // A row listed in separators is written as "-" instead of its caption, so genreLine never
        // appears for that row number.
        if (separators.contains(i))
            bytes += "-\r\n";
        else
            bytes += "(\x81\x45&\x81\x45)" + QByteArray::number(i) + "\r\n";
    }
    return bytes;
}

// This is the caption the menu is expected to show for a row that genreLines wrote as text.
QString genreLine(int row)
{
    return u"(・&・)"_s + QString::number(row);
}

// A menu with the genre "g" of `lines`, shown, and the keys `keys` pressed in it: the list view
// that then has the keyboard, or nullptr.
struct LongGenreMenu {
    // Members are destroyed in reverse order, so the open menu goes first, then the model it
    // shows, and the files last.
    DataFolder data;
    PopupMenuModel model;
    OpenMenu menu;

    PopupListView *open(const QByteArray &lines, const Config &config, const QString &keys)
    {
        if (!data.create({{u"Data/FaceMark/g.txt"_s, lines}}))
            return nullptr;
        model = hanapot::buildPopupMenu(inputFor(config, data.paths));
        menu.open(model);
        // The wait allows up to 20 s for the top menu to show, and then the keys are pressed. Any
        // failure returns nullptr, so the caller's QVERIFY fails.
        if (!QTest::qWaitFor([this] { return menu.top() && menu.top()->isVisible(); }, 20000) ||
            !press(keys))
            return nullptr;
        // When the keys open a long submenu, the list has the keyboard focus. Otherwise the cast
        // gives nullptr.
        return qobject_cast<PopupListView *>(QApplication::focusWidget());
    }
};

} // namespace

class TestPopupMenuView final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderedTree_data();
    void renderedTree();
    void submenuMadeWhenItOpens();
    void chooseByKeys_data();
    void chooseByKeys();
    void execReturnsTheChoice();
    void nextOpeningShowsOnlyItsOwnMenu();
    void openingAgainClosesTheOpenMenu();
    void closedMenuKeepsItsWindows();
    void placement_data();
    void placement();
    void longSubmenuIsAList_data();
    void longSubmenuIsAList();
    void chooseInLongSubmenu_data();
    void chooseInLongSubmenu();
    void pagingInLongSubmenu();
    void pointerInLongSubmenu();
    void highlightedAATitleShowsItsPicture_data();
    void highlightedAATitleShowsItsPicture();
};

void TestPopupMenuView::renderedTree_data()
{
    QTest::addColumn<Config>("config");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("nothing configured") << Config{} << Files{} << QStringList{Empty} + Tail;
    QTest::newRow("only favourites, none kept")
        << Config{.pmFavorite = true} << Files{}
        << QStringList{u"お気に入り >"_s, u"  "_s + Empty} + Tail;
    QTest::newRow("separator lines: first, doubled, last")
        << Config{.items = {Sep, u"a"_s, Sep, Sep, u"b"_s, Sep}} << Files{}
        << QStringList{u"a"_s, u"-"_s, u"b"_s} + Tail;
    // Items show "&" as written and get no accelerator, so "&x" is shown as "&x", not as "[x]".
    QTest::newRow("\"&\" is shown as it is and marks no accelerator")
        << Config{.items = {u"a&b"_s, u" (&_&) "_s, u"&x"_s},
                  .favorites = {u"&&"_s},
                  .pmFavorite = true}
        << Files{}
        << QStringList{u"a&b"_s, u" (&_&) "_s, u"&x"_s, u"-"_s, u"お気に入り >"_s, u"  &&"_s} +
               Tail;
    // A missing genre shows in parentheses with no submenu arrow, so its line has no " >".
    QTest::newRow("kaomoji genres: present, missing without arrow, empty")
        << Config{.genres = {u"笑"_s, u"消えた"_s, u"空"_s}}
        << Files{{u"Data/FaceMark/笑.txt"_s, "(^o^)\r\n(&_&)\r\n"}, {u"Data/FaceMark/空.txt"_s, ""}}
        << QStringList{u"笑 >"_s,     u"  (^o^)"_s, u"  (&_&)"_s,
                       u"(消えた)"_s, u"空 >"_s,    u"  "_s + Empty} +
               Tail;
    // The view shows AA titles without any action marker, unlike the model test's " {aa}".
    QTest::newRow("AA genres") << Config{.aaGenres = {u"猫"_s, u"無い"_s}}
                               << Files{{u"Data/AA/猫/猫.lst"_s, "t1\r\nt&2\r\n"}}
                               << QStringList{u"[AA] 猫 >"_s, u"  t1"_s, u"  t&2"_s,
                                              u"([AA] 無い)"_s} +
                                      Tail;
    QTest::newRow("submenus are shown as built")
        << Config{.genres = {u"g"_s}} << Files{{u"Data/FaceMark/g.txt"_s, "-\r\na\r\n-\r\n"}}
        << QStringList{u"g >"_s, u"  -"_s, u"  a"_s, u"  -"_s} + Tail;
    QTest::newRow("history") << Config{.history = {u"h1"_s, u"h&2"_s}, .pmHistory = true} << Files{}
                             << QStringList{u"履歴 >"_s, u"  h1"_s, u"  h&2"_s} + Tail;
}

void TestPopupMenuView::renderedTree()
{
    QFETCH(Config, config);
    QFETCH(Files, files);
    QFETCH(QStringList, shown);

    DataFolder data;
    QVERIFY(data.create(files));
    PopupMenuModel model = hanapot::buildPopupMenu(inputFor(config, data.paths));
    OpenMenu menu;
    menu.open(model);
    QVERIFY(menu.top());
    // The wait allows up to 20 s, because the window shows only after the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(menu.top()->isVisible(), 20000);
    QStringList out;
    describe(menu.top(), {}, out);
    QCOMPARE(out, shown);
    // close() reports through the callback with nothing chosen, so result holds an empty inner
    // optional.
    menu.view.close();
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), u"nothing"_s);
}

// A genre's file is read when its submenu opens, not when the menu is built or shown: a file that
// went away in between gives the one disabled entry that says so.
void TestPopupMenuView::submenuMadeWhenItOpens()
{
    DataFolder data;
    QVERIFY(
        data.create({{u"Data/FaceMark/g.txt"_s, "k\r\n"}, {u"Data/FaceMark/h.txt"_s, "old\r\n"}}));
    PopupMenuModel model =
        hanapot::buildPopupMenu(inputFor(Config{.genres = {u"g"_s, u"h"_s}}, data.paths));
    OpenMenu menu;
    menu.open(model);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    // Before being opened, a submenu's QMenu exists but holds no actions.
    for (QAction *action : menu.top()->actions()) {
        if (action->menu())
            QVERIFY2(action->menu()->actions().isEmpty(), qPrintable(action->text()));
    }
    QVERIFY(QFile::remove(data.paths.FaceMarkDir + u"g.txt"_s));
    QVERIFY(data.create({{u"Data/FaceMark/h.txt"_s, "new\r\n"}}));

    // describe() opens g first, and its file is gone. The failed read logs the warning this line
    // expects.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot read .*/g\\.txt"_s));
    QStringList out;
    describe(menu.top(), {}, out);
    QCOMPARE(out, QStringList({u"g >"_s, u"  (「g.txt」 の読み込みに失敗しました。)"_s, u"h >"_s,
                               u"  new"_s}) +
                      Tail);
    // The first Esc closes the submenu that describe() left open; the second closes the top menu.
    QVERIFY(press(u"Esc Esc"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), u"nothing"_s);
}

void TestPopupMenuView::chooseByKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");

    // The top level of the fixture: "a&b", "(&_&)", -, お気に入り, -, 笑, (消えた), 空, -,
    // [AA] 猫, -, 履歴, -, edit, -, quit.
    QTest::newRow("first item") << u"Down Return"_s << u"text a&b"_s;
    QTest::newRow("\"&\" comes back unchanged") << u"Down Down Return"_s << u"text (&_&)"_s;
    QTest::newRow("a favourite") << u"Down Down Down Right Down Return"_s << u"text f&2"_s;
    // Keys pass over separators and disabled entries. The fourth Down passes the separator and
    // lands on 笑, Right opens it on (^o^), and Down passes its separator line to reach (&_&).
    QTest::newRow("a kaomoji; separators and the missing genre are passed over")
        << u"Down Down Down Down Right Down Return"_s << u"text (&_&)"_s;
    // Six Downs reach [AA] 猫, passing the disabled (消えた) and a separator. The command carries the
    // genre with the title.
    QTest::newRow("an AA title carries its genre")
        << u"Down Down Down Down Down Down Right Down Return"_s << u"aa 猫 / t&2"_s;
    // Up with nothing highlighted wraps to quit; two more Ups pass edit and land on 履歴, which
    // Right opens on h1.
    QTest::newRow("a history entry") << u"Up Up Up Right Return"_s << u"text h1"_s;
    // Return on the empty entry does nothing, so the menu stays open until the two Escapes.
    QTest::newRow("the empty entry cannot be chosen")
        << u"Down Down Down Down Down Right Return Esc Esc"_s << u"nothing"_s;
    QTest::newRow("Escape on the top level closes the menu") << u"Esc"_s << u"nothing"_s;
    QTest::newRow("Escape in a submenu goes back to the parent")
        << u"Down Down Down Right Esc Up Return"_s << u"text (&_&)"_s;
    QTest::newRow("Left in a submenu goes back to the parent")
        << u"Down Down Down Right Left Up Return"_s << u"text (&_&)"_s;
    QTest::newRow("Escape twice from a submenu closes all")
        << u"Down Down Down Right Esc Esc"_s << u"nothing"_s;
    QTest::newRow("last entry") << u"Up Return"_s << u"quit"_s;
    // "p" and "x" are the accelerators marked in the Tail's edit and quit captions.
    QTest::newRow("accelerator of the edit entry") << u"p"_s << u"edit"_s;
    QTest::newRow("accelerator of the quit entry") << u"x"_s << u"quit"_s;
    // "b" and "_" follow an "&" in the items, yet choose nothing; Esc then closes the menu.
    QTest::newRow("no accelerator from an item's \"&\"") << u"b _ Esc"_s << u"nothing"_s;
}

void TestPopupMenuView::chooseByKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, chosen);

    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/笑.txt"_s, "(^o^)\r\n-\r\n(&_&)\r\n"},
                         {u"Data/FaceMark/空.txt"_s, ""},
                         {u"Data/AA/猫/猫.lst"_s, "t1\r\nt&2\r\n"}}));
    PopupMenuModel model =
        hanapot::buildPopupMenu(inputFor(Config{.items = {u"a&b"_s, u"(&_&)"_s},
                                                .favorites = {u"f1"_s, u"f&2"_s},
                                                .history = {u"h1"_s},
                                                .genres = {u"笑"_s, u"消えた"_s, u"空"_s},
                                                .aaGenres = {u"猫"_s},
                                                .pmFavorite = true,
                                                .pmHistory = true},
                                         data.paths));
    OpenMenu menu;
    menu.open(model);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    QVERIFY(press(keys));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), chosen);
    // After a choice, the view holds no menu and no popup stays active.
    QVERIFY(!menu.top());
    QVERIFY(!QApplication::activePopupWidget());
}

// exec() runs the menu to its end and returns what was chosen.
void TestPopupMenuView::execReturnsTheChoice()
{
    DataFolder data;
    PopupMenuModel model = hanapot::buildPopupMenu(
        inputFor(Config{.history = {u"h&1"_s, u"h2"_s}, .pmHistory = true}, data.paths));
    PopupMenuView view;
    bool pressed = false;
    // exec() runs its own event loop and returns only once the menu closes, so the key presses are
    // queued to run inside that loop.
    QMetaObject::invokeMethod(
        this,
        [&] {
            // A failed wait returns from the lambda early and leaves pressed false, which the
            // check after exec() catches.
            QTRY_VERIFY_WITH_TIMEOUT(view.menu() && view.menu()->isVisible(), 20000);
            pressed = press(u"Down Right Return"_s);
        },
        Qt::QueuedConnection);
    // "Down Right Return" highlights 履歴, opens it, and chooses its first row, h&1.
    const std::optional<PopupCommand> command = view.exec(model, {10, 10});
    QVERIFY(pressed);
    QCOMPARE(describe(command), u"text h&1"_s);
    QVERIFY(!view.menu());
}

// The window of a closed menu serves the next opening, of the same view or another: it shows
// that opening's entries and submenus only.
void TestPopupMenuView::nextOpeningShowsOnlyItsOwnMenu()
{
    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, "k\r\n"}}));
    PopupMenuModel first = hanapot::buildPopupMenu(
        inputFor(Config{.items = {u"a"_s}, .genres = {u"g"_s}}, data.paths));
    PopupMenuModel second = hanapot::buildPopupMenu(
        inputFor(Config{.items = {u"b"_s}, .history = {u"h"_s}, .pmHistory = true}, data.paths));
    const QStringList secondShown = QStringList{u"b"_s, u"-"_s, u"履歴 >"_s, u"  h"_s} + Tail;

    OpenMenu one;
    one.open(first);
    QTRY_VERIFY_WITH_TIMEOUT(one.top() && one.top()->isVisible(), 20000);
    // "Down Down Right Return" passes "a", opens g on its row k, and chooses it.
    QVERIFY(press(u"Down Down Right Return"_s));
    QTRY_VERIFY_WITH_TIMEOUT(one.result.has_value(), 20000);
    QCOMPARE(describe(*one.result), u"text k"_s);

    // The loop runs once with the view that showed the first menu and once with a new OpenMenu.
    // The unique_ptr owns only the new one, so it is deleted at the end of its turn.
    for (OpenMenu *menu : {&one, new OpenMenu}) {
        const std::unique_ptr<OpenMenu> owned(menu == &one ? nullptr : menu);
        menu->result.reset();
        menu->open(second);
        QTRY_VERIFY_WITH_TIMEOUT(menu->top() && menu->top()->isVisible(), 20000);
        // Only one submenu QMenu, the history's, is a direct child of the top menu. g's submenu
        // from the first opening is not among them.
        QCOMPARE(menu->top()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 1);
        QStringList out;
        describe(menu->top(), {}, out);
        QCOMPARE(out, secondShown);
        // describe() left the history's submenu open.
        QVERIFY(press(u"Esc Up Return"_s));
        QTRY_VERIFY_WITH_TIMEOUT(menu->result.has_value(), 20000);
        QCOMPARE(describe(*menu->result), u"text b"_s);
    }
}

// Opening a menu while one is open closes that one without a choice; its closing does not end the
// new one, which shows in the same window.
void TestPopupMenuView::openingAgainClosesTheOpenMenu()
{
    DataFolder data;
    PopupMenuModel first = hanapot::buildPopupMenu(inputFor(Config{.items = {u"a"_s}}, data.paths));
    PopupMenuModel second =
        hanapot::buildPopupMenu(inputFor(Config{.items = {u"b"_s}}, data.paths));
    PopupMenuView view;
    std::optional<std::optional<PopupCommand>> firstResult;
    std::optional<std::optional<PopupCommand>> secondResult;
    view.open(first, {40, 30}, [&](std::optional<PopupCommand> c) { firstResult = std::move(c); });
    QTRY_VERIFY_WITH_TIMEOUT(view.menu() && view.menu()->isVisible(), 20000);
    view.open(second, {40, 30},
              [&](std::optional<PopupCommand> c) { secondResult = std::move(c); });
    // The first callback has already run inside the second open(), before that call returned, with
    // nothing chosen.
    QVERIFY(firstResult.has_value());
    QCOMPARE(describe(*firstResult), u"nothing"_s);
    // What the first menu's closing left queued.
    QCoreApplication::sendPostedEvents();
    // Even after the first menu's queued events, the second menu is still showing and has not
    // reported.
    QVERIFY(view.menu() && view.menu()->isVisible());
    QVERIFY(!secondResult.has_value());
    QStringList out;
    describe(view.menu(), {}, out);
    QCOMPARE(out, QStringList{u"b"_s} + Tail);
    QVERIFY(press(u"Down Return"_s));
    QTRY_VERIFY_WITH_TIMEOUT(secondResult.has_value(), 20000);
    QCOMPARE(describe(*secondResult), u"text b"_s);
}

// A closed menu keeps its window and its submenus' windows, and the rows an opening shows again,
// so that the next opening maps windows that exist; a genre changed in between shows its rows
// as they are now.
void TestPopupMenuView::closedMenuKeepsItsWindows()
{
    DataFolder data;
    QVERIFY(
        data.create({{u"Data/FaceMark/g.txt"_s, "k\r\n"}, {u"Data/FaceMark/h.txt"_s, "old\r\n"}}));
    const Config config{.genres = {u"g"_s, u"h"_s}};
    PopupMenuModel first = hanapot::buildPopupMenu(inputFor(config, data.paths));
    OpenMenu menu;
    menu.open(first);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    // QPointer goes null if its object is deleted, so the later checks also show that these menus
    // and the row survived the close.
    const QPointer<QMenu> top = menu.top();
    const QPointer<QMenu> g = openSubmenu(top, u"g"_s);
    QVERIFY(g && g->isVisible());
    const QPointer<QAction> gRow = g->actions().value(0);
    const QPointer<QMenu> h = openSubmenu(top, u"h"_s);
    QVERIFY(h && h->isVisible());
    // The native window ids are taken while the menus show. Equal ids after the reopening mean the
    // same windows were mapped again.
    const WId windows[] = {top->internalWinId(), g->internalWinId(), h->internalWinId()};
    QVERIFY(press(u"Esc Esc"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);

    QVERIFY(data.create({{u"Data/FaceMark/h.txt"_s, "new\r\n"}}));
    // This is a new model from the same config, built after h.txt changed and g.txt stayed the
    // same.
    PopupMenuModel second = hanapot::buildPopupMenu(inputFor(config, data.paths));
    menu.result.reset();
    menu.open(second);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    QCOMPARE(menu.top(), top.data());
    QCOMPARE(top->internalWinId(), windows[0]);
    // h's entry opens the same QMenu as before, and it shows the new text.
    QVERIFY(h && openSubmenu(top, u"h"_s) == h && h->isVisible());
    QCOMPARE(h->internalWinId(), windows[2]);
    QStringList out;
    describe(h, {}, out);
    QCOMPARE(out, QStringList{u"new"_s});
    QVERIFY(g && openSubmenu(top, u"g"_s) == g && g->isVisible());
    QCOMPARE(g->internalWinId(), windows[1]);
    // g's file did not change, and g keeps exactly its old row action.
    QVERIFY(gRow && g->actions() == QList<QAction *>{gRow.data()});
    QVERIFY(press(u"Down Return"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), u"text k"_s);
}

void TestPopupMenuView::placement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("exactly");

    const QRect room = screenRoom();
    // Asked for 100,120 inside the available area, the menu fits, so its top-left must be exactly
    // there.
    QTest::newRow("where asked") << room.topLeft() + QPoint(100, 120) << true;
    // At the bottom-right corner the menu cannot open down and to the right. This row only
    // requires that it ends up inside the room.
    QTest::newRow("moved up and left off the corner") << room.bottomRight() << false;
    QTest::newRow("moved in from outside") << room.bottomRight() + QPoint(500, 500) << false;
}

void TestPopupMenuView::placement()
{
    QFETCH(QPoint, at);
    QFETCH(bool, exactly);

    DataFolder data;
    PopupMenuModel model =
        hanapot::buildPopupMenu(inputFor(Config{.items = {u"a"_s, u"b"_s, u"c"_s}}, data.paths));
    OpenMenu menu;
    menu.open(model, at);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    const QRect shown = menu.top()->geometry();
    if (exactly)
        QCOMPARE(shown.topLeft(), at);
    // Every row requires the whole menu inside the available area. The failure message gives the
    // menu's geometry.
    QVERIFY2(
        screenRoom().contains(shown),
        qPrintable(
            u"%1,%2 %3x%4"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    menu.view.close();
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
}

// A submenu that fits on the screen is a menu of one column; a longer one is a list that fills
// the screen's height and makes only the rows in sight.
void TestPopupMenuView::longSubmenuIsAList_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("list");

    QTest::newRow("1") << 1 << false;
    QTest::newRow("10") << 10 << false;
    // Sixty lines are expected to be more than the screen's height holds.
    QTest::newRow("too tall for the screen") << 60 << true;
    // Above MaxMenuRows, a list is expected whatever the screen size.
    QTest::newRow("more rows than a menu is tried with") << PopupMenuView::MaxMenuRows + 1 << true;
    QTest::newRow("50,001") << 50'001 << true;
}

void TestPopupMenuView::longSubmenuIsAList()
{
    QFETCH(int, lines);
    QFETCH(bool, list);

    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, genreLines(lines)}}));
    PopupMenuModel model =
        hanapot::buildPopupMenu(inputFor(Config{.genres = {u"g"_s}}, data.paths));
    OpenMenu menu;
    menu.open(model);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    QMenu *submenu = openSubmenu(menu.top(), u"g"_s);
    QVERIFY(submenu);
    QTRY_VERIFY_WITH_TIMEOUT(submenu->isVisible(), 20000);

    const QRect room = screenRoom();
    QVERIFY(room.contains(submenu->geometry()));
    auto *view = submenu->findChild<PopupListView *>();
    QCOMPARE(view != nullptr, list);
    if (list) {
        // A list is the submenu's single QWidgetAction, and its model carries every line.
        QCOMPARE(submenu->actions().size(), 1);
        QCOMPARE(view->model()->rowCount(), lines);
        // Checking the last line's text makes sure the model reaches row lines − 1, which is row
        // 50,000 for 50,001 lines.
        QCOMPARE(view->model()->index(lines - 1, 0).data().toString(), genreLine(lines - 1));
        // The list takes the keyboard focus, so the keys in the tests below go to it.
        QVERIFY(view->hasFocus());
        // Sized to the screen, not to its rows.
        QVERIFY2(submenu->height() > room.height() * 9 / 10,
                 qPrintable(QString::number(submenu->height())));
        // A positive scroll maximum means some rows lie beyond sight.
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
    } else {
        // A one-column menu has one action per line, with no list.
        QCOMPARE(submenu->actions().size(), lines);
        // One column: every row starts at the same x.
        for (QAction *action : submenu->actions())
            QCOMPARE(submenu->actionGeometry(action).left(),
                     submenu->actionGeometry(submenu->actions().first()).left());
        QCOMPARE(shownText(submenu->actions().last()->text()), genreLine(lines - 1));
    }
    QVERIFY(press(u"Esc Esc"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
}

void TestPopupMenuView::chooseInLongSubmenu_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");

    // The top level of the fixture: "i", -, g (50,001 lines; row 1 is a separator), -, edit, -,
    // quit. "Down Down Right" opens g with its first row highlighted.
    QTest::newRow("the 50,000th line") << u"End Up Return"_s << u"text "_s + genreLine(49'999);
    QTest::newRow("the last line") << u"End Return"_s << u"text "_s + genreLine(50'000);
    QTest::newRow("the first line is highlighted as it opens")
        << u"Return"_s << u"text "_s + genreLine(0);
    // Down from row 0 passes the separator at row 1 and lands on row 2.
    QTest::newRow("Enter chooses too") << u"Down Enter"_s << u"text "_s + genreLine(2);
    QTest::newRow("a separator line is passed over")
        << u"Down Return"_s << u"text "_s + genreLine(2);
    // Home comes back to row 0, and the two Downs pass row 1 to land on row 3.
    QTest::newRow("Home") << u"End Home Down Down Return"_s << u"text "_s + genreLine(3);
    QTest::newRow("Tab moves down as in a menu") << u"Tab Return"_s << u"text "_s + genreLine(2);
    // After Left closes g, Right opens it again with row 0 current, not the row End reached.
    QTest::newRow("opened again, it starts at the top again")
        << u"End Left Right Return"_s << u"text "_s + genreLine(0);
    // Left returns to g's entry at the top level, and Down then passes a separator to reach edit.
    QTest::newRow("Left goes back to the parent") << u"Left Down Return"_s << u"edit"_s;
    QTest::newRow("Escape goes back to the parent") << u"Esc Down Return"_s << u"edit"_s;
    QTest::newRow("Escape twice closes all") << u"End Esc Esc"_s << u"nothing"_s;
}

void TestPopupMenuView::chooseInLongSubmenu()
{
    QFETCH(QString, keys);
    QFETCH(QString, chosen);

    LongGenreMenu fixture;
    // "Down Down Right" passes "i", reaches g past the separator, and opens its list.
    QVERIFY(fixture.open(genreLines(50'001, {1}), Config{.items = {u"i"_s}, .genres = {u"g"_s}},
                         u"Down Down Right"_s));
    const OpenMenu &menu = fixture.menu;
    QVERIFY(press(keys));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), chosen);
    QVERIFY(!QApplication::activePopupWidget());
}

// PageDown moves a screenful down and keeps the row in sight; PageUp comes back.
void TestPopupMenuView::pagingInLongSubmenu()
{
    LongGenreMenu fixture;
    PopupListView *view =
        fixture.open(genreLines(50'001), Config{.genres = {u"g"_s}}, u"Down Right"_s);
    QVERIFY(view);
    const OpenMenu &menu = fixture.menu;
    QCOMPARE(view->currentIndex().row(), 0);
    // This is the number of rows fully in sight, from the viewport height and the row height. It
    // must be more than 5, so paging moves further than a few rows.
    const int rowsInSight = view->viewport()->height() / view->rowHeight();
    QVERIFY(rowsInSight > 5);

    QVERIFY(press(u"PgDown PgDown"_s));
    const int paged = view->currentIndex().row();
    // Two PageDowns must move between 2 × (rowsInSight − 1) and 2 × rowsInSight rows: with 20 rows
    // in sight, row 38 to row 40.
    QVERIFY2(paged >= 2 * (rowsInSight - 1) && paged <= 2 * rowsInSight,
             qPrintable(QString::number(paged)));
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    QVERIFY(press(u"PgUp PgUp"_s));
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(press(u"End"_s));
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    // End reaches the last of the 50,001 rows and scrolls it into sight.
    QCOMPARE(view->currentIndex().row(), 50'000);

    QVERIFY(press(u"Esc Esc"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
}

// The row under the pointer is highlighted; a click chooses it.
void TestPopupMenuView::pointerInLongSubmenu()
{
    LongGenreMenu fixture;
    PopupListView *view =
        fixture.open(genreLines(5'000), Config{.genres = {u"g"_s}}, u"Down Right"_s);
    QVERIFY(view);
    const OpenMenu &menu = fixture.menu;
    QWindow *window = view->window()->windowHandle();
    QVERIFY(window);
    // This maps a row's centre from the list's viewport into the coordinates of the submenu
    // window, which is where the mouse events are sent.
    auto rowCentre = [&](int row) {
        return view->viewport()->mapTo(view->window(),
                                       view->visualRect(view->model()->index(row, 0)).center());
    };

    QTest::mouseMove(window, rowCentre(4));
    QTRY_COMPARE_WITH_TIMEOUT(view->currentIndex().row(), 4, 20000);
    QTest::mouseMove(window, rowCentre(2));
    QTRY_COMPARE_WITH_TIMEOUT(view->currentIndex().row(), 2, 20000);
    // The click on row 3 chooses it and closes the whole menu.
    QTest::mouseClick(window, Qt::LeftButton, {}, rowCentre(3));
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
    QCOMPARE(describe(*menu.result), u"text "_s + genreLine(3));
}

void TestPopupMenuView::highlightedAATitleShowsItsPicture_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("titles");
    QTest::newRow("menu") << true << 3;
    QTest::newRow("long submenu as a list") << true << PopupMenuView::MaxMenuRows + 1;
    QTest::newRow("switched off") << false << 3;
}

// The picture of the AA title under the pointer stands beside the menu, read as the title is
// highlighted, not as the menu opens; moving to another entry takes it away.
void TestPopupMenuView::highlightedAATitleShowsItsPicture()
{
    QFETCH(bool, enabled);
    QFETCH(int, titles);
    DataFolder data;
    QByteArray titleList;
    for (int row = 0; row < titles; ++row)
        titleList += "t" + QByteArray::number(row) + "\r\n";
    QVERIFY(data.create({{u"Data/AA/g/g.lst"_s, titleList}}));
    PopupMenuModel model = hanapot::buildPopupMenu(
        inputFor(Config{.items = {u"(・∀・)"_s}, .aaGenres = {u"g"_s}}, data.paths));
    OpenMenu menu;
    // The preview is set up before opening. When it is switched off, no picture ever shows.
    menu.view.setAAPreview({.enabled = enabled, .font = QFont(), .paths = data.paths});
    menu.open(model);
    QTRY_VERIFY_WITH_TIMEOUT(menu.top() && menu.top()->isVisible(), 20000);
    // t1.txt is written only after the menu shows, so the picture can only come from a read made
    // on highlight.
    QVERIFY(data.create({{u"Data/AA/g/t1.txt"_s, "/\\_/\\\r\n(o.o)\r\n"}}));
    QMenu *submenu = openSubmenu(menu.top(), u"[AA] g"_s);
    QVERIFY(submenu);
    QTRY_VERIFY_WITH_TIMEOUT(submenu->isVisible(), 20000);

    // The pointer on t1, in the menu or in the list that stands for it.
    auto *list = submenu->findChild<PopupListView *>();
    // The list appears exactly when there are more titles than MaxMenuRows.
    QCOMPARE(list != nullptr, titles > PopupMenuView::MaxMenuRows);
    if (list) {
        const QPoint at =
            list->viewport()->mapTo(submenu, list->visualRect(list->model()->index(1, 0)).center());
        QTest::mouseMove(submenu->windowHandle(), at);
        QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex().row(), 1, 20000);
    } else {
        // The titles run t0, t1, ..., so row 1 is t1.
        QAction *t1 = submenu->actions().at(1);
        QTest::mouseMove(submenu->windowHandle(), submenu->actionGeometry(t1).center());
        QTRY_COMPARE_WITH_TIMEOUT(submenu->activeAction(), t1, 20000);
    }
    // This gives the shown picture's text, or an empty string when there is no preview or it is
    // hidden.
    auto shown = [&menu] {
        const hanapot::AAPreviewPopup *preview = menu.view.aaPreview();
        return preview != nullptr && preview->isVisible() ? preview->picture()->text() : QString();
    };
    if (!enabled) {
        QCOMPARE(shown(), QString());
        menu.view.close();
        return;
    }
    // The file's CRLF line ends come back as "\n", with no trailing newline.
    QCOMPARE(shown(), u"/\\_/\\\n(o.o)"_s);
    // The preview stands beside the submenu and does not cover it.
    QVERIFY(!menu.view.aaPreview()->frameGeometry().intersects(submenu->geometry()));
    // Showing the preview leaves the submenu as the active popup, so it keeps the keyboard.
    QCOMPARE(QApplication::activePopupWidget(), submenu);

    // Back on the top level, on the kaomoji.
    QAction *kaomoji = menu.top()->actions().first();
    QTest::mouseMove(menu.top()->windowHandle(), menu.top()->actionGeometry(kaomoji).center());
    QTRY_COMPARE_WITH_TIMEOUT(menu.top()->activeAction(), kaomoji, 20000);
    // Moving to a non-AA entry hides the picture.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QString(), 20000);
    menu.view.close();
    QTRY_VERIFY_WITH_TIMEOUT(menu.result.has_value(), 20000);
}

// The menus are widgets, so this needs a full QApplication.
QTEST_MAIN(TestPopupMenuView)
#include "tst_popupmenuview.moc"
