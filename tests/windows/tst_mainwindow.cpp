/*
 * Exercises the main window of the program fixture through its buttons, menus, keys and dialogs,
 * and checks the results in the fixture's data, saved files, fake messages and fake platform. The
 * fixture's data, as these tests use it, holds the favourites f1 and f2, the kaomoji k1, k2 and k3
 * in one genre, and the history h1; tabs 0, 1 and 3 show those three lists. Each test builds its
 * own Fixture, so no state passes from one test to the next. Dialogs are driven through onModal,
 * whose callback acts on the dialog before the command that opened it returns. Questions are
 * answered from the answer set on the fake messages beforehand.
 */
#include "lists/addeditdialogs.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "windows/mainwindow.h"
#include "windows/searchwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using hanapot::AppData;
using hanapot::Conductor;
using hanapot::TfrmMain;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;
using hanapot::test::onModal;

class TestMainWindow final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listButtonsFollowTheSelection_data();
    void listButtonsFollowTheSelection();
    void contextMenuStates();
    void addDialogReportsDuplicateAndRegisters();
    void addButtonIsReleasedBeforeTheDialogOpens();
    void enterPressesTheFocusedButton();
    void deleteAsksAndReselects();
    void focusAloneSelectsNothing();
    void emptyListsAndSearchesSaySo();
    void addButtonsShowTheirMenuAndMenusTheirKeys();
    void clipboardRegistration();
    void autoCloseHidesUnlessHeldOpen();
    void usesRecordTheHistoryExceptFromIt_data();
    void usesRecordTheHistoryExceptFromIt();
    void quitReportsAFailedWriteAgain();
};

void TestMainWindow::listButtonsFollowTheSelection_data()
{
    // Tabs 0, 1 and 3 are favourites, kaomoji and history.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("favourites selected") << 0 << 1 << true;
    QTest::newRow("favourites none") << 0 << -1 << false;
    QTest::newRow("kaomoji selected") << 1 << 0 << true;
    QTest::newRow("kaomoji none") << 1 << -1 << false;
    QTest::newRow("history selected") << 3 << 0 << true;
    QTest::newRow("history none") << 3 << -1 << false;
}

void TestMainWindow::listButtonsFollowTheSelection()
{
    QFETCH(int, tab);
    QFETCH(int, selected);
    QFETCH(bool, enabled);

    Fixture f;
    f.showTab(tab);
    TfrmMain &w = *f.window;
    // Any tab other than 0 or 1 falls to the history.
    hanapot::TItemList &list = tab == 0   ? f.data->favorites()
                               : tab == 1 ? f.data->kaomoji()
                                          : f.data->history();
    list.setSelectedIndex(selected);
    w.UpdateListButtons();
    // The history tab has no edit button, only a delete button.
    const QList<QToolButton *> buttons = tab == 0   ? QList<QToolButton *>{w.sbEdit1, w.sbDelete1}
                                         : tab == 1 ? QList<QToolButton *>{w.sbEdit2, w.sbDelete2}
                                                    : QList<QToolButton *>{w.sbDelete3};
    for (QToolButton *button : buttons)
        QCOMPARE(button->isEnabled(), enabled);
}

void TestMainWindow::contextMenuStates()
{
    Fixture f;
    TfrmMain &w = *f.window;
    QGuiApplication::clipboard()->clear();

    f.showTab(0);
    f.data->favorites().setSelectedIndex(0);
    w.UpdateListButtons();
    // Emitting aboutToShow runs the menu's updating code without popping the menu up.
    Q_EMIT w.pmMain->aboutToShow();
    QVERIFY(!w.mnuFavoriteAdd->isVisible());
    QVERIFY(w.mnuCopy->isEnabled());
    // With row 0 selected, Up is off and Down is on; the clipboard was cleared, so adding from it
    // is off.
    QVERIFY(!w.mnuUp->isEnabled());
    QVERIFY(w.mnuDown->isEnabled());
    QVERIFY(!w.mnuClipAdd->isEnabled());

    f.showTab(1);
    f.data->kaomoji().setSelectedIndex(-1);
    w.UpdateListButtons();
    QGuiApplication::clipboard()->setText(u"x"_s);
    Q_EMIT w.pmMain->aboutToShow();
    // On the kaomoji tab the add-to-favourites entry is shown, but stays off while nothing is
    // selected.
    QVERIFY(w.mnuFavoriteAdd->isVisible());
    QVERIFY(!w.mnuFavoriteAdd->isEnabled());
    QVERIFY(!w.mnuMove->isEnabled());
    QVERIFY(!w.mnuEdit->isEnabled());
    QVERIFY(w.mnuAdd->isEnabled());
    QVERIFY(w.mnuClipAdd->isEnabled());

    f.showTab(3);
    f.data->history().setSelectedIndex(-1);
    w.UpdateListButtons();
    Q_EMIT w.pmHistory->aboutToShow();
    QVERIFY(!w.mnuAutoPasteHistory->isEnabled());
    QVERIFY(!w.mnuHistoryDelete->isEnabled());
    QVERIFY(w.mnuHitstoryAllDelete->isEnabled()); // there is still a history to clear
}

