// The mini window on a real desktop (Xvfb with openbox): where it stands, that it has no taskbar
// entry, that a click opens the main window beside it, that the left button drags it (unless it
// is fixed) and where it is remembered, and that the right button opens the popup menu.

#include "e2e/e2esupport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

const QString MiniTitle = u"Hanapot ミニウィンドウ"_s;

bool quitThroughCommand(const PortableInstall &install, const IsolatedEnvironment &env,
                        HanapotProcess &running)
{
    HanapotProcess quitter(install, env);
    return quitter.start({u"--quit"_s}) && quitter.waitForExit(20000) && quitter.exitCode() == 0 &&
           running.waitForExit(20000) && running.exitCode() == 0;
}

QStringList netWmStates(WId window)
{
    QStringList states = xpropValue(window, u"_NET_WM_STATE"_s).value_or(QString()).split(u',');
    for (QString &state : states)
        state = state.trimmed();
    return states;
}

// The value of `key` in the [MiniWindow] section of the settings file.
QString miniWindowKey(const PortableInstall &install, const QString &key)
{
    bool inSection = false;
    const QStringList lines =
        QString::fromLatin1(install.readFile(u"hanapot.ini"_s)).split(u"\r\n"_s);
    for (const QString &line : lines) {
        if (line.startsWith(u'['))
            inSection = line == u"[MiniWindow]"_s;
        else if (inSection && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// A started program with its mini window on screen; the main window stays hidden at start.
struct Running {
    explicit Running(const QByteArray &miniSettings, const QByteArray &windowSettings = {})
    {
        valid =
            install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"_ba + windowSettings +
                                                    "[MiniWindow]\r\n"_ba + miniSettings) &&
            hanapot.start();
        if (valid)
            mini = waitForWindow(hanapot.pid(), MiniTitle, 20000);
    }
    std::optional<WId> mainWindow(int timeoutMs = 20000) const
    {
        return waitForWindow(hanapot.pid(), u"Hanapot"_s, timeoutMs);
    }
    QPoint miniCentre() const { return geometry(*mini).center(); }

    PortableInstall install;
    IsolatedEnvironment env;
    HanapotProcess hanapot{install, env};
    bool valid = false;
    std::optional<WId> mini;
};

// Drags the window with the left button from `from` to `to` while the window manager moves it.
// The move starts with the first motion, and the window manager moves the window by the
// pointer's motion from then on; it takes over the pointer only once it has read the request,
// so the pointer goes on moving until the window follows it. Returns where the window should
// end up, or nothing when the drag could not be done.
std::optional<QPoint> dragWindow(WId window, QPoint from, QPoint to)
{
    const QPoint firstMotion = from + QPoint(3, 3);
    const QPoint expected = geometry(window).topLeft() + (to - firstMotion);
    if (!movePointer(from) || !pressButton())
        return std::nullopt;
    auto follows = [&] {
        movePointer(to + QPoint(1, 1));
        movePointer(to);
        return geometry(window).topLeft() == expected;
    };
    const bool followed = movePointer(firstMotion) && waitFor(follows, 20000);
    if (!releaseButton() || !followed)
        return std::nullopt;
    return expected;
}

} // namespace

class TestE2eMiniWindow final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void standsWhereStoredWithoutTaskbarEntry_data();
    void standsWhereStoredWithoutTaskbarEntry();
    void clickOpensTheMainWindowBesideIt();
    void dragMovesItOpensNothingAndItsPlaceIsKept();
    void fixedInPlaceItDoesNotMove();
    void rightClickOpensThePopupMenu();
};

void TestE2eMiniWindow::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eMiniWindow::standsWhereStoredWithoutTaskbarEntry_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("small") << "Visible=1\r\nTop=300\r\nLeft=400\r\n"_ba << QRect(400, 300, 29, 29);
    QTest::newRow("large") << "Visible=1\r\nTop=250\r\nLeft=120\r\nBigIcon=1\r\n"_ba
                           << QRect(120, 250, 42, 42);
}

// The mini window stands where the settings say, without a frame, and out of the taskbar and
// the pager; the main window stays hidden.
void TestE2eMiniWindow::standsWhereStoredWithoutTaskbarEntry()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, geometry);
    Running run(settings, "StayOnTop=1\r\n"_ba);
    QVERIFY(run.valid);
    QVERIFY2(run.mini, "the mini window did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(hanapot::e2e::geometry(*run.mini), geometry, 20000);
    QVERIFY(
        waitFor([&] { return netWmStates(*run.mini).contains(u"_NET_WM_STATE_ABOVE"_s); }, 20000));
    const QStringList states = netWmStates(*run.mini);
    QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), qPrintable(states.join(u' ')));
    QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s), qPrintable(states.join(u' ')));
    QCOMPARE(frameGeometry(*run.mini), geometry);
    QVERIFY(!run.mainWindow(0));
    QVERIFY(quitThroughCommand(run.install, run.env, run.hanapot));
}

