// Keys through the RemoteDesktop portal, against a stand-in portal on a private session bus: the
// order of the portal's calls, one consent for the program's life, a refusal that is not asked
// again, and a new session after the portal ended the old one.

#include "common/privatebus.h"
#include "platform/portal/remotedesktopkeys.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using hanapot::platform::KeyStroke;
using hanapot::platform::PortalKeyInjector;
namespace vk = hanapot::platform::vk;

Q_DECLARE_METATYPE(PortalKeyInjector::Failure)

namespace {

const QString PortalService = u"org.freedesktop.portal.Desktop"_s;
constexpr int StartTimeoutMs = 10000;

const QList<KeyStroke> CtrlV = {KeyStroke::down(vk::Control), KeyStroke::down(vk::V),
                                KeyStroke::up(vk::V), KeyStroke::up(vk::Control)};

const QStringList CtrlVCalls = {u"NotifyKeyboardKeysym 0xffe3 1"_s,
                                u"NotifyKeyboardKeysym 0x76 1"_s, u"NotifyKeyboardKeysym 0x76 0"_s,
                                u"NotifyKeyboardKeysym 0xffe3 0"_s};

using hanapot::test::PrivateBus;
constexpr auto endProcess = &PrivateBus::endProcess;

} // namespace

class TestPortalKeys final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void typesThroughOneSession();
    void refusalEndsTheAsking_data();
    void refusalEndsTheAsking();
    void closedSessionIsOpenedAgain();
    void pasteWhileAskingIsTurnedAway();
    void withoutPortalNothingIsAsked();

private:
    QStringList calls();
    bool script(const QString &method, const QVariantList &arguments = {});
    void startPortal();
    void endPortal();

    PrivateBus m_busDaemon;
    QProcess m_portal;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
};

void TestPortalKeys::initTestCase()
{
    const QString error = m_busDaemon.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_address = m_busDaemon.address();
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, u"tst_portalkeys"_s));
    QVERIFY(m_bus->isConnected());
}

void TestPortalKeys::init()
{
    startPortal();
}

void TestPortalKeys::cleanup()
{
    endPortal();
}

void TestPortalKeys::cleanupTestCase()
{
    m_bus.reset();
    QDBusConnection::disconnectFromBus(u"tst_portalkeys"_s);
}

void TestPortalKeys::startPortal()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    m_portal.setProcessEnvironment(environment);
    m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_portal.start(QStringLiteral(HANAPOT_FAKE_PORTAL), {});
    QVERIFY(m_portal.waitForStarted(StartTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_bus->interface()->isServiceRegistered(PortalService).value(),
                             StartTimeoutMs);
}

void TestPortalKeys::endPortal()
{
    endProcess(m_portal);
    // The next test's portal must not be mistaken for this one.
    QTRY_VERIFY_WITH_TIMEOUT(!m_bus->interface()->isServiceRegistered(PortalService).value(),
                             StartTimeoutMs);
}

QStringList TestPortalKeys::calls()
{
    const QDBusReply<QStringList> reply = m_bus->call(QDBusMessage::createMethodCall(
        PortalService, u"/hanapot/fakeportal"_s, u"org.hanapot.FakePortal"_s, u"Calls"_s));
    return reply.isValid() ? reply.value()
                           : QStringList{u"no record: "_s + reply.error().message()};
}

// Calls the stand-in's own interface, by which a test scripts it.
bool TestPortalKeys::script(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, u"/hanapot/fakeportal"_s,
                                                       u"org.hanapot.FakePortal"_s, method);
    call.setArguments(arguments);
    return m_bus->call(call).type() == QDBusMessage::ReplyMessage;
}

void TestPortalKeys::typesThroughOneSession()
{
    QVERIFY(PortalKeyInjector::portalOffersRemoteDesktop(*m_bus));
    PortalKeyInjector keys(*m_bus);
    // The paste asks before it hands the focus back; the keys then go through that session.
    QVERIFY(keys.available());
    QVERIFY(keys.prepare());
    QCOMPARE(calls(), QStringList({u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s}));
    QVERIFY(keys.prepare());
    QVERIFY(keys.send(CtrlV));
    QCOMPARE(keys.lastFailure(), PortalKeyInjector::Failure::None);
    QVERIFY(keys.send({KeyStroke::down(vk::Return), KeyStroke::up(vk::Return)}));
    QCOMPARE(
        calls(),
        QStringList({u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s}) + CtrlVCalls +
            QStringList({u"NotifyKeyboardKeysym 0xff0d 1"_s, u"NotifyKeyboardKeysym 0xff0d 0"_s}));
}

