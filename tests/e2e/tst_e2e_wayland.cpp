// The real program as a Wayland client inside a headless sway (scripts/waylandsession.sh), as a
// user of a wlroots desktop has it: `hanapot --popup` and `hanapot --search` bound to keys in the
// compositor, a virtual keyboard standing in for the user's, a Qt text box and a foot terminal
// to paste into.

#include "common/privatebus.h"
#include "e2e/e2esupport.h"
#include "platform/wayland/waylandglobals.h"
#include "platform/wayland/waylandkeyinjector.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace hanapot::e2e;
using namespace hanapot::platform;
using namespace Qt::Literals::StringLiterals;

namespace {

// Generous: the program, the compositor and the targets share two busy cores, under sanitizers
// too.
constexpr int WaitMs = 30000;

const QString PaletteTitle = u"Hanapot ポップアップメニュー"_s;
const QString SearchTitle = u"Hanapot 検索"_s;
const QString TargetTitle = u"Wayland target"_s;
// The first entry of the popup menu, and a favourite the search finds by its letters.
const QString FirstPopupItem = u"wl(^_^)e2e"_s;
const QString Favourite = u"findme(^o^)"_s;
const QString Notice = u"クリップボードにコピーしました。Ctrl+V で貼り付けてください。"_s;

QList<KeyStroke> tap(quint8 key)
{
    return {KeyStroke::down(key), KeyStroke::up(key)};
}

QList<KeyStroke> chord(std::initializer_list<quint8> modifiers, quint8 key)
{
    QList<KeyStroke> strokes;
    for (const quint8 modifier : modifiers)
        strokes << KeyStroke::down(modifier);
    strokes << tap(key);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        strokes << KeyStroke::up(*it);
    return strokes;
}

QList<KeyStroke> typed(const QString &letters)
{
    QList<KeyStroke> strokes;
    for (const QChar c : letters)
        strokes << tap(static_cast<quint8>(c.toUpper().toLatin1()));
    return strokes;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, WaitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

bool swaymsg(const QString &command)
{
    return run(u"swaymsg"_s, {command}).contains("\"success\": true");
}

// The window of the compositor's tree that has the focus: its title and app_id.
struct Focused final {
    QString title;
    QString appId;
};

std::optional<Focused> focusedIn(const QJsonObject &node)
{
    if (node.value("focused"_L1).toBool() && node.contains("app_id"_L1))
        return Focused{node.value("name"_L1).toString(), node.value("app_id"_L1).toString()};
    for (const auto children : {"nodes"_L1, "floating_nodes"_L1}) {
        const QJsonArray nodes = node.value(children).toArray();
        for (const QJsonValue &child : nodes) {
            if (auto found = focusedIn(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<Focused> focusedWindow()
{
    return focusedIn(QJsonDocument::fromJson(run(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s})).object());
}

bool titleFocused(const QString &title)
{
    const std::optional<Focused> focused = focusedWindow();
    return focused && focused->title == title;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program started for one test, ended by its id when it goes, however the test ends.
class Started final {
public:
    Started() = default;
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;
    ~Started() { stop(); }

    QProcess process;

    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestE2EWayland final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void popupPastesIntoATextBox();
    void popupPastesIntoATerminalByItsRule();
    void searchPastesIntoATextBox();
    void focusReturnPastesIntoATextBox();
    void withoutKeysTheTextWaitsOnTheClipboard();
    void portalAsksOnceAndARefusalIsNoticed_data();
    void portalAsksOnceAndARefusalIsNoticed();

private:
    bool startHanapot(const QStringList &extraEnvironment = {});
    bool quitHanapot();
    bool press(const QList<KeyStroke> &strokes);
    // Starts a target and waits until it has the focus.
    bool startTarget(Started &target, const QString &program, const QStringList &arguments,
                     const QString &title);
    // The probe's text box, which writes what it gets to `record`, started with the focus.
    bool startTextBox(Started &target, const QString &record);
    // The hot key as the user presses it; the palette opens with the keyboard, and Down, Return
    // choose its first item.
    bool chooseFirstFromPalette();

    QTemporaryDir m_dir;
    std::unique_ptr<PortableInstall> m_install;
    Started m_hanapot;
    // The user's keyboard: attached for the whole test, as a real one is. The connection goes
    // last.
    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WaylandKeyInjector> m_keyboard;
};

void TestE2EWayland::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("WAYLAND_DISPLAY is not set: run this test inside scripts/waylandsession.sh");
    QVERIFY(m_dir.isValid());
    m_connection = WaylandConnection::open();
    QVERIFY(m_connection);
    m_keyboard = WaylandKeyInjector::create(*m_connection);
    QVERIFY(m_keyboard);
    m_connection->startEventPump();

    m_install = std::make_unique<PortableInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorString()));
    QVERIFY(m_install->writeFile(u"Data/Other/ポップアップメニュー.txt"_s,
                                 (FirstPopupItem + u"\r\n(*^_^*)\r\n"_s).toUtf8()));
    QVERIFY(m_install->writeFile(u"Data/Other/お気に入り.txt"_s, (Favourite + u"\r\n"_s).toUtf8()));

    // The user binds the program's command lines in the compositor.
    const QString binary = m_install->binaryPath();
    QVERIFY(swaymsg(u"bindsym Shift+Ctrl+b exec '%1' --popup"_s.arg(binary)));
    QVERIFY(swaymsg(u"bindsym Shift+Ctrl+f exec '%1' --search"_s.arg(binary)));
    QVERIFY(startHanapot());
}

void TestE2EWayland::cleanupTestCase()
{
    swaymsg(u"unbindsym Shift+Ctrl+b"_s);
    swaymsg(u"unbindsym Shift+Ctrl+f"_s);
}

bool TestE2EWayland::startHanapot(const QStringList &extraEnvironment)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    for (const QString &variable : extraEnvironment)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    m_hanapot.process.setProcessEnvironment(environment);
    m_hanapot.process.setProgram(m_install->binaryPath());
    m_hanapot.process.start();
    if (!m_hanapot.process.waitForStarted(WaitMs))
        return false;
    // Without a tray to dock in, the program shows its main window; it answers commands from
    // then on.
    return QTest::qWaitFor(
        [] {
            const std::optional<Focused> focused = focusedWindow();
            return focused && focused->appId == u"hanapot"_s && focused->title == u"Hanapot"_s;
        },
        WaitMs);
}

bool TestE2EWayland::quitHanapot()
{
    run(m_install->binaryPath(), {u"--quit"_s});
    return QTest::qWaitFor([this] { return m_hanapot.process.state() == QProcess::NotRunning; },
                           WaitMs);
}

bool TestE2EWayland::press(const QList<KeyStroke> &strokes)
{
    return m_keyboard->send(strokes);
}

bool TestE2EWayland::startTarget(Started &target, const QString &program,
                                 const QStringList &arguments, const QString &title)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    target.process.setProcessEnvironment(environment);
    target.process.start(program, arguments);
    return target.process.waitForStarted(WaitMs) &&
           QTest::qWaitFor([&title] { return titleFocused(title); }, WaitMs);
}

bool TestE2EWayland::startTextBox(Started &target, const QString &record)
{
    return startTarget(target, QStringLiteral(HANAPOT_E2E_PROBE),
                       {u"--window"_s, TargetTitle, u"--record"_s, record}, TargetTitle);
}

bool TestE2EWayland::chooseFirstFromPalette()
{
    return press(chord({vk::Shift, vk::Control}, 'B')) &&
           QTest::qWaitFor([] { return titleFocused(PaletteTitle); }, WaitMs) &&
           press(tap(vk::Down) + tap(vk::Return));
}

void TestE2EWayland::popupPastesIntoATextBox()
{
    const QString record = m_dir.filePath(u"textbox.txt"_s);
    Started target;
    QVERIFY(startTextBox(target, record));

    // The compositor runs `hanapot --popup`; the palette opens with the keyboard in it.
    QVERIFY(chooseFirstFromPalette());

    QTRY_COMPARE_WITH_TIMEOUT(fileText(record), FirstPopupItem, WaitMs);
    // The text box has the focus back, and the palette is gone.
    QVERIFY(titleFocused(TargetTitle));
}

void TestE2EWayland::popupPastesIntoATerminalByItsRule()
{
    // foot pastes the primary selection on Shift+Insert, the key the shipped rules give it.
    const QString received = m_dir.filePath(u"foot.txt"_s);
    Started foot;
    QVERIFY(startTarget(foot, u"foot"_s,
                        {u"--title"_s, u"foot target"_s, u"sh"_s, u"-c"_s,
                         u"stty raw -echo; exec cat > \"$0\""_s, received},
                        u"foot target"_s));

    QVERIFY(chooseFirstFromPalette());

    QTRY_COMPARE_WITH_TIMEOUT(fileText(received), FirstPopupItem, WaitMs);
}

void TestE2EWayland::searchPastesIntoATextBox()
{
    const QString record = m_dir.filePath(u"search.txt"_s);
    Started target;
    QVERIFY(startTextBox(target, record));

    QVERIFY(press(chord({vk::Shift, vk::Control}, 'F')));
    QVERIFY(QTest::qWaitFor([] { return titleFocused(SearchTitle); }, WaitMs));
    QVERIFY(press(typed(u"findme"_s) + tap(vk::Return)));

    QTRY_COMPARE_WITH_TIMEOUT(fileText(record), Favourite, WaitMs);
    QVERIFY(titleFocused(TargetTitle));
}

void TestE2EWayland::focusReturnPastesIntoATextBox()
{
    // GNOME and KDE list no windows to other programs: the paste goes to the window the
    // compositor gives the focus back to when the palette closes.
    QVERIFY(quitHanapot());
    QVERIFY(startHanapot({u"HANAPOT_WAYLAND_TARGET=focus-return"_s}));
    const QString record = m_dir.filePath(u"focusreturn.txt"_s);
    Started target;
    QVERIFY(startTextBox(target, record));

    QVERIFY(chooseFirstFromPalette());

    QTRY_COMPARE_WITH_TIMEOUT(fileText(record), FirstPopupItem, WaitMs);
    QVERIFY(titleFocused(TargetTitle));
    // Not by the compositor's list of windows.
    QVERIFY(m_hanapot.process.readAllStandardError().contains(
        "the window to paste into is the one the focus returns to"));
}

void TestE2EWayland::withoutKeysTheTextWaitsOnTheClipboard()
{
    // A desktop whose keys go through the portal, and no portal to ask (no desktop bus): the
    // user pastes, and is told so.
    QVERIFY(quitHanapot());
    QVERIFY(startHanapot({u"HANAPOT_WAYLAND_KEYS=portal"_s}));
    const QString record = m_dir.filePath(u"nokeys.txt"_s);
    Started target;
    QVERIFY(startTextBox(target, record));

    QVERIFY(chooseFirstFromPalette());

    // Without a tray the notice goes to the log.
    QByteArray log;
    const bool noticed = QTest::qWaitFor(
        [this, &log] {
            log += m_hanapot.process.readAllStandardError();
            return QString::fromUtf8(log).contains(Notice);
        },
        WaitMs);
    QVERIFY2(noticed, log.constData());
    QCOMPARE(QString::fromUtf8(run(u"wl-paste"_s, {u"-n"_s})), FirstPopupItem);
    // The focus went back to the text box, and nothing was typed into it.
    QVERIFY(QTest::qWaitFor([] { return titleFocused(TargetTitle); }, WaitMs));
    QVERIFY(fileText(record).isEmpty());
}

void TestE2EWayland::portalAsksOnceAndARefusalIsNoticed_data()
{
    QTest::addColumn<uint>("consent");
    QTest::addColumn<QStringList>("afterTheQuestion");

    // Ctrl+V, the paste key of the text box, as the portal's keysyms.
    QTest::newRow("granted") << 0U
                             << QStringList{u"NotifyKeyboardKeysym 0xffe3 1"_s,
                                            u"NotifyKeyboardKeysym 0x76 1"_s,
                                            u"NotifyKeyboardKeysym 0x76 0"_s,
                                            u"NotifyKeyboardKeysym 0xffe3 0"_s};
    // No tray on the bus: the notice goes to the desktop's notification service.
    QTest::newRow("refused") << 1U << QStringList{u"Notify Hanapot: "_s + Notice};
}

void TestE2EWayland::portalAsksOnceAndARefusalIsNoticed()
{
    // GNOME and KDE: no virtual keyboard, the keys go through the remote-desktop portal, which
    // asks the user before the first paste. A stand-in portal on a bus of the test's own answers.
    QFETCH(uint, consent);
    QFETCH(QStringList, afterTheQuestion);

    hanapot::test::PrivateBus bus;
    const QString busError = bus.start();
    QVERIFY2(busError.isEmpty(), qPrintable(busError));
    const QString connectionName = u"tst_e2e_wayland %1"_s.arg(consent);
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
    QVERIFY(connection.isConnected());
    Started portal;
    QProcessEnvironment portalEnvironment = QProcessEnvironment::systemEnvironment();
    portalEnvironment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    portal.process.setProcessEnvironment(portalEnvironment);
    portal.process.start(QStringLiteral(HANAPOT_FAKE_PORTAL), {});
    QVERIFY(portal.process.waitForStarted(WaitMs));
    QVERIFY(QTest::qWaitFor(
        [&connection] {
            return connection.interface()
                ->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s)
                .value();
        },
        WaitMs));
    const auto fakePortal = [&connection](const QString &method, const QVariantList &arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                           u"/hanapot/fakeportal"_s,
                                                           u"org.hanapot.FakePortal"_s, method);
        call.setArguments(arguments);
        return connection.call(call);
    };
    const auto calls = [&fakePortal] {
        const QDBusReply<QStringList> reply = fakePortal(u"Calls"_s, {});
        return reply.isValid() ? reply.value() : QStringList{reply.error().message()};
    };
    QCOMPARE(fakePortal(u"SetStartResponse"_s, {consent}).type(), QDBusMessage::ReplyMessage);

    QVERIFY(quitHanapot());
    QVERIFY(startHanapot(
        {u"HANAPOT_WAYLAND_KEYS=portal"_s, u"DBUS_SESSION_BUS_ADDRESS="_s + bus.address()}));
    const QString record = m_dir.filePath(u"portal%1.txt"_s.arg(consent));
    Started target;
    QVERIFY(startTextBox(target, record));

    const QStringList question{u"CreateSession"_s, u"SelectDevices types=1"_s, u"Start"_s};
    for (int paste = 0; paste < 2; ++paste) {
        QVERIFY(chooseFirstFromPalette());
        // The user is asked at the first paste only, whatever the answer was.
        QStringList expected = question;
        for (int i = 0; i <= paste; ++i)
            expected += afterTheQuestion;
        QTRY_COMPARE_WITH_TIMEOUT(calls(), expected, WaitMs);
        QVERIFY(QTest::qWaitFor([] { return titleFocused(TargetTitle); }, WaitMs));
    }
    QCOMPARE(QString::fromUtf8(run(u"wl-paste"_s, {u"-n"_s})), FirstPopupItem);

    QVERIFY(quitHanapot());
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
}

QTEST_GUILESS_MAIN(TestE2EWayland)
#include "tst_e2e_wayland.moc"
