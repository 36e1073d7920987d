// The mini window: how the settings make it, how the mouse opens the main window or moves it,
// the tray menu's commands for it, and its part in start-up, Quit and the dialogs.

#include "lists/addeditdialogs.h"
#include "program/programfixture.h"
#include "program/startup.h"
#include "windows/miniwindow.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::TfrmIcon;
using hanapot::TfrmMain;
using hanapot::platform::FakeWindowLayer;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

// A main window over the small portable installation, with its mini window.
struct MiniFixture {
    explicit MiniFixture(const QByteArray &settings = {}) : f(settings), mini(f.mini()) {}
    TfrmMain &main() const { return *f.window; }

    Fixture f;
    TfrmIcon *mini;
};

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void showAndWait(QWidget &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// Shows the main window once and hides it again: it then has its frame and its stored size, as
// after any earlier use.
void useMainWindowOnce(TfrmMain &main)
{
    showAndWait(main);
    main.hide();
    QVERIFY(!main.FFirstShow);
}

// One mouse event on the window, with the pointer at `global` on the screen.
void mouse(QWidget &w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           QPoint global)
{
    QMouseEvent event(type, w.mapFromGlobal(QPointF(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void press(QWidget &w, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, button, button, global);
}

void release(QWidget &w, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, global);
}

void moveHeld(QWidget &w, QPoint global)
{
    mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, global);
}

void point(QWidget &w, QPoint global)
{
    mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, global);
}

// A left click without motion in the middle of the window.
void click(QWidget &w)
{
    const QPoint at = w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2));
    press(w, at);
    release(w, at);
}

// Where the main window's frame ends up on one axis when pointing opens it: beside the mini
// window, at the origin, or against the far edge of the work area.
enum Edge { Beside, Origin, FarEdge };

QStringList captions(const QMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

} // namespace

class TestMiniWindow final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creationFollowsTheSettings_data();
    void creationFollowsTheSettings();
    void placeOffEveryMonitorIsBroughtOnScreen();
    void freshSettingsKeepItOffTheMainWindow();
    void clickOpensTheMainWindowBesideIt_data();
    void clickOpensTheMainWindowBesideIt();
    void clickKeepsTheMainWindowOnTheMiniWindowsMonitor();
    void firstOpeningGivesTheStoredSize();
    void leftDrag_data();
    void leftDrag();
    void pointingOpensTheMainWindow_data();
    void pointingOpensTheMainWindow();
    void pointingWithoutAutoOpenOpensNothing();
    void nothingChangesWhileTheMainWindowShows();
    void trayMenuHoldsTheSubmenuInItsPlace();
    void trayCommandsAndTheirCheckMarks();
    void trayClickShowsTheMiniWindowWhenItShouldBeVisible_data();
    void trayClickShowsTheMiniWindowWhenItShouldBeVisible();
    void keptOutOfTheTaskbarAtEveryShowing();
    void stayOnTopStepsDownWhileADialogIsOpen_data();
    void stayOnTopStepsDownWhileADialogIsOpen();
    void pasteAsksTheMiniWindowWhetherWindowsAreOnTop();
    void startUpShowsTheMiniWindowFirst_data();
    void startUpShowsTheMiniWindowFirst();
    void quitClosesTheMiniWindowAndStoresItsPlace_data();
    void quitClosesTheMiniWindowAndStoresItsPlace();
};

void TestMiniWindow::creationFollowsTheSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("big");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<int>("alpha");
    QTest::newRow("defaults") << QByteArray() << QPoint(150, 200) << false << false << 255;
    QTest::newRow("a stored place is kept, the default's too")
        << "[MiniWindow]\r\nTop=200\r\nLeft=200\r\n"_ba << QPoint(200, 200) << false << false
        << 255;
    QTest::newRow("placed, large, on top")
        << "[Window]\r\nStayOnTop=1\r\n[MiniWindow]\r\nTop=120\r\nLeft=340\r\nBigIcon=1\r\n"_ba
        << QPoint(340, 120) << true << true << 255;
    QTest::newRow("translucent")
        << "[Window]\r\nAlphaBlend=1\r\nAlphaBlendMini=1\r\nAlphaBlendValue=50\r\n"_ba
        << QPoint(150, 200) << false << false << 128;
    QTest::newRow("only the main window translucent")
        << "[Window]\r\nAlphaBlend=1\r\nAlphaBlendMain=1\r\nAlphaBlendValue=50\r\n"_ba
        << QPoint(150, 200) << false << false << 255;
    QTest::newRow("translucency switched off")
        << "[Window]\r\nAlphaBlend=0\r\nAlphaBlendMini=1\r\nAlphaBlendValue=50\r\n"_ba
        << QPoint(150, 200) << false << false << 255;
}

