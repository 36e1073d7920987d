/*
 * Tests pure rules for windows and input: naming the OS from version numbers, moving or resizing a
 * rectangle onto one monitor, restoring a stored window geometry onto a list of monitors, and
 * deciding whether an auto-close countdown runs. It also covers mapping an opacity percentage to
 * an alpha value, a drag threshold, and the auto-scroll step of a list. Every rule is called with
 * plain values and returns a value, so each case is a data row and no window or screen is needed.
 */
#include "core/windowrules.h"

#include <QTest>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using hanapot::AutoCloseRule;
using hanapot::WindowsPlatform;

class TestWindowRules final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void osNames_data();
    void osNames();
    void fitToMonitor_data();
    void fitToMonitor();
    void fitWhollyOnMonitor_data();
    void fitWhollyOnMonitor();
    void autoCloseSamples_data();
    void autoCloseSamples();
    void reachableGeometry_data();
    void reachableGeometry();
    void reachableGeometryCountsTheFrame_data();
    void reachableGeometryCountsTheFrame();
    void windowAlpha_data();
    void windowAlpha();
    void dragThreshold_data();
    void dragThreshold();
    void autoScrollStep_data();
    void autoScrollStep();
};

void TestWindowRules::osNames_data()
{
    QTest::addColumn<unsigned>("major");
    QTest::addColumn<unsigned>("minor");
    QTest::addColumn<WindowsPlatform>("platform");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("normalButtons");

    QTest::newRow("98") << 4u << 10u << WindowsPlatform::Windows << u"Windows 98"_s << false;
    QTest::newRow("NT 4") << 4u << 0u << WindowsPlatform::NT << u"Windows NT 4.0"_s << false;
    // Combinations without a name, such as 4.3, 5.2 and 6.2, give an empty string rather than a
    // guess.
    QTest::newRow("4 other") << 4u << 3u << WindowsPlatform::Windows << QString() << false;
    QTest::newRow("2000") << 5u << 0u << WindowsPlatform::NT << u"Windows 2000"_s << false;
    QTest::newRow("XP") << 5u << 1u << WindowsPlatform::NT << u"Windows XP"_s << true;
    QTest::newRow("5.2") << 5u << 2u << WindowsPlatform::NT << QString() << false;
    QTest::newRow("Vista") << 6u << 0u << WindowsPlatform::NT << u"Windows Vista"_s << true;
    // Version 6.1 is named "Windows Vista以降" rather than having a name of its own.
    QTest::newRow("7") << 6u << 1u << WindowsPlatform::NT << u"Windows Vista以降"_s << true;
    QTest::newRow("8") << 6u << 2u << WindowsPlatform::NT << QString() << false;
    // For major version 10, the name carries the build number that osNames passes as 1234.
    QTest::newRow("10") << 10u << 0u << WindowsPlatform::NT << u"不明 Version = 1234"_s << false;
}

void TestWindowRules::osNames()
{
    QFETCH(unsigned, major);
    QFETCH(unsigned, minor);
    QFETCH(WindowsPlatform, platform);
    QFETCH(QString, name);
    QFETCH(bool, normalButtons);
    QCOMPARE(hanapot::GetOSName(major, minor, platform, 1234), name);
    // usesNormalButtons works from the name string, so it is true for exactly the XP, Vista and
    // 6.1 names in these rows.
    QCOMPARE(hanapot::usesNormalButtons(name), normalButtons);
}

void TestWindowRules::fitToMonitor_data()
{
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QPoint>("expected");
    // The monitor is 1000 × 800 at (100, 50).
    QTest::newRow("inside stays") << QRect(200, 100, 300, 200) << QPoint(200, 100);
    QTest::newRow("above and left") << QRect(0, 0, 300, 200) << QPoint(100, 50);
    // Trace: the right edge 1000 + 300 = 1300 passes the monitor's right edge 1100, so x = 1100 -
    // 300 = 800; likewise y = 850 - 200 = 650.
    QTest::newRow("below and right") << QRect(1000, 800, 300, 200) << QPoint(800, 650);
    // A 1200 × 900 form cannot fit; aligning the bottom-right gives x = 1100 - 1200 = -100 and y =
    // 850 - 900 = -50, leaving the top-left off screen.
    QTest::newRow("larger than the monitor: bottom-right corner wins")
        << QRect(0, 0, 1200, 900) << QPoint(-100, -50);
}

