// The resident program's life: first start, the single running copy, the commands of a later
// invocation, and saving everything whichever way it ends.

#include "e2e/e2esupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Returns the section headers in file order, one per line that begins with "["; the split is on LF
// only, so trimming drops the CR of CR LF files, e.g. "[Window]\r\nLeft=32\r\n[Other]\r\n" gives
// "[Window]", "[Other]".
QStringList sectionsOf(const QByteArray &ini)
{
    QStringList sections;
    for (const QByteArray &line : ini.split('\n'))
        if (line.startsWith('['))
            sections.append(QString::fromLatin1(line.trimmed()));
    return sections;
}

// Returns the value of the first line anywhere in the file that begins with "key=", whatever its
// section; "Top=240\r" gives "240". A missing key and an empty value both give an empty string.
QString valueOf(const QByteArray &ini, const QByteArray &key)
{
    for (const QByteArray &line : ini.split('\n'))
        if (line.startsWith(QByteArray(key + '=')))
            return QString::fromLatin1(line.mid(key.size() + 1).trimmed());
    return {};
}

// Generous for every wait: under the sanitizers the program runs several times slower.
constexpr int Patience = 20000;

// Starts the program and waits until it sits in the tray.
bool startResident(HanapotProcess &hanapot, const QStringList &args = {})
{
    // The tray icon is awaited only when the start succeeded; it is the sign that the program is
    // resident.
    return hanapot.start(args) && waitFor([&] { return trayIconOfPid(hanapot.pid()); }, Patience);
}

// `hanapot --quit`, as a desktop shortcut would run it.
bool quitThroughCommand(const PortableInstall &install, const IsolatedEnvironment &env,
                        HanapotProcess &running)
{
    // The command copy must finish with code 0 before the running copy is awaited, and the running
    // copy must then end with code 0 as well.
    HanapotProcess quitter(install, env);
    return quitter.start({u"--quit"_s}) && quitter.waitForExit(Patience) &&
           quitter.exitCode() == 0 && running.waitForExit(Patience) && running.exitCode() == 0;
}

} // namespace

// Each slot builds its own portable folder and environment, so no test depends on what another
// left behind.
class TestE2eShell final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstStartShowsTrayAndWindowAndQuitSavesEverything();
    void readsOddValuesAndWritesThemBackCleanly();
    void secondStartIsRefusedAndTouchesNothing();
    void sigtermSavesExactlyAsQuit();
    void minimizedStartShowsOnlyTheTrayIcon();
    void missingOtherFolderIsLeftAlone();
    void commandLineNeedsNoDisplay();
    void trayMenuQuitSavesEverything();
};

void TestE2eShell::initTestCase()
{
    // Any missing prerequisite fails initTestCase, and Qt Test then runs none of the other slots.
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eShell::firstStartShowsTrayAndWindowAndQuitSavesEverything()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    // Captured before the first start, so the comparisons after quitting check what the program
    // wrote against what the folder held at first.
    const QByteArray genreList = install.readFile(u"GenreList.ini"_s);
    const auto before = install.snapshot();

    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s, Patience);
    QVERIFY2(window, "the main window did not appear");
    // The window titled "Hanapot" must be the main window and not a message box of the same title.
    QVERIFY(windowType(*window) != u"_NET_WM_WINDOW_TYPE_DIALOG"_s);
    QVERIFY2(!hasDialogWithTitle(hanapot.pid(), u"Hanapot"_s), "a message box came up at start");

    QVERIFY(quitThroughCommand(install, env, hanapot));
    const QByteArray settings = install.readFile(u"hanapot.ini"_s);
    // The exact list and order of sections, so a section added, lost or moved fails the test.
    QCOMPARE(sectionsOf(settings), (QStringList{u"[Window]"_s, u"[MiniWindow]"_s, u"[AutoPaste]"_s,
                                                u"[ListColor]"_s, u"[Other]"_s, u"[DropDown]"_s,
                                                u"[HotKey]"_s, u"[AA]"_s, u"[History]"_s}));
    QCOMPARE(valueOf(settings, "TabIndex"), u"1"_s);
    QCOMPARE(valueOf(settings, "HotKey"), u"Shift+Ctrl+B"_s);
    // The catalogue and the lists were already in the program's own form: written again, they
    // are the same bytes.
    QCOMPARE(install.readFile(u"GenreList.ini"_s), genreList);
    for (const QString &file : {u"Data/Other/お気に入り.txt"_s, u"Data/Other/履歴.txt"_s,
                                u"Data/Other/ポップアップメニュー.txt"_s})
        QCOMPARE(install.readFile(file), before.value(file));
}