void TestMiniWindow::creationFollowsTheSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, place);
    QFETCH(bool, big);
    QFETCH(bool, onTop);
    QFETCH(int, alpha);
    MiniFixture m(settings);
    TfrmIcon &mini = *m.mini;
    QVERIFY(!mini.isVisible());
    QCOMPARE(mini.pos(), place);
    QCOMPARE(mini.isBig(), big);
    QCOMPARE(mini.keptOnTop(), onTop);
    QCOMPARE(mini.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(qRound(mini.windowOpacity() * 255), alpha);

    showAndWait(mini);
    QCOMPARE(mini.pos(), place);
    QLabel *shown = big ? mini.imgIconBig : mini.imgIconSmall;
    QLabel *other = big ? mini.imgIconSmall : mini.imgIconBig;
    QVERIFY(shown->isVisible());
    QVERIFY(!other->isVisible());
    const QSize size = big ? QSize(42, 42) : QSize(29, 29);
    QCOMPARE(mini.size(), size);
    QCOMPARE(shown->geometry(), QRect(QPoint(0, 0), size));
    QVERIFY(!shown->pixmap().isNull());
    QCOMPARE(shown->pixmap().size(), size);
    // The pictures are drawn at the first showing, the other size's too: switching shows it.
    QVERIFY(!other->pixmap().isNull());
    QVERIFY(mini.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(mini.windowType(), Qt::Tool);
    QVERIFY(!mini.accessibleName().isEmpty());
    // Showing it moved nothing the settings keep.
    QCOMPARE(m.f.data->settings().miniWindowLeft, place.x());
    QCOMPARE(m.f.data->settings().miniWindowTop, place.y());
}

// A stored place that no monitor shows would leave the window out of reach.
void TestMiniWindow::placeOffEveryMonitorIsBroughtOnScreen()
{
    MiniFixture m("[MiniWindow]\r\nTop=-5000\r\nLeft=2147483647\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    QVERIFY2(workArea().contains(mini.geometry()),
             qPrintable(u"%1,%2"_s.arg(mini.x()).arg(mini.y())));
    QCOMPARE(m.f.data->settings().miniWindowLeft, mini.x());
    QCOMPARE(m.f.data->settings().miniWindowTop, mini.y());
}

// Both windows at their default places, the mini window in its large size: it covers nothing of
// the main window (its tab bar least of all).
void TestMiniWindow::freshSettingsKeepItOffTheMainWindow()
{
    MiniFixture m("[MiniWindow]\r\nBigIcon=1\r\n"_ba);
    m.f.window->show();
    showAndWait(*m.mini);
    QVERIFY(QTest::qWaitForWindowExposed(m.f.window));
    const QRect main = m.f.window->frameGeometry();
    QVERIFY2(!main.intersects(m.mini->frameGeometry()),
             qPrintable(u"%1,%2"_s.arg(m.mini->x()).arg(m.mini->y())));
}

void TestMiniWindow::clickOpensTheMainWindowBesideIt_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<bool>("posFix");
    QTest::newRow("small") << false << false;
    QTest::newRow("large") << true << false;
    QTest::newRow("fixed in place") << false << true;
}

