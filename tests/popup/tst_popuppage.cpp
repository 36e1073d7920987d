// The options dialog's page "ポップアップメニュー" as the user works it: its buttons, the list's
// mouse, keys and dragging, the add and edit dialogs on its list, the hot-key field and OK's
// check.

#include "common/widgetprobes.h"
#include "core/desktopkeys.h"
#include "lists/addeditdialogs.h"
#include "lists/itemmessages.h"
#include "platform/fake/fakedesktopshortcut.h"
#include "popup/genrepicker.h"
#include "popup/hotkeyedit.h"
#include "popup/popuppage.h"
#include "popupdatafixture.h"
#include "program/programfixture.h"
#include "widgets/listdelegate.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using hanapot::HotKeyEdit;
using hanapot::PopupMenuPage;
using hanapot::TShortCut;
using hanapot::UserMessages;
using hanapot::test::onModal;

namespace {

const QString Sep = hanapot::popupSeparator();

// The session the page takes itself to run in, for as long as it lives.
class SessionScope final {
public:
    // Saves the two variables' current values before overwriting them, so the destructor can put
    // them back. Tests declare the scope before the page fixture, so the page is built under the
    // new session and destroyed before the old values return.
    SessionScope(const QByteArray &kind, const QByteArray &desktop)
        : m_kind(qgetenv("HANAPOT_SESSION")), m_desktop(qgetenv("XDG_CURRENT_DESKTOP"))
    {
        qputenv("HANAPOT_SESSION", kind);
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    }
    ~SessionScope()
    {
        qputenv("HANAPOT_SESSION", m_kind);
        qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    }
    // Copying is forbidden so that each saved pair is restored exactly once.
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;

private:
    // The values the variables held before the scope began, written back by the destructor.
    QByteArray m_kind, m_desktop;
};

// The command a desktop binding must run to open the popup menu, built from this test binary's own
// path so it matches what the page builds for the running executable.
QString popupCommand()
{
    return hanapot::popupCommandLine(QCoreApplication::applicationFilePath());
}

// A page over a fixture whose popup menu holds `items`, shown at a size that shows eight rows.
struct PageFixture {
    // The page is built here from the fixture's data and message sink; tests that change settings
    // after this point have to build a new page to see them.
    explicit PageFixture(const QStringList &items = {}) : f(items)
    {
        page = std::make_unique<PopupMenuPage>(*f.data, f.messages);
        page->resize(520, 420);
    }
    // Waits until the window is exposed, so that row rectangles and mouse coordinates are valid
    // afterwards.
    void show() const
    {
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    // Centre of the row's rectangle in viewport coordinates, as mouse and drag helpers expect; it
    // follows the current scroll position, so after scrolling the same model row gives a different
    // point.
    QPoint rowPoint(int row) const
    {
        return page->lbPopupMenu->visualRect(page->lbPopupMenu->model()->index(row, 0)).center();
    }
    // The left button pressed and released on `row`, or below the last row for -1.
    void pressRow(int row) const
    {
        QWidget *viewport = page->lbPopupMenu->viewport();
        // For -1 the point is 20 px in and 3 px above the viewport's bottom edge, which lies below
        // the last row only while the list is shorter than the viewport, as with the four-line
        // lists used here.
        const QPoint at = row >= 0 ? rowPoint(row) : QPoint(20, viewport->height() - 3);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }
    // The five buttons that follow the list, as letters: 編集 E, 削除 D, 全て削除 A, 上へ U,
    // 下へ W.
    QString buttons() const
    {
        const PopupMenuPage &p = *page;
        return QString() + (p.btnPopupMenuEdit->isEnabled() ? u'E' : u'-') +
               (p.btnPopupMenuDelete->isEnabled() ? u'D' : u'-') +
               (p.btnPopupMenuAllDelete->isEnabled() ? u'A' : u'-') +
               (p.btnPopupMenuUp->isEnabled() ? u'U' : u'-') +
               (p.btnPopupMenuDown->isEnabled() ? u'W' : u'-');
    }
    // The four controls expected to be enabled in every state; buttonTable checks them after each
    // row's actions.
    bool alwaysEnabledAre() const
    {
        return page->btnPopupMenuAdd->isEnabled() && page->btnPopupMenuSep->isEnabled() &&
               page->btnGenreAdd->isEnabled() && page->sbFavListCopy->isEnabled();
    }

    // Declared before page so that it is destroyed after it: the page is built over *f.data and
    // f.messages.
    hanapot::test::PopupDataFixture f;
    std::unique_ptr<PopupMenuPage> page;
};

} // namespace

// QTest runs each slot, once per row of its matching _data function when there is one.
class TestPopupPage final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAreNamed_data();
    void controlsAreNamed();
    void setUpTakesWorkingCopies();
    void buttonTable_data();
    void buttonTable();
    void nothingSelectedWarns();
    void favouritesCopyAsks_data();
    void favouritesCopyAsks();
    void checkItems_data();
    void checkItems();
    void addDialogTurnsMinusIntoTheSeparator();
    void editDialogChangesTheSelectedLine();
    void keyboardChoosesAndEditsARow();
    void tabIntoTheListSelectsNothing();
    void dropMovesTheDraggedLine_data();
    void dropMovesTheDraggedLine();
    void dragAtTheEdgesScrolls();
    void hotKeyField_data();
    void hotKeyField();
    void hotKeyFieldLeavesTheDialogItsKeys();
    void hotKeyFieldTakesMnemonicKeys();
    void genrePickerOpensOverTheDialog();
    void desktopBinding_data();
    void desktopBinding();
    void configLineFollowsTheFieldAndCopies();
    void desktopRegistration_data();
    void desktopRegistration();
};