void TestPortalKeys::refusalEndsTheAsking_data()
{
    QTest::addColumn<uint>("response");
    QTest::addColumn<PortalKeyInjector::Failure>("failure");
    QTest::addColumn<bool>("asksAgain");

    // The user said no: the next paste must not put the dialog before them again.
    QTest::newRow("cancelled by the user") << 1U << PortalKeyInjector::Failure::Refused << false;
    // The dialog ended some other way; the user never answered.
    QTest::newRow("ended otherwise") << 2U << PortalKeyInjector::Failure::Failed << true;
}

void TestPortalKeys::refusalEndsTheAsking()
{
    QFETCH(uint, response);
    QFETCH(PortalKeyInjector::Failure, failure);
    QFETCH(bool, asksAgain);

    QVERIFY(script(u"SetStartResponse"_s, {response}));
    PortalKeyInjector keys(*m_bus);
    QVERIFY(!keys.prepare());
    QCOMPARE(keys.lastFailure(), failure);
    // A refusal leaves the paste with the clipboard alone, and the user is told so.
    QCOMPARE(keys.available(), asksAgain);
    QVERIFY(!keys.send(CtrlV));
    QCOMPARE(keys.lastFailure(), failure);

    const QStringList once = {u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s};
    QCOMPARE(calls(), asksAgain ? once + once : once);
}

void TestPortalKeys::closedSessionIsOpenedAgain()
{
    PortalKeyInjector keys(*m_bus);
    QVERIFY(keys.send(CtrlV));
    QVERIFY(script(u"CloseSessions"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!keys.hasSession(), StartTimeoutMs);

    QVERIFY(keys.send(CtrlV));
    const QStringList opening = {u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s};
    QCOMPARE(calls(), opening + CtrlVCalls + opening + CtrlVCalls);
}

// The waits for the portal run the event loop, where another paste may begin: it must neither
// put a second dialog before the user nor mix its keys into the first one's.
void TestPortalKeys::pasteWhileAskingIsTurnedAway()
{
    QVERIFY(script(u"HoldStart"_s));
    PortalKeyInjector keys(*m_bus);
    std::optional<bool> secondSent;
    PortalKeyInjector::Failure secondFailure = PortalKeyInjector::Failure::None;
    // The user answers only after the second paste was tried.
    QTimer::singleShot(0, this, [&] {
        secondSent = keys.send({KeyStroke::down(vk::Return), KeyStroke::up(vk::Return)});
        secondFailure = keys.lastFailure();
        QVERIFY(script(u"ReleaseStart"_s));
    });
    QVERIFY(keys.send(CtrlV));
    QCOMPARE(secondSent, std::optional<bool>(false));
    QCOMPARE(secondFailure, PortalKeyInjector::Failure::Busy);
    QCOMPARE(calls(), QStringList({u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s}) +
                          CtrlVCalls);
}

void TestPortalKeys::withoutPortalNothingIsAsked()
{
    endPortal();
    QVERIFY(!PortalKeyInjector::portalOffersRemoteDesktop(*m_bus));
    PortalKeyInjector keys(*m_bus);
    QVERIFY(!keys.send(CtrlV));
    QCOMPARE(keys.lastFailure(), PortalKeyInjector::Failure::NoPortal);
    QVERIFY(!keys.available());

    // A session without a bus has no portal either.
    const QDBusConnection none =
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/hanapot-bus"_s, u"none"_s);
    QVERIFY(!none.isConnected());
    PortalKeyInjector unconnected(none);
    QVERIFY(!unconnected.prepare());
    QCOMPARE(unconnected.lastFailure(), PortalKeyInjector::Failure::NoPortal);
    QVERIFY(!unconnected.available());
}

QTEST_GUILESS_MAIN(TestPortalKeys)
#include "tst_portalkeys.moc"
