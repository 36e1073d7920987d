// The harness's own view of the desktop, checked against a client whose behaviour is known
// (e2e_probe_client). When a test of the program fails, this one tells whether the fault lies
// with the program or with the test session.

#include "e2e/e2esupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

QString probeBinary()
{
    return QString::fromUtf8(HANAPOT_E2E_PROBE);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot starts its own processes, each under its own IsolatedEnvironment, and the _data slots
// feed QTest rows to the slot of the same name.
class TestE2eHarness final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void portableInstallHoldsTheStarterDataByteForByte();
    void snapshotSeesEveryChange();
    void environmentIsIsolated();
    void findsWindowsByTitle_data();
    void findsWindowsByTitle();
    void tellsDialogsFromWindows_data();
    void tellsDialogsFromWindows();
    void trayIconOnlyWhenDocked_data();
    void trayIconOnlyWhenDocked();
    void keysAndClicksReachTheFocusedWindow();
    void signalsEndTheProcess_data();
    void signalsEndTheProcess();
};

// A missing prerequisite or a probe that is not executable fails the whole run instead of skipping
// it, and the message names what is missing or the probe's path.
void TestE2eHarness::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
    QVERIFY2(QFileInfo(probeBinary()).isExecutable(), qPrintable(probeBinary()));
}

// The map is keyed by path relative to the starter root, such as "Data/FaceMark/…", so the
// comparison holds only if snapshot() uses the same relative keys and lists nothing else, neither
// the binary nor any other file at the top.
void TestE2eHarness::portableInstallHoldsTheStarterDataByteForByte()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    // The binary must be a real file in the install, not a symbolic link to the build.
    QVERIFY(!QFileInfo(install.binaryPath()).isSymLink());
    QVERIFY(QFileInfo(install.binaryPath()).isExecutable());

    // The same files as the starter data, with the same bytes, and nothing else.
    const QString starter = QString::fromUtf8(HANAPOT_STARTER_DATA);
    QMap<QString, QByteArray> expected;
    expected.insert(u"GenreList.ini"_s, fileBytes(starter + u"/GenreList.ini"_s));
    QDirIterator it(starter + u"/Data"_s, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        expected.insert(QDir(starter).relativeFilePath(file), fileBytes(file));
    }
    QCOMPARE(install.snapshot(), expected);
    QVERIFY(install.exists(u"Data/Other/お気に入り.txt"_s));
    QVERIFY(install.directories().contains(u"Data/FaceMark"_s));

    // Seed::Empty gives an install with no files and no Data folder at all.
    const PortableInstall empty(PortableInstall::Seed::Empty);
    QVERIFY2(empty.isValid(), qPrintable(empty.errorString()));
    QVERIFY(empty.snapshot().isEmpty());
    QVERIFY(!empty.exists(u"Data"_s));
}

// Every change is undone before the next one, so each inequality is caused by that change alone;
// removing the new genre's folder takes its list file with it and restores the first snapshot.
void TestE2eHarness::snapshotSeesEveryChange()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const auto before = install.snapshot();
    QCOMPARE(install.snapshot(), before);

    const QString history = u"Data/Other/履歴.txt"_s;
    QVERIFY(install.writeFile(history, "(^_^)\r\n"_ba));
    QCOMPARE(install.readFile(history), "(^_^)\r\n"_ba);
    QVERIFY(install.snapshot() != before);
    QVERIFY(install.writeFile(history, QByteArray()));
    QCOMPARE(install.snapshot(), before);

    QVERIFY(install.writeFile(u"Data/AA/新しい/新しい.lst"_s, QByteArray()));
    QVERIFY(install.snapshot() != before);
    QVERIFY(install.remove(u"Data/AA/新しい"_s));
    QCOMPARE(install.snapshot(), before);

    QVERIFY(install.remove(u"GenreList.ini"_s));
    QVERIFY(!install.exists(u"GenreList.ini"_s));
    QVERIFY(install.snapshot() != before);
}