void TestMainWindow::addDialogReportsDuplicateAndRegisters()
{
    Fixture f;
    f.showTab(1);
    // With the first item selected, a new item goes in at index 1.
    f.data->settings().otherRegistPos = 3; // below the selected item
    f.data->kaomoji().setSelectedIndex(0);

    onModal<hanapot::TfrmAdd>([&f](hanapot::TfrmAdd &dialog) {
        // OK stays off while the edit field is empty.
        QVERIFY(!dialog.btnOK->isEnabled());
        dialog.Edit->setText(u"K2"_s); // k2 is there already, in another case
        dialog.btnOK->click();
        // value(0) gives an empty string when nothing was shown, so the comparison fails instead
        // of reading past the list.
        QCOMPARE(f.messages.texts().value(0), u"「K2」 は\r\n\r\nすでに喜に登録されています。"_s);
        // After a duplicate is reported the dialog stays open for another try.
        QVERIFY(dialog.isVisible());
        dialog.Edit->setText(u"(ﾉ´∀｀*)"_s);
        dialog.btnOK->click();
    });
    f.window->mnuAdd->trigger();

    // k1 was selected and the new item went in below it, so it sits at index 1 and becomes the
    // selection.
    QCOMPARE(f.data->kaomoji().items(), (QStringList{u"k1"_s, u"(ﾉ´∀｀*)"_s, u"k2"_s, u"k3"_s}));
    QCOMPARE(f.data->kaomoji().selectedIndex(), 1);
    // The file holds the items in the list's order, each followed by CR LF.
    QCOMPARE(f.read(u"Data/FaceMark/喜.txt"_s),
             "k1\r\n(\xc9\x81\x4c\x81\xcd\x81\x4d*)\r\nk2\r\nk3\r\n"_ba);
    // The hold on the main window is released once the dialog closes.
    QVERIFY(!f.program->FHoldOpen);
}

