// The moment the program exists for: the user was typing in an editor (or a terminal), opens
// Hanapot from the tray, double-clicks a kaomoji, and the kaomoji arrives there.

#include "e2e/e2eprobe.h"
#include "e2e/e2escreen.h"
#include "e2e/e2esupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Japanese, and characters that code page 932 lacks: the genre file is UTF-8.
const QString Kaomoji = u"(づ｡◕‿‿◕｡)づ ソ表"_s;

const QStringList CtrlV = {u"down Control"_s, u"down Ctrl+V"_s, u"up Ctrl+V"_s, u"up Control"_s};
const QStringList Enter = {u"down Return"_s, u"up Return"_s};

std::optional<WId> trayIconWindow(qint64 pid)
{
    const QSet<WId> docked = trayHostedWindows();
    for (const WId window : windowsOfPid(pid)) {
        if (docked.contains(window))
            return window;
    }
    return std::nullopt;
}

// A key that xdotool holds down until the object goes, whatever becomes of the test.
class HeldKey final {
public:
    explicit HeldKey(QString key) : m_key(std::move(key))
    {
        m_held = QProcess::execute(u"xdotool"_s, {u"keydown"_s, m_key}) == 0;
    }
    HeldKey(const HeldKey &) = delete;
    HeldKey &operator=(const HeldKey &) = delete;
    ~HeldKey() { release(); }

    bool isHeld() const noexcept { return m_held; }
    void release()
    {
        if (m_held)
            QProcess::execute(u"xdotool"_s, {u"keyup"_s, m_key});
        m_held = false;
    }

private:
    QString m_key;
    bool m_held = false;
};

// Hanapot in a portable folder with one kaomoji genre, started with the given paste settings.
class PasteScene final {
public:
    // `moreSettings` goes at the end of the settings file.
    PasteScene(bool autoPaste, int pasteKey, bool returnKey, const QByteArray &moreSettings = {})
    {
        install.writeFile(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=kao\r\n"_ba);
        install.writeFile(u"Data/FaceMark/kao.txt"_s, (Kaomoji + u"\r\n"_s).toUtf8());
        install.writeFile(
            u"hanapot.ini"_s,
            u"[Window]\r\nMinimize=1\r\n[Other]\r\nTabIndex=1\r\n"
            "[AutoPaste]\r\nAutoPaste=%1\r\nPasteKey=%2\r\nReturnKey=%3\r\n"_s.arg(int(autoPaste))
                    .arg(pasteKey)
                    .arg(int(returnKey))
                    .toLatin1() +
                moreSettings);
        hanapot = std::make_unique<HanapotProcess>(install, env);
    }

    // Starts the program and waits for its tray icon.
    void start()
    {
        QVERIFY(install.isValid());
        QVERIFY(env.isValid());
        QVERIFY(hanapot->start());
        QVERIFY(waitFor([this] { return trayIconOfPid(hanapot->pid()); }, 20000));
    }

    // The user opens the main window from the tray icon and double-clicks the kaomoji. Sets
    // `mainWindow` and `clickedAt`, the time of the double-click.
    void useTheKaomoji()
    {
        const auto icon = trayIconWindow(hanapot->pid());
        QVERIFY(icon);
        QVERIFY(clickAt(geometry(*icon).center()));
        mainWindow = waitForWindow(hanapot->pid(), u"Hanapot"_s);
        QVERIFY2(mainWindow, "the tray icon did not open the main window");
        QVERIFY(waitFor([this] { return activeWindow() == mainWindow; }, 20000));
        const auto row = firstPixelOf(*mainWindow);
        QVERIFY2(row, "no selected row is drawn");
        clickedAt = monotonicNowMs();
        QVERIFY(doubleClickAt(*row + QPoint(30, 8)));
    }

    // The user opens the main window from the tray icon, types part of the kaomoji into its
    // list, which starts a search, and presses Enter on the result. Sets `mainWindow` and
    // `clickedAt`, the time of the Enter.
    void searchForTheKaomoji(const QString &typed)
    {
        const auto icon = trayIconWindow(hanapot->pid());
        QVERIFY(icon);
        QVERIFY(clickAt(geometry(*icon).center()));
        mainWindow = waitForWindow(hanapot->pid(), u"Hanapot"_s);
        QVERIFY2(mainWindow, "the tray icon did not open the main window");
        QVERIFY(waitFor([this] { return activeWindow() == mainWindow; }, 20000));
        QVERIFY(typeText(typed));
        clickedAt = monotonicNowMs();
        QVERIFY(pressKeys(u"Return"_s));
    }

    // The history has the kaomoji on top; it reaches the disk by itself. Then the program ends.
    void checkHistoryAndQuit()
    {
        QVERIFY(waitFor(
            [this] {
                return install.readFile(u"Data/Other/履歴.txt"_s)
                    .startsWith((Kaomoji + u"\r\n"_s).toUtf8());
            },
            20000));
        hanapot->terminate();
        QVERIFY(hanapot->waitForExit());
    }

    PortableInstall install;
    IsolatedEnvironment env;
    std::unique_ptr<HanapotProcess> hanapot;
    std::optional<WId> mainWindow;
    qint64 clickedAt = 0;
};

// The user is typing in the probe client's text box.
struct Editor final {
    explicit Editor(const IsolatedEnvironment &env)
        : log(env.homeDir() + u"/editor.events"_s),
          process(QString::fromUtf8(HANAPOT_E2E_PROBE), env)
    {
    }

