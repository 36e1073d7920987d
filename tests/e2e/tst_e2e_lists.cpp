// The user's lists, worked through the real main window: adding through the dialog, reordering
// by dragging, deleting, and a change that must survive the program being killed.

#include "common/testfiles.h"
#include "e2e/e2escreen.h"
#include "e2e/e2esupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

bool waitForFile(const PortableInstall &install, const QString &rel, const QByteArray &bytes)
{
    return waitFor([&] { return install.readFile(rel) == bytes; }, 5000);
}

// Opens the list's menu from the keyboard and picks the entry with `mnemonic`, then waits for
// the dialog titled `dialog`.
std::optional<WId> openFromListMenu(qint64 pid, const QString &mnemonic, const QString &dialog)
{
    if (!pressKeys(u"Menu"_s))
        return std::nullopt;
    QTest::qWait(150); // the menu maps before it takes keys
    if (!pressKeys(mnemonic))
        return std::nullopt;
    return waitForWindow(pid, dialog, 5000);
}

const QString GenreFile = u"Data/FaceMark/テスト.txt"_s;

} // namespace

class TestE2eLists final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void addReorderAndDeleteKaomoji();
    void favouriteSurvivesAKill();
    void unchangedListFilesAreNeverRewritten();
    void filesThatNeverEndAreRefused();
    void changesMadeOutsideAreShownAndKept();
};

void TestE2eLists::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eLists::addReorderAndDeleteKaomoji()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    // One genre "テスト" (code page 932) holding a, b, c; new items go below the selected one.
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=\x83\x65\x83\x58\x83\x67\r\n"_ba);
    install.writeFile(GenreFile, "a\r\nb\r\nc\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nRegistPos=3\r\nTabIndex=1\r\n"_ba);

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(pressKeys(u"Down"_s)); // select b

    for (const QString &text : {u"x1"_s, u"x2"_s, u"x3"_s}) {
        const auto dialog = openFromListMenu(hanapot.pid(), u"n"_s, u"アイテムの新規登録"_s);
        QVERIFY2(dialog, "the new-item dialog did not open");
        QVERIFY(typeText(text));
        QVERIFY(pressKeys(u"Return"_s));
        QVERIFY(waitFor([&] { return !isViewable(*dialog); }));
    }
    QVERIFY(waitForFile(install, GenreFile, "a\r\nb\r\nx1\r\nx2\r\nx3\r\nc\r\n"_ba));

    // Drag the selected x3 (row 4) onto the first row.
    const auto row4 = firstPixelOf(*window);
    QVERIFY2(row4, "no selected row is drawn");
    const QPoint from = *row4 + QPoint(30, 8);
    QVERIFY(dragFromTo(from, from - QPoint(0, 4 * 16)));
    QVERIFY(waitForFile(install, GenreFile, "x3\r\na\r\nb\r\nx1\r\nx2\r\nc\r\n"_ba));
    const auto row0 = firstPixelOf(*window);
    QVERIFY(row0);
    QCOMPARE(row0->y(), row4->y() - 4 * 16);

    // Delete it, answering Yes.
    QVERIFY(pressKeys(u"Delete"_s));
    QVERIFY(waitFor([&] { return hasDialogWithTitle(hanapot.pid(), u"Hanapot"_s); }));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitForFile(install, GenreFile, "a\r\nb\r\nx1\r\nx2\r\nc\r\n"_ba));

    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
    QCOMPARE(install.readFile(GenreFile), "a\r\nb\r\nx1\r\nx2\r\nc\r\n"_ba);
}

void TestE2eLists::favouriteSurvivesAKill()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=\x83\x65\x83\x58\x83\x67\r\n"_ba);
    install.writeFile(GenreFile, "(^_^)\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nTabIndex=1\r\n"_ba);
    const QString favorites = u"Data/Other/お気に入り.txt"_s;
    QCOMPARE(install.readFile(favorites), QByteArray());

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(pressKeys(u"Menu"_s));
    QTest::qWait(150);
    QVERIFY(pressKeys(u"f"_s)); // お気に入りに登録(&F)

    // It reaches the disk by itself, without the program ending.
    QVERIFY2(waitForFile(install, favorites, "(^_^)\r\n"_ba), "the favourite was not saved");
    hanapot.kill();
    QVERIFY(hanapot.waitForExit());

    HanapotProcess again(install, env);
    QVERIFY(again.start());
    QVERIFY(waitForWindow(again.pid(), u"Hanapot"_s));
    again.terminate();
    QVERIFY(again.waitForExit());
    QCOMPARE(install.readFile(favorites), "(^_^)\r\n"_ba);
}

