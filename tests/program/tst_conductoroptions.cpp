// The options dialog as the program opens it: the windows stepping aside and coming back,
// its placement, the page it opens on, and what its OK changes in the main window, the mini
// window and the hot key.

#include "core/hotkey.h"
#include "platform/fake/fakeglobalhotkeys.h"
#include "popup/hotkeyedit.h"
#include "popup/popupmenu.h"
#include "popup/popuppage.h"
#include "program/programfixture.h"
#include "windows/miniwindow.h"
#include "windows/optiondialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::TfrmIcon;
using hanapot::TfrmMain;
using hanapot::TfrmOption;
using hanapot::platform::FakeGlobalHotKeys;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

// Runs `step` on the options dialog once it is open; a dialog the step left open is cancelled,
// so that a failed check never leaves the test waiting.
void onOptions(const std::function<void(TfrmOption &)> &step)
{
    onModal<TfrmOption>([step](TfrmOption &dialog) {
        step(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// A main window with its mini window.
struct MiniFixture {
    explicit MiniFixture(const QByteArray &settings = {}) : f(settings), mini(f.mini()) {}
    Fixture f;
    TfrmIcon *mini;
};

} // namespace

class TestConductorOptions final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void miniWindowSizeAndVisibility_data();
    void miniWindowSizeAndVisibility();
    void hotKeyIsReplaced();
    void hotKeyThatCannotBeHadKeepsTheOldOne();
    void mainWindowStepsAsideForTheDialog();
    void hiddenMainWindowStaysHiddenAndDialogIsCentred();
    void stayOnTopIsSuspendedWhileOpen();
    void closingAppliesNothingButRemembersThePage();
    void popupEntryOpensAtItsPointOnThePopupPage();
    void anOpenDialogIsNotOpenedAgain();
    void popupMenuEditEntryOpensTheDialogAndTheHotKeyWaits();
};

void TestConductorOptions::miniWindowSizeAndVisibility_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<bool>("wasBig");
    QTest::addColumn<QSize>("size");

    QTest::newRow("shown, enlarged") << true << true << false << TfrmIcon::BigSize;
    QTest::newRow("shown, small") << true << false << true << TfrmIcon::SmallSize;
    // A hidden mini window keeps its size; the option is stored.
    QTest::newRow("hidden, enlarged") << false << true << false << TfrmIcon::SmallSize;
    QTest::newRow("hidden, small") << false << false << true << TfrmIcon::BigSize;
}

void TestConductorOptions::miniWindowSizeAndVisibility()
{
    QFETCH(bool, show);
    QFETCH(bool, enlarge);
    QFETCH(bool, wasBig);
    QFETCH(QSize, size);
    MiniFixture m(wasBig ? "[MiniWindow]\r\nBigIcon=1\r\nVisible=1\r\n"_ba
                         : "[MiniWindow]\r\nVisible=1\r\n"_ba);
    m.mini->show();
    onOptions([&](TfrmOption &d) {
        QVERIFY(!m.mini->isVisible());
        d.showPage(TfrmOption::Functions);
        d.cbOption5->setChecked(show);
        d.cbOption16->setChecked(enlarge);
        d.btnOK->click();
    });
    m.f.program->mnuOptionClick();
    QCOMPARE(m.mini->size(), size);
    QCOMPARE(m.mini->isBig(), size == TfrmIcon::BigSize);
    QCOMPARE(m.mini->isVisible(), show);
    QCOMPARE(m.f.data->settings().miniWindowBigIcon, enlarge);
    QCOMPARE(m.f.data->settings().miniWindowVisible, show);
    QVERIFY(!m.f.program->FOptionsAccepted);
}

// OK grabs the field's key under the program's id; the earlier grab of that id goes with it.
void TestConductorOptions::hotKeyIsReplaced()
{
    Fixture f;
    FakeGlobalHotKeys hotKeys;
    f.program->setHotKeys(&hotKeys);
    const int id = f.program->FHotKeyId;
    const hanapot::HotKeyArgs key = hanapot::ShortCutToHotKey(f.data->settings().hotKey);
    onOptions([](TfrmOption &d) { d.btnOK->click(); });
    f.program->mnuOptionClick();
    QCOMPARE(hotKeys.registrations.size(), 2);
    QCOMPARE(hotKeys.registrations.last(), (FakeGlobalHotKeys::Registration{id, key}));
    QCOMPARE(hotKeys.registered(id), key);
}

// A key another program holds: the user is told, the key held before is grabbed again and the
// option keeps it; the rest of OK is applied.
void TestConductorOptions::hotKeyThatCannotBeHadKeepsTheOldOne()
{
    Fixture f;
    FakeGlobalHotKeys hotKeys;
    f.program->setHotKeys(&hotKeys);
    const int id = f.program->FHotKeyId;
    const hanapot::TShortCut old = f.data->settings().hotKey;
    QCOMPARE(hotKeys.registered(id), hanapot::ShortCutToHotKey(old));
    const hanapot::TShortCut chosen = hanapot::CtrlMask | hanapot::AltMask | 0x4B; // Ctrl+Alt+K
    hotKeys.holdElsewhere(hanapot::ShortCutToHotKey(chosen));
    onOptions([chosen](TfrmOption &d) {
        d.popupPage->hkPopupMenu->setHotKey(chosen);
        d.cbOption2->setChecked(!d.cbOption2->isChecked());
        d.btnOK->click();
    });
    const bool posSave = f.data->settings().windowPosSave;
    f.program->mnuOptionClick();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().icon, hanapot::UserMessages::Icon::Warning);
    QCOMPARE(f.messages.shown.first().caption, u"Hanapot"_s);
    QCOMPARE(f.messages.shown.first().text,
             u"ホットキー「Ctrl+Alt+K」は他のプログラムが使用中のため登録できませんでした。"_s);
    QCOMPARE(hotKeys.registered(id), hanapot::ShortCutToHotKey(old));
    QCOMPARE(f.data->settings().hotKey, old);
    QCOMPARE(f.data->settings().windowPosSave, !posSave);
    QVERIFY(!QApplication::activeModalWidget());

    // "なし" is no key to be had: the old one goes, and nothing is said.
    onModal<TfrmOption>([](TfrmOption &d) {
        d.popupPage->hkPopupMenu->setHotKey(0);
        d.btnOK->click();
    });
    f.program->mnuOptionClick();
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY(!hotKeys.registered(id));
    QCOMPARE(f.data->settings().hotKey, hanapot::TShortCut(0));
}