    void start()
    {
        QVERIFY(process.start({u"--window"_s, u"editor"_s, u"--events"_s, log.file()}));
        window = waitForWindow(process.pid(), u"editor"_s);
        QVERIFY(window);
        QVERIFY(activateWindow(*window));
    }

    ProbeLog log;
    HanapotProcess process;
    std::optional<WId> window;
};

// The index in the probe's log of the first event that `matches`; -1 when there is none.
qsizetype indexOfEvent(const ProbeLog &log, const std::function<bool(const QString &)> &matches)
{
    const QList<ProbeEvent> events = log.events();
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (matches(events[i].what))
            return i;
    }
    return -1;
}

} // namespace

class TestE2ePaste final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void doubleClickPastesIntoTheEditor_data();
    void doubleClickPastesIntoTheEditor();
    void terminalGetsTheTextThenTheLineBreak_data();
    void terminalGetsTheTextThenTheLineBreak();
    void shiftStillHeldDoesNotChangeThePasteKeys();
    void searchInTheMainWindowPastesIntoTheEditor();
    void hotKeyMenuPastesIntoATerminalWithFreshSettings();
};

void TestE2ePaste::initTestCase()
{
    QStringList missing = missingPrerequisites();
    if (QStandardPaths::findExecutable(u"xterm"_s).isEmpty())
        missing << u"xterm (scripts/deps.sh test)"_s;
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2ePaste::doubleClickPastesIntoTheEditor_data()
{
    QTest::addColumn<bool>("autoPaste");
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<bool>("returnKey");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("Ctrl+V") << true << 0 << false << CtrlV;
    QTest::newRow("Shift+Ins") << true << 1 << false
                               << QStringList{u"down Shift"_s, u"down Shift+Ins"_s,
                                              u"up Shift+Ins"_s, u"up Shift"_s};
    QTest::newRow("Ctrl+V, Enter") << true << 0 << true << CtrlV + Enter;
    QTest::newRow("auto-paste off") << false << 0 << false << QStringList();
}

void TestE2ePaste::doubleClickPastesIntoTheEditor()
{
    QFETCH(bool, autoPaste);
    QFETCH(int, pasteKey);
    QFETCH(bool, returnKey);
    QFETCH(QStringList, keys);

    PasteScene scene(autoPaste, pasteKey, returnKey);
    scene.start();
    if (QTest::currentTestFailed())
        return;
    Editor editor(scene.env);
    editor.start();
    if (QTest::currentTestFailed())
        return;
    scene.useTheKaomoji();
    if (QTest::currentTestFailed())
        return;

    const ProbeLog &log = editor.log;
    if (autoPaste) {
        QVERIFY2(waitFor([&] { return log.keys().size() >= keys.size() && log.text() == Kaomoji; },
                         20000),
                 qPrintable(log.keys().join(u", "_s) + u" / "_s + log.text()));
        QCOMPARE(log.keys(), keys);
        QCOMPARE(activeWindow(), editor.window);
        const auto arrived = log.timeOfText(Kaomoji);
        QVERIFY(arrived);
        if (returnKey) {
            // The text was in the box before Enter reached it.
            const qsizetype text =
                indexOfEvent(log, [](const QString &e) { return e == u"text "_s + Kaomoji; });
            const qsizetype enter =
                indexOfEvent(log, [](const QString &e) { return e == u"down Return"_s; });
            QVERIFY2(text >= 0 && text < enter, qPrintable(log.keys().join(u", "_s)));
        }
        // xdotool leaves 50 ms between the two clicks; the use starts at the second.
        qInfo("from the double-click to the text in the editor: %lld ms; the program's own share "
              "%lld ms (the 50 ms between the clicks and the 100 ms wait not counted)",
              *arrived - scene.clickedAt, *arrived - scene.clickedAt - 50 - 100);
    } else {
        QVERIFY(waitFor([] { return QGuiApplication::clipboard()->text() == Kaomoji; }, 20000));
        // Nothing is on its way that could still arrive: the program has answered a request of
        // ours to read its clipboard, so it has long finished handling the double-click.
        QVERIFY(log.keys().isEmpty());
        QCOMPARE(log.text(), QString());
        QCOMPARE(activeWindow(), scene.mainWindow);
    }
    scene.checkHistoryAndQuit();
}

void TestE2ePaste::terminalGetsTheTextThenTheLineBreak_data()
{
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<QByteArray>("moreSettings");
    QTest::newRow("Shift+Ins") << 1 << QByteArray();
    // Ctrl+V is no paste in a terminal; the shipped rules choose Shift+Insert for xterm.
    QTest::newRow("Ctrl+V, with the paste-key rules") << 0 << "[PasteKeyRules]\r\nEnabled=1\r\n"_ba;
}

void TestE2ePaste::terminalGetsTheTextThenTheLineBreak()
{
    // A terminal asks for the text only once Shift+Insert has reached it, and reads the answer
    // when it comes. An Enter sent right after the paste keys overtook it: the shell got an
    // empty line and the kaomoji waited on the next one.
    QFETCH(int, pasteKey);
    QFETCH(QByteArray, moreSettings);
    PasteScene scene(/*autoPaste=*/true, pasteKey, /*returnKey=*/true, moreSettings);
    scene.start();
    if (QTest::currentTestFailed())
        return;

    // The terminal hands each line to `cat` when Enter comes; `cat` writes it to a file.
    const QString typed = scene.env.homeDir() + u"/typed.txt"_s;
    scene.env.set(u"LC_ALL"_s, u"C.UTF-8"_s);
    HanapotProcess terminal(u"xterm"_s, scene.env);
    QVERIFY(terminal.start({u"-u8"_s, u"-fa"_s, u"Monospace"_s, u"-T"_s, u"terminal"_s, u"-e"_s,
                            u"sh"_s, u"-c"_s, u"exec cat > \"$0\""_s, typed}));
    const auto window = waitForWindow(terminal.pid(), u"terminal"_s, 20000);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));

    scene.useTheKaomoji();
    if (QTest::currentTestFailed())
        return;
    const auto read = [&typed] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(waitFor([&] { return read().contains('\n'); }, 20000), read().constData());
    QCOMPARE(read(), Kaomoji.toUtf8() + '\n');
    const qint64 arrived = monotonicNowMs();
    qInfo("from the double-click to the line in the terminal: at most %lld ms",
          arrived - scene.clickedAt);
    scene.checkHistoryAndQuit();
}

