// The X11 paste backends on a real X session (Xvfb, openbox, trayer). This program stands in for
// Hanapot: it has a window of its own on top, and pastes with the real window walk, activation,
// clipboard and synthesised keys into the harness's probe client, whose text box writes down every
// key event it sees and every text it gets.

#include "core/eventloopwait.h"
#include "core/settings.h"
#include "e2e/e2eprobe.h"
#include "e2e/e2esupport.h"
#include "paste/pasteengine.h"
#include "platform/pastebackends.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;
using namespace hanapot::e2e;

namespace {

// Japanese, and characters that code page 932 lacks.
const QString PastedText = u"(づ｡◕‿‿◕｡)づ ソ表"_s;

QString probeBinary()
{
    return QString::fromUtf8(HANAPOT_E2E_PROBE);
}

qint64 now()
{
    return monotonicNowMs();
}

// A probe window: the application the user was typing in.
struct Probe final {
    std::unique_ptr<HanapotProcess> process;
    WId window = 0;
    QString eventsFile;

    ProbeLog log() const { return ProbeLog(eventsFile); }
    QStringList keys() const { return log().keys(); }
    QString text() const { return log().text(); }
    std::optional<qint64> timeOfText(const QString &text) const { return log().timeOfText(text); }
    std::optional<qint64> timeOfLastKey() const { return log().timeOfLastKey(); }
};

} // namespace

class TestX11Paste final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void walkFindsTheWindowTheUserLeft();
    void pasteGoesToTheWindowTheUserWasIn_data();
    void pasteGoesToTheWindowTheUserWasIn();
    void pasteKeysReachTheWindowTheUserLeft_data();
    void pasteKeysReachTheWindowTheUserLeft();
    void withAutoPasteOffTheTextOnlyGoesToTheClipboard();
    void windowOfTheHotKeyTakesThePaste_data();
    void windowOfTheHotKeyTakesThePaste();

private:
    std::optional<Probe> startProbe(const QString &title, const QStringList &options = {});
    // Waits until the window system has followed the activation of `window`.
    bool weSawItActive(WId window);
    // The user clicks our window: it comes to the top and takes the focus.
    bool userTurnsToUs();

    std::unique_ptr<IsolatedEnvironment> m_env;
    std::unique_ptr<QWidget> m_ourWindow;
    platform::PasteBackends m_backends;
    TSettings m_settings;
    QStringList m_history;
    std::unique_ptr<PasteEngine> m_engine;
};

void TestX11Paste::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    m_env = std::make_unique<IsolatedEnvironment>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->errorString()));

    m_ourWindow = std::make_unique<QWidget>();
    m_ourWindow->setWindowTitle(u"Hanapot stand-in"_s);
    m_ourWindow->resize(240, 160);
    m_ourWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ourWindow.get()));

    m_backends = platform::createPasteBackends();
    m_engine = std::make_unique<PasteEngine>(*m_backends.clipboard, *m_backends.keyInjector,
                                             *m_backends.windowSystem, m_settings,
                                             [this](const QString &text) { m_history << text; });
}

