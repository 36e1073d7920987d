// The genre editors through the real program: a kaomoji genre added, renamed and deleted from the
// keyboard, an AA genre renamed with all its entries, a genre named ".." that can neither be
// made nor take anything with it when deleted, and an AA rename killed half-way.

#include "e2e/e2esupport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Two kaomoji genres and two AA genres with entries; the tab `tab` is shown at start.
void seed(const PortableInstall &install, int tab, const QByteArray &aaItems)
{
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=1\r\n0=kao\r\n1=two\r\n[AAItem]\r\n"_ba + aaItems);
    install.writeFile(u"Data/FaceMark/kao.txt"_s, "(^_^)\r\n"_ba);
    install.writeFile(u"Data/FaceMark/two.txt"_s, "(;_;)\r\n"_ba);
    install.makeDir(u"Data/AA/G"_s);
    install.writeFile(u"Data/AA/G/G.lst"_s, "cat\r\ndog\r\n"_ba);
    install.writeFile(u"Data/AA/G/cat.txt"_s, "=^.^=\r\n"_ba);
    install.writeFile(u"Data/AA/G/dog.txt"_s, "U^ェ^U\r\n"_ba);
    install.makeDir(u"Data/AA/K"_s);
    install.writeFile(u"Data/AA/K/K.lst"_s, "k\r\n"_ba);
    install.writeFile(u"Data/AA/K/k.txt"_s, "k\r\n"_ba);
    install.writeFile(u"hanapot.ini"_s,
                      "[Other]\r\nTabIndex="_ba + QByteArray::number(tab) + "\r\n");
}

bool waitForCatalogue(const PortableInstall &install, const QByteArray &part)
{
    return waitFor([&] { return install.readFile(u"GenreList.ini"_s).contains(part); }, 20000);
}

// The genre list has the focus at start; from the list of the main window, the genre button is
// one step back.
std::optional<WId> openEditor(qint64 pid, WId mainWindow, const QString &title)
{
    if (!activateWindow(mainWindow) || !pressKeys(u"shift+Tab space"_s))
        return std::nullopt;
    const auto editor = waitForWindow(pid, title, 20000);
    if (editor && !activateWindow(*editor))
        return std::nullopt;
    return editor;
}

// The program running over a seeded installation, its main window found.
struct Session final {
    Session(int tab, const QByteArray &aaItems) { seed(install, tab, aaItems); }
    bool start()
    {
        if (!hanapot.start())
            return false;
        window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
        return window.has_value();
    }
    std::optional<WId> openEditor(const QString &title) const
    {
        return ::openEditor(hanapot.pid(), *window, title);
    }

    const PortableInstall install;
    const IsolatedEnvironment env;
    HanapotProcess hanapot{install, env};
    std::optional<WId> window;
};

} // namespace

class TestE2eGenres final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void kaomojiGenreAddedRenamedAndDeleted();
    void enterOnTheDeleteQuestionKeepsTheGenre();
    void aaRenameKeepsEveryEntry();
    void dotDotGenreReachesNothing();
    void aaRenameKilledAfterTheMoveIsWholeAtTheNextStart();
};

void TestE2eGenres::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eGenres::kaomojiGenreAddedRenamedAndDeleted()
{
    Session session(1, "Count=0\r\n0=G\r\n"_ba);
    QVERIFY(session.start());
    const PortableInstall &install = session.install;
    const qint64 pid = session.hanapot.pid();
    const auto editor = session.openEditor(u"ジャンル編集 [顔文字]"_s);
    QVERIFY2(editor, "the kaomoji genre editor did not open");

    // From the genre list, two steps on is the add box; Enter there adds.
    QVERIFY(pressKeys(u"Tab Tab"_s));
    QVERIFY(typeText(u"new"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitForCatalogue(install, "[FMItem]\r\nCount=2\r\n0=kao\r\n1=two\r\n2=new\r\n"));
    QVERIFY(install.exists(u"Data/FaceMark/new.txt"_s));
    QCOMPARE(install.readFile(u"Data/FaceMark/new.txt"_s), QByteArray());

    // The next box renames the new genre, which is selected.
    QVERIFY(pressKeys(u"Tab ctrl+a"_s));
    QVERIFY(typeText(u"renamed"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitForCatalogue(install, "[FMItem]\r\nCount=2\r\n0=kao\r\n1=two\r\n2=renamed\r\n"));
    QVERIFY(install.exists(u"Data/FaceMark/renamed.txt"_s));
    QVERIFY(!install.exists(u"Data/FaceMark/new.txt"_s));

    // Back in the list, the Delete key asks, and Yes (its key Y) deletes.
    QVERIFY(pressKeys(u"shift+Tab shift+Tab shift+Tab Delete"_s));
    QVERIFY(answerMessageBox(pid, u"y"_s));
    QVERIFY(waitForCatalogue(install, "[FMItem]\r\nCount=1\r\n0=kao\r\n1=two\r\n["));
    QVERIFY(!install.exists(u"Data/FaceMark/renamed.txt"_s));
    QCOMPARE(install.readFile(u"Data/FaceMark/kao.txt"_s), "(^_^)\r\n"_ba);
    QCOMPARE(install.readFile(u"Data/FaceMark/two.txt"_s), "(;_;)\r\n"_ba);

    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*editor); }, 20000));
}