// Each row pairs a control's object name with the caption it must show and also announce as its
// accessible name.
void TestPopupPage::controlsAreNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    QTest::newRow("登録") << u"btnPopupMenuAdd"_s << u"登録"_s;
    QTest::newRow("編集") << u"btnPopupMenuEdit"_s << u"編集"_s;
    QTest::newRow("削除") << u"btnPopupMenuDelete"_s << u"削除"_s;
    QTest::newRow("全て削除") << u"btnPopupMenuAllDelete"_s << u"全て削除"_s;
    QTest::newRow("上へ") << u"btnPopupMenuUp"_s << u"上へ"_s;
    QTest::newRow("下へ") << u"btnPopupMenuDown"_s << u"下へ"_s;
    QTest::newRow("セパレータ") << u"btnPopupMenuSep"_s << u"セパレータ"_s;
    QTest::newRow("ジャンル登録") << u"btnGenreAdd"_s << u"ジャンル登録"_s;
    QTest::newRow("favourites copy")
        << u"sbFavListCopy"_s << u"お気に入りリストのアイテムをコピー"_s;
    QTest::newRow("お気に入り") << u"cbPmFavoriteAdd"_s << u"お気に入り"_s;
    QTest::newRow("履歴") << u"cbPmHistoryAdd"_s << u"履歴"_s;
    QTest::newRow("検索") << u"cbPmSearchAdd"_s << u"検索"_s;
}

void TestPopupPage::controlsAreNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    PageFixture p;
    // Looked up by object name, so a renamed control fails here rather than later.
    auto *button = p.page->findChild<QAbstractButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->accessibleName(), caption);

    p.show();
    // The probe's list of offenders is built a second time only to name them in the failure
    // message.
    QVERIFY2(hanapot::test::unnamedControls(*p.page).isEmpty(),
             qPrintable(hanapot::test::unnamedControls(*p.page).join(u", "_s)));
    QCOMPARE(p.page->hkPopupMenu->accessibleName(), u"メニューを表示するキー"_s);
    QVERIFY(p.page->findChild<QLabel *>()); // the field's label
    QVERIFY(p.page->sbFavListCopy->autoRaise());
    QStringList groups;
    for (const QGroupBox *group : p.page->findChildren<QGroupBox *>())
        groups.append(group->title());
    // Compared as an ordered list, so the page must have exactly these two group boxes, in this
    // order.
    QCOMPARE(groups, (QStringList{u"ホットキーの設定"_s, u"ポップアップメニューアイテムの編集"_s}));
}

// The page shows the configuration, and what is done on it stays on it until OK.
void TestPopupPage::setUpTakesWorkingCopies()
{
    // The fixture's page is replaced at 196 because the settings below are set after it was built.
    PageFixture p({u"p1"_s, Sep});
    p.f.data->settings().pmFavorite = true;
    p.f.data->settings().pmHistory = false;
    p.f.data->settings().searchPopupMenuEntry = true;
    // 0x48 with both masks gives 0xC048, which the field shows as Ctrl+Alt+H.
    p.f.data->settings().hotKey = hanapot::CtrlMask | hanapot::AltMask | 0x48;
    p.page = std::make_unique<PopupMenuPage>(*p.f.data, p.f.messages);

    QCOMPARE(p.page->hkPopupMenu->text(), u"Ctrl+Alt+H"_s);
    QCOMPARE(p.page->hotKey(), TShortCut(0xC048));
    QVERIFY(p.page->cbPmFavoriteAdd->isChecked());
    QVERIFY(!p.page->cbPmHistoryAdd->isChecked());
    QVERIFY(p.page->pmSearch());
    QCOMPARE(p.page->items().items(), (QStringList{u"p1"_s, Sep}));
    // Nothing is selected at set-up, so of the five buttons only 全て削除 is on.
    QCOMPARE(p.page->items().selectedIndex(), -1);
    QCOMPARE(p.buttons(), u"--A--"_s);

    // Both changes act on the page's copies: the data's list and its pmHistory stay as they were.
    p.page->btnPopupMenuAllDeleteClick();
    p.page->cbPmHistoryAdd->setChecked(true);
    QVERIFY(p.page->pmHistory());
    QCOMPARE(p.f.data->popupItems().items(), (QStringList{u"p1"_s, Sep}));
    QVERIFY(!p.f.data->settings().pmHistory);

    // An import of older data sets the switches of the open page.
    p.page->setPmFavorite(false);
    p.page->setPmHistory(false);
    QVERIFY(!p.page->cbPmFavoriteAdd->isChecked());
    QVERIFY(!p.page->pmHistory());
}