void TestX11Paste::init()
{
    m_settings = TSettings();
    m_history.clear();
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

std::optional<Probe> TestX11Paste::startProbe(const QString &title, const QStringList &options)
{
    Probe probe;
    probe.eventsFile = m_env->homeDir() + u'/' + title + u".events"_s;
    probe.process = std::make_unique<HanapotProcess>(probeBinary(), *m_env);
    if (!probe.process->start(QStringList{u"--window"_s, title, u"--events"_s, probe.eventsFile} +
                              options))
        return std::nullopt;
    const auto window = waitForWindow(probe.process->pid(), title);
    if (!window || !activateWindow(*window) || !weSawItActive(*window))
        return std::nullopt;
    probe.window = *window;
    return probe;
}

bool TestX11Paste::weSawItActive(WId window)
{
    // The program, idle in its event loop, sees the change of the active window at once; this
    // test program sees it once its event loop has run.
    return waitFor([&] { return m_backends.windowSystem->previousWindow() == window; });
}

bool TestX11Paste::userTurnsToUs()
{
    return activateWindow(m_ourWindow->winId());
}

void TestX11Paste::walkFindsTheWindowTheUserLeft()
{
    platform::WindowSystem &windows = *m_backends.windowSystem;
    auto first = startProbe(u"first editor"_s);
    QVERIFY(first);
    auto second = startProbe(u"second editor"_s);
    QVERIFY(second);
    QVERIFY(userTurnsToUs());

    // Our window is on top and active; the walk passes it and the dock of the tray host.
    QCOMPARE(windows.previousWindow(), std::optional<platform::NativeWindow>(second->window));

    // A minimised window is not the one the user left.
    const auto minimise = [](WId window) {
        return QProcess::execute(u"xdotool"_s, {u"windowminimize"_s, QString::number(window)}) ==
                   0 &&
               waitFor([window] { return !isViewable(window); });
    };
    QVERIFY(minimise(second->window));
    QCOMPARE(windows.previousWindow(), std::optional<platform::NativeWindow>(first->window));

    // With nothing left below our window, a paste sends nothing and says so.
    QVERIFY(minimise(first->window));
    QCOMPARE(windows.previousWindow(), std::nullopt);
    QTest::ignoreMessage(QtWarningMsg, "Hanapot: no window to paste into; the text stays on the "
                                       "clipboard");
    QCOMPARE(m_engine->autoPaste(PastedText, PasteEngine::History::Record), PasteOutcome::NoTarget);
    QCOMPARE(activeWindow(), std::optional<WId>(m_ourWindow->winId()));
    QVERIFY(first->keys().isEmpty());
    QVERIFY(second->keys().isEmpty());
}

void TestX11Paste::pasteGoesToTheWindowTheUserWasIn_data()
{
    // Three windows besides ours and the tray host's dock: two editors and a window kept above
    // the others (a video, a sticky note), started in this order. The user works in `lastUsed`,
    // turns to us, and pastes; `closed` goes away meanwhile, if any.
    QTest::addColumn<QString>("lastUsed");
    QTest::addColumn<QString>("closed");
    QTest::addColumn<QString>("target");

    // The window kept above stands at the top of the stacking order all along.
    QTest::newRow("the editor, below a window kept above")
        << u"second editor"_s << QString() << u"second editor"_s;
    QTest::newRow("the window kept above itself") << u"on top"_s << QString() << u"on top"_s;
    // Then the stacking order decides, without the window kept above.
    QTest::newRow("the editor, closed before the paste")
        << u"second editor"_s << u"second editor"_s << u"first editor"_s;
}

void TestX11Paste::pasteGoesToTheWindowTheUserWasIn()
{
    QFETCH(QString, lastUsed);
    QFETCH(QString, closed);
    QFETCH(QString, target);

    std::map<QString, Probe> probes;
    for (const QString &title : {u"first editor"_s, u"second editor"_s, u"on top"_s}) {
        auto probe =
            startProbe(title, title == u"on top"_s ? QStringList{u"--above"_s} : QStringList{});
        QVERIFY2(probe, qPrintable(title));
        probes.emplace(title, std::move(*probe));
    }
    platform::WindowSystem &windows = *m_backends.windowSystem;
    const Probe &used = probes.at(lastUsed);
    QVERIFY(activateWindow(used.window));
    QVERIFY(weSawItActive(used.window));
    QVERIFY(userTurnsToUs());
    if (!closed.isEmpty()) {
        Probe &gone = probes.at(closed);
        gone.process->kill();
        QVERIFY(gone.process->waitForExit());
        QVERIFY(waitFor([&] { return !isViewable(gone.window); }));
    }

    QCOMPARE(windows.previousWindow(),
             std::optional<platform::NativeWindow>(probes.at(target).window));
    QCOMPARE(m_engine->autoPaste(PastedText, PasteEngine::History::Record), PasteOutcome::Pasted);
    const Probe &pasted = probes.at(target);
    QVERIFY2(pollRunningEventLoop([&] { return pasted.text() == PastedText; }, 20000) ==
                 WaitResult::Done,
             qPrintable(pasted.keys().join(u", "_s)));
    for (const auto &[title, probe] : probes) {
        if (title != target && title != closed)
            QVERIFY2(probe.keys().isEmpty(), qPrintable(title));
    }
}

void TestX11Paste::pasteKeysReachTheWindowTheUserLeft_data()
{
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<bool>("returnKey");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");

    const QStringList enter = {u"down Return"_s, u"up Return"_s};
    const QStringList ctrlV = {u"down Control"_s, u"down Ctrl+V"_s, u"up Ctrl+V"_s,
                               u"up Control"_s};
    // X gives Alt the keysym Meta_L while Shift is down, as it does when a user presses them.
    const QStringList shiftAltIns = {u"down Shift"_s,       u"down Meta"_s, u"down Alt+Shift+Ins"_s,
                                     u"up Alt+Shift+Ins"_s, u"up Meta"_s,   u"up Shift"_s};
    // What a Qt text box makes of the keys: Ctrl+V and Shift+Insert paste the clipboard (on X11
    // it is Ctrl+Shift+Insert that pastes PRIMARY); Alt+V types a "v"; the others do nothing.
    QTest::newRow("Ctrl+V") << 0 << false << ctrlV << PastedText;
    QTest::newRow("Shift+Ins") << 1 << false
                               << QStringList{u"down Shift"_s, u"down Shift+Ins"_s,
                                              u"up Shift+Ins"_s, u"up Shift"_s}
                               << PastedText;
    QTest::newRow("F9") << 2 << false << QStringList{u"down F9"_s, u"up F9"_s} << QString();
    QTest::newRow("Shift+F9") << 3 << false
                              << QStringList{u"down Shift"_s, u"down Shift+F9"_s, u"up Shift+F9"_s,
                                             u"up Shift"_s}
                              << QString();
    QTest::newRow("Shift+Alt+Ins") << 4 << false << shiftAltIns << QString();
    QTest::newRow("Alt+V") << 5 << false
                           << QStringList{u"down Alt"_s, u"down Alt+V"_s, u"up Alt+V"_s,
                                          u"up Alt"_s}
                           << u"v"_s;
    QTest::newRow("Ctrl+V, Enter") << 0 << true << ctrlV + enter << PastedText;
    QTest::newRow("Shift+Alt+Ins, Enter") << 4 << true << shiftAltIns + enter << QString();
}

void TestX11Paste::pasteKeysReachTheWindowTheUserLeft()
{
    QFETCH(int, pasteKey);
    QFETCH(bool, returnKey);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);

    auto probe = startProbe(u"editor"_s);
    QVERIFY(probe);
    QVERIFY(userTurnsToUs());
    m_settings.autoPastePasteKey = pasteKey;
    m_settings.autoPasteReturnKey = returnKey;

    const qint64 requested = now();
    QCOMPARE(m_engine->autoPaste(PastedText, PasteEngine::History::Record), PasteOutcome::Pasted);
    const qint64 keysSent = now();
    QCOMPARE(m_history, QStringList{PastedText});
    // Programs that paste PRIMARY on Shift+Insert get the text too.
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
             pasteKey == 1 || pasteKey == 4 ? PastedText : QString());

    // The text box handles each key before the next, so once the last key is in, so is the text.
    // The wait runs the event loop the way the program's does, so that the probe's request for
    // the clipboard is answered at once.
    const auto allKeysIn = [&] { return probe->keys().size() >= keys.size(); };
    QVERIFY2(pollRunningEventLoop(allKeysIn, 5000) == WaitResult::Done,
             qPrintable(probe->keys().join(u", "_s)));
    QCOMPARE(probe->keys(), keys);
    QCOMPARE(probe->text(), text);
    QCOMPARE(activeWindow(), std::optional<WId>(probe->window));
    // Our window stays where it was; only the focus moved.
    QVERIFY(isViewable(m_ourWindow->winId()));

    const auto arrived = text.isEmpty() ? probe->timeOfLastKey() : probe->timeOfText(text);
    QVERIFY(arrived);
    const int interval = m_settings.autoPasteInterval;
    qInfo("engine overhead (%s): %lld ms from the request to the %s, %lld ms of them until the "
          "keys were sent; the %d ms wait not counted",
          QTest::currentDataTag(), *arrived - requested - interval,
          text.isEmpty() ? "last key" : "text", keysSent - requested - interval, interval);
}