void TestE2eShell::readsOddValuesAndWritesThemBackCleanly()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    // Odd values on purpose: a hexadecimal left edge, a colour name the program does not know, and
    // a hot key with its modifiers in another order and lower case.
    install.writeFile(u"hanapot.ini"_s, "[Window]\r\nLeft=0x20\r\nTop=240\r\n"
                                        "[ListColor]\r\nOddNumColor=clNoSuchColour\r\n"
                                        "[HotKey]\r\nHotKey=ctrl+shift+b\r\n"_ba);
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s, Patience);
    QVERIFY(window);
    QVERIFY(quitThroughCommand(install, env, hanapot));

    const QByteArray settings = install.readFile(u"hanapot.ini"_s);
    // "0x20" is read as hexadecimal and written back in decimal as 32.
    QCOMPARE(valueOf(settings, "Left"), u"32"_s);
    QCOMPARE(valueOf(settings, "Top"), u"240"_s);
    QCOMPARE(valueOf(settings, "OddNumColor"), u"$00FFE4DF"_s);
    // The hot key comes back in one spelling, Shift before Ctrl, whatever case and order it was
    // read in.
    QCOMPARE(valueOf(settings, "HotKey"), u"Shift+Ctrl+B"_s);
    // Keys the file already had stay where they were; the section keeps its place at the top.
    QVERIFY(settings.startsWith("[Window]\r\nLeft=32\r\nTop=240\r\n"));
}

void TestE2eShell::secondStartIsRefusedAndTouchesNothing()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    // A first run leaves every file in the program's own form. A program started on such files
    // has nothing to write until the user changes something, so what the files hold no longer
    // depends on whether its first save has come yet.
    {
        HanapotProcess priming(install, env);
        QVERIFY(startResident(priming));
        QVERIFY(waitForWindow(priming.pid(), u"Hanapot"_s, Patience));
        QVERIFY(quitThroughCommand(install, env, priming));
    }
    HanapotProcess first(install, env);
    QVERIFY(startResident(first));
    QVERIFY(waitForWindow(first.pid(), u"Hanapot"_s, Patience));
    // The snapshot is taken only once the first copy is up, so it is the second start alone that
    // must leave it unchanged.
    const auto before = install.snapshot();

    HanapotProcess second(install, env);
    QVERIFY(second.start());
    QVERIFY2(waitFor([&] { return hasDialogWithTitle(second.pid(), u"Hanapot"_s); }, Patience),
             "the second start showed no message box");
    QVERIFY(!trayIconOfPid(second.pid()));
    // Return dismisses the message box; the refused copy must then end with code 0 and without a
    // tray icon.
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(second.waitForExit(Patience));
    QCOMPARE(second.exitCode(), 0);

    QVERIFY(first.isRunning());
    QVERIFY(trayIconOfPid(first.pid()));
    QCOMPARE(install.snapshot(), before);
    QVERIFY(quitThroughCommand(install, env, first));
}

void TestE2eShell::sigtermSavesExactlyAsQuit()
{
    // Run 0 ends through `--quit`, run 1 through terminate(); each leaves a snapshot of its own
    // fresh folder.
    QMap<QString, QByteArray> results[2];
    for (int run = 0; run < 2; ++run) {
        const PortableInstall install;
        const IsolatedEnvironment env;
        // The window's place is fixed, so that both runs write the same settings.
        install.writeFile(u"hanapot.ini"_s, "[Window]\r\nLeft=300\r\nTop=200\r\n"_ba);
        HanapotProcess hanapot(install, env);
        QVERIFY(startResident(hanapot));
        QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s, Patience));
        if (run == 0) {
            QVERIFY(quitThroughCommand(install, env, hanapot));
        } else {
            hanapot.terminate();
            QVERIFY(hanapot.waitForExit(Patience));
            // NormalExit with code 0 means the program handled the termination and ended by itself
            // rather than being killed by the signal.
            QCOMPARE(hanapot.exitStatus(), QProcess::NormalExit);
            QCOMPARE(hanapot.exitCode(), 0);
        }
        results[run] = install.snapshot();
    }
    QVERIFY(results[0].contains(u"hanapot.ini"_s));
    // The whole folder must match, so a save done on only one of the two paths fails the test.
    QCOMPARE(results[1], results[0]);
}