// Actions are "press N" (a click on row N, -1 below the last row), "Delete" (the key on the list)
// or a button's object name to click.
void TestPopupPage::buttonTable_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("buttons");

    const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    const QStringList none;

    QTest::newRow("set-up") << abcd << none << abcd << -1 << u"--A--"_s;
    QTest::newRow("set-up of an empty list") << none << none << none << -1 << u"-----"_s;
    // Selecting a row turns all five on; later rows show that first and last lines also keep 上へ
    // and 下へ enabled.
    QTest::newRow("press on a row") << abcd << QStringList{u"press 1"_s} << abcd << 1 << u"EDAUW"_s;
    QTest::newRow("press below the last row")
        << abcd << QStringList{u"press 1"_s, u"press -1"_s} << abcd << -1 << u"--A--"_s;
    // Deleting row 1 of a,b,c,d leaves index 1 selected, which now holds c.
    QTest::newRow("削除 selects the line that took its place")
        << abcd << QStringList{u"press 1"_s, u"btnPopupMenuDelete"_s}
        << QStringList{u"a"_s, u"c"_s, u"d"_s} << 1 << u"EDAUW"_s;
    // Deleting the last of four selects index 2, the new last line, and 下へ still reads as enabled.
    QTest::newRow("削除 of the last line selects the new last")
        << abcd << QStringList{u"press 3"_s, u"btnPopupMenuDelete"_s}
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2 << u"EDAUW"_s;
    QTest::newRow("削除 of the first line selects the new first")
        << abcd << QStringList{u"press 0"_s, u"btnPopupMenuDelete"_s}
        << QStringList{u"b"_s, u"c"_s, u"d"_s} << 0 << u"EDAUW"_s;
    // Once the list is empty nothing can be selected, so even 全て削除 goes off.
    QTest::newRow("削除 of the only line")
        << QStringList{u"a"_s} << QStringList{u"press 0"_s, u"btnPopupMenuDelete"_s} << none << -1
        << u"-----"_s;
    QTest::newRow("Delete key") << abcd << QStringList{u"press 2"_s, u"Delete"_s}
                                << QStringList{u"a"_s, u"b"_s, u"d"_s} << 2 << u"EDAUW"_s;
    QTest::newRow("全て削除") << abcd << QStringList{u"press 2"_s, u"btnPopupMenuAllDelete"_s}
                              << none << -1 << u"-----"_s;
    // The separator goes in at the selected index 2, pushing c down, and becomes the selection.
    QTest::newRow("セパレータ on the third line")
        << abcd << QStringList{u"press 2"_s, u"btnPopupMenuSep"_s}
        << QStringList{u"a"_s, u"b"_s, Sep, u"c"_s, u"d"_s} << 2 << u"EDAUW"_s;
    // A list holding only the separator enables just 削除 and 全て削除, while a separator selected among
    // other lines (the row above) leaves all five on.
    QTest::newRow("セパレータ after 全て削除")
        << abcd << QStringList{u"btnPopupMenuAllDelete"_s, u"btnPopupMenuSep"_s} << QStringList{Sep}
        << 0 << u"-DA--"_s;
    QTest::newRow("上へ") << abcd << QStringList{u"press 2"_s, u"btnPopupMenuUp"_s}
                          << QStringList{u"a"_s, u"c"_s, u"b"_s, u"d"_s} << 1 << u"EDAUW"_s;
    QTest::newRow("下へ") << abcd << QStringList{u"press 2"_s, u"btnPopupMenuDown"_s}
                          << QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s} << 3 << u"EDAUW"_s;
    // Copying into an empty list asks no question (buttonTable expects no message) and selects the
    // first copied line; f1 and f2 are the fixture's favourites.
    QTest::newRow("favourites into an empty list")
        << none << QStringList{u"sbFavListCopy"_s} << QStringList{u"f1"_s, u"f2"_s} << 0
        << u"EDAUW"_s;
}

void TestPopupPage::buttonTable()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, actions);
    PageFixture p(items);
    p.show();
    for (const QString &action : actions) {
        // section(' ', 1) takes the number after "press", so "press -1" gives -1.
        if (action.startsWith(u"press"))
            p.pressRow(action.section(u' ', 1).toInt());
        else if (action == u"Delete")
            QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Delete);
        else if (auto *button = p.page->findChild<QAbstractButton *>(action))
            button->click();
        else
            QFAIL(qPrintable(action));
    }
    QTEST(p.page->items().items(), "itemsAfter");
    QTEST(p.page->items().selectedIndex(), "selected");
    QTEST(p.buttons(), "buttons");
    QVERIFY(p.alwaysEnabledAre());
    // The view's current row must agree with the items' selection; with nothing selected both are
    // -1, as an invalid index reports row -1.
    QCOMPARE(p.page->lbPopupMenu->currentIndex().row(), p.page->items().selectedIndex());
    // None of these actions may warn or ask anything.
    QVERIFY(p.f.messages.shown.isEmpty());
}