void TestX11Paste::withAutoPasteOffTheTextOnlyGoesToTheClipboard()
{
    auto probe = startProbe(u"editor"_s);
    QVERIFY(probe);
    QVERIFY(userTurnsToUs());
    m_settings.autoPasteAutoPaste = false;

    QCOMPARE(m_engine->autoPaste(PastedText, PasteEngine::History::Record),
             PasteOutcome::CopiedOnly);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), PastedText);
    QCOMPARE(m_backends.clipboard->text(), PastedText);
    QVERIFY(m_backends.clipboard->hasText());
    QCOMPARE(m_history, QStringList{PastedText});
    QCOMPARE(activeWindow(), std::optional<WId>(m_ourWindow->winId()));

    // The probe received nothing: a paste now brings the text exactly once, after exactly one
    // Ctrl+V.
    QCOMPARE(m_engine->PasteToPreviousWindow(), PasteOutcome::Pasted);
    const QStringList ctrlV = {u"down Control"_s, u"down Ctrl+V"_s, u"up Ctrl+V"_s,
                               u"up Control"_s};
    QVERIFY(pollRunningEventLoop([&] { return probe->keys().size() >= ctrlV.size(); }, 5000) ==
            WaitResult::Done);
    QCOMPARE(probe->keys(), ctrlV);
    QCOMPARE(probe->text(), PastedText);
}

