// The import of an older installation through the real program: the options dialog's button, the
// file dialog with a typed path, the messages; the main window works with the imported lists at
// once, and GenreList.ini holds the imported catalogue after Quit.

#include "common/testfiles.h"
#include "e2e/e2esupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;
using hanapot::test::writeRaw;

namespace {

// 泣 and 笑 in code page 932.
const QByteArray Naku = "\x8b\x83"_ba;
const QByteArray Warau = "\x8f\xce"_ba;

// An older installation copied from Windows: the catalogue and the file names in code page 932.
bool makeOldInstallation(const QString &dir, bool v170)
{
    const QByteArray root = QFile::encodeName(dir);
    for (const char *sub : {"/Data/FaceMark", "/Data/Other", "/Data/AA/cat"}) {
        if (!QDir().mkpath(QFile::decodeName(root + sub)))
            return false;
    }
    const QByteArray genres = "Count=1\r\n0=" + Naku + "\r\n1=" + Warau + "\r\n";
    const QByteArray catalogue =
        v170 ? QByteArray("[Item]\r\n" + genres)
             : QByteArray("[FMItem]\r\n" + genres + "[AAItem]\r\nCount=0\r\n0=cat\r\n");
    // お気に入り.txt, 履歴.txt and ポップアップメニュー.txt in code page 932.
    const QByteArray favorites = "\x82\xa8\x8b\x43\x82\xc9\x93\xfc\x82\xe8.txt"_ba;
    const QByteArray history = "\x97\x9a\x97\xf0.txt"_ba;
    const QByteArray popup = "\x83\x7c\x83\x62\x83\x76\x83\x41\x83\x62\x83\x76\x83\x81\x83\x6a"
                             "\x83\x85\x81\x5b.txt"_ba;
    return writeRaw(root + "/GenreList.ini", catalogue) &&
           writeRaw(root + "/Data/FaceMark/" + Naku + ".txt", "(T_T)\r\n(;_;)\r\n") &&
           writeRaw(root + "/Data/FaceMark/" + Warau + ".txt", "(^o^)\r\n") &&
           writeRaw(root + "/Data/AA/cat/cat.lst", "sitting\r\n") &&
           writeRaw(root + "/Data/AA/cat/sitting.txt", "=^.^=\r\n") &&
           writeRaw(root + "/Data/Other/" + favorites, "old f\r\n") &&
           writeRaw(root + "/Data/Other/" + history, "old h\r\n") &&
           writeRaw(root + "/Data/Other/" + popup, "old p\r\n");
}

// Opens the options dialog from the tray menu, goes to the page その他, presses データを読み込む
// and chooses the older installation's GenreList.ini by typing its path.
bool chooseForImport(qint64 pid, const QString &catalogue)
{
    if (!openTrayMenu(pid) || !pressKeys(u"s"_s))
        return false;
    const auto dialog = waitForWindow(pid, u"オプション設定"_s, 20000);
    if (!dialog || !waitFor([&] { return activeWindow() == dialog; }, 20000))
        return false;
    // The fourth page, "その他"; backwards from the tabs past キャンセル, OK and ﾊﾞｰｼﾞｮﾝ情報 is its
    // last button, "データを読み込む".
    if (!pressKeys(u"Right Right Right"_s) ||
        !pressKeys(u"shift+Tab shift+Tab shift+Tab shift+Tab space"_s))
        return false;
    const auto chooser = waitForWindow(pid, u"開く"_s, 20000);
    return chooser && activateWindow(*chooser, 20000) && typeText(catalogue) &&
           pressKeys(u"Return"_s) && waitFor([&] { return !isViewable(*chooser); }, 20000);
}

// The process has stopped itself (state T in /proc).
bool isStopped(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) == "T";
}

} // namespace

class TestE2eImport final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void importThroughTheFileDialog_data();
    void importThroughTheFileDialog();
    void killedImportLeavesAWholeCollection_data();
    void killedImportLeavesAWholeCollection();
};

void TestE2eImport::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eImport::importThroughTheFileDialog_data()
{
    QTest::addColumn<bool>("v170");
    QTest::newRow("current generation") << false;
    QTest::newRow("1.7.0") << true;
}

