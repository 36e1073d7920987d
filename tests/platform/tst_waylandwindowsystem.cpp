// The window the user was working in, on a compositor that lists its windows (run inside
// scripts/waylandsession.sh, a headless sway): two terminals are followed with their app_ids, the
// focused one is the current window, the other is activated on request, a closed one takes no
// paste, and the program's own window is passed over.

#include "platform/wayland/waylandglobals.h"
#include "platform/wayland/waylandwindowsystem.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace hanapot::platform;
using namespace Qt::StringLiterals;

namespace {

// Generous: a terminal starts slowly under the sanitizers on a busy machine.
constexpr int StartTimeoutMs = 30000;
constexpr int ActivationTimeoutMs = 10000;

// The app_id of the window sway gives the keyboard focus, read from its tree; empty for none.
QString focusedAppId(const QJsonObject &node)
{
    if (node.value(u"focused"_s).toBool())
        return node.value(u"app_id"_s).toString();
    for (const char *children : {"nodes", "floating_nodes"}) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const QJsonValue &child : nodes) {
            const QString found = focusedAppId(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

QString swayFocus()
{
    QProcess swaymsg;
    swaymsg.start(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s});
    if (!swaymsg.waitForFinished(StartTimeoutMs) || swaymsg.exitCode() != 0)
        return u"(swaymsg failed)"_s;
    return focusedAppId(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
}

} // namespace

class TestWaylandWindowSystem final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void followsAndActivatesTheCompositorsWindows();

private:
    // A terminal with an app_id of its own, a process of this test.
    std::unique_ptr<QProcess> startTerminal(const QString &appId);
    std::optional<NativeWindow> windowOf(const QString &appId) const;

    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WaylandWindowSystem> m_windows;
    std::vector<std::unique_ptr<QProcess>> m_terminals;
};

void TestWaylandWindowSystem::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("WAYLAND_DISPLAY is not set: run this test inside scripts/waylandsession.sh");
    m_connection = WaylandConnection::open();
    QVERIFY(m_connection);
    m_windows = std::make_unique<WaylandWindowSystem>(*m_connection);
    QVERIFY(m_windows->listsWindows());
}

void TestWaylandWindowSystem::cleanup()
{
    for (const auto &terminal : m_terminals) {
        terminal->kill();
        terminal->waitForFinished(StartTimeoutMs);
    }
    m_terminals.clear();
}

std::unique_ptr<QProcess> TestWaylandWindowSystem::startTerminal(const QString &appId)
{
    auto terminal = std::make_unique<QProcess>();
    terminal->setProcessChannelMode(QProcess::ForwardedChannels);
    terminal->start(u"foot"_s, {u"--log-level=warning"_s, u"--app-id="_s + appId, u"sh"_s, u"-c"_s,
                                u"exec cat >/dev/null"_s});
    return terminal;
}

std::optional<NativeWindow> TestWaylandWindowSystem::windowOf(const QString &appId) const
{
    for (const NativeWindow window : m_windows->toplevels().windows()) {
        if (m_windows->toplevels().appId(window) == appId)
            return window;
    }
    return std::nullopt;
}

void TestWaylandWindowSystem::followsAndActivatesTheCompositorsWindows()
{
    // Each new window takes the focus in sway: b, started last, is the one worked in.
    const QString a = u"hanapot-test-a"_s;
    const QString b = u"hanapot-test-b"_s;
    for (const QString &appId : {a, b}) {
        m_terminals.push_back(startTerminal(appId));
        QVERIFY(m_terminals.back()->waitForStarted(StartTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(appId) && m_windows->isActive(*windowOf(appId)),
                                 StartTimeoutMs);
    }
    const NativeWindow windowA = *windowOf(a);
    const NativeWindow windowB = *windowOf(b);
    QVERIFY(windowA != windowB);
    QCOMPARE(swayFocus(), b);
    QCOMPARE(m_windows->currentWindow(), windowB);
    QCOMPARE(m_windows->windowClass(windowB), (hanapot::WindowClass{b, b}));

    QVERIFY(m_windows->activate(windowA, ActivationTimeoutMs));
    QCOMPARE(swayFocus(), a);
    QVERIFY(m_windows->isActive(windowA));
    QVERIFY(!m_windows->isActive(windowB));

    // The program's own window takes the focus: its app_id is the one Qt gave it, and the paste
    // still goes to the terminal.
    QRasterWindow own;
    own.resize(200, 100);
    own.show();
    const QString ownAppId = WaylandWindowSystem::ownAppId();
    QTRY_VERIFY_WITH_TIMEOUT(windowOf(ownAppId) && m_windows->isActive(*windowOf(ownAppId)),
                             StartTimeoutMs);
    QVERIFY(!m_windows->canTakePaste(*windowOf(ownAppId)));
    QCOMPARE(m_windows->currentWindow(), windowA);
    QCOMPARE(m_windows->previousWindow(), windowA);
    own.hide();

    // A terminal that closed can no longer take the paste, nor be activated.
    QProcess &terminalA = *m_terminals.front();
    terminalA.kill();
    QVERIFY(terminalA.waitForFinished(StartTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_windows->canTakePaste(windowA), StartTimeoutMs);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"has gone; nothing is pasted"_s));
    QVERIFY(!m_windows->activate(windowA, ActivationTimeoutMs));
    QCOMPARE(m_windows->previousWindow(), windowB);
}

int main(int argc, char **argv)
{
    // The test's own window is a Wayland one; outside a Wayland session the test skips.
    qputenv("QT_QPA_PLATFORM",
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "offscreen" : "wayland");
    QGuiApplication app(argc, argv);
    TestWaylandWindowSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waylandwindowsystem.moc"