void TestE2ePaste::shiftStillHeldDoesNotChangeThePasteKeys()
{
    // The user still holds Shift when the keys go out (after the program's wait for it): they
    // must arrive as Ctrl+V, not Shift+Ctrl+V, which a text box does not paste on.
    PasteScene scene(/*autoPaste=*/true, /*pasteKey=*/0, /*returnKey=*/false);
    scene.start();
    if (QTest::currentTestFailed())
        return;
    Editor editor(scene.env);
    editor.start();
    if (QTest::currentTestFailed())
        return;

    HeldKey shift(u"shift"_s);
    QVERIFY(shift.isHeld());
    QVERIFY(waitFor([&] { return editor.log.keys() == QStringList{u"down Shift"_s}; }, 20000));
    scene.useTheKaomoji();
    if (QTest::currentTestFailed())
        return;

    const ProbeLog &log = editor.log;
    // The user pressed Shift in the editor. It is let go of for the paste keys and pressed again
    // after them.
    const QStringList keys =
        QStringList{u"down Shift"_s, u"up Shift"_s} + CtrlV + QStringList{u"down Shift"_s};
    QVERIFY2(waitFor([&] { return log.keys().size() >= keys.size(); }, 20000),
             qPrintable(log.keys().join(u", "_s)));
    QVERIFY2(log.keys() == keys, qPrintable(log.keys().join(u", "_s)));
    QVERIFY(waitFor([&] { return log.text() == Kaomoji; }, 20000));

    // The user lets go at last: the editor sees that too, and no key stays held.
    shift.release();
    QVERIFY(waitFor([&] { return log.keys().size() == keys.size() + 1; }, 20000));
    QCOMPARE(log.keys().constLast(), u"up Shift"_s);
    scene.checkHistoryAndQuit();
}