void TestWindowRules::fitToMonitor()
{
    QFETCH(QRect, form);
    QFETCH(QPoint, expected);
    // fitToMonitor returns only a new position; the size is never changed.
    QCOMPARE(hanapot::fitToMonitor(form, QRect(100, 50, 1000, 800)), expected);
}

void TestWindowRules::fitWhollyOnMonitor_data()
{
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    // The monitor is 1000 × 800 at (100, 50).
    QTest::newRow("inside stays") << QRect(200, 100, 300, 200) << QSize()
                                  << QRect(200, 100, 300, 200);
    QTest::newRow("below and right")
        << QRect(1000, 800, 300, 200) << QSize() << QRect(800, 650, 300, 200);
    // The height of 1000 exceeds 800, so it shrinks to 800 and the top moves to 50; the width,
    // which fits, stays 400.
    QTest::newRow("taller than the monitor shrinks")
        << QRect(300, -200, 400, 1000) << QSize(100, 100) << QRect(300, 50, 400, 800);
    // Unlike fitToMonitor, the size only shrinks down to the minimum, and a form still too large
    // is aligned top-left at (100, 50).
    QTest::newRow("larger even at its minimum: top-left corner wins")
        << QRect(0, 0, 1200, 900) << QSize(1100, 850) << QRect(100, 50, 1100, 850);
}

void TestWindowRules::fitWhollyOnMonitor()
{
    QFETCH(QRect, form);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    QCOMPARE(hanapot::fitWhollyOnMonitor(form, QRect(100, 50, 1000, 800), minimum), expected);
}

void TestWindowRules::autoCloseSamples_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("holdOpen");
    QTest::addColumn<AutoCloseRule::Countdown>("countdown");
    // The window is 250 × 300 at (100, 100): its right edge is x = 350.
    QTest::newRow("inside") << QPoint(200, 200) << false << AutoCloseRule::Countdown::Stop;
    // The right edge x = 350 and bottom edge y = 400 count as inside, although QRect::right() is
    // 349 and QRect::bottom() is 399.
    QTest::newRow("right edge counts as inside")
        << QPoint(350, 400) << false << AutoCloseRule::Countdown::Stop;
    QTest::newRow("outside") << QPoint(351, 200) << false << AutoCloseRule::Countdown::Start;
    // Holding the window open stops the countdown even with the pointer outside.
    QTest::newRow("outside while held open")
        << QPoint(20, 20) << true << AutoCloseRule::Countdown::Stop;
}

void TestWindowRules::autoCloseSamples()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, holdOpen);
    QFETCH(AutoCloseRule::Countdown, countdown);
    QCOMPARE(AutoCloseRule::sample(QRect(100, 100, 250, 300), pointer, holdOpen), countdown);
}