void TestPopupPage::nothingSelectedWarns()
{
    PageFixture p({u"a"_s, u"b"_s});
    // The commands check for themselves, whatever state their buttons are in.
    p.page->btnPopupMenuEdit->setEnabled(true);
    p.page->btnPopupMenuDelete->setEnabled(true);
    // Each click with no selection shows its own warning and leaves the list unchanged.
    p.page->btnPopupMenuEdit->click();
    p.page->btnPopupMenuDelete->click();
    QCOMPARE(p.f.messages.texts(), (QStringList{u"編集するアイテムを選択してください。"_s,
                                                u"削除するアイテムを選択してください。"_s}));
    for (const auto &shown : p.f.messages.shown) {
        QCOMPARE(shown.caption, u"警告"_s);
        QCOMPARE(shown.icon, UserMessages::Icon::Warning);
    }
    QCOMPARE(p.page->items().items(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(p.buttons(), u"EDAUW"_s);
}

void TestPopupPage::favouritesCopyAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes replaces") << true;
    QTest::newRow("No keeps") << false;
}

void TestPopupPage::favouritesCopyAsks()
{
    QFETCH(bool, yes);
    PageFixture p({u"p1"_s});
    // The answer is queued before the click, since the question is put during the click.
    p.f.messages.setNextAnswer(yes ? UserMessages::Answer::Yes : UserMessages::Answer::No);
    p.page->sbFavListCopy->click();

    QCOMPARE(p.f.messages.shown.size(), 1);
    QCOMPARE(p.f.messages.shown[0].icon, UserMessages::Icon::Question);
    QCOMPARE(p.f.messages.shown[0].caption, u"Hanapot"_s);
    QCOMPARE(p.f.messages.shown[0].text,
             u"お気に入りリストに登録されているアイテムをコピーします。\r\n\r\n"
             u"コピーすると現在登録されているポップアップメニューアイテムは全て消えます。\r\n\r\n"
             u"お気に入りリストからコピーしますか？"_s);
    // Yes replaces p1 with the favourites and selects the first; No keeps p1 with nothing
    // selected.
    const QStringList expected = yes ? QStringList{u"f1"_s, u"f2"_s} : QStringList{u"p1"_s};
    QCOMPARE(p.page->items().items(), expected);
    QCOMPARE(p.page->items().selectedIndex(), yes ? 0 : -1);
    QCOMPARE(p.buttons(), yes ? u"EDAUW"_s : u"--A--"_s);
}

// Refused only when every line is a separator: an empty list passes, and one real item anywhere is
// enough.
void TestPopupPage::checkItems_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty list") << QStringList{} << true;
    QTest::newRow("separators only") << QStringList{Sep, Sep} << false;
    QTest::newRow("separator and item") << QStringList{Sep, u"a"_s} << true;
}

void TestPopupPage::checkItems()
{
    QFETCH(QStringList, items);
    QFETCH(bool, accepted);
    PageFixture p(items);
    // The page is shown so that focusItemList can actually move the focus checked below.
    p.show();
    // checkItems is the check OK makes; it warns once when it refuses.
    QCOMPARE(p.page->checkItems(), accepted);
    QCOMPARE(p.f.messages.texts(),
             accepted ? QStringList{}
                      : QStringList{
                            u"ポップアップメニューアイテムにセパレータのみの登録はできません。"_s});
    if (!accepted) {
        QCOMPARE(p.f.messages.shown[0].caption, u"Hanapot"_s);
        QCOMPARE(p.f.messages.shown[0].icon, UserMessages::Icon::Warning);
        p.page->focusItemList();
        QCOMPARE(p.page->focusWidget(), p.page->lbPopupMenu);
    }
}

// "登録" opens the new-item dialog on the page's list, modal over the page's window: "-" goes
// in as the separator line at the registration position, and the five buttons follow.
void TestPopupPage::addDialogTurnsMinusIntoTheSeparator()
{
    PageFixture p({u"a"_s, u"b"_s});
    p.f.data->settings().otherRegistPos = 3; // below the selected line
    p.show();
    p.pressRow(0);
    p.page->btnPopupMenuAllDelete->setEnabled(false); // shows that OK sets the five

    bool asked = false;
    // The handler is registered before 登録 is clicked; asked proves it ran.
    onModal<hanapot::TfrmAdd>([&](hanapot::TfrmAdd &dialog) {
        asked = true;
        QCOMPARE(dialog.parentWidget(), p.page->window());
        QVERIFY(dialog.isModal());
        dialog.Edit->setText(u"A"_s); // there already, in another case
        dialog.btnOK->click();
        // A duplicate text is refused with a message and the dialog stays open for another try.
        QVERIFY(dialog.isVisible());
        dialog.Edit->setText(u"-"_s);
        // "-" is accepted and stored as Sep, not as a literal minus line.
        dialog.btnOK->click();
    });
    p.page->btnPopupMenuAdd->click();

    QVERIFY(asked);
    QCOMPARE(p.f.messages.texts(),
             QStringList{u"「A」 は\r\n\r\nすでにポップアップメニューに登録されています。"_s});
    // With position 3 and row 0 selected, the separator lands at index 1, between a and b, and
    // takes the selection.
    QCOMPARE(p.page->items().items(), (QStringList{u"a"_s, Sep, u"b"_s}));
    QCOMPARE(p.page->items().selectedIndex(), 1);
    QCOMPARE(p.buttons(), u"EDAUW"_s);
    // Only the options dialog's OK hands the list back.
    QCOMPARE(p.f.data->popupItems().items(), (QStringList{u"a"_s, u"b"_s}));

    // キャンセル leaves the buttons alone.
    p.page->btnPopupMenuAllDelete->setEnabled(false);
    onModal<hanapot::TfrmAdd>([](hanapot::TfrmAdd &dialog) { dialog.btnCancel->click(); });
    p.page->btnPopupMenuAdd->click();
    // The 全て削除 switched off at 397 stays off, while the others keep the state the earlier OK left.
    QCOMPARE(p.buttons(), u"ED-UW"_s);
}