void TestE2eImport::importThroughTheFileDialog()
{
    QFETCH(bool, v170);

    const PortableInstall install(PortableInstall::Seed::Empty);
    const IsolatedEnvironment env;
    QVERIFY(install.isValid());
    QVERIFY(env.isValid());
    install.writeFile(u"GenreList.ini"_s,
                      "[FMItem]\r\nCount=0\r\n0=mine\r\n[AAItem]\r\nCount=0\r\n0=dog\r\n"_ba);
    install.writeFile(u"Data/FaceMark/mine.txt"_s, "(^_^)\r\n"_ba);
    install.writeFile(u"Data/AA/dog/dog.lst"_s, "wan\r\n"_ba);
    install.writeFile(u"Data/AA/dog/wan.txt"_s, "U^x^U\r\n"_ba);
    install.writeFile(u"Data/Other/お気に入り.txt"_s, "own f\r\n"_ba);
    install.writeFile(u"Data/Other/履歴.txt"_s, "own h\r\n"_ba);
    install.writeFile(u"Data/Other/ポップアップメニュー.txt"_s, "own p\r\n"_ba);
    // The kaomoji tab is shown.
    install.writeFile(u"hanapot.ini"_s, "[Other]\r\nTabIndex=1\r\n"_ba);
    // An ASCII path, so that it can be typed.
    QTemporaryDir old;
    QVERIFY(old.isValid());
    QVERIFY(makeOldInstallation(old.path(), v170));

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000);
    QVERIFY(window);
    QVERIFY(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000));

    // オプション設定 from the tray menu; the page tabs have the focus.
    QVERIFY(openTrayMenu(hanapot.pid()));
    QVERIFY(pressKeys(u"s"_s));
    const auto dialog = waitForWindow(hanapot.pid(), u"オプション設定"_s, 20000);
    QVERIFY2(dialog, "the options dialog did not open");
    QVERIFY(waitFor([&] { return activeWindow() == dialog; }, 20000));
    // The fourth page, "その他"; backwards from the tabs past キャンセル, OK and ﾊﾞｰｼﾞｮﾝ情報 is its
    // last button, "データを読み込む".
    QVERIFY(pressKeys(u"Right Right Right"_s));
    QVERIFY(pressKeys(u"shift+Tab shift+Tab shift+Tab shift+Tab space"_s));
    const auto chooser = waitForWindow(hanapot.pid(), u"開く"_s, 20000);
    QVERIFY2(chooser, "the file dialog did not open");
    QVERIFY(activateWindow(*chooser, 20000));
    // The file-name field has the focus: the path typed in it and Enter choose the file.
    QVERIFY(typeText(old.filePath(u"GenreList.ini"_s)));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*chooser); }, 20000));

    // The question (its default is No), the 1.7.0 notice, then the completion.
    QVERIFY2(answerMessageBox(hanapot.pid(), u"y"_s), "no question before the import");
    if (v170)
        QVERIFY2(answerMessageBox(hanapot.pid()), "no notice about the 1.7.0 catalogue");
    QVERIFY2(answerMessageBox(hanapot.pid()), "no completion message");
    // The catalogue follows soon, before the program ends.
    const QByteArray fmItem = "[FMItem]\r\nCount=1\r\n0=" + Naku + "\r\n1=" + Warau + "\r\n";
    QVERIFY2(waitFor([&] { return install.readFile(u"GenreList.ini"_s).contains(fmItem); }, 20000),
             install.readFile(u"GenreList.ini"_s).constData());

    QVERIFY(activateWindow(*dialog, 20000));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*dialog); }, 20000));

    // The main window shows the imported first genre with its first kaomoji selected: the list's
    // menu puts it into the imported favourites.
    QVERIFY(waitFor([&] { return isViewable(*window); }, 20000));
    QVERIFY(activateWindow(*window, 20000));
    QVERIFY(pressKeys(u"Menu"_s));
    const auto menu = waitForPopupMenu(hanapot.pid());
    QVERIFY2(menu, "the list's menu did not open");
    QVERIFY(pressKeys(u"f"_s)); // お気に入りに登録(&F)
    const QString favorites = u"Data/Other/お気に入り.txt"_s;
    QVERIFY2(waitFor(
                 [&] {
                     const QByteArray bytes = install.readFile(favorites);
                     return bytes.contains("old f\r\n") && bytes.contains("(T_T)\r\n");
                 },
                 20000),
             install.readFile(favorites).constData());

    // 終了.
    QVERIFY(openTrayMenu(hanapot.pid()));
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(hanapot.waitForExit(20000));

    const QByteArray catalogue = install.readFile(u"GenreList.ini"_s);
    QVERIFY2(catalogue.contains(fmItem), catalogue.constData());
    QVERIFY2(catalogue.contains(v170 ? "[AAItem]\r\nCount=0\r\n0=dog\r\n"_ba
                                     : "[AAItem]\r\nCount=0\r\n0=cat\r\n"_ba),
             catalogue.constData());
    // The files arrived under their UTF-8 names; the old folders and the work folder are gone.
    QCOMPARE(install.readFile(u"Data/FaceMark/泣.txt"_s), "(T_T)\r\n(;_;)\r\n"_ba);
    QCOMPARE(install.readFile(u"Data/FaceMark/笑.txt"_s), "(^o^)\r\n"_ba);
    QVERIFY(!install.exists(u"Data/FaceMark/mine.txt"_s));
    QCOMPARE(install.readFile(u"Data/Other/履歴.txt"_s), "old h\r\n"_ba);
    if (v170) {
        QCOMPARE(install.readFile(u"Data/AA/dog/wan.txt"_s), "U^x^U\r\n"_ba);
        QVERIFY(!install.exists(u"Data/AA/cat"_s));
    } else {
        QCOMPARE(install.readFile(u"Data/AA/cat/sitting.txt"_s), "=^.^=\r\n"_ba);
        QVERIFY(!install.exists(u"Data/AA/dog"_s));
    }
    QCOMPARE(QDir(install.path(u"Data"_s))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({u"AA"_s, u"FaceMark"_s, u"Other"_s}));
    // What was replaced is kept beside the data folder.
    const QStringList backups = QDir(install.dir()).entryList({u"Data-backup-*"_s}, QDir::Dirs);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(install.readFile(backups.first() + u"/FaceMark/mine.txt"_s), "(^_^)\r\n"_ba);
    QCOMPARE(install.readFile(backups.first() + u"/Other/履歴.txt"_s), "own h\r\n"_ba);
}