void TestWindowRules::reachableGeometry_data()
{
    QTest::addColumn<QList<int>>("stored"); // left, top, width, height
    QTest::addColumn<QRect>("expected");
    // One monitor 1920 × 1080 at the origin and a second 1280 × 1024 to its right; the minimum
    // size is 250 × 296.
    constexpr int Max = std::numeric_limits<int>::max();
    // Max and Min rows check that the clamping does not overflow when it adds positions and sizes.
    constexpr int Min = std::numeric_limits<int>::min();
    QTest::newRow("on screen stays") << QList{200, 200, 320, 310} << QRect(200, 200, 320, 310);
    QTest::newRow("on the second monitor stays")
        << QList{2500, 100, 320, 310} << QRect(2500, 100, 320, 310);
    // The form spans x 1800 to 2120, but its title is on the first monitor, so its right edge is
    // moved to 1920: 1920 - 320 = 1600.
    QTest::newRow("across two monitors: onto the one under its title")
        << QList{1800, 300, 320, 310} << QRect(1600, 300, 320, 310);
    // The bottom edge 900 + 310 = 1210 passes 1080, so the top becomes 1080 - 310 = 770.
    QTest::newRow("partly off the bottom edge, title on screen: pulled up")
        << QList{200, 900, 320, 310} << QRect(200, 770, 320, 310);
    QTest::newRow("below the minimum grows")
        << QList{200, 200, 10, 66} << QRect(200, 200, 250, 296);
    QTest::newRow("huge size shrinks to the monitor")
        << QList{0, 0, Max, Max} << QRect(0, 0, 1920, 1080);
    // A left edge of 2000 lies on the second monitor, so the size clamps to that monitor's 1280 ×
    // 1024 and the window moves to its left edge.
    QTest::newRow("huge size on the second monitor")
        << QList{2000, 0, Max, Max} << QRect(1920, 0, 1280, 1024);
    QTest::newRow("top far below") << QList{200, Max, 320, 310} << QRect(200, 770, 320, 310);
    QTest::newRow("top far above") << QList{200, -5000, 320, 310} << QRect(200, 0, 320, 310);
    QTest::newRow("title bar just above the top edge")
        << QList{200, -1, 320, 310} << QRect(200, 0, 320, 310);
    // Only the bottom of the window is on screen, yet it is pulled up to the same 770 as when the
    // title is visible.
    QTest::newRow("only the bottom strip on screen")
        << QList{200, 1070, 320, 310} << QRect(200, 770, 320, 310);
    QTest::newRow("left far away") << QList{Min, 100, 320, 310} << QRect(0, 100, 320, 310);
    // An x of Max is placed against the far right: 3200 - 320 = 2880.
    QTest::newRow("right of every monitor")
        << QList{Max, 100, 320, 310} << QRect(2880, 100, 320, 310);
    // The second monitor is only 1024 high, so the top becomes 1024 - 310 = 714, not the first
    // monitor's 770.
    QTest::newRow("below the shorter second monitor")
        << QList{2500, 1050, 320, 310} << QRect(2500, 714, 320, 310);
    QTest::newRow("all four extreme") << QList{Max, Max, Max, Max} << QRect(1920, 0, 1280, 1024);
    // A negative width or height becomes the minimum size, just as a too-small one does.
    QTest::newRow("negative size") << QList{200, 200, -5, Min} << QRect(200, 200, 250, 296);
}

void TestWindowRules::reachableGeometry()
{
    QFETCH(QList<int>, stored);
    QFETCH(QRect, expected);
    const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const hanapot::StoredGeometry window{stored[0], stored[1], stored[2], stored[3]};
    QCOMPARE(hanapot::reachableGeometry(window, monitors, QSize(250, 296)), expected);
}

void TestWindowRules::reachableGeometryCountsTheFrame_data()
{
    QTest::addColumn<QList<int>>("stored"); // the client area: left, top, width, height
    QTest::addColumn<QRect>("expected");
    // One monitor 1280 × 800; a frame of 1 pixel with a 20-pixel title bar.
    constexpr int Max = std::numeric_limits<int>::max();
    QTest::newRow("title bar on screen") << QList{100, 120, 320, 310} << QRect(100, 120, 320, 310);
    // With a 20-pixel title bar, a client top of 0 would hide the title, so the client moves down
    // to 20.
    QTest::newRow("client at the top edge: the title bar is above it")
        << QList{100, 0, 320, 310} << QRect(100, 20, 320, 310);
    // With margins (1, 20, 1, 1), the framed window fills the 1280 × 800 monitor, so the client is
    // (1, 20) with size 1280 - 2 = 1278 by 800 - 21 = 779.
    QTest::newRow("huge: the frame fits the monitor")
        << QList{10, 30, Max, Max} << QRect(1, 20, 1278, 779);
}

void TestWindowRules::reachableGeometryCountsTheFrame()
{
    QFETCH(QList<int>, stored);
    QFETCH(QRect, expected);
    const hanapot::StoredGeometry window{stored[0], stored[1], stored[2], stored[3]};
    QCOMPARE(hanapot::reachableGeometry(window, {QRect(0, 0, 1280, 800)}, QSize(250, 296),
                                        QMargins(1, 20, 1, 1)),
             expected);
}