// A click without motion opens the main window with its frame 15 pixels right of and below the
// mini window's corner. The first time, the frame the window manager will put around the main
// window is not known yet and is estimated; from then on it is exact.
void TestE2eMiniWindow::clickOpensTheMainWindowBesideIt()
{
    Running run("Visible=1\r\nTop=300\r\nLeft=400\r\n"_ba);
    QVERIFY(run.valid);
    QVERIFY(run.mini);
    QVERIFY(clickAt(run.miniCentre()));
    const auto main = run.mainWindow();
    QVERIFY2(main, "the main window did not open");
    QVERIFY(waitFor([&] { return frameGeometry(*main) != geometry(*main); }, 20000));
    const QPoint first = frameGeometry(*main).topLeft();
    const QPoint corner(415, 315);
    QVERIFY2((first - corner).manhattanLength() <= 8,
             qPrintable(u"%1,%2"_s.arg(first.x()).arg(first.y())));

    // Closed and opened again from the mini window, now framed: exactly there.
    QVERIFY(activateWindow(*main, 20000));
    QVERIFY(pressKeys(u"alt+F4"_s));
    QVERIFY(waitFor([&] { return !isViewable(*main); }, 20000));
    QVERIFY(clickAt(run.miniCentre()));
    QVERIFY(waitFor([&] { return isViewable(*main); }, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(frameGeometry(*main).topLeft(), corner, 20000);
    QCOMPARE(geometry(*run.mini).topLeft(), QPoint(400, 300));
    QVERIFY(quitThroughCommand(run.install, run.env, run.hanapot));
}

// Dragged with the left button, the mini window follows the pointer and opens nothing; a click
// afterwards opens the main window beside its new place, and Quit keeps that place in the
// settings while position saving is on.
void TestE2eMiniWindow::dragMovesItOpensNothingAndItsPlaceIsKept()
{
    Running run("Visible=1\r\nTop=300\r\nLeft=400\r\n"_ba, "PosSave=1\r\n"_ba);
    QVERIFY(run.valid);
    QVERIFY(run.mini);
    QTRY_COMPARE_WITH_TIMEOUT(geometry(*run.mini).topLeft(), QPoint(400, 300), 20000);
    const QPoint from = run.miniCentre();
    const std::optional<QPoint> moved = dragWindow(*run.mini, from, from + QPoint(-120, 90));
    QVERIFY2(moved, "the mini window did not follow the pointer");
    QVERIFY(!run.mainWindow(0));

    // The click is also the point by which the drag's own events have all been handled: had
    // the drag opened the main window, the click would have left it at the old place.
    QVERIFY(clickAt(run.miniCentre()));
    const auto main = run.mainWindow();
    QVERIFY(main);
    QVERIFY(waitFor([&] { return frameGeometry(*main) != geometry(*main); }, 20000));
    const QPoint opened = frameGeometry(*main).topLeft();
    QVERIFY2((opened - (*moved + QPoint(15, 15))).manhattanLength() <= 8,
             qPrintable(u"%1,%2"_s.arg(opened.x()).arg(opened.y())));
    QCOMPARE(geometry(*run.mini).topLeft(), *moved);

    QVERIFY(quitThroughCommand(run.install, run.env, run.hanapot));
    QCOMPARE(miniWindowKey(run.install, u"Top"_s), QString::number(moved->y()));
    QCOMPARE(miniWindowKey(run.install, u"Left"_s), QString::number(moved->x()));
}

// Fixed in place, the mini window does not move under a drag; a click still opens the main
// window.
void TestE2eMiniWindow::fixedInPlaceItDoesNotMove()
{
    Running run("Visible=1\r\nTop=300\r\nLeft=400\r\nPosFix=1\r\n"_ba);
    QVERIFY(run.valid);
    QVERIFY(run.mini);
    QTRY_COMPARE_WITH_TIMEOUT(geometry(*run.mini).topLeft(), QPoint(400, 300), 20000);
    const QPoint from = run.miniCentre();
    QVERIFY(dragFromTo(from, from + QPoint(-120, 90)));
    QVERIFY(clickAt(from));
    const auto main = run.mainWindow();
    QVERIFY2(main, "the click did not open the main window");
    QCOMPARE(geometry(*run.mini).topLeft(), QPoint(400, 300));
    QVERIFY(quitThroughCommand(run.install, run.env, run.hanapot));
    QCOMPARE(miniWindowKey(run.install, u"Top"_s), u"300"_s);
    QCOMPARE(miniWindowKey(run.install, u"Left"_s), u"400"_s);
}

// The right button opens the popup menu where it was pressed; the main window stays closed.
void TestE2eMiniWindow::rightClickOpensThePopupMenu()
{
    Running run("Visible=1\r\nTop=300\r\nLeft=400\r\n"_ba);
    QVERIFY(run.valid);
    QVERIFY(run.mini);
    const QPoint at = run.miniCentre();
    QVERIFY(clickAt(at, 3));
    const auto menu = waitForPopupMenu(run.hanapot.pid());
    QVERIFY2(menu, "no menu opened");
    QVERIFY2((geometry(*menu).topLeft() - at).manhattanLength() <= 4,
             qPrintable(u"menu at %1,%2"_s.arg(geometry(*menu).x()).arg(geometry(*menu).y())));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*menu); }, 20000));
    QVERIFY(!run.mainWindow(0));
    QVERIFY(quitThroughCommand(run.install, run.env, run.hanapot));
}

QTEST_MAIN(TestE2eMiniWindow)
#include "tst_e2e_miniwindow.moc"