// Enter presses the button that has the focus: on キャンセル it registers nothing.
// "登録" drops its menu down while it is drawn pressed; the command chosen opens its dialog
// once the menu has closed and the button has come up again.
void TestMainWindow::addButtonIsReleasedBeforeTheDialogOpens()
{
    Fixture f;
    TfrmMain &w = *f.window;
    f.showTab(0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The steps below die with the test, whatever becomes of it.
    QObject steps;
    bool menuWasOpen = false;
    std::optional<bool> downWithTheDialog;
    // The deadline bounds the polling at 20 s, so a dialog that never opens cannot keep the loop
    // running.
    const QDeadlineTimer deadline(20000);
    // Polls for the dialog: it comes at once or after the menu's event loop has returned.
    std::function<void()> closeDialog = [&] {
        if (auto *dialog = qobject_cast<hanapot::TfrmAdd *>(QApplication::activeModalWidget())) {
            downWithTheDialog = w.sbAdd1->isDown();
            dialog->reject();
        } else if (!deadline.hasExpired()) {
            // Polls again every 10 ms until the dialog appears or the deadline passes.
            QTimer::singleShot(10, &steps, closeDialog);
        }
    };
    // click() does not return while the menu is open, so this zero-delay timer fires inside the
    // menu's event loop.
    QTimer::singleShot(0, &steps, [&] {
        QWidget *menu = QApplication::activePopupWidget();
        menuWasOpen = menu == w.pmAdd && w.sbAdd1->isDown();
        closeDialog();
        if (menu)
            QTest::keyClick(menu, Qt::Key_N); // 新規登録(&N)
    });
    // Returns only after the menu has closed and the chosen command has been handled.
    w.sbAdd1->click();
    QVERIFY(menuWasOpen);
    // Waits for the polling above to see the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(downWithTheDialog.has_value(), 20000);
    // The button was already up by the time the dialog appeared.
    QVERIFY(!*downWithTheDialog);
    QVERIFY(!w.sbAdd1->isDown());
}

void TestMainWindow::enterPressesTheFocusedButton()
{
    Fixture f;
    f.showTab(1);
    f.data->kaomoji().setSelectedIndex(0);
    const QStringList before = f.data->kaomoji().items();

    onModal<hanapot::TfrmAdd>([](hanapot::TfrmAdd &dialog) {
        dialog.Edit->setText(u"(ﾉ´∀｀*)"_s);
        // With the focus on Cancel, Return presses Cancel and not the dialog's default button.
        dialog.btnCancel->setFocus();
        QTest::keyClick(dialog.btnCancel, Qt::Key_Return);
    });
    f.window->mnuAdd->trigger();
    QCOMPARE(f.data->kaomoji().items(), before);

    onModal<hanapot::TfrmEdit>([](hanapot::TfrmEdit &dialog) {
        dialog.Edit->setText(u"(ﾉ´∀｀*)"_s);
        dialog.btnCancel->setFocus();
        QTest::keyClick(dialog.btnCancel, Qt::Key_Return);
    });
    f.window->mnuEdit->trigger();
    QCOMPARE(f.data->kaomoji().items(), before);
    QVERIFY(f.messages.texts().isEmpty());
}

void TestMainWindow::deleteAsksAndReselects()
{
    Fixture f;
    f.showTab(1);
    f.data->kaomoji().setSelectedIndex(2);
    // The question is answered No, so all three items remain.
    f.messages.setNextAnswer(hanapot::UserMessages::Answer::No);
    f.window->sbDelete2->click();
    QCOMPARE(f.messages.texts(), QStringList{u"「k3」 を削除しますか？"_s});
    QCOMPARE(f.data->kaomoji().count(), 3);

    f.messages.setNextAnswer(hanapot::UserMessages::Answer::Yes);
    // Delete in the list asks the same question, this time answered Yes.
    QTest::keyClick(f.window->lbKaomoji, Qt::Key_Delete);
    QCOMPARE(f.data->kaomoji().items(), (QStringList{u"k1"_s, u"k2"_s}));
    // k3 at index 2 was removed, leaving two items, and the selection moved to the new last row,
    // 1.
    QCOMPARE(f.data->kaomoji().selectedIndex(), 1);
    QCOMPARE(f.read(u"Data/FaceMark/喜.txt"_s), "k1\r\nk2\r\n"_ba);
    // A row is still selected, so the delete button stays on.
    QVERIFY(f.window->sbDelete2->isEnabled());
}

// A genre's list loaded anew has nothing selected. Tabbing into it makes its first row the
// view's current row, but Delete and Enter act on no row, and the buttons stay off.
void TestMainWindow::focusAloneSelectsNothing()
{
    Fixture f;
    TfrmMain &w = *f.window;
    f.showTab(1);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.sbAdd2->setFocus();
    hanapot::TItemList &kaomoji = f.data->kaomoji();
    // Setting the list's own content again reloads it, which clears the selection, as the next
    // check confirms.
    kaomoji.setContent(kaomoji.content());
    w.UpdateListButtons();
    QCOMPARE(kaomoji.selectedIndex(), -1);
    // The focus arrives by Tab, the way the user would bring it there.
    w.lbKaomoji->setFocus(Qt::TabFocusReason);
    QVERIFY(w.lbKaomoji->hasFocus());
    QTest::keyClick(w.lbKaomoji, Qt::Key_Delete);
    QTest::keyClick(w.lbKaomoji, Qt::Key_Return);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(kaomoji.count(), 3);
    QCOMPARE(kaomoji.selectedIndex(), -1);
    QVERIFY(!w.sbDelete2->isEnabled());
    // Return used nothing, so the history is unchanged.
    QCOMPARE(f.data->history().items(), QStringList{u"h1"_s});
    // The row the focus made current is drawn selected once the list selects it.
    kaomoji.setSelectedIndex(0);
    QVERIFY(w.lbKaomoji->selectionModel()->isRowSelected(0));
}

namespace {

// What a screen reader reads of a list besides its name.
QString description(QWidget *view)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    // Without an accessible interface the description is empty.
    return iface ? iface->text(QAccessible::Description) : QString();
}

// Whether the list draws its text in its area: the same list without the text looks otherwise.
bool drawsEmptyText(hanapot::PlaceholderListView &view)
{
    const QImage with = view.viewport()->grab().toImage();
    const QString text = view.emptyText();
    // The text is cleared only for the second grab and is then restored, so the view is left as it
    // was.
    view.setEmptyText({});
    const QImage without = view.viewport()->grab().toImage();
    view.setEmptyText(text);
    return with != without;
}

} // namespace