void TestE2eImport::killedImportLeavesAWholeCollection_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<bool>("imported");
    // Stopped by the program itself at that point of the import, then killed.
    QTest::newRow("while copying") << u"copying"_s << false;
    QTest::newRow("in the middle of the exchange") << u"exchanging"_s << true;
}

// The program is killed in the middle of an import of a big collection: the next start finds the
// collection whole, all of it the own or all of it the imported one, with its catalogue, and no
// work folder left in the data folder.
void TestE2eImport::killedImportLeavesAWholeCollection()
{
    QFETCH(QString, stopAt);
    QFETCH(bool, imported);

    const PortableInstall install(PortableInstall::Seed::Empty);
    IsolatedEnvironment env;
    QVERIFY(install.isValid());
    QVERIFY(env.isValid());
    const QByteArray ownCatalogue =
        "[FMItem]\r\nCount=0\r\n0=mine\r\n[AAItem]\r\nCount=0\r\n0=dog\r\n"_ba;
    install.writeFile(u"GenreList.ini"_s, ownCatalogue);
    install.writeFile(u"Data/FaceMark/mine.txt"_s, "(^_^)\r\n"_ba);
    install.writeFile(u"Data/AA/dog/dog.lst"_s, "wan\r\n"_ba);
    install.writeFile(u"Data/AA/dog/wan.txt"_s, "U^x^U\r\n"_ba);
    install.writeFile(u"Data/Other/お気に入り.txt"_s, "own f\r\n"_ba);
    install.writeFile(u"Data/Other/履歴.txt"_s, "own h\r\n"_ba);
    install.writeFile(u"Data/Other/ポップアップメニュー.txt"_s, "own p\r\n"_ba);
    QTemporaryDir old;
    QVERIFY(old.isValid());
    QVERIFY(makeOldInstallation(old.path(), false));
    // A big collection: 1,500 more genres of 40 kaomoji each.
    const QByteArray root = QFile::encodeName(old.path());
    QByteArray genres = "[FMItem]\r\nCount=1501\r\n0=" + Naku + "\r\n1=" + Warau + "\r\n";
    QByteArray kaomoji;
    for (int i = 0; i < 40; ++i)
        kaomoji += "(^_^)/~~~ " + QByteArray::number(i) + "\r\n";
    for (int i = 0; i < 1500; ++i) {
        const QByteArray name = "g" + QByteArray::number(i);
        genres += QByteArray::number(i + 2) + "=" + name + "\r\n";
        QVERIFY(writeRaw(root + "/Data/FaceMark/" + name + ".txt", kaomoji));
    }
    QVERIFY(writeRaw(root + "/GenreList.ini", genres + "[AAItem]\r\nCount=0\r\n0=cat\r\n"));
    const auto ownData = install.snapshot();

    env.set(u"HANAPOT_TEST_IMPORT_PAUSE"_s, stopAt);
    {
        HanapotProcess hanapot(install, env);
        QVERIFY(hanapot.start());
        QVERIFY(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000));
        QVERIFY(chooseForImport(hanapot.pid(), old.filePath(u"GenreList.ini"_s)));
        QVERIFY2(answerMessageBox(hanapot.pid(), u"y"_s), "no question before the import");
        QVERIFY2(waitFor([&] { return isStopped(hanapot.pid()); }, 60000),
                 "the import did not reach the point");
        hanapot.kill();
        QVERIFY(hanapot.waitForExit(20000));
    }
    env.unset(u"HANAPOT_TEST_IMPORT_PAUSE"_s);

    HanapotProcess again(install, env);
    QVERIFY(again.start());
    // The start says what it did about the import that was cut short.
    QVERIFY2(answerMessageBox(again.pid()), "no word about the interrupted import");
    QVERIFY(waitFor([&] { return trayIconOfPid(again.pid()); }, 20000));
    QVERIFY(openTrayMenu(again.pid()));
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(again.waitForExit(20000));

    const QStringList inData =
        QDir(install.path(u"Data"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(inData, QStringList({u"AA"_s, u"FaceMark"_s, u"Other"_s}));
    const QByteArray catalogue = install.readFile(u"GenreList.ini"_s);
    const QStringList backups = QDir(install.dir()).entryList({u"Data-backup-*"_s}, QDir::Dirs);
    if (!imported) {
        QVERIFY2(catalogue.startsWith(ownCatalogue), catalogue.constData());
        // Every data file is as it was; the settings file and the catalogue were written by
        // Quit.
        auto now = install.snapshot();
        auto before = ownData;
        for (const QString &written : {u"hanapot.ini"_s, u"GenreList.ini"_s}) {
            now.remove(written);
            before.remove(written);
        }
        QCOMPARE(now, before);
        QVERIFY(backups.isEmpty());
    } else {
        QVERIFY2(catalogue.contains(QByteArray("[FMItem]\r\nCount=1501\r\n0=" + Naku + "\r\n")),
                 catalogue.constData());
        QVERIFY2(catalogue.contains("[AAItem]\r\nCount=0\r\n0=cat\r\n"), catalogue.constData());
        QCOMPARE(QDir(install.path(u"Data/FaceMark"_s)).count(), 1502 + 2);
        QCOMPARE(install.readFile(u"Data/FaceMark/g1499.txt"_s), kaomoji);
        QCOMPARE(install.readFile(u"Data/Other/履歴.txt"_s), "old h\r\n"_ba);
        QVERIFY(!install.exists(u"Data/AA/dog"_s));
        QCOMPARE(backups.size(), 1);
        QCOMPARE(install.readFile(backups.first() + u"/FaceMark/mine.txt"_s), "(^_^)\r\n"_ba);
        QVERIFY(install.readFile(backups.first() + u"/GenreList.ini"_s).startsWith(ownCatalogue));
    }
}

QTEST_MAIN(TestE2eImport)
#include "tst_e2e_import.moc"
