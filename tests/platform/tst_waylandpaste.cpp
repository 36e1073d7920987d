// The Wayland paste backends inside a headless sway (scripts/waylandsession.sh): the clipboard
// reaches other programs while no window of ours has the focus, and the keys of the virtual
// keyboard paste it into the window that has it.

#include "platform/wayland/waylandclipboard.h"
#include "platform/wayland/waylandglobals.h"
#include "platform/wayland/waylandkeyinjector.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace hanapot::platform;

namespace {

// Generous: everything runs under sanitizers on two busy cores.
constexpr int WaitMs = 30000;

const QList<KeyStroke> CtrlV{KeyStroke::down(vk::Control), KeyStroke::down(vk::V),
                             KeyStroke::up(vk::V), KeyStroke::up(vk::Control)};
const QList<KeyStroke> ShiftInsert{KeyStroke::down(vk::Shift), KeyStroke::down(vk::Insert, true),
                                   KeyStroke::up(vk::Insert, true), KeyStroke::up(vk::Shift)};
const QList<KeyStroke> Enter{KeyStroke::down(vk::Return), KeyStroke::up(vk::Return)};

// Runs a program to its end with the event loop running, so that we can serve what it asks
// of us meanwhile; its standard output.
QByteArray runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, WaitMs)) {
        process.kill();
        process.waitForFinished();
        return "<" + program.toUtf8() + " did not end>";
    }
    return process.readAllStandardOutput();
}

bool focusedIn(const QJsonObject &node, const QString &key, const QString &value)
{
    if (node.value(QLatin1String("focused")).toBool() && node.value(key).toString() == value)
        return true;
    for (const char *children : {"nodes", "floating_nodes"}) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const QJsonValue &child : nodes) {
            if (focusedIn(child.toObject(), key, value))
                return true;
        }
    }
    return false;
}

// True when the window whose `key` ("name" is the title, "app_id") is `value` has the focus, as
// the compositor's tree says.
bool windowFocused(const QString &key, const QString &value)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(WaitMs))
        return false;
    return focusedIn(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), key, value);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program started for one test and ended by its id when the test ends, however it ends.
struct Started final {
    QProcess process;
    Started() = default;
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestWaylandPaste final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void otherProgramsReadTheText_data();
    void otherProgramsReadTheText();
    void anotherProgramTakesTheClipboardOver();
    void ctrlVPastesIntoATextBox();
    void shiftInsertAndEnterReachATerminal();

private:
    // The connection goes last.
    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WaylandClipboard> m_clipboard;
    std::unique_ptr<WaylandKeyInjector> m_keys;
};

void TestWaylandPaste::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("WAYLAND_DISPLAY is not set: run this test inside scripts/waylandsession.sh");
    m_connection = WaylandConnection::open();
    QVERIFY(m_connection);
    m_clipboard = WaylandClipboard::create(*m_connection);
    QVERIFY(m_clipboard);
    // The virtual keyboard stays attached from here on, as in the program: a target that
    // starts later finds a keyboard on the seat.
    m_keys = WaylandKeyInjector::create(*m_connection);
    QVERIFY(m_keys);
    m_connection->startEventPump();
}

void TestWaylandPaste::otherProgramsReadTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("clipboard") << QStringLiteral("顔文字 (´・ω・`)")
                               << QStringList{QStringLiteral("-n")};
    // More than a pipe holds: the rest is written as the reader takes it in.
    QTest::newRow("large") << QStringLiteral("(´・ω・`)\n").repeated(20000)
                           << QStringList{QStringLiteral("-n")};
    QTest::newRow("primary") << QStringLiteral("（＾ｖ＾）ﾉ primary")
                             << QStringList{QStringLiteral("-p"), QStringLiteral("-n")};
}

void TestWaylandPaste::otherProgramsReadTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);

    const quint64 fetchedBefore = m_clipboard->fetchCount().value();
    m_clipboard->setText(text, /*alsoPrimary=*/true);
    QCOMPARE(runToEnd(QStringLiteral("wl-paste"), arguments), text.toUtf8());
    QVERIFY(m_clipboard->fetchCount().value() > fetchedBefore);
    QCOMPARE(m_clipboard->text(), text);
}

void TestWaylandPaste::anotherProgramTakesTheClipboardOver()
{
    const QString ours = QStringLiteral("ours");
    m_clipboard->setText(ours, /*alsoPrimary=*/false);
    QCOMPARE(m_clipboard->text(), ours);
    // Once another program owns the clipboard, our text is no longer what it holds.
    Started theirs;
    theirs.process.start(QStringLiteral("wl-copy"),
                         {QStringLiteral("--foreground"), QStringLiteral("theirs")});
    QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->text() != ours, WaitMs);
}

void TestWaylandPaste::ctrlVPastesIntoATextBox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("record"));
    const QString title = QStringLiteral("hanapot-ctrl-v-target");
    Started target;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    target.process.setProcessEnvironment(environment);
    target.process.start(QStringLiteral(HANAPOT_E2E_PROBE),
                         {QStringLiteral("--window"), title, QStringLiteral("--record"), record});
    QTRY_VERIFY_WITH_TIMEOUT(windowFocused(QStringLiteral("name"), title), WaitMs);

    const QString text = QStringLiteral("(´・ω・`) ctrl-v");
    m_clipboard->setText(text, /*alsoPrimary=*/false);
    QVERIFY(m_keys->send(CtrlV));
    QTRY_COMPARE_WITH_TIMEOUT(contentsOf(record), text.toUtf8(), WaitMs);
}

void TestWaylandPaste::shiftInsertAndEnterReachATerminal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString typed = dir.filePath(QStringLiteral("typed"));
    const QString appId = QStringLiteral("hanapot-shift-insert-target");
    // The terminal pastes the primary selection on Shift+Insert. In raw mode cat passes on
    // every byte as it comes, Enter as a carriage return.
    Started target;
    target.process.start(QStringLiteral("foot"),
                         {QStringLiteral("--app-id"), appId, QStringLiteral("sh"),
                          QStringLiteral("-c"),
                          QStringLiteral(R"(stty raw -echo && exec cat >"$0")"), typed});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(typed) && windowFocused(QStringLiteral("app_id"), appId),
                             WaitMs);

    const QString text = QStringLiteral("＼(^o^)／ primary");
    const quint64 fetchedBefore = m_clipboard->fetchCount().value();
    m_clipboard->setText(text, /*alsoPrimary=*/true);
    QVERIFY(m_keys->send(ShiftInsert));
    QTRY_COMPARE_WITH_TIMEOUT(contentsOf(typed), text.toUtf8(), WaitMs);
    QVERIFY(m_clipboard->fetchCount().value() > fetchedBefore);
    QVERIFY(m_keys->send(Enter));
    QTRY_COMPARE_WITH_TIMEOUT(contentsOf(typed), text.toUtf8() + '\r', WaitMs);
}

int main(int argc, char **argv)
{
    // The backends have their own connection to the compositor; the test's toolkit needs
    // none, and has no window that could take the focus.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestWaylandPaste test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waylandpaste.moc"