void TestMainWindow::emptyListsAndSearchesSaySo()
{
    Fixture f;
    TfrmMain &w = *f.window;
    f.showTab(TfrmMain::tsFavorite);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(description(w.lbFavorite), QString());

    // The user deletes both favourites (the questions answered Yes).
    for (int i = 0; i < 2; ++i) {
        f.data->favorites().setSelectedIndex(0);
        w.UpdateListButtons();
        w.sbDelete1->click();
    }
    QVERIFY(f.data->favorites().items().isEmpty());
    QCOMPARE(description(w.lbFavorite), u"お気に入りはありません"_s);
    QVERIFY(drawsEmptyText(*w.lbFavorite));

    f.showTab(TfrmMain::tsHistory);
    QCOMPARE(description(w.lbHistory), QString());
    w.sbHistoryAllDelete->click();
    QCOMPARE(description(w.lbHistory), u"履歴はありません"_s);
    QVERIFY(drawsEmptyText(*w.lbHistory));
    w.AddToHistory(u"used"_s);
    // One entry in the history is enough to remove the description.
    QCOMPARE(description(w.lbHistory), QString());

    // The main window's search, and the search window.
    w.openSearch(u"zzz"_s);
    QVERIFY(w.lbSearch->isVisible());
    QCOMPARE(description(w.lbSearch), u"見つかりませんでした"_s);
    QVERIFY(drawsEmptyText(*qobject_cast<hanapot::PlaceholderListView *>(w.lbSearch)));
    w.edtSearch->setText(u"k1"_s);
    // One match for k1 removes the not-found description.
    QCOMPARE(w.lbSearch->model()->rowCount(), 1);
    QCOMPARE(description(w.lbSearch), QString());

    hanapot::TfrmSearch search(f.data->settings());
    search.open(hanapot::buildSearchIndex(*f.data), QPoint(0, 0));
    QCOMPARE(description(search.lbSearch), QString()); // nothing asked yet
    search.edtSearch->setText(u"zzz"_s);
    QCOMPARE(description(search.lbSearch), u"見つかりませんでした"_s);
    QVERIFY(drawsEmptyText(*search.lbSearch));
}

namespace {

// Records what the user is shown: the arrows drawn, and the menu entries' texts as drawn.
class RecordingStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Every primitive drawn is recorded, then drawn by the base style as usual.
        primitives.append(element);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Only options that describe a menu item add text; other controls are drawn without being
        // recorded.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            menuTexts.append(item->text);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // What `widget` draws, in this style.
    void draw(QWidget *widget)
    {
        primitives.clear();
        menuTexts.clear();
        // The widget is drawn once in this style by grabbing it, and setStyle(nullptr) then
        // returns it to the application's style.
        widget->setStyle(this);
        static_cast<void>(widget->grab());
        widget->setStyle(nullptr);
    }

    // mutable, since the drawing overrides are const.
    mutable QList<PrimitiveElement> primitives;
    mutable QStringList menuTexts;
};

} // namespace

