// Which data folder a start uses, how a new one is filled with the starter data, and a data
// folder used read-only.

#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/starterdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::AppData;
using hanapot::TDataPaths;
using hanapot::test::FakeMessages;
using Kind = TDataPaths::AppDirChoice::Kind;

namespace {

// Every file under `dir`, relative path -> bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), hanapot::test::readFile(path));
    }
    return files;
}

// Writes `files` (relative path -> bytes) under `dir`, making the folders; a path ending in "/"
// is an empty folder.
bool writeTree(const QString &dir, const QMap<QString, QByteArray> &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = dir + u'/' + it.key();
        if (!QDir().mkpath(path.endsWith(u'/') ? path : QFileInfo(path).path()))
            return false;
        if (!path.endsWith(u'/') && !hanapot::test::writeFile(path, it.value()))
            return false;
    }
    return true;
}

// The starter data as installed: CP932 text, an empty history, an AA genre.
const QMap<QString, QByteArray> Starter{
    {u"Data/FaceMark/kao.txt"_s, "(^_^)\r\n\x82\xa0\r\n"_ba},
    {u"Data/Other/履歴.txt"_s, {}},
    {u"Data/AA/zoo/zoo.lst"_s, "cat\r\n"_ba},
    {u"Data/AA/zoo/cat.txt"_s, " /\\_/\\\r\n"_ba},
    {u"GenreList.ini"_s, "[FMItem]\r\nCount=1\r\n0=kao\r\n"_ba},
};

} // namespace

class TestDataFolder final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void realProbeSeesAWritableFolder();
    void readOnlyDataIsNeverWritten();
    void seeding_data();
    void seeding();
    void seedingWithoutStarterDataMakesEmptyFolders();
};

void TestDataFolder::choice_data()
{
    QTest::addColumn<QStringList>("folders");    // made beside the program
    QTest::addColumn<QStringList>("unwritable"); // folders the probe calls unwritable
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reported"); // the unwritable folder named, relative

    const QStringList layout{u"Data"_s, u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s};
    QTest::newRow("no Data folder")
        << QStringList() << QStringList() << Kind::UserData << QString();
    QTest::newRow("no Data folder, program folder read-only")
        << QStringList() << QStringList{u""_s} << Kind::UserData << QString();
    QTest::newRow("writable") << layout << QStringList() << Kind::Portable << QString();
    QTest::newRow("Data alone, writable")
        << QStringList{u"Data"_s} << QStringList() << Kind::Portable << QString();
    QTest::newRow("Data read-only")
        << layout << QStringList{u"Data/"_s} << Kind::PortableReadOnly << u"Data/"_s;
    QTest::newRow("program folder read-only: settings cannot be written")
        << layout << QStringList{u""_s} << Kind::PortableReadOnly << u""_s;
    QTest::newRow("Other read-only")
        << layout << QStringList{u"Data/Other/"_s} << Kind::PortableReadOnly << u"Data/Other/"_s;
    QTest::newRow("everything read-only: the first is named")
        << layout
        << QStringList{u""_s, u"Data/"_s, u"Data/FaceMark/"_s, u"Data/Other/"_s, u"Data/AA/"_s}
        << Kind::PortableReadOnly << u""_s;
    QTest::newRow("a missing Other folder is not asked about")
        << QStringList{u"Data"_s, u"Data/FaceMark"_s, u"Data/AA"_s} << QStringList{u"Data/Other/"_s}
        << Kind::Portable << QString();
}

void TestDataFolder::choice()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, unwritable);
    QFETCH(Kind, kind);
    QFETCH(QString, reported);

    QTemporaryDir program;
    QTemporaryDir user;
    for (const QString &folder : folders)
        QVERIFY(QDir(program.path()).mkpath(folder));
    const QString appDir = program.path() + u'/';
    QStringList probed;
    const auto probe = [&](const QString &folder) {
        probed.append(folder);
        return !unwritable.contains(folder.mid(appDir.size()));
    };

    const auto choice = TDataPaths::chooseAppDir(program.path(), user.path(), probe);
    QCOMPARE(choice.kind, kind);
    QCOMPARE(choice.appDir, kind == Kind::UserData ? user.path() + u'/' : appDir);
    QCOMPARE(choice.unwritableFolder, reported.isNull() ? QString() : appDir + reported);
    // Only folders of the portable installation are looked at.
    for (const QString &folder : std::as_const(probed))
        QVERIFY2(folder.startsWith(appDir), qPrintable(folder));
}