// A genre goes with every item in it: Enter alone on the question keeps it.
void TestE2eGenres::enterOnTheDeleteQuestionKeepsTheGenre()
{
    Session session(2, "Count=1\r\n0=G\r\n1=K\r\n"_ba);
    QVERIFY(session.start());
    const PortableInstall &install = session.install;
    const auto before = install.snapshot();
    const auto editor = session.openEditor(u"ジャンル編集 [アスキーアート]"_s);
    QVERIFY2(editor, "the AA genre editor did not open");
    QVERIFY(pressKeys(u"Delete"_s));
    QVERIFY(answerMessageBox(session.hanapot.pid(), u"Return"_s));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*editor); }, 20000));
    session.hanapot.terminate();
    QVERIFY(session.hanapot.waitForExit());
    QVERIFY(install.readFile(u"GenreList.ini"_s).contains("[AAItem]\r\nCount=1\r\n0=G\r\n1=K\r\n"));
    QCOMPARE(install.readFile(u"Data/AA/G/cat.txt"_s), before.value(u"Data/AA/G/cat.txt"_s));
    QCOMPARE(install.readFile(u"Data/AA/G/G.lst"_s), "cat\r\ndog\r\n"_ba);
}

void TestE2eGenres::aaRenameKeepsEveryEntry()
{
    Session session(2, "Count=1\r\n0=G\r\n1=K\r\n"_ba);
    QVERIFY(session.start());
    const PortableInstall &install = session.install;
    const auto editor = session.openEditor(u"ジャンル編集 [アスキーアート]"_s);
    QVERIFY2(editor, "the AA genre editor did not open");

    // G is selected; the rename box is three steps on (the add button is disabled).
    QVERIFY(pressKeys(u"Tab Tab Tab ctrl+a"_s));
    QVERIFY(typeText(u"H"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitForCatalogue(install, "[AAItem]\r\nCount=1\r\n0=H\r\n1=K\r\n"));
    QVERIFY(!install.exists(u"Data/AA/G"_s));
    QCOMPARE(install.readFile(u"Data/AA/H/H.lst"_s), "cat\r\ndog\r\n"_ba);
    QCOMPARE(install.readFile(u"Data/AA/H/cat.txt"_s), "=^.^=\r\n"_ba);
    QCOMPARE(install.readFile(u"Data/AA/H/dog.txt"_s), u"U^ェ^U\r\n"_s.toUtf8());
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*editor); }, 20000));
}

