#include "core/windowrules.h"

#include <QTest>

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
    void autoCloseSamples_data();
    void autoCloseSamples();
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
    QTest::newRow("4 other") << 4u << 3u << WindowsPlatform::Windows << QString() << false;
    QTest::newRow("2000") << 5u << 0u << WindowsPlatform::NT << u"Windows 2000"_s << false;
    QTest::newRow("XP") << 5u << 1u << WindowsPlatform::NT << u"Windows XP"_s << true;
    QTest::newRow("5.2") << 5u << 2u << WindowsPlatform::NT << QString() << false;
    QTest::newRow("Vista") << 6u << 0u << WindowsPlatform::NT << u"Windows Vista"_s << true;
    QTest::newRow("7") << 6u << 1u << WindowsPlatform::NT << u"Windows Vista以降"_s << true;
    QTest::newRow("8") << 6u << 2u << WindowsPlatform::NT << QString() << false;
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
    QCOMPARE(hanapot::usesNormalButtons(name), normalButtons);
}

void TestWindowRules::fitToMonitor_data()
{
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QPoint>("expected");
    // The monitor is 1000 × 800 at (100, 50).
    QTest::newRow("inside stays") << QRect(200, 100, 300, 200) << QPoint(200, 100);
    QTest::newRow("above and left") << QRect(0, 0, 300, 200) << QPoint(100, 50);
    QTest::newRow("below and right") << QRect(1000, 800, 300, 200) << QPoint(800, 650);
    QTest::newRow("larger than the monitor: bottom-right corner wins")
        << QRect(0, 0, 1200, 900) << QPoint(-100, -50);
}

void TestWindowRules::fitToMonitor()
{
    QFETCH(QRect, form);
    QFETCH(QPoint, expected);
    QCOMPARE(hanapot::fitToMonitor(form, QRect(100, 50, 1000, 800)), expected);
}

void TestWindowRules::autoCloseSamples_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("holdOpen");
    QTest::addColumn<AutoCloseRule::Countdown>("countdown");
    // The window is 250 × 300 at (100, 100): its right edge is x = 350.
    QTest::newRow("inside") << QPoint(200, 200) << false << AutoCloseRule::Countdown::Stop;
    QTest::newRow("right edge counts as inside")
        << QPoint(350, 400) << false << AutoCloseRule::Countdown::Stop;
    QTest::newRow("outside") << QPoint(351, 200) << false << AutoCloseRule::Countdown::Start;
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

QTEST_APPLESS_MAIN(TestWindowRules)
#include "tst_windowrules.moc"
