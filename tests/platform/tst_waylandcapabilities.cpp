// What a Wayland session lets the program do follows from the globals its compositor offers,
// as the registry announces and withdraws them; no compositor is needed.

#include "platform/wayland/waylandglobals.h"

#include <QTest>

using namespace hanapot::platform;

class TestWaylandCapabilities final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capabilitiesFollowTheGlobals_data();
    void capabilitiesFollowTheGlobals();
    void aWithdrawnGlobalIsForgotten();
};

void TestWaylandCapabilities::capabilitiesFollowTheGlobals_data()
{
    QTest::addColumn<bool>("seat");
    QTest::addColumn<QByteArray>("manager");
    QTest::addColumn<bool>("sendKeys");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("target");

    QTest::newRow("virtual keyboard")
        << true << QByteArray("zwp_virtual_keyboard_manager_v1") << true << false << false;
    QTest::newRow("wlr data control")
        << true << QByteArray("zwlr_data_control_manager_v1") << false << true << false;
    // Plasma 6.5 offers only the ext protocol.
    QTest::newRow("ext data control")
        << true << QByteArray("ext_data_control_manager_v1") << false << true << false;
    QTest::newRow("foreign toplevels")
        << true << QByteArray("zwlr_foreign_toplevel_manager_v1") << false << false << true;
    QTest::newRow("activation alone")
        << true << QByteArray("xdg_activation_v1") << false << false << false;
    // Keys, selections and activation all go to a seat.
    QTest::newRow("no seat") << false << QByteArray("zwp_virtual_keyboard_manager_v1") << false
                             << false << false;
}

void TestWaylandCapabilities::capabilitiesFollowTheGlobals()
{
    QFETCH(bool, seat);
    QFETCH(QByteArray, manager);
    QFETCH(bool, sendKeys);
    QFETCH(bool, clipboard);
    QFETCH(bool, target);

    WaylandGlobals globals;
    if (seat)
        globals.announce(1, "wl_seat", 7);
    globals.announce(2, manager, 1);
    globals.announce(3, "wl_compositor", 5);
    QCOMPARE(capabilitiesOf(globals),
             (WaylandCapabilities{
                 .sendKeys = sendKeys, .clipboardWithoutFocus = clipboard, .targetKnown = target}));
}

void TestWaylandCapabilities::aWithdrawnGlobalIsForgotten()
{
    WaylandGlobals globals;
    globals.announce(4, "wl_seat", 7);
    globals.announce(9, "wl_seat", 7);
    globals.announce(5, "zwp_virtual_keyboard_manager_v1", 1);
    QCOMPARE(globals.seat, (WaylandGlobal{4, 7}));

    globals.withdraw(9); // the second seat, which the program does not use
    QCOMPARE(globals.seat, (WaylandGlobal{4, 7}));
    globals.withdraw(4);
    QVERIFY(!globals.seat.offered());
    QVERIFY(globals.virtualKeyboardManager.offered());
    QVERIFY(!capabilitiesOf(globals).sendKeys);
}

QTEST_GUILESS_MAIN(TestWaylandCapabilities)
#include "tst_waylandcapabilities.moc"