// A catalogue edited by hand names an AA genre "..": its folder would be the data folder itself.
// It cannot be made again, and deleting it removes the name and nothing on disk.
void TestE2eGenres::dotDotGenreReachesNothing()
{
    Session session(2, "Count=1\r\n0=G\r\n1=..\r\n"_ba);
    QVERIFY(session.start());
    const PortableInstall &install = session.install;
    const qint64 pid = session.hanapot.pid();
    const auto withoutCatalogue = [&install] {
        auto files = install.snapshot();
        files.remove(u"GenreList.ini"_s);
        files.remove(u"hanapot.ini"_s);
        return files;
    };
    const auto before = withoutCatalogue();
    const auto editor = session.openEditor(u"ジャンル編集 [アスキーアート]"_s);
    QVERIFY2(editor, "the AA genre editor did not open");

    // Adding ".." is refused with a warning.
    QVERIFY(pressKeys(u"Tab Tab"_s));
    QVERIFY(typeText(u".."_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(answerMessageBox(pid));
    // Deleting the ".." of the catalogue: the question, then "no such file", Yes to both.
    QVERIFY(pressKeys(u"shift+Tab shift+Tab Down Delete"_s));
    QVERIFY(answerMessageBox(pid, u"y"_s));
    QVERIFY(answerMessageBox(pid));
    QVERIFY(waitForCatalogue(install, "[AAItem]\r\nCount=0\r\n0=G\r\n["));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*editor); }, 20000));
    QCOMPARE(withoutCatalogue(), before);
    QVERIFY(install.exists(u"Data/AA/G/cat.txt"_s));
}

// The program is killed (SIGKILL, from the test hook of the program) the moment the folder of an
// AA genre of 2,000 entries has its new name, before the catalogue names it. The next start
// shows the genre whole under one name, without a word.
void TestE2eGenres::aaRenameKilledAfterTheMoveIsWholeAtTheNextStart()
{
    const PortableInstall install;
    seed(install, 2, "Count=1\r\n0=G\r\n1=K\r\n"_ba);
    QByteArray titles;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray title = "e" + QByteArray::number(i);
        titles += title + "\r\n";
        QVERIFY(install.writeFile(u"Data/AA/G/"_s + QString::fromLatin1(title) + u".txt"_s,
                                  "art " + title + "\r\n"));
    }
    QVERIFY(install.writeFile(u"Data/AA/G/G.lst"_s, titles));
    // The genre's files, by name within its folder.
    const auto genreFiles = [&install](const QString &genre) {
        QMap<QString, QByteArray> files;
        const QString folder = u"Data/AA/"_s + genre + u'/';
        const auto all = install.snapshot();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it.key().startsWith(folder))
                files.insert(it.key().mid(folder.size()), it.value());
        }
        return files;
    };
    const auto whole = genreFiles(u"G"_s);
    const QStringList foldersBefore = install.directories();

    IsolatedEnvironment env;
    env.set(u"HANAPOT_TEST_KILL_AT_GENRE_STEP"_s, u"moved"_s);
    {
        HanapotProcess hanapot(install, env);
        QVERIFY(hanapot.start());
        const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
        QVERIFY(window);
        const auto editor = openEditor(hanapot.pid(), *window, u"ジャンル編集 [アスキーアート]"_s);
        QVERIFY2(editor, "the AA genre editor did not open");
        QVERIFY(pressKeys(u"Tab Tab Tab ctrl+a"_s));
        QVERIFY(typeText(u"H"_s));
        QVERIFY(pressKeys(u"Return"_s));
        QVERIFY(hanapot.waitForExit(60000));
        QCOMPARE(hanapot.exitStatus(), QProcess::CrashExit);
    }
    // Killed between the move and the catalogue.
    QVERIFY(install.exists(u"Data/AA/H/H.lst"_s));
    QVERIFY(install.readFile(u"GenreList.ini"_s).contains("[AAItem]\r\nCount=1\r\n0=G\r\n"));

    env.unset(u"HANAPOT_TEST_KILL_AT_GENRE_STEP"_s);
    HanapotProcess again(install, env);
    QVERIFY(again.start());
    const auto mainWindow = waitForWindow(
        again.pid(),
        [](WId w) {
            return windowTitle(w) == u"Hanapot"_s &&
                   windowType(w) != u"_NET_WM_WINDOW_TYPE_DIALOG"_s;
        },
        60000);
    QVERIFY2(mainWindow, "the main window did not come");
    QVERIFY2(!hasDialogWithTitle(again.pid(), u"Hanapot"_s), "a message came at start");
    QVERIFY(install.readFile(u"GenreList.ini"_s).contains("[AAItem]\r\nCount=1\r\n0=G\r\n"));
    QCOMPARE(genreFiles(u"G"_s), whole);
    QCOMPARE(install.directories(), foldersBefore);
    QVERIFY(!install.exists(u"GenreList.journal"_s));
}

QTEST_MAIN(TestE2eGenres)
#include "tst_e2e_genres.moc"