// The main window's frame opens 15 pixels right of and below the mini window's corner, whatever
// its size, and also when the mini window cannot be dragged.
void TestMiniWindow::clickOpensTheMainWindowBesideIt()
{
    QFETCH(bool, big);
    QFETCH(bool, posFix);
    MiniFixture m("[MiniWindow]\r\nTop=140\r\nLeft=90\r\nBigIcon="_ba + (big ? "1" : "0") +
                  "\r\nPosFix="_ba + (posFix ? "1" : "0") + "\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    useMainWindowOnce(main);
    showAndWait(mini);
    click(mini);
    QVERIFY(main.isVisible());
    QCOMPARE(main.frameGeometry().topLeft(), QPoint(105, 155));
    QCOMPARE(mini.pos(), QPoint(90, 140));
}

// Near the monitor's corner the main window is pulled back onto the monitor.
void TestMiniWindow::clickKeepsTheMainWindowOnTheMiniWindowsMonitor()
{
    MiniFixture m;
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    useMainWindowOnce(main);
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    showAndWait(mini);
    mini.move(monitor.right() - 40, monitor.bottom() - 40);
    click(mini);
    QVERIFY(main.isVisible());
    const QRect frame = main.frameGeometry();
    QCOMPARE(frame.right(), monitor.right());
    QCOMPARE(frame.bottom(), monitor.bottom());
}

// The first opening gives the main window the size stored in the settings; later ones keep the
// size the user gave it.
void TestMiniWindow::firstOpeningGivesTheStoredSize()
{
    MiniFixture m("[Window]\r\nWidth=410\r\nHeight=340\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    QVERIFY(main.FFirstShow);
    showAndWait(mini);
    click(mini);
    QVERIFY(main.isVisible());
    QVERIFY(!main.FFirstShow);
    QCOMPARE(main.width(), 410);
    const int firstHeight = main.height();
    QVERIFY2(qAbs(firstHeight - 340) < 16, qPrintable(QString::number(firstHeight)));

    main.resize(300, firstHeight);
    main.hide();
    click(mini);
    QVERIFY(main.isVisible());
    QCOMPARE(main.width(), 300);
    QCOMPARE(main.frameGeometry().topLeft(), mini.pos() + QPoint(15, 15));
}

void TestMiniWindow::leftDrag_data()
{
    QTest::addColumn<bool>("posFix");
    QTest::newRow("free") << false;
    QTest::newRow("fixed in place") << true;
}

// Pressing, moving and letting go elsewhere moves the window (unless it is fixed) and opens
// nothing; the new place is what the settings keep.
void TestMiniWindow::leftDrag()
{
    QFETCH(bool, posFix);
    MiniFixture m("[MiniWindow]\r\nTop=150\r\nLeft=250\r\nPosFix="_ba + (posFix ? "1" : "0") +
                  "\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    showAndWait(mini);
    const QPoint from = mini.mapToGlobal(QPoint(10, 10));
    const QPoint to = from + QPoint(40, 25);
    press(mini, from);
    moveHeld(mini, from + QPoint(5, 2));
    moveHeld(mini, to);
    release(mini, to);
    QVERIFY(!m.main().isVisible());
    const QPoint expected = posFix ? QPoint(250, 150) : QPoint(290, 175);
    QCOMPARE(mini.pos(), expected);
    QCOMPARE(m.f.data->settings().miniWindowLeft, expected.x());
    QCOMPARE(m.f.data->settings().miniWindowTop, expected.y());
    // A move reaches the disk without waiting for the end of the program.
    QCOMPARE(m.f.data->savePending(), !posFix);
}

void TestMiniWindow::pointingOpensTheMainWindow_data()
{
    QTest::addColumn<QPoint>("miniAt");
    QTest::addColumn<bool>("big");
    QTest::addColumn<int>("expectX");
    QTest::addColumn<int>("expectY");
    const QRect area = workArea();
    QTest::newRow("small") << QPoint(100, 120) << false << int(Beside) << int(Beside);
    QTest::newRow("large") << QPoint(100, 120) << true << int(Beside) << int(Beside);
    QTest::newRow("above and left of the origin")
        << QPoint(-40, -60) << false << int(Origin) << int(Origin);
    QTest::newRow("just above the origin")
        << QPoint(100, -30) << true << int(Beside) << int(Origin);
    QTest::newRow("beyond the right edge")
        << QPoint(area.right() - 60, 100) << false << int(FarEdge) << int(Beside);
    QTest::newRow("beyond the bottom edge")
        << QPoint(100, area.bottom() - 60) << true << int(Beside) << int(FarEdge);
    QTest::newRow("beyond both") << QPoint(area.right() - 10, area.bottom() - 10) << false
                                 << int(FarEdge) << int(FarEdge);
}

// Pointing at the mini window opens the main window 50 ms later, 15 (small) or 21 (large) pixels
// from its corner, never above or left of the origin and never beyond the right or bottom edge
// of the primary monitor's work area.
void TestMiniWindow::pointingOpensTheMainWindow()
{
    QFETCH(QPoint, miniAt);
    QFETCH(bool, big);
    QFETCH(int, expectX);
    QFETCH(int, expectY);
    MiniFixture m("[MiniWindow]\r\nAutoOpen=1\r\nBigIcon="_ba + (big ? "1" : "0") + "\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    useMainWindowOnce(main);
    showAndWait(mini);
    mini.move(miniAt);
    QCOMPARE(mini.pos(), miniAt);

    point(mini, mini.mapToGlobal(QPoint(3, 3)));
    QVERIFY(mini.AutoShowTimer.isActive());
    QCOMPARE(mini.AutoShowTimer.interval(), 50);
    QVERIFY(!main.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(main.isVisible(), 20000);
    QVERIFY(!mini.AutoShowTimer.isActive());

    const int d = big ? 21 : 15;
    const QRect area = workArea();
    const QRect frame = main.frameGeometry();
    auto expected = [&](int edge, int miniCoord, int areaEnd, int extent) {
        switch (Edge(edge)) {
        case Origin:
            return 0;
        case FarEdge:
            return areaEnd - extent;
        case Beside:
            break;
        }
        return miniCoord + d;
    };
    QCOMPARE(frame.x(), expected(expectX, miniAt.x(), area.x() + area.width(), frame.width()));
    QCOMPARE(frame.y(), expected(expectY, miniAt.y(), area.y() + area.height(), frame.height()));
}

void TestMiniWindow::pointingWithoutAutoOpenOpensNothing()
{
    MiniFixture m;
    TfrmIcon &mini = *m.mini;
    showAndWait(mini);
    point(mini, mini.mapToGlobal(QPoint(3, 3)));
    QVERIFY(!mini.AutoShowTimer.isActive());
    QVERIFY(!m.main().isVisible());
}

// While the main window shows, neither a click nor pointing moves it; a pointing that was
// pending when it opened does not move it either.
void TestMiniWindow::nothingChangesWhileTheMainWindowShows()
{
    MiniFixture m("[MiniWindow]\r\nAutoOpen=1\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    showAndWait(main);
    main.move(400, 300);
    const QRect before = main.frameGeometry();
    showAndWait(mini);
    click(mini);
    point(mini, mini.mapToGlobal(QPoint(3, 3)));
    QVERIFY(!mini.AutoShowTimer.isActive());
    QCOMPARE(main.frameGeometry(), before);

    main.hide();
    point(mini, mini.mapToGlobal(QPoint(4, 4)));
    QVERIFY(mini.AutoShowTimer.isActive());
    main.show();
    mini.AutoShowTimerTimer();
    QCOMPARE(main.frameGeometry(), before);
}

void TestMiniWindow::trayMenuHoldsTheSubmenuInItsPlace()
{
    MiniFixture m;
    Conductor &program = *m.f.program;
    QCOMPARE(
        captions(*program.pmTaskTray),
        (QStringList{u"バージョン情報(&A)..."_s, u"ヘルプ(&H)"_s, u"サポート(&U)"_s, u"-"_s,
                     u"ミニウィンドウ(&M)"_s, u"ポップアップメニュー編集(&P)..."_s,
                     u"設定(&S)..."_s, u"-"_s, u"メインウィンドウを表示(&O)"_s, u"終了(&X)"_s}));
    QCOMPARE(captions(*program.mnuSupport),
             (QStringList{u"作者にメールを出す(&M)"_s, u"作者のWebサイトに行く(&H)"_s}));
    QCOMPARE(program.mnuSmallWindow1->menuAction(), program.pmTaskTray->actions().at(4));
    QCOMPARE(captions(*program.mnuSmallWindow1),
             (QStringList{u"表示する(&S)"_s, u"拡大する(&E)"_s, u"位置を固定する(&F)"_s}));
    QCOMPARE(program.pmTaskTray->defaultAction(), program.mnuHanapotOpen);
}

// The three commands change the mini window and the settings; the check marks, set as the tray
// menu opens, say what the mini window is now.
void TestMiniWindow::trayCommandsAndTheirCheckMarks()
{
    MiniFixture m("[MiniWindow]\r\nTop=100\r\nLeft=60\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    Conductor &program = *m.f.program;
    hanapot::TSettings &s = m.f.data->settings();
    auto marks = [&] {
        Q_EMIT program.pmTaskTray->aboutToShow();
        return QList<bool>{program.mnuSmallWindowVisible->isChecked(),
                           program.mnuBigIcon->isChecked(), program.mnuIconPosFix->isChecked()};
    };
    QCOMPARE(marks(), (QList<bool>{false, false, false}));

    program.mnuSmallWindowVisible->trigger();
    QVERIFY(s.miniWindowVisible);
    QVERIFY(m.f.data->savePending());
    QVERIFY(QTest::qWaitForWindowExposed(&mini));
    QCOMPARE(marks(), (QList<bool>{true, false, false}));

    program.mnuBigIcon->trigger();
    QVERIFY(mini.isBig());
    QCOMPARE(mini.geometry(), QRect(60, 100, 42, 42));
    QVERIFY(mini.imgIconBig->isVisible() && !mini.imgIconSmall->isVisible());
    QVERIFY(s.miniWindowBigIcon);
    QCOMPARE(marks(), (QList<bool>{true, true, false}));

    program.mnuIconPosFix->trigger();
    QVERIFY(s.miniWindowPosFix);
    QCOMPARE(marks(), (QList<bool>{true, true, true}));
    // What the commands set is what the settings file gets.
    QVERIFY(m.f.data->saveAll());
    const QByteArray ini = m.f.read(u"hanapot.ini"_s);
    for (const QByteArray &key : {"Visible=1\r\n"_ba, "BigIcon=1\r\n"_ba, "PosFix=1\r\n"_ba})
        QVERIFY2(ini.contains(key), key.constData());

    program.mnuBigIcon->trigger();
    QCOMPARE(mini.geometry(), QRect(60, 100, 29, 29));
    QVERIFY(!mini.imgIconBig->isVisible() && mini.imgIconSmall->isVisible());
    QVERIFY(!s.miniWindowBigIcon);
    program.mnuIconPosFix->trigger();
    QVERIFY(!s.miniWindowPosFix);
    program.mnuSmallWindowVisible->trigger();
    QVERIFY(!mini.isVisible());
    QVERIFY(!s.miniWindowVisible);
    QCOMPARE(marks(), (QList<bool>{false, false, false}));
}

void TestMiniWindow::trayClickShowsTheMiniWindowWhenItShouldBeVisible_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("to be visible") << true;
    QTest::newRow("hidden by the user") << false;
}

void TestMiniWindow::trayClickShowsTheMiniWindowWhenItShouldBeVisible()
{
    QFETCH(bool, visible);
    MiniFixture m("[MiniWindow]\r\nVisible="_ba + (visible ? "1" : "0") + "\r\n"_ba);
    TfrmMain &main = m.main();
    Conductor &program = *m.f.program;
    Q_EMIT program.TrayIcon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(main.isVisible());
    QCOMPARE(m.mini->isVisible(), visible);
}

// The window manager forgets the taskbar state of a window it no longer shows: it is asked for
// again at every showing.
void TestMiniWindow::keptOutOfTheTaskbarAtEveryShowing()
{
    MiniFixture m;
    TfrmIcon &mini = *m.mini;
    showAndWait(mini);
    const WId id = mini.winId();
    QCOMPARE(m.f.layer.offTaskbar, (QList<hanapot::platform::NativeWindow>{id}));
    mini.hide();
    showAndWait(mini);
    QCOMPARE(m.f.layer.offTaskbar, (QList<hanapot::platform::NativeWindow>{id, id}));
}

void TestMiniWindow::stayOnTopStepsDownWhileADialogIsOpen_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("stay on top") << true;
    QTest::newRow("normal") << false;
}

// While a dialog is open the mini window steps down with the main window, so that the dialog can
// come in front of both; afterwards it goes back up.
void TestMiniWindow::stayOnTopStepsDownWhileADialogIsOpen()
{
    QFETCH(bool, stayOnTop);
    MiniFixture m("[Window]\r\nStayOnTop="_ba + (stayOnTop ? "1" : "0") + "\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    showAndWait(mini);
    showAndWait(main);
    const WId id = mini.winId();
    m.f.showTab(TfrmMain::tsKaomoji);
    m.f.data->kaomoji().setSelectedIndex(0);
    bool miniAboveWhileOpen = true;
    onModal<hanapot::TfrmEdit>([&](hanapot::TfrmEdit &dialog) {
        miniAboveWhileOpen = mini.keptOnTop();
        dialog.reject();
    });
    main.mnuEdit->trigger();
    QVERIFY(!miniAboveWhileOpen);
    QCOMPARE(mini.keptOnTop(), stayOnTop);
    QList<FakeWindowLayer::Switch> miniSwitches;
    for (const FakeWindowLayer::Switch &s : std::as_const(m.f.layer.switches)) {
        if (s.window == id)
            miniSwitches.append(s);
    }
    if (stayOnTop)
        QCOMPARE(miniSwitches, (QList<FakeWindowLayer::Switch>{{id, false}, {id, true}}));
    else
        QVERIFY(miniSwitches.isEmpty());
}

// The paste brings the program forward first when its windows are kept on top: that is the mini
// window's state, whatever the main window's.
void TestMiniWindow::pasteAsksTheMiniWindowWhetherWindowsAreOnTop()
{
    MiniFixture m("[Window]\r\nStayOnTop=1\r\n"_ba);
    TfrmMain &main = m.main();
    Conductor &program = *m.f.program;
    QVERIFY(program.windowsKeptOnTop());
    m.mini->setStayOnTop(false);
    QVERIFY(!program.windowsKeptOnTop());
    QVERIFY(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m.mini->setStayOnTop(true);
    QVERIFY(program.windowsKeptOnTop());
    // Switching the program's windows switches the mini window with them.
    program.setStayOnTop(false);
    QVERIFY(!m.mini->keptOnTop());
}

void TestMiniWindow::startUpShowsTheMiniWindowFirst_data()
{
    QTest::addColumn<bool>("showMini");
    QTest::addColumn<bool>("startMinimized");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("both") << true << false << QStringList{u"frmIcon"_s, u"frmMain"_s};
    QTest::newRow("mini window only") << true << true << QStringList{u"frmIcon"_s};
    QTest::newRow("main window only") << false << false << QStringList{u"frmMain"_s};
    QTest::newRow("tray only") << false << true << QStringList{};
}

void TestMiniWindow::startUpShowsTheMiniWindowFirst()
{
    QFETCH(bool, showMini);
    QFETCH(bool, startMinimized);
    QFETCH(QStringList, shown);
    MiniFixture m;
    struct ShowOrder final : QObject {
        QStringList order;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                order.append(watched->objectName());
            return false;
        }
    } order;
    m.mini->installEventFilter(&order);
    m.main().installEventFilter(&order);
    hanapot::TfrmCreate create(*m.f.program, startMinimized, showMini);
    QSignalSpy finished(&create, &hanapot::TfrmCreate::startupFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(order.order, shown);
}

void TestMiniWindow::quitClosesTheMiniWindowAndStoresItsPlace_data()
{
    QTest::addColumn<bool>("posSave");
    QTest::newRow("positions saved") << true;
    QTest::newRow("positions not saved") << false;
}

// Quit closes the mini window first; its place goes into the settings file only while position
// saving is on.
void TestMiniWindow::quitClosesTheMiniWindowAndStoresItsPlace()
{
    QFETCH(bool, posSave);
    MiniFixture m("[Window]\r\nPosSave="_ba + (posSave ? "1" : "0") +
                  "\r\n[MiniWindow]\r\nTop=111\r\nLeft=222\r\nVisible=1\r\n"_ba);
    TfrmIcon &mini = *m.mini;
    TfrmMain &main = m.main();
    Conductor &program = *m.f.program;
    showAndWait(mini);
    showAndWait(main);
    mini.move(333, 144);
    bool miniOpenAtCloseQuery = true;
    connect(m.f.data, &hanapot::AppData::aboutToSave, this,
            [&] { miniOpenAtCloseQuery = mini.isVisible(); });
    QSignalSpy finished(&program, &Conductor::quitFinished);
    program.sbQuit1Click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QVERIFY(!miniOpenAtCloseQuery);
    QVERIFY(!mini.isVisible());
    const QByteArray ini = m.f.read(u"hanapot.ini"_s);
    const QByteArray place = posSave ? "Top=144\r\nLeft=333\r\n"_ba : "Top=111\r\nLeft=222\r\n"_ba;
    QVERIFY2(ini.contains(QByteArray("[MiniWindow]\r\n"_ba + place)), ini.constData());
    // Closing is not hiding it for good: it comes back at the next start.
    QVERIFY(ini.contains("Visible=1\r\n"));
}

QTEST_MAIN(TestMiniWindow)
#include "tst_miniwindow.moc"