void TestPopupPage::editDialogChangesTheSelectedLine()
{
    PageFixture p({u"a"_s, u"b"_s});
    p.show();
    p.pressRow(1);
    // The preview shows the selected line b; typing "-" turns that line into the separator in
    // place, and the selection stays on index 1.
    onModal<hanapot::TfrmEdit>([&](hanapot::TfrmEdit &dialog) {
        QCOMPARE(dialog.parentWidget(), p.page->window());
        QCOMPARE(dialog.edtPreview->text(), u"b"_s);
        dialog.Edit->setText(u"-"_s);
        dialog.btnOK->click();
    });
    p.page->btnPopupMenuEdit->click();
    QCOMPARE(p.page->items().items(), (QStringList{u"a"_s, Sep}));
    QCOMPARE(p.page->items().selectedIndex(), 1);
    QCOMPARE(p.buttons(), u"EDAUW"_s);
}

// Without a mouse: the arrows choose a row and enable the buttons as a click does, Enter edits it.
void TestPopupPage::keyboardChoosesAndEditsARow()
{
    PageFixture p({u"a"_s, u"b"_s, u"c"_s});
    p.show();
    // The list needs the focus so the key clicks reach it as a user's keys would.
    p.page->lbPopupMenu->setFocus();
    QCOMPARE(p.buttons(), u"--A--"_s);
    QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Down);
    QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Down);
    // Only some selected row is required, and the edit below works on whichever it is.
    const int row = p.page->items().selectedIndex();
    QVERIFY(row >= 0);
    QCOMPARE(p.buttons(), u"EDAUW"_s);
    onModal<hanapot::TfrmEdit>([&](hanapot::TfrmEdit &dialog) {
        QCOMPARE(dialog.edtPreview->text(), p.page->items().item(row));
        dialog.Edit->setText(u"d"_s);
        dialog.btnOK->click();
    });
    // Return opens the edit dialog on the selected row, just as 編集 does.
    QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Return);
    QCOMPARE(p.page->items().item(row), u"d"_s);
}

// Tabbing into the list makes its first row current without selecting it: Delete deletes
// nothing and Enter edits nothing, and the buttons stay as they were.
void TestPopupPage::tabIntoTheListSelectsNothing()
{
    PageFixture p({u"a"_s, u"b"_s});
    p.show();
    bool edited = false;
    // Fires at the next event-loop turn and rejects any edit dialog that Return opened, so the
    // test cannot block, while recording that one appeared.
    QTimer::singleShot(0, [&edited] {
        if (auto *dialog = qobject_cast<hanapot::TfrmEdit *>(QApplication::activeModalWidget())) {
            edited = true;
            dialog->reject();
        }
    });
    // TabFocusReason makes the focus arrive as it would from the Tab key.
    p.page->lbPopupMenu->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Delete);
    QTest::keyClick(p.page->lbPopupMenu, Qt::Key_Return);
    // Gives the timer its turn when no dialog's own loop ran it.
    QCoreApplication::processEvents();
    QVERIFY(!edited);
    QCOMPARE(p.page->items().items(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(p.page->items().selectedIndex(), -1);
    QVERIFY(p.f.messages.shown.isEmpty());
    QCOMPARE(p.buttons(), u"--A--"_s);
}

void TestPopupPage::dropMovesTheDraggedLine_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: below the last row
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selected");

    // a dragged onto row 2 ends up at index 2, the lines in between moving up: b,c,a,d.
    QTest::newRow("onto the third row")
        << 0 << 2 << QStringList{u"b"_s, u"c"_s, u"a"_s, u"d"_s} << 2;
    // d dragged up onto row 1 goes in there and pushes b and c down: a,d,b,c.
    QTest::newRow("upwards") << 3 << 1 << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s} << 1;
    QTest::newRow("below the last row")
        << 1 << -1 << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 1;
}

