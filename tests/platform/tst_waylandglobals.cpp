// The program's own connection to a Wayland compositor (run inside scripts/waylandsession.sh,
// a headless sway): the globals the backends are built on are found with their versions.

#include "platform/wayland/waylandglobals.h"

#include <QTest>

using namespace hanapot::platform;

class TestWaylandGlobals final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void findsTheGlobalsOfSway();
    void noCompositorNoConnection();
};

void TestWaylandGlobals::initTestCase()
{
    // Outside a Wayland session (the X session of the e2e tier) there is nothing to test;
    // scripts/waylandsession.sh fails on its own when its compositor does not come up.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("WAYLAND_DISPLAY is not set: run this test inside scripts/waylandsession.sh");
}

void TestWaylandGlobals::findsTheGlobalsOfSway()
{
    const auto connection = WaylandConnection::open();
    QVERIFY(connection);
    QVERIFY(connection->display());
    QVERIFY(connection->registry());

    const WaylandGlobals &globals = connection->globals();
    qInfo("wl_seat v%u, zwp_virtual_keyboard_manager_v1 v%u, zwlr_data_control_manager_v1 v%u, "
          "ext_data_control_manager_v1 v%u, zwlr_foreign_toplevel_manager_v1 v%u, "
          "xdg_activation_v1 v%u",
          globals.seat.version, globals.virtualKeyboardManager.version,
          globals.wlrDataControlManager.version, globals.extDataControlManager.version,
          globals.foreignToplevelManager.version, globals.xdgActivation.version);
    QVERIFY(globals.seat.offered());
    QVERIFY(globals.virtualKeyboardManager.offered());
    QVERIFY(globals.wlrDataControlManager.offered());
    QVERIFY(globals.foreignToplevelManager.offered());
    QVERIFY(globals.xdgActivation.offered());
    // Each global was recorded under its own name, not one over another.
    QVERIFY(globals.seat.name != globals.virtualKeyboardManager.name);
    QVERIFY(globals.wlrDataControlManager.name != globals.foreignToplevelManager.name);

    QCOMPARE(connection->capabilities(),
             (WaylandCapabilities{
                 .sendKeys = true, .clipboardWithoutFocus = true, .targetKnown = true}));
}

void TestWaylandGlobals::noCompositorNoConnection()
{
    QVERIFY(!WaylandConnection::open("hanapot-no-such-compositor"));
}

QTEST_GUILESS_MAIN(TestWaylandGlobals)
#include "tst_waylandglobals.moc"
