// ASCII art through the real program: an entry typed in the add window, renamed in the edit
// window and deleted, each reaching the genre's folder and title list; and a picture pasted by a
// double-click, whole, into an editor.

#include "e2e/e2escreen.h"
#include "e2e/e2esupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

const QString TitleList = u"Data/AA/G/G.lst"_s;

// A portable installation whose AA genre "G" holds the entries `titles`, shown on the AA tab.
void seedGenre(const PortableInstall &install, const QByteArray &titles, const QByteArray &settings)
{
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=kao\r\n[AAItem]\r\nCount=0\r\n0=G\r\n"_ba);
    install.writeFile(u"Data/FaceMark/kao.txt"_s, "(^_^)\r\n"_ba);
    install.makeDir(u"Data/AA/G"_s);
    install.writeFile(TitleList, titles);
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nTabIndex=2\r\n"_ba + settings);
}

bool waitForFile(const PortableInstall &install, const QString &rel, const QByteArray &bytes)
{
    return waitFor([&] { return install.readFile(rel) == bytes; }, 20000);
}

// Opens the AA list's menu from the keyboard, once it is on screen picks the entry with
// `mnemonic`, and waits for the window titled `title`.
std::optional<WId> openFromMenu(qint64 pid, WId mainWindow, const QString &mnemonic,
                                const QString &title)
{
    if (!pressKeys(u"Menu"_s))
        return std::nullopt;
    // The menu: a window of the program besides the main window that the tray host does not hold.
    const auto menu = waitForWindow(
        pid,
        [mainWindow](WId w) {
            return w != mainWindow && windowType(w) == u"_NET_WM_WINDOW_TYPE_NORMAL"_s &&
                   !trayHostedWindows().contains(w);
        },
        20000);
    if (!menu || !pressKeys(mnemonic))
        return std::nullopt;
    return waitForWindow(pid, title, 20000);
}

} // namespace

class TestE2eAA final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void addRenameAndDeleteAnEntry();
    void doubleClickPastesTheWholePicture();
};

void TestE2eAA::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eAA::addRenameAndDeleteAnEntry()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    seedGenre(install, "first\r\n"_ba, "RegistPos=1\r\n"_ba);
    install.writeFile(u"Data/AA/G/first.txt"_s, "1"_ba);

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));

    // New: the title, then the picture typed line by line in the content box.
    auto add = openFromMenu(hanapot.pid(), *window, u"n"_s, u"アスキーアートの新規登録"_s);
    QVERIFY2(add, "the add window did not open");
    QVERIFY(typeText(u"cat"_s));
    QVERIFY(pressKeys(u"Tab"_s));
    for (const QString &line : {u" /\\_/\\"_s, u"( o.o )"_s}) {
        QVERIFY(typeText(line));
        QVERIFY(pressKeys(u"Return"_s));
    }
    // Enter in the content box starts a line; in the title box it confirms.
    QVERIFY(pressKeys(u"shift+Tab Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*add); }, 20000));
    QVERIFY(waitForFile(install, TitleList, "first\r\ncat\r\n"_ba));
    QCOMPARE(install.readFile(u"Data/AA/G/cat.txt"_s), " /\\_/\\\r\n( o.o )\r\n"_ba);

    // Edit the new entry (it is selected) under another title: the file moves.
    auto edit = openFromMenu(hanapot.pid(), *window, u"e"_s, u"アスキーアートの編集"_s);
    QVERIFY2(edit, "the edit window did not open");
    QVERIFY(pressKeys(u"ctrl+a"_s));
    QVERIFY(typeText(u"kitty"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*edit); }, 20000));
    QVERIFY(waitForFile(install, TitleList, "first\r\nkitty\r\n"_ba));
    QVERIFY(!install.exists(u"Data/AA/G/cat.txt"_s));
    QCOMPARE(install.readFile(u"Data/AA/G/kitty.txt"_s), " /\\_/\\\r\n( o.o )\r\n"_ba);

    // Delete it, answering Yes.
    QVERIFY(pressKeys(u"Delete"_s));
    QVERIFY(waitFor([&] { return hasDialogWithTitle(hanapot.pid(), u"Hanapot"_s); }, 20000));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitForFile(install, TitleList, "first\r\n"_ba));
    QVERIFY(!install.exists(u"Data/AA/G/kitty.txt"_s));
    QCOMPARE(install.readFile(u"Data/AA/G/first.txt"_s), "1"_ba);

    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
}

void TestE2eAA::doubleClickPastesTheWholePicture()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    seedGenre(install, "neko\r\n"_ba, "[AutoPaste]\r\nAutoPaste=1\r\nPasteKey=0\r\n"_ba);
    // Lone LF breaks and a last empty line, as an editor of another system leaves them.
    install.writeFile(u"Data/AA/G/neko.txt"_s, u"  ∧＿∧\n （´・ω・）\n"_s.toUtf8());
    const QByteArray history = install.readFile(u"Data/Other/履歴.txt"_s);

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY(window);

    // The user works in an editor, then goes to Hanapot and double-clicks the picture.
    const QString typed = env.homeDir() + u"/editor.txt"_s;
    HanapotProcess editor(QString::fromUtf8(HANAPOT_E2E_PROBE), env);
    QVERIFY(editor.start({u"--window"_s, u"editor"_s, u"--multiline"_s, u"--record"_s, typed}));
    const auto editorWindow = waitForWindow(editor.pid(), u"editor"_s);
    QVERIFY(editorWindow);
    QVERIFY(activateWindow(*editorWindow));
    QVERIFY(activateWindow(*window));
    const auto row = firstPixelOf(*window);
    QVERIFY2(row, "no selected row is drawn");
    QVERIFY(doubleClickAt(*row + QPoint(30, 8)));

    const auto received = [&typed] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY2(waitFor([&] { return received() == u"  ∧＿∧\n （´・ω・）\n"_s; }, 20000),
             qPrintable(received()));
    // The clipboard holds the picture with CR LF breaks, the last one included.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"  ∧＿∧\r\n （´・ω・）\r\n"_s);

    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
    // Pictures never go into the history.
    QCOMPARE(install.readFile(u"Data/Other/履歴.txt"_s), history);
}

QTEST_MAIN(TestE2eAA)
#include "tst_e2e_aa.moc"