void TestMainWindow::addButtonsShowTheirMenuAndMenusTheirKeys()
{
    Fixture f;
    TfrmMain &w = *f.window;
    f.showTab(TfrmMain::tsFavorite);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    RecordingStyle style;
    const auto drawsArrow = [&style](QWidget *button) {
        style.draw(button);
        // A down arrow marks a button that drops a menu.
        return style.primitives.contains(QStyle::PE_IndicatorArrowDown);
    };
    for (QToolButton *add : {w.sbAdd1, w.sbAdd2, w.sbAdd4})
        QVERIFY(drawsArrow(add));
    for (QToolButton *other : {w.sbEdit1, w.sbDelete1, w.sbOption1})
        QVERIFY(!drawsArrow(other));

    // The entries of the lists' menus show the keys that do the same in the list.
    const auto drawn = [&style](QMenu *menu) {
        style.draw(menu);
        return style.menuTexts;
    };
    for (QMenu *menu : {w.pmMain, w.pmHistory, w.pmAAMain}) {
        const QStringList texts = drawn(menu);
        // The key follows the entry's text after a tab; the failure message lists all texts drawn.
        QVERIFY2(texts.contains(u"自動貼り付け(&A)\tEnter"_s), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(u"削除(&D)\tDel"_s), qPrintable(texts.join(u'|')));
    }

    // Only shown there: on the tab bar the keys still do nothing to the list.
    f.data->favorites().setSelectedIndex(0);
    w.UpdateListButtons();
    QTabBar *tabs = w.pcMain->tabBar();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Delete);
    QTest::keyClick(tabs, Qt::Key_Enter);
    QVERIFY(f.messages.shown.isEmpty());
    // Both favourites remain and nothing was written to the clipboard.
    QCOMPARE(f.data->favorites().count(), 2);
    QCOMPARE(f.platform.clipboardWrites(), 0);
    // In the list, Delete asks once, as before.
    w.lbFavorite->setFocus();
    f.messages.setNextAnswer(hanapot::UserMessages::Answer::No);
    QTest::keyClick(w.lbFavorite, Qt::Key_Delete);
    // Exactly one question was asked.
    QCOMPARE(f.messages.shown.size(), 1);
}

void TestMainWindow::clipboardRegistration()
{
    Fixture f;
    f.showTab(0);
    f.data->settings().otherRegistPos = 1; // the bottom
    // The clipboard holds a, f2 and a again.
    QGuiApplication::clipboard()->setText(u"a\r\nf2\r\na\r\n"_s);
    f.window->mnuClipAdd->trigger();
    // The second a is cut as a repeat within the clipboard, and f2 is already a favourite.
    QCOMPARE(f.messages.texts(),
             (QStringList{u"「a」 は\r\n\r\n重複していたため自動的にカットしました。"_s,
                          u"「f2」 は\r\n\r\nすでにお気に入りに登録されています。"_s}));
    // Only a is added, at the bottom, and it becomes the selection at index 2.
    QCOMPARE(f.data->favorites().items(), (QStringList{u"f1"_s, u"f2"_s, u"a"_s}));
    QCOMPARE(f.data->favorites().selectedIndex(), 2);
    // The change is waiting to be saved, not yet written.
    QVERIFY(f.data->savePending());
}