void TestE2ePaste::searchInTheMainWindowPastesIntoTheEditor()
{
    PasteScene scene(/*autoPaste=*/true, /*pasteKey=*/0, /*returnKey=*/false);
    scene.start();
    if (QTest::currentTestFailed())
        return;
    Editor editor(scene.env);
    editor.start();
    if (QTest::currentTestFailed())
        return;
    // Hiragana typed for the katakana of the kaomoji, which the search takes for the same.
    scene.searchForTheKaomoji(u"そ"_s);
    if (QTest::currentTestFailed())
        return;

    const ProbeLog &log = editor.log;
    QVERIFY2(
        waitFor([&] { return log.keys().size() >= CtrlV.size() && log.text() == Kaomoji; }, 20000),
        qPrintable(log.keys().join(u", "_s) + u" / "_s + log.text()));
    QCOMPARE(log.keys(), CtrlV);
    QCOMPARE(activeWindow(), editor.window);
    scene.checkHistoryAndQuit();
}

// A first run: no settings file at all. The user types in xterm, presses the hot key and picks
// the kaomoji from the menu; Ctrl+V is no paste there, and the kaomoji arrives all the same.
void TestE2ePaste::hotKeyMenuPastesIntoATerminalWithFreshSettings()
{
    PortableInstall install(PortableInstall::Seed::Empty);
    IsolatedEnvironment env;
    QVERIFY(install.isValid());
    QVERIFY(env.isValid());
    for (const QString &file : {u"お気に入り.txt"_s, u"履歴.txt"_s, u"ポップアップメニュー.txt"_s})
        QVERIFY(install.writeFile(u"Data/Other/"_s + file, {}));
    QVERIFY(install.writeFile(
        u"GenreList.ini"_s,
        "[FMItem]\r\nCount=0\r\n0=kao\r\n[FMPopupMenu]\r\nCount=0\r\n0=kao\r\n"_ba));
    QVERIFY(install.writeFile(u"Data/FaceMark/kao.txt"_s, (Kaomoji + u"\r\n"_s).toUtf8()));
    QVERIFY(!install.exists(u"hanapot.ini"_s));
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    QVERIFY(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000));
    // A first start shows the main window; the user then goes to the terminal.
    QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000));

    // The terminal hands every character to `cat` as it comes; `cat` writes it to a file.
    const QString typed = env.homeDir() + u"/typed.txt"_s;
    env.set(u"LC_ALL"_s, u"C.UTF-8"_s);
    HanapotProcess terminal(u"xterm"_s, env);
    QVERIFY(terminal.start({u"-u8"_s, u"-fa"_s, u"Monospace"_s, u"-T"_s, u"terminal"_s, u"-e"_s,
                            u"sh"_s, u"-c"_s, u"stty -icanon && exec cat > \"$0\""_s, typed}));
    const auto window = waitForWindow(terminal.pid(), u"terminal"_s, 20000);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(movePointer(geometry(*window).center()));

    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    const auto menu = waitForPopupMenu(hanapot.pid());
    QVERIFY2(menu, "the hot key opened no menu");
    // The genre, its submenu, its kaomoji.
    QVERIFY(pressKeys(u"Down Right Return"_s));
    const auto read = [&typed] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(waitFor([&] { return read() == Kaomoji.toUtf8(); }, 20000), read().constData());
    QCOMPARE(activeWindow(), window);
    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
}

QTEST_MAIN(TestE2ePaste)
#include "tst_e2e_paste.moc"