void TestE2eLists::unchangedListFilesAreNeverRewritten()
{
    using hanapot::test::FileStamp;
    using hanapot::test::stampOf;
    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=\x83\x65\x83\x58\x83\x67\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nTabIndex=1\r\n"_ba);
    // LF breaks, second codes (ED40 and FA58 have other preferred codes) and a byte pair of no
    // character: a rewrite of any of these files would change its bytes.
    const QString favorites = u"Data/Other/お気に入り.txt"_s;
    QMap<QString, QByteArray> lists{{GenreFile, "(^_^)\n\xfa\x58\n"_ba},
                                    {favorites, "\xed\x40\nx\x85\x40y\n"_ba},
                                    {u"Data/Other/履歴.txt"_s, "\x87\x90\nh\n"_ba},
                                    {u"Data/Other/ポップアップメニュー.txt"_s, "p\n"_ba}};
    QMap<QString, FileStamp> stamps;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        QVERIFY(install.writeFile(it.key(), it.value()));
        stamps.insert(it.key(), stampOf(install.path(it.key())));
    }
    auto untouched = [&](const QString &rel) {
        return install.readFile(rel) == lists.value(rel) &&
               stampOf(install.path(rel)) == stamps.value(rel);
    };

    // A start and an end that save everything, with no change in between.
    {
        HanapotProcess hanapot(install, env);
        QVERIFY(hanapot.start());
        QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s));
        hanapot.terminate();
        QVERIFY(hanapot.waitForExit());
        QCOMPARE(hanapot.exitCode(), 0);
        for (auto it = lists.cbegin(); it != lists.cend(); ++it)
            QVERIFY2(untouched(it.key()), qPrintable(it.key()));
    }

    // A new favourite rewrites the favourites alone, and their old items keep their bytes.
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(pressKeys(u"Menu"_s));
    QTest::qWait(150);          // the menu maps before it takes keys
    QVERIFY(pressKeys(u"f"_s)); // お気に入りに登録(&F): the selected (^_^)
    QVERIFY2(waitFor([&] { return install.readFile(favorites).contains("(^_^)"); }, 20000),
             "the favourite was not saved");
    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
    const QByteArray written = install.readFile(favorites);
    QVERIFY2(written.contains("\xed\x40\r\nx\x85\x40y\r\n"), written.toHex(' ').constData());
    lists.remove(favorites);
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        QVERIFY2(untouched(it.key()), qPrintable(it.key()));
}

void TestE2eLists::filesThatNeverEndAreRefused()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=\x83\x65\x83\x58\x83\x67\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nTabIndex=1\r\n"_ba);
    // A genre file that never ends and a favourites file that nobody ever writes to.
    install.remove(GenreFile);
    QVERIFY(QFile::link(u"/dev/zero"_s, install.path(GenreFile)));
    const QString favorites = install.path(u"Data/Other/お気に入り.txt"_s);
    install.remove(u"Data/Other/お気に入り.txt"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(favorites).constData(), 0600), 0);

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    // The docked tray icon carries the title too, and it is there before the data is read.
    auto isMainWindow = [](WId w) {
        return windowTitle(w) == u"Hanapot"_s &&
               !windowTypes(w).contains(u"_NET_WM_WINDOW_TYPE_DIALOG"_s) &&
               !trayHostedWindows().contains(w);
    };
    // Each refused file gets its load warning; the window comes once they are answered.
    int warnings = 0;
    QVERIFY2(waitFor(
                 [&] {
                     if (hasDialogWithTitle(hanapot.pid(), u"Hanapot"_s)) {
                         ++warnings;
                         pressKeys(u"Return"_s);
                     }
                     return std::ranges::any_of(windowsOfPid(hanapot.pid()), isMainWindow);
                 },
                 20000),
             "the main window never came");
    QVERIFY(warnings > 0);
    QVERIFY(hanapot.isRunning());
    hanapot.kill();
    QVERIFY(hanapot.waitForExit());
    QVERIFY(QFileInfo(install.path(GenreFile)).isSymLink());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(favorites).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