// HanapotProcess accepts any program, so the system's env tool prints the environment the program
// would receive; each NAME=value line is split at its first '=', so values that hold '=' stay
// whole, and lines with no name are skipped.
void TestE2eHarness::environmentIsIsolated()
{
    const QString env = QStandardPaths::findExecutable(u"env"_s);
    QVERIFY(!env.isEmpty());
    IsolatedEnvironment isolated;
    QVERIFY2(isolated.isValid(), qPrintable(isolated.errorString()));
    HanapotProcess process(env, isolated);
    QVERIFY(process.start());
    QVERIFY(process.waitForExit());
    QCOMPARE(process.exitCode(), 0);

    QMap<QString, QString> seen;
    for (const QByteArray &line : process.standardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            seen.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    QCOMPARE(seen.value(u"HOME"_s), isolated.homeDir());
    QCOMPARE(seen.value(u"XDG_RUNTIME_DIR"_s), isolated.runtimeDir());
    QCOMPARE(seen.value(u"XDG_DATA_HOME"_s), isolated.dataHome());
    QCOMPARE(seen.value(u"XDG_CONFIG_HOME"_s), isolated.configHome());
    // DISPLAY is passed through from the test itself, so the child reaches the same X session,
    // while the D-Bus session address is dropped.
    QCOMPARE(seen.value(u"DISPLAY"_s), qEnvironmentVariable("DISPLAY"));
    QVERIFY(!seen.contains(u"DBUS_SESSION_BUS_ADDRESS"_s));

    // The XDG Base Directory specification requires the runtime directory to be owned by the user
    // with mode 0700, so only the permission bits are compared.
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(isolated.runtimeDir()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777u, 0700u);
}

// One ASCII and one Japanese title check that titles are matched as UTF-8 text.
void TestE2eHarness::findsWindowsByTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("ASCII") << u"Hanapot"_s;
    QTest::newRow("Japanese") << u"顔文字パレット"_s;
}

// The probe opens one normal window with the given title and at least 320 × 80 pixels.
void TestE2eHarness::findsWindowsByTitle()
{
    QFETCH(QString, title);
    IsolatedEnvironment env;
    HanapotProcess probe(probeBinary(), env);
    QVERIFY(probe.start({u"--window"_s, title}));

    const auto window = waitForWindow(probe.pid(), title);
    QVERIFY(window);
    QCOMPARE(windowTitle(*window), title);
    QVERIFY(isMapped(*window));
    QVERIFY(isViewable(*window));
    QCOMPARE(windowType(*window), u"_NET_WM_WINDOW_TYPE_NORMAL"_s);
    const QRect area = geometry(*window);
    QVERIFY2(area.width() >= 320 && area.height() >= 80,
             qPrintable(u"%1x%2"_s.arg(area.width()).arg(area.height())));
    QVERIFY(windowsOfPid(probe.pid()).contains(*window));
    // Another process's windows are not the probe's.
    QVERIFY(!windowsOfPid(probe.pid() + 100000).contains(*window));
    // A title that only begins with the window's title is not found within 300 ms, so lookups
    // match whole titles.
    QVERIFY(!waitForWindow(probe.pid(), title + u" (2)"_s, 300));
}

// The last two rows need both conditions: a dialog whose caption differs, and a plain window with
// the right title, both count as no dialog.
void TestE2eHarness::tellsDialogsFromWindows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("isDialog");

    QTest::newRow("message box") << QStringList{u"--dialog"_s, u"Hanapot"_s} << u"Hanapot"_s
                                 << true;
    QTest::newRow("Japanese caption") << QStringList{u"--dialog"_s, u"警告"_s} << u"警告"_s << true;
    QTest::newRow("other caption")
        << QStringList{u"--dialog"_s, u"警告"_s} << u"Hanapot"_s << false;
    QTest::newRow("plain window with that title")
        << QStringList{u"--window"_s, u"Hanapot"_s} << u"Hanapot"_s << false;
}

void TestE2eHarness::tellsDialogsFromWindows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, caption);
    QFETCH(bool, isDialog);

    IsolatedEnvironment env;
    HanapotProcess probe(probeBinary(), env);
    QVERIFY(probe.start(arguments));
    // Whatever it shows, it has shown it once a window of it is up.
    QVERIFY(waitForWindow(probe.pid(), [](WId) { return true; }));
    // The positive case still waits, since the dialog can be mapped after the first window.
    if (isDialog)
        QVERIFY(waitFor([&] { return hasDialogWithTitle(probe.pid(), caption); }));
    else
        QVERIFY(!hasDialogWithTitle(probe.pid(), caption));
}