void TestConductorOptions::mainWindowStepsAsideForTheDialog()
{
    MiniFixture m;
    TfrmMain &window = *m.f.window;
    Conductor &program = *m.f.program;
    window.move(120, 140);
    window.show();
    m.mini->show();
    const QPoint mainAt = window.pos();
    bool checked = false;
    onOptions([&](TfrmOption &d) {
        checked = true;
        QVERIFY(!window.isVisible());
        QVERIFY(!m.mini->isVisible());
        QVERIFY(program.FHoldOpen);
        QCOMPARE(QApplication::activeModalWidget(), &d);
        // Like the main window: at its place, kept on its monitor.
        QCOMPARE(d.pos().x(), mainAt.x());
        QVERIFY(d.pos().y() <= window.geometry().top());
        d.btnCancel->click();
    });
    window.sbOption2->click();
    QVERIFY(checked);
    QVERIFY(window.isVisible());
    QVERIFY(m.mini->isVisible());
    QVERIFY(!program.FHoldOpen);
    QVERIFY(!QApplication::activeModalWidget());

    // Near the screen's corner the dialog is pulled onto the monitor.
    const QRect monitor = window.screen()->geometry();
    window.move(monitor.right() - 50, monitor.bottom() - 50);
    onOptions([&](TfrmOption &d) {
        QVERIFY(monitor.contains(d.frameGeometry()));
        d.btnCancel->click();
    });
    program.sbOption1Click();
}

void TestConductorOptions::hiddenMainWindowStaysHiddenAndDialogIsCentred()
{
    Fixture f;
    TfrmMain &window = *f.window;
    Conductor &program = *f.program;
    const QRect monitor = window.screen()->geometry();
    onOptions([&](TfrmOption &d) {
        // Centred within the width of a frame.
        const QPoint off = d.frameGeometry().center() - monitor.center();
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(u"%1 %2"_s.arg(off.x()).arg(off.y())));
        d.btnOK->click();
    });
    program.mnuOptionClick();
    QVERIFY(!window.isVisible());
}

void TestConductorOptions::stayOnTopIsSuspendedWhileOpen()
{
    Fixture f("[Window]\r\nStayOnTop=1\r\n"_ba);
    Conductor &program = *f.program;
    QVERIFY(program.windowsKeptOnTop());
    onOptions([&](TfrmOption &d) {
        QVERIFY(!program.windowsKeptOnTop());
        d.btnCancel->click();
    });
    program.mnuOptionClick();
    QVERIFY(program.windowsKeptOnTop());

    // Turned off at OK: it stays off.
    onOptions([&](TfrmOption &d) {
        d.cbOption1->setChecked(false);
        d.btnOK->click();
    });
    program.mnuOptionClick();
    QVERIFY(!program.windowsKeptOnTop());
}

