// The user's lists, worked through the real main window: adding through the dialog, reordering
// by dragging, deleting, and a change that must survive the program being killed.

#include "e2e/e2escreen.h"
#include "e2e/e2esupport.h"

#include <QGuiApplication>
#include <QTest>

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

QTEST_MAIN(TestE2eLists)
#include "tst_e2e_lists.moc"