// Another program (an editor, a sync tool) changes the files while the program runs: the list
// shows the change, the program's own additions do not write over it, and a changed setting is
// applied and kept.
void TestE2eLists::changesMadeOutsideAreShownAndKept()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=\x83\x65\x83\x58\x83\x67\r\n"_ba);
    install.writeFile(GenreFile, "a\r\nb\r\n"_ba);
    install.writeFile(u"Data/Other/履歴.txt"_s, "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s,
                      "[Other]\r\nRegistPos=3\r\nTabIndex=1\r\n[History]\r\nMaxItem=50\r\n"_ba);

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(pressKeys(u"Home"_s));
    QVERIFY(waitFor([&] { return firstPixelOf(*window).has_value(); }));
    const int firstRow = firstPixelOf(*window)->y();
    QVERIFY(pressKeys(u"End"_s));
    QVERIFY(waitFor([&] { return firstPixelOf(*window)->y() > firstRow; }));
    const int rowHeight = firstPixelOf(*window)->y() - firstRow;

    // A line appended outside shows as a third row: End reaches it.
    QVERIFY(install.writeFile(GenreFile, "a\r\nb\r\noutside\r\n"_ba));
    QVERIFY2(waitFor(
                 [&] {
                     pressKeys(u"End"_s);
                     const auto row = firstPixelOf(*window);
                     return row && row->y() == firstRow + 2 * rowHeight;
                 },
                 5000),
             "the line added outside is not shown");

    // Added here below it: the file keeps the line.
    const auto dialog = openFromListMenu(hanapot.pid(), u"n"_s, u"アイテムの新規登録"_s);
    QVERIFY2(dialog, "the new-item dialog did not open");
    QVERIFY(typeText(u"x1"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*dialog); }));
    QVERIFY(waitForFile(install, GenreFile, "a\r\nb\r\noutside\r\nx1\r\n"_ba));

    // Changed outside between two of the program's saves: the second save keeps the change.
    QVERIFY(install.writeFile(GenreFile, "top\r\na\r\nb\r\noutside\r\nx1\r\n"_ba));
    const auto again = openFromListMenu(hanapot.pid(), u"n"_s, u"アイテムの新規登録"_s);
    QVERIFY2(again, "the new-item dialog did not open");
    QVERIFY(typeText(u"x2"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*again); }));
    QVERIFY2(waitForFile(install, GenreFile, "top\r\na\r\nb\r\noutside\r\nx1\r\nx2\r\n"_ba),
             install.readFile(GenreFile).constData());

    // A shorter history set in the settings file is applied at once, and not written over.
    QByteArray settings = install.readFile(u"hanapot.ini"_s);
    QVERIFY(settings.contains("MaxItem=50"));
    settings.replace("MaxItem=50", "MaxItem=3");
    QVERIFY(install.writeFile(u"hanapot.ini"_s, settings));
    QVERIFY2(waitForFile(install, u"Data/Other/履歴.txt"_s, "h1\r\nh2\r\nh3\r\n"_ba),
             "the history was not cut to the length set outside");
    QVERIFY(install.readFile(u"hanapot.ini"_s).contains("MaxItem=3\r\n"));

    HanapotProcess quitter(install, env);
    QVERIFY(quitter.start({u"--quit"_s}) && quitter.waitForExit(20000));
    QVERIFY(hanapot.waitForExit(20000));
    QVERIFY2(install.readFile(u"hanapot.ini"_s).contains("MaxItem=3\r\n"),
             install.readFile(u"hanapot.ini"_s).constData());
    QCOMPARE(install.readFile(GenreFile), "top\r\na\r\nb\r\noutside\r\nx1\r\nx2\r\n"_ba);
}

QTEST_MAIN(TestE2eLists)
#include "tst_e2e_lists.moc"