void TestE2eShell::minimizedStartShowsOnlyTheTrayIcon()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"_ba);
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    // Long past the start-up timer, still nothing but the tray icon.
    QTest::qWait(1000);
    QVERIFY(!waitForWindow(hanapot.pid(), u"Hanapot"_s, 200));

    HanapotProcess show(install, env);
    // A later invocation with `--show` asks the resident copy to show its window and ends with
    // code 0 itself.
    QVERIFY(show.start({u"--show"_s}));
    QVERIFY(show.waitForExit(Patience));
    QCOMPARE(show.exitCode(), 0);
    QVERIFY2(waitForWindow(hanapot.pid(), u"Hanapot"_s, Patience),
             "--show did not show the main window");
    QVERIFY(quitThroughCommand(install, env, hanapot));
}

void TestE2eShell::missingOtherFolderIsLeftAlone()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    // With the folder gone, the program must start without a message box and must not create the
    // folder again when it saves.
    QVERIFY(install.remove(u"Data/Other"_s));
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s, Patience));
    QVERIFY(!hasDialogWithTitle(hanapot.pid(), u"Hanapot"_s));
    QVERIFY(quitThroughCommand(install, env, hanapot));
    QVERIFY(!install.exists(u"Data/Other"_s));
    QVERIFY(install.exists(u"hanapot.ini"_s));
}

void TestE2eShell::commandLineNeedsNoDisplay()
{
    const PortableInstall install;
    IsolatedEnvironment env;
    // Without DISPLAY, `--help` and `--quit` must still work, so both run before any display would
    // be needed.
    env.unset(u"DISPLAY"_s);

    HanapotProcess help(install, env);
    QVERIFY(help.start({u"--help"_s}));
    QVERIFY(help.waitForExit());
    QCOMPARE(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.standardOutput());
    QVERIFY2(usage.contains(u"--show"_s) && usage.contains(u"--quit"_s), qPrintable(usage));

    HanapotProcess quit(install, env);
    QVERIFY(quit.start({u"--quit"_s}));
    QVERIFY(quit.waitForExit());
    // With no running copy, `--quit` ends with code 1 and a message on standard error, and it
    // writes no settings file.
    QCOMPARE(quit.exitCode(), 1);
    QVERIFY(QString::fromUtf8(quit.standardError()).contains(u"not running"_s));
    QCOMPARE(install.exists(u"hanapot.ini"_s), false);
}

// The tray menu is the resident program's own way out: its "終了(&X)" saves and ends.
void TestE2eShell::trayMenuQuitSavesEverything()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    // Minimize=1 means only the tray icon appears, so the tray menu is the way in.
    QVERIFY(install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"));

    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    const auto menu = openTrayMenu(hanapot.pid(), Patience);
    QVERIFY2(menu, "the tray menu did not open");
    // "x" is the accelerator of the quit entry, marked by "&X" in its text.
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(hanapot.waitForExit(Patience));
    QCOMPARE(hanapot.exitCode(), 0);
    // The saved settings keep Minimize=1, and the [HotKey] section is written too, so the save
    // happened on this way out as well.
    QCOMPARE(valueOf(install.readFile(u"hanapot.ini"_s), "Minimize"), u"1"_s);
    QVERIFY(install.readFile(u"hanapot.ini"_s).contains("[HotKey]"));
}

// The test process needs no GUI of its own; every window it checks belongs to the program under
// test.
QTEST_GUILESS_MAIN(TestE2eShell)
#include "tst_e2e_shell.moc"