void TestWindowRules::windowAlpha_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");
    // The percentage is clamped to 10..100 and scaled to 255: 60 × 2.55 = 153 exactly.
    QTest::newRow("60") << 60 << 153;
    // 50 × 2.55 = 127.5, and rounding half to even gives 128.
    QTest::newRow("50 rounds half to even") << 50 << 128;
    QTest::newRow("100") << 100 << 255;
    QTest::newRow("above 100") << 250 << 255;
    QTest::newRow("largest") << std::numeric_limits<int>::max() << 255;
    // Anything at or below 10 becomes 10 percent: 25.5 rounds to the even 26, so the window never
    // becomes invisible.
    QTest::newRow("0 stays visible") << 0 << 26;
    QTest::newRow("negative stays visible") << -40 << 26;
    QTest::newRow("smallest") << std::numeric_limits<int>::min() << 26;
    QTest::newRow("at the floor") << 10 << 26;
    // 11 × 2.55 = 28.05, which rounds to 28.
    QTest::newRow("just above the floor") << 11 << 28;
}

void TestWindowRules::windowAlpha()
{
    QFETCH(int, percent);
    QFETCH(int, alpha);
    QCOMPARE(hanapot::windowAlpha(percent), alpha);
}

void TestWindowRules::dragThreshold_data()
{
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<bool>("starts");
    QTest::newRow("4 down") << QPoint(0, 4) << false;
    // Four pixels in both directions does not start a drag, although the straight distance is
    // about 5.7, so each axis is tested on its own against a 5-pixel limit.
    QTest::newRow("4 across and 4 down") << QPoint(4, 4) << false;
    QTest::newRow("5 down") << QPoint(0, 5) << true;
    QTest::newRow("5 up") << QPoint(0, -5) << true;
    QTest::newRow("5 left") << QPoint(-5, 0) << true;
}

void TestWindowRules::dragThreshold()
{
    QFETCH(QPoint, moved);
    QFETCH(bool, starts);
    const QPoint pressed(100, 100);
    QCOMPARE(hanapot::dragStarts(pressed, pressed + moved), starts);
}

void TestWindowRules::autoScrollStep_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("clientHeight");
    // autoScrollStep returns std::optional, and an empty result means the caller leaves its timer
    // unchanged; 99 stands for that here.
    QTest::addColumn<int>("step"); // 99: the timer keeps its state

    // 81 pixels of 16-pixel rows: (81 - 1) div 16 = 5 whole rows.
    QTest::newRow("top visible row, scrolled") << 3 << 3 << 81 << -1;
    // With the top at row 0 there is nothing above, so no upward step is given.
    QTest::newRow("very first row") << 0 << 0 << 81 << 0;
    QTest::newRow("between") << 5 << 3 << 81 << 0;
    // Rows at or past top + visible rows (3 + 5 = 8) step down by one.
    QTest::newRow("last whole visible row") << 8 << 3 << 81 << 1;
    QTest::newRow("partly visible row") << 9 << 3 << 81 << 1;
    // 80 pixels give (80 - 1) div 16 = 4 whole rows, so the step down starts at 3 + 4 = 7.
    QTest::newRow("last row at 80 pixels") << 7 << 3 << 80 << 1; // 4 whole rows
    // Row -1, no item under the pointer, gives no step at all.
    QTest::newRow("below the last item") << -1 << 3 << 81 << 99;
}

void TestWindowRules::autoScrollStep()
{
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(int, clientHeight);
    QFETCH(int, step);

    const std::optional<int> result =
        hanapot::autoScrollStep(row, top, hanapot::autoScrollVisibleRows(clientHeight, 16));
    QCOMPARE(result.value_or(99), step);
}

// No application object is created, which the rules allow because none of them touches a window or
// screen.
QTEST_APPLESS_MAIN(TestWindowRules)
#include "tst_windowrules.moc"