void TestX11Paste::windowOfTheHotKeyTakesThePaste_data()
{
    // The user works in the first editor and presses the hot key there (or after turning to our
    // window). While the menu is open the desktop moves on: the second editor becomes the window
    // the user left last, and the first may close.
    QTest::addColumn<bool>("fromOurWindow");
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::addColumn<QString>("target");

    QTest::newRow("the editor active at the key") << false << false << u"first editor"_s;
    QTest::newRow("our window active at the key: the editor left before")
        << true << false << u"first editor"_s;
    QTest::newRow("the editor closed since: the window left last")
        << false << true << u"second editor"_s;
}

void TestX11Paste::windowOfTheHotKeyTakesThePaste()
{
    QFETCH(bool, fromOurWindow);
    QFETCH(bool, closedMeanwhile);
    QFETCH(QString, target);

    std::map<QString, Probe> probes;
    for (const QString &title : {u"first editor"_s, u"second editor"_s}) {
        auto probe = startProbe(title);
        QVERIFY2(probe, qPrintable(title));
        probes.emplace(title, std::move(*probe));
    }
    Probe &first = probes.at(u"first editor"_s);
    const Probe &second = probes.at(u"second editor"_s);
    QVERIFY(activateWindow(first.window));
    QVERIFY(weSawItActive(first.window));
    if (fromOurWindow)
        QVERIFY(userTurnsToUs());
    m_engine->rememberTarget();

    QVERIFY(activateWindow(second.window));
    QVERIFY(weSawItActive(second.window));
    QVERIFY(userTurnsToUs());
    if (closedMeanwhile) {
        first.process->kill();
        QVERIFY(first.process->waitForExit());
        QVERIFY(waitFor([&] { return !isViewable(first.window); }));
    }
    // Looked for now, the window would be the second editor.
    QCOMPARE(m_backends.windowSystem->previousWindow(),
             std::optional<platform::NativeWindow>(second.window));

    QCOMPARE(m_engine->autoPaste(PastedText, PasteEngine::History::Record), PasteOutcome::Pasted);
    const Probe &pasted = probes.at(target);
    QVERIFY2(pollRunningEventLoop([&] { return pasted.text() == PastedText; }, 20000) ==
                 WaitResult::Done,
             qPrintable(pasted.keys().join(u", "_s)));
    if (!closedMeanwhile)
        QVERIFY(second.keys().isEmpty());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_x11paste needs an X display: run it under scripts/xsession.sh\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestX11Paste test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11paste.moc"