void TestPopupPage::dropMovesTheDraggedLine()
{
    QFETCH(int, from);
    QFETCH(int, to);
    PageFixture p({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    p.show();
    const QPoint start = p.rowPoint(from);
    // Same x as the start, 3 px above the viewport's bottom edge, below the four rows.
    const QPoint end =
        to >= 0 ? p.rowPoint(to) : QPoint(start.x(), p.page->lbPopupMenu->viewport()->height() - 3);
    hanapot::test::dragInList(*p.page->lbPopupMenu, start, end);

    QTEST(p.page->items().items(), "order");
    QTEST(p.page->items().selectedIndex(), "selected");
    // A four-line list never scrolls, and the auto-scroll timer must be off once the drop is done.
    QCOMPARE(p.page->lbPopupMenu->topIndex(), 0);
    QVERIFY(!p.page->AutoScrollTimer.isActive());
}

// Held on the first visible row of a scrolled list the drag scrolls up, on the last whole one
// down, in between it stops; the end of the drag stops it too. The tick is called directly.
void TestPopupPage::dragAtTheEdgesScrolls()
{
    QStringList many;
    // Sixty lines so that the list scrolls within its 420 px height.
    for (int i = 0; i < 60; ++i)
        many.append(u"item %1"_s.arg(i));
    PageFixture p(many);
    p.show();
    hanapot::ItemListView &view = *p.page->lbPopupMenu;
    QCOMPARE(p.page->AutoScrollTimer.interval(), 150);
    // At least four whole rows are needed so that rows 1, 2 and 4 below are distinct from the edge
    // rows.
    const int visible = view.visibleRows();
    QVERIFY(visible >= 4);

    const QPoint lastWhole = p.rowPoint(visible);
    // With the last argument false the drag is left unfinished with the button held; the release
    // at the end finishes it.
    hanapot::test::dragInList(view, p.rowPoint(1), lastWhole, false);
    QVERIFY(p.page->AutoScrollTimer.isActive());
    QCOMPARE(p.page->AutoScrollStep, 1);
    // Two ticks scroll one row each, top 0 to 2, and the page's items record the same top index.
    p.page->AutoScrollTimerTimer();
    p.page->AutoScrollTimerTimer();
    QCOMPARE(view.topIndex(), 2);
    QCOMPARE(p.page->items().topIndex(), 2);

    // A move with the left button still held continues the same drag rather than starting a new
    // one.
    auto moveTo = [&view](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    };
    // Row 4 is away from both edges, so the timer stops.
    moveTo(p.rowPoint(4));
    QVERIFY(!p.page->AutoScrollTimer.isActive());
    moveTo(p.rowPoint(2)); // the top row, and not the first of the list
    QVERIFY(p.page->AutoScrollTimer.isActive());
    QCOMPARE(p.page->AutoScrollStep, -1);
    // One tick with step -1 takes the top index from 2 to 1.
    p.page->AutoScrollTimerTimer();
    QCOMPARE(view.topIndex(), 1);

    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, p.rowPoint(3));
    QVERIFY(!p.page->AutoScrollTimer.isActive());
    // The drop restored the scroll position it found.
    QCOMPARE(view.topIndex(), 1);
    // The dragged "item 1" lands at index 3, the row under the release point.
    QCOMPARE(p.page->items().item(3), u"item 1"_s);
}

void TestPopupPage::hotKeyField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // The page's default hot key, 0x6042; refused keys and no-op keys leave both its text and
    // value unchanged.
    const QString start = u"Shift+Ctrl+B"_s;
    QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                << u"Ctrl+Alt+K"_s << 0xC04B;
    QTest::newRow("F8 alone") << int(Qt::Key_F8) << Qt::KeyboardModifiers() << u"F8"_s << 0x77;
    // The field records the digit with Shift and Ctrl, 0x6032, not the @ character that arrived.
    QTest::newRow("Shift+Ctrl+2 arrives as @")
        << int(Qt::Key_At) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
        << u"Shift+Ctrl+2"_s << 0x6032;
    QTest::newRow("a letter alone is refused")
        << int(Qt::Key_Q) << Qt::KeyboardModifiers() << start << 0x6042;
    QTest::newRow("Shift+letter is refused")
        << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ShiftModifier) << start << 0x6042;
    // Backspace and Delete clear the key to 0, shown as なし.
    QTest::newRow("Backspace clears")
        << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << u"なし"_s << 0;
    QTest::newRow("Delete clears")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << u"なし"_s << 0;
    QTest::newRow("Escape changes nothing")
        << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << start << 0x6042;
    QTest::newRow("a modifier alone changes nothing")
        << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier) << start << 0x6042;
}

void TestPopupPage::hotKeyField()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    PageFixture p;
    HotKeyEdit &field = *p.page->hkPopupMenu;
    QCOMPARE(field.text(), u"Shift+Ctrl+B"_s); // the default hot key

    QTest::keyClick(&field, Qt::Key(key), modifiers);
    QTEST(field.text(), "text");
    QTEST(int(field.hotKey()), "value");
    // The page's hotKey() reports what the field holds.
    QCOMPARE(int(p.page->hotKey()), int(field.hotKey()));
    // The settings keep the default until OK hands the value back.
    QCOMPARE(p.f.data->settings().hotKey, TShortCut(0x6042));
}