void TestConductorOptions::closingAppliesNothingButRemembersThePage()
{
    Fixture f;
    TfrmMain &window = *f.window;
    Conductor &program = *f.program;
    QCOMPARE(program.FOptionPageIndex, 0);
    const hanapot::TSettings before = f.data->settings();
    onOptions([&](TfrmOption &d) {
        QCOMPARE(d.pageIndex(), 0);
        d.cbOption1->setChecked(true);
        d.TrackBarInterval->setValue(30);
        d.showPage(TfrmOption::Other);
        d.close(); // the title bar's close button
    });
    program.mnuOptionClick();
    QCOMPARE(f.data->settings(), before);
    QCOMPARE(program.FOptionPageIndex, int(TfrmOption::Other));
    QVERIFY(!program.FOptionsAccepted);

    onOptions([&](TfrmOption &d) {
        QCOMPARE(d.pageIndex(), int(TfrmOption::Other));
        d.btnCancel->click();
    });
    window.sbOption3->click();
    // The tray's popup editor shows the popup page, and the next plain opening does too.
    onOptions([&](TfrmOption &d) {
        QCOMPARE(d.pageIndex(), int(TfrmOption::PopupMenu));
        d.btnCancel->click();
    });
    program.mnuPopupMenuEditClick();
    onOptions([&](TfrmOption &d) {
        QCOMPARE(d.pageIndex(), int(TfrmOption::PopupMenu));
        d.showPage(TfrmOption::Functions);
        d.btnOK->click();
    });
    program.mnuOptionClick();
    QCOMPARE(program.FOptionPageIndex, int(TfrmOption::Functions));
}

void TestConductorOptions::popupEntryOpensAtItsPointOnThePopupPage()
{
    Fixture f;
    TfrmMain &window = *f.window;
    Conductor &program = *f.program;
    const QRect monitor = window.screen()->geometry();
    const QPoint inside = monitor.topLeft() + QPoint(10, 20);
    onOptions([&](TfrmOption &d) {
        QCOMPARE(d.pageIndex(), int(TfrmOption::PopupMenu));
        QCOMPARE(d.pos(), inside);
        d.btnCancel->click();
    });
    program.btnPopupMenuEventGenreEditClick(inside);
    QCOMPARE(program.FOptionPageIndex, int(TfrmOption::PopupMenu));

    onOptions([&](TfrmOption &d) {
        QVERIFY(monitor.contains(d.frameGeometry()));
        d.btnCancel->click();
    });
    program.btnPopupMenuEventGenreEditClick(monitor.bottomRight() - QPoint(5, 5));
}

// The tray commands and the popup entry do nothing while the dialog is open.
void TestConductorOptions::anOpenDialogIsNotOpenedAgain()
{
    Fixture f;
    Conductor &program = *f.program;
    int nested = 0;
    onOptions([&](TfrmOption &d) {
        const std::function<void()> calls[] = {
            [&] { program.mnuOptionClick(); },
            [&] { program.mnuPopupMenuEditClick(); },
            [&] { program.btnPopupMenuEventGenreEditClick(QPoint(5, 5)); },
        };
        for (const std::function<void()> &call : calls) {
            // A second dialog would run its own loop: it is counted and closed.
            QTimer::singleShot(0, [&] {
                if (QApplication::activeModalWidget() != &d) {
                    ++nested;
                    if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                        other->reject();
                }
            });
            call();
            QCoreApplication::processEvents();
        }
        QVERIFY(program.FHoldOpen);
        d.btnCancel->click();
    });
    program.mnuOptionClick();
    QCOMPARE(nested, 0);
    QVERIFY(!program.FHoldOpen);
}

// The popup menu's edit entry opens the dialog at the point the menu opened at; while the dialog
// is open the hot key opens no menu.
void TestConductorOptions::popupMenuEditEntryOpensTheDialogAndTheHotKeyWaits()
{
    Fixture f;
    TfrmMain &window = *f.window;
    Conductor &program = *f.program;
    FakeGlobalHotKeys hotKeys;
    QObject::connect(&hotKeys, &FakeGlobalHotKeys::activated, &program, &Conductor::WMHotKey);
    program.setHotKeys(&hotKeys);
    int menus = 0;
    program.setPopupMenuRunner([&menus](hanapot::PopupMenuModel &menu,
                                        const QPoint &) -> std::optional<hanapot::PopupCommand> {
        ++menus;
        for (const hanapot::PopupMenuEntry &entry : menu.entries) {
            if (entry.action == hanapot::PopupAction::Edit && entry.enabled)
                return hanapot::popupCommand(entry, nullptr);
        }
        return std::nullopt;
    });
    const QPoint at = window.screen()->geometry().topLeft() + QPoint(40, 30);
    bool opened = false;
    onOptions([&](TfrmOption &d) {
        opened = true;
        QCOMPARE(d.pageIndex(), int(TfrmOption::PopupMenu));
        QCOMPARE(d.pos(), at);
        hotKeys.press(program.FHotKeyId);
        QCoreApplication::processEvents();
        QCOMPARE(menus, 1);
        d.btnCancel->click();
    });
    QVERIFY(program.openPopupMenu(hanapot::PopupOpener::HotKey, at));
    QVERIFY(opened);
    QCOMPARE(menus, 1);
    QVERIFY(!program.FHoldOpen);
}

QTEST_MAIN(TestConductorOptions)
#include "tst_conductoroptions.moc"