void TestE2eHarness::trayIconOnlyWhenDocked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hasTrayIcon");

    QTest::newRow("tray icon") << QStringList{u"--tray"_s} << true;
    QTest::newRow("tray icon and window")
        << QStringList{u"--tray"_s, u"--window"_s, u"probe"_s} << true;
    QTest::newRow("window only") << QStringList{u"--window"_s, u"probe"_s} << false;
    QTest::newRow("message box only") << QStringList{u"--dialog"_s, u"probe"_s} << false;
}

// Both probes share one environment; the second runs without --tray while the first is docked, so
// trayIconOfPid must tell icons apart by pid.
void TestE2eHarness::trayIconOnlyWhenDocked()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hasTrayIcon);

    IsolatedEnvironment env;
    HanapotProcess probe(probeBinary(), env);
    QVERIFY(probe.start(arguments));
    if (hasTrayIcon) {
        QVERIFY(waitFor([&] { return trayIconOfPid(probe.pid()); }, 10000));
        // A second client's icon is its own.
        HanapotProcess other(probeBinary(), env);
        QVERIFY(other.start({u"--window"_s, u"other"_s}));
        QVERIFY(waitForWindow(other.pid(), u"other"_s));
        QVERIFY(!trayIconOfPid(other.pid()));
    } else {
        QVERIFY(waitForWindow(probe.pid(), u"probe"_s));
        QVERIFY(!trayIconOfPid(probe.pid()));
    }
}

// The probe writes what its text field holds to a file in the isolated home, and fileBytes reads a
// missing file as empty, so the last wait also passes if the file is gone.
void TestE2eHarness::keysAndClicksReachTheFocusedWindow()
{
    IsolatedEnvironment env;
    const QString received = env.homeDir() + u"/received.txt"_s;
    HanapotProcess probe(probeBinary(), env);
    QVERIFY(probe.start({u"--window"_s, u"paste target"_s, u"--record"_s, received}));
    const auto window = waitForWindow(probe.pid(), u"paste target"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QCOMPARE(activeWindow(), window);

    // The click in the middle of the window focuses the field; "shift+h i" then gives "Hi", and
    // typeText appends " (^_^)/".
    QVERIFY(clickAt(geometry(*window).center()));
    QVERIFY(pressKeys(u"shift+h i"_s));
    QVERIFY(typeText(u" (^_^)/"_s));
    QVERIFY(waitFor([&] { return fileBytes(received) == "Hi (^_^)/"_ba; }));
    QVERIFY(pressKeys(u"ctrl+a BackSpace"_s));
    QVERIFY(waitFor([&] { return fileBytes(received).isEmpty(); }));
}

void TestE2eHarness::signalsEndTheProcess_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("SIGTERM") << false;
    QTest::newRow("SIGKILL") << true;
}

void TestE2eHarness::signalsEndTheProcess()
{
    QFETCH(bool, kill);
    IsolatedEnvironment env;
    HanapotProcess probe(probeBinary(), env);
    QVERIFY(probe.start({u"--window"_s, u"probe"_s}));
    const qint64 pid = probe.pid();
    QVERIFY(waitForWindow(pid, u"probe"_s));
    // The 200 ms wait must time out, which shows the probe is still running before the signal is
    // sent.
    QVERIFY(!probe.waitForExit(200));
    QVERIFY(probe.isRunning());
    if (kill)
        probe.kill();
    else
        probe.terminate();
    QVERIFY(probe.waitForExit());
    // The probe has no handler for either signal, so it is killed by it.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    // Visibility::All includes unmapped windows, so none of the probe's windows may be left,
    // mapped or not.
    QVERIFY(windowsOfPid(pid, Visibility::All).isEmpty());
}

QTEST_GUILESS_MAIN(TestE2eHarness)
#include "tst_e2e_harness.moc"