// Tab moves on, Escape cancels the dialog and Enter presses its default button, as everywhere
// else in a dialog.
void TestPopupPage::hotKeyFieldLeavesTheDialogItsKeys()
{
    // A plain dialog holding the field, a line edit after it and a default OK button.
    QDialog dialog;
    auto *field = new HotKeyEdit(&dialog);
    auto *next = new QLineEdit(&dialog);
    auto *ok = new QPushButton(u"OK"_s, &dialog);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(next);
    layout->addWidget(ok);
    field->setHotKey(0x6042);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    field->setFocus();
    // Tab moves the focus on and does not become the hot key.
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), next);
    QCOMPARE(field->hotKey(), TShortCut(0x6042));

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    field->setFocus();
    // Return reaches the default button and accepts; the field keeps Shift+Ctrl+B.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field->text(), u"Shift+Ctrl+B"_s);
}

// Alt with a letter is a hot key while the field has the focus, not a button's mnemonic: the
// field claims such keys before the dialog's shortcuts see them, and leaves it Escape and Tab.
void TestPopupPage::hotKeyFieldTakesMnemonicKeys()
{
    HotKeyEdit field;
    // Sends a ShortcutOverride that starts ignored; if it comes back accepted, the field claimed
    // the key before any shortcut or mnemonic could act on it.
    auto claims = [&field](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        override.ignore();
        QApplication::sendEvent(&field, &override);
        return override.isAccepted();
    };
    QVERIFY(claims(Qt::Key_O, Qt::AltModifier));
    QVERIFY(claims(Qt::Key_C, Qt::ControlModifier));
    // Delete is claimed because the field uses it to clear the key.
    QVERIFY(claims(Qt::Key_Delete, Qt::NoModifier));
    QVERIFY(!claims(Qt::Key_Escape, Qt::NoModifier));
    QVERIFY(!claims(Qt::Key_Tab, Qt::NoModifier));
    // Return is left to the dialog so its default button still works.
    QVERIFY(!claims(Qt::Key_Return, Qt::NoModifier));
}

void TestPopupPage::genrePickerOpensOverTheDialog()
{
    PageFixture p;
    QDialog options;
    // Inside the dialog, the page's window is that dialog, which the picker must take as its
    // parent.
    p.page->setParent(&options);
    options.resize(520, 420);
    options.show();
    QVERIFY(QTest::qWaitForWindowExposed(&options));

    bool opened = false;
    onModal<hanapot::TfrmPMGenreAdd>([&](hanapot::TfrmPMGenreAdd &picker) {
        opened = true;
        QCOMPARE(picker.parentWidget(), &options);
        QCOMPARE(picker.windowTitle(), u"ジャンル登録"_s);
        QCOMPARE(picker.pcGenre->currentIndex(), 0);
        // Button4 is clicked to leave the picker.
        picker.Button4->click();
    });
    p.page->btnGenreAdd->click();
    QVERIFY(opened);
    // p was declared before options and outlives it; left as a child, the page would be deleted by
    // options and then again by the fixture's unique_ptr.
    p.page->setParent(nullptr);
}

// Where no key can be grabbed, the page explains that the desktop binds it and helps as the
// desktop allows; on X11 it shows nothing of this.
void TestPopupPage::desktopBinding_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("explained");
    QTest::addColumn<bool>("registerButton");
    QTest::addColumn<QString>("configLine"); // empty: no line shown

    // Under X11 none of the desktop controls is visible.
    QTest::newRow("X11") << "x11"_ba
                         << "GNOME"_ba << false << false << QString();
    QTest::newRow("GNOME") << "wayland"_ba
                           << "GNOME"_ba << true << true << QString();
    QTest::newRow("KDE") << "wayland"_ba
                         << "KDE"_ba << true << true << QString();
    // XWayland is handled like Wayland under the same desktop.
    QTest::newRow("XWayland under GNOME") << "xwayland"_ba
                                          << "GNOME"_ba << true << true << QString();
    // Sway gets a bindsym line with the letter lower-cased, Hyprland its own bind syntax; neither
    // offers the register button.
    QTest::newRow("sway") << "wayland"_ba
                          << "sway"_ba << true << false
                          << u"bindsym Shift+Ctrl+b exec "_s + popupCommand();
    QTest::newRow("Hyprland") << "wayland"_ba
                              << "Hyprland"_ba << true << false
                              << u"bind = SHIFT CTRL, B, exec, "_s + popupCommand();
    // A desktop not known to the page gets the explanation only.
    QTest::newRow("another desktop") << "wayland"_ba
                                     << "XFCE"_ba << true << false << QString();
}