void TestMainWindow::autoCloseHidesUnlessHeldOpen()
{
    Fixture f;
    f.data->settings().miniWindowIconMode = true;
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    // A countdown that cannot run out while the samples are checked: whether it runs is what
    // counts, and a slow run cannot hide the window early.
    w.PerfectAutoHideTimer2.setInterval(60000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Showing the window starts the first timer.
    QVERIFY(w.PerfectAutoHideTimer1.isActive());

    // Pointer outside while a menu or box holds the window open: no countdown, however long.
    QCursor::setPos(w.frameGeometry().bottomRight() + QPoint(50, 50));
    // The pointer is outside and the window held open; 600 ms later the countdown has still not
    // started.
    program.FHoldOpen = true;
    QTest::qWait(600);
    QVERIFY(w.isVisible());
    QVERIFY(!w.PerfectAutoHideTimer2.isActive());

    // Let go: the countdown starts; the pointer back inside stops it.
    program.FHoldOpen = false;
    QTRY_VERIFY_WITH_TIMEOUT(w.PerfectAutoHideTimer2.isActive(), 10000);
    QCursor::setPos(w.frameGeometry().center());
    QTRY_VERIFY_WITH_TIMEOUT(!w.PerfectAutoHideTimer2.isActive(), 10000);
    QVERIFY(w.isVisible());

    // Outside for the waiting time: hidden, and both timers stop.
    w.PerfectAutoHideTimer2.setInterval(300);
    QCursor::setPos(w.frameGeometry().bottomRight() + QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
    QVERIFY(!w.PerfectAutoHideTimer1.isActive());
    QVERIFY(!w.PerfectAutoHideTimer2.isActive());
}

void TestMainWindow::usesRecordTheHistoryExceptFromIt_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<bool>("pasted");

    QTest::newRow("favourite double-clicked")
        << 0 << u"double-click"_s << u"f2"_s << QStringList{u"f2"_s, u"h1"_s} << true;
    QTest::newRow("kaomoji by Enter")
        << 1 << u"enter"_s << u"k2"_s << QStringList{u"k2"_s, u"h1"_s} << true;
    QTest::newRow("kaomoji copy button")
        << 1 << u"copy"_s << u"k2"_s << QStringList{u"k2"_s, u"h1"_s} << false;
    QTest::newRow("history auto-paste button")
        << 3 << u"auto-paste"_s << u"h1"_s << QStringList{u"h1"_s} << true;
}

void TestMainWindow::usesRecordTheHistoryExceptFromIt()
{
    QFETCH(int, tab);
    QFETCH(QString, how);
    QFETCH(QString, used);
    QFETCH(QStringList, history);
    QFETCH(bool, pasted);

    Fixture f;
    // With no interval, the paste follows at once.
    f.data->settings().autoPasteInterval = 0;
    // Native window 42 counts as the window used before; pasting asks for it to be activated.
    f.platform.setPreviousWindow(42);
    f.showTab(tab);
    TfrmMain &w = *f.window;
    hanapot::ItemListView *view = tab == 0 ? w.lbFavorite : tab == 1 ? w.lbKaomoji : w.lbHistory;
    // The history holds only h1, at row 0; the other lists use row 1.
    const int row = tab == 3 ? 0 : 1;
    (tab == 0   ? f.data->favorites()
     : tab == 1 ? f.data->kaomoji()
                : f.data->history())
        .setSelectedIndex(row);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (how == u"double-click"_s) {
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    } else if (how == u"enter"_s) {
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        QToolButton *button = how == u"copy"_s ? (tab == 1 ? w.sbCopy2 : w.sbCopy3)
                                               : (tab == 1 ? w.sbAutoPaste2 : w.sbAutoPaste3);
        button->click();
    }
    QCOMPARE(f.platform.clipboardText(), used);
    // A use from the history adds no entry, so the history stays h1 alone.
    QCOMPARE(f.data->history().items(), history);
    QCOMPARE(f.platform.activationRequests(), pasted ? QList<hanapot::platform::NativeWindow>{42}
                                                     : QList<hanapot::platform::NativeWindow>{});
    // Keystrokes are sent only when pasting, never when copying.
    QCOMPARE(f.platform.sentStrokes().isEmpty(), !pasted);
}

void TestMainWindow::quitReportsAFailedWriteAgain()
{
    Fixture f;
    // A folder took the history's place: it can be written neither now nor at Quit.
    QFile::remove(f.dir.filePath(u"Data/Other/履歴.txt"_s));
    QVERIFY(QDir().mkpath(f.dir.filePath(u"Data/Other/履歴.txt/inside"_s)));
    const QString error = f.data->paths().historyFile() + u" に書き込めません."_s;
    f.data->saveAll();
    // Two saves give a single report: the same failure is not repeated on a later save.
    f.data->saveAll();
    QCOMPARE(f.messages.texts(), QStringList{error});

    QSignalSpy quit(f.program.get(), &Conductor::quitFinished);
    bool reportedBeforeTheEnd = false;
    f.messages.whileShown = [&](const FakeMessages::Shown &shown) {
        // True only if the error is shown while quitFinished has not yet been emitted.
        reportedBeforeTheEnd = shown.text == error && quit.isEmpty();
    };
    f.program->sbQuit1Click();
    // Waits up to 20 s for the quit to finish; Quit reports the same failure a second time.
    QVERIFY(quit.wait(20000));
    QCOMPARE(f.messages.texts(), (QStringList{error, error}));
    QVERIFY(reportedBeforeTheEnd);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