// Without a probe the file system answers; a folder the test made is writable for it.
void TestDataFolder::realProbeSeesAWritableFolder()
{
    QTemporaryDir program;
    QTemporaryDir user;
    QVERIFY(QDir(program.path()).mkpath(u"Data/Other"_s));
    const auto choice = TDataPaths::chooseAppDir(program.path(), user.path());
    QCOMPARE(choice.kind, Kind::Portable);
    QCOMPARE(choice.appDir, program.path() + u'/');
}

void TestDataFolder::readOnlyDataIsNeverWritten()
{
    QTemporaryDir dir;
    for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
        QVERIFY(QDir(dir.path()).mkpath(sub));
    QVERIFY(hanapot::test::writeFile(dir.filePath(u"Data/Other/お気に入り.txt"_s), "fav\r\n"_ba));
    const auto paths = TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    const auto before = snapshot(dir.path());

    FakeMessages messages;
    AppData data(paths, messages);
    data.load();
    data.setReadOnly(true);
    data.setSaveDelay(0);
    data.favorites().setContent({{u"new"_s}, hanapot::TextEncoding::Cp932});
    QVERIFY(!data.savePending());
    data.scheduleSave();
    QVERIFY(!data.savePending());
    QVERIFY(data.saveAll());
    QCOMPARE(snapshot(dir.path()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"Data"_s});

    // The same data, once writing is allowed again, does reach the disk.
    data.setReadOnly(false);
    QVERIFY(data.saveAll());
    QCOMPARE(hanapot::test::readFile(dir.filePath(u"Data/Other/お気に入り.txt"_s)), "new\r\n"_ba);
}

using Files = QMap<QString, QByteArray>;

void TestDataFolder::seeding_data()
{
    QTest::addColumn<Files>("before"); // in the user's folder before the start
    QTest::addColumn<bool>("seeded");
    QTest::addColumn<Files>("after");

    QTest::newRow("new folder") << Files{} << true << Starter;
    Files withTheirList = Starter;
    withTheirList[u"GenreList.ini"_s] = "mine"_ba;
    QTest::newRow("the user's GenreList.ini is kept")
        << Files{{u"GenreList.ini"_s, "mine"_ba}} << true << withTheirList;
    const Files theirs{{u"Data/FaceMark/x.txt"_s, "mine"_ba}};
    QTest::newRow("the user's Data is left alone") << theirs << true << theirs;
    // A start killed while copying: the half copy is not taken for the user's data.
    QTest::newRow("an interrupted copy is made again")
        << Files{{u".starter-data.partial/Data/FaceMark/kao.txt"_s, "(^"_ba}} << true << Starter;
    // Nothing can be staged (a file stands where the staging folder goes): no Data folder is
    // made, so that the next start tries again.
    const Files blocked{{u".starter-data.partial"_s, "x"_ba}};
    QTest::newRow("a failed copy leaves no Data") << blocked << false << blocked;
}

void TestDataFolder::seeding()
{
    QFETCH(Files, before);
    QFETCH(bool, seeded);
    QFETCH(Files, after);

    QTemporaryDir starter;
    QTemporaryDir user;
    QVERIFY(writeTree(starter.path(), Starter));
    QVERIFY(writeTree(user.path(), before));
    QString error;
    QCOMPARE(hanapot::seedDataFolder(starter.path(), user.path() + u'/', &error), seeded);
    QCOMPARE(error.isEmpty(), seeded);
    QCOMPARE(snapshot(user.path()), after);
    QCOMPARE(QFileInfo(user.filePath(u".starter-data.partial"_s)).isDir(), false);
    // The starter data is copied, not moved.
    QCOMPARE(snapshot(starter.path()), Starter);
}

void TestDataFolder::seedingWithoutStarterDataMakesEmptyFolders()
{
    QTemporaryDir user;
    QString error;
    QVERIFY(!hanapot::seedDataFolder(user.filePath(u"missing"_s), user.path() + u'/', &error));
    QVERIFY(error.contains(u"missing"_s));
    for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
        QVERIFY2(QFileInfo(user.filePath(sub)).isDir(), qPrintable(sub));
    QVERIFY(snapshot(user.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