void TestPopupPage::desktopBinding()
{
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktop);
    QFETCH(bool, explained);
    QFETCH(bool, registerButton);
    QFETCH(QString, configLine);
    // Built before the page so the page is built under this session and destroyed before the old
    // values return.
    const SessionScope scope(session, desktop);
    PageFixture p;
    p.show();

    const PopupMenuPage &page = *p.page;
    // The desktop controls may not exist at all, so each pointer is checked before its visibility.
    QCOMPARE(page.lblDesktopBinding && page.lblDesktopBinding->isVisible(), explained);
    if (explained)
        QVERIFY(page.lblDesktopBinding->text().contains(u"「hanapot --popup」"_s));
    QCOMPARE(page.btnDesktopRegist && page.btnDesktopRegist->isVisible(), registerButton);
    QCOMPARE(page.edtDesktopConfigLine && page.edtDesktopConfigLine->isVisible(),
             !configLine.isEmpty());
    QCOMPARE(page.btnDesktopConfigCopy != nullptr, !configLine.isEmpty());
    if (page.edtDesktopConfigLine) {
        QCOMPARE(page.edtDesktopConfigLine->text(), configLine);
        QVERIFY(page.edtDesktopConfigLine->isReadOnly());
    }
    // The desktop controls must carry accessible names too.
    QVERIFY2(hanapot::test::unnamedControls(*p.page).isEmpty(),
             qPrintable(hanapot::test::unnamedControls(*p.page).join(u", "_s)));
}

void TestPopupPage::configLineFollowsTheFieldAndCopies()
{
    const SessionScope scope("wayland", "sway");
    PageFixture p;
    p.show();
    // The sway line follows the field at once: Alt+F8 is written as Mod1+F8.
    QTest::keyClick(p.page->hkPopupMenu, Qt::Key_F8, Qt::AltModifier);
    const QString line = u"bindsym Mod1+F8 exec "_s + popupCommand();
    QCOMPARE(p.page->edtDesktopConfigLine->text(), line);

    QTest::mouseClick(p.page->btnDesktopConfigCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), line);

    // A key that cannot be written leaves nothing to copy.
    QTest::keyClick(p.page->hkPopupMenu, Qt::Key_Backspace);
    QCOMPARE(p.page->edtDesktopConfigLine->text(), QString());
    // The clipboard is preset so that the copy of an empty line can be seen to leave it alone.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    QTest::mouseClick(p.page->btnDesktopConfigCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
}

// "デスクトップに登録" registers the key the field holds now, and tells the user the outcome.
void TestPopupPage::desktopRegistration_data()
{
    // succeeds sets the fake desktop's answer; registered says whether a request reaches it at
    // all.
    QTest::addColumn<TShortCut>("hotKey");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<UserMessages::Icon>("icon");
    QTest::addColumn<QString>("message");

    const TShortCut ctrlAltK = hanapot::CtrlMask | hanapot::AltMask | 0x4B;
    QTest::newRow("registered") << ctrlAltK << true << true << UserMessages::Icon::Information
                                << u"デスクトップに登録しました。"_s;
    // The refusal message adds the desktop's own error text after a blank line.
    QTest::newRow("the desktop refuses")
        << ctrlAltK << false << true << UserMessages::Icon::Warning
        << u"デスクトップに登録できませんでした。\r\n\r\nNo such schema"_s;
    // With no key, or a key the page cannot express (Ctrl with 0x14), the desktop is never asked
    // and a warning is shown.
    QTest::newRow("no hot key") << TShortCut(0) << true << false << UserMessages::Icon::Warning
                                << u"ホットキーを設定してください。"_s;
    QTest::newRow("a key no desktop can bind")
        << TShortCut(hanapot::CtrlMask | 0x14) << true << false << UserMessages::Icon::Warning
        << u"このキーはデスクトップに登録できません。"_s;
}

void TestPopupPage::desktopRegistration()
{
    QFETCH(TShortCut, hotKey);
    QFETCH(bool, succeeds);
    QFETCH(bool, registered);
    QFETCH(UserMessages::Icon, icon);
    QFETCH(QString, message);
    const SessionScope scope("wayland", "GNOME");
    PageFixture p;
    // Records each request and answers with result, so the test sees what the page asked.
    hanapot::platform::FakeDesktopShortcut desktop;
    desktop.result = {succeeds, succeeds ? QString() : u"No such schema"_s};
    // Set before showing, so the register button uses the fake and not the real desktop.
    p.page->setDesktopShortcut(&desktop);
    p.show();
    // The key pressed in the field, not the one held in the settings.
    p.page->hkPopupMenu->setHotKey(hotKey);

    QTest::mouseClick(p.page->btnDesktopRegist, Qt::LeftButton);
    QList<hanapot::platform::ShortcutRequest> expected;
    if (registered)
        expected << hanapot::platform::ShortcutRequest{u"popup"_s, u"ポップアップメニューを開く"_s,
                                                       popupCommand(),
                                                       hanapot::ShortCutToHotKey(hotKey)};
    QCOMPARE(desktop.requests, expected);
    QCOMPARE(p.f.messages.shown.size(), 1);
    QCOMPARE(p.f.messages.shown[0].icon, icon);
    QCOMPARE(p.f.messages.shown[0].text, message);
    QCOMPARE(p.f.messages.shown[0].caption, u"Hanapot"_s);
    // The button stays usable after either outcome, and the settings' hot key is untouched.
    QVERIFY(p.page->btnDesktopRegist->isEnabled());
    QCOMPARE(p.f.data->settings().hotKey, TShortCut(0x6042));
}

// Creates the application object and runs every slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPopupPage)
#include "tst_popuppage.moc"
