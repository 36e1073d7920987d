#include "common/fakemessages.h"
#include "core/appdata.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::AppData;
using hanapot::TDataPaths;
using hanapot::test::FakeMessages;

namespace {

// A portable installation in a temporary folder.
class Install {
public:
    Install()
    {
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
            QDir().mkpath(dir.filePath(sub));
        paths = TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    }
    void write(const QString &rel, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        QFile f(dir.filePath(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &rel) const { return QFileInfo::exists(dir.filePath(rel)); }

    QTemporaryDir dir;
    TDataPaths paths;
};

const QByteArray TwoGenres = "[FMItem]\r\nCount=1\r\n0=\x8a\xec\r\n1=\x8b\x83\r\n"
                             "[AAItem]\r\nCount=0\r\n0=cat\r\n"_ba; // 喜, 泣

} // namespace

class TestAppData final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsRememberedGenresAndLists();
    void withoutTabGenreSaveStartsOnFirstGenres();
    void reportsMissingFilesInOrder();
    void emptyCatalogueReadsAndWritesNoGenreFile();
    void missingOtherFolderIsNeitherReadNorWritten();
    void genreChangeLoadsTheNewList();
    void changesReachTheDiskWithoutTheCloseQuery();
    void writeFailureIsReportedOnceAndOtherFilesAreWritten();
};

void TestAppData::loadsRememberedGenresAndLists()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"hanapot.ini"_s, "[DropDown]\r\nGenreIndex=1\r\n"_ba);
    in.write(u"Data/FaceMark/泣.txt"_s, "(T_T)\r\n(;_;)\r\n"_ba);
    in.write(u"Data/AA/cat/cat.lst"_s, "sitting\r\n"_ba);
    in.write(u"Data/Other/お気に入り.txt"_s, "fav\r\n"_ba);
    in.write(u"Data/Other/履歴.txt"_s, ""_ba);
    in.write(u"Data/Other/ポップアップメニュー.txt"_s, "pop\r\n"_ba);

    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(data.genres(), (QStringList{u"喜"_s, u"泣"_s}));
    QCOMPARE(data.genreIndex(), 1);
    QCOMPARE(data.kaomoji().items(), (QStringList{u"(T_T)"_s, u"(;_;)"_s}));
    QCOMPARE(data.kaomoji().selectedIndex(), 0);
    QCOMPARE(data.aaTitles().items(), QStringList{u"sitting"_s});
    QCOMPARE(data.favorites().selectedIndex(), 0);
    QCOMPARE(data.history().selectedIndex(), -1);
    QCOMPARE(data.popupItems().items(), QStringList{u"pop"_s});
    QVERIFY(!data.savePending());
}

void TestAppData::withoutTabGenreSaveStartsOnFirstGenres()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"hanapot.ini"_s,
             "[Other]\r\nTabGenreSave=0\r\nTabIndex=3\r\n[DropDown]\r\nGenreIndex=1\r\n"_ba);
    in.write(u"Data/FaceMark/喜.txt"_s, "(^_^)\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QCOMPARE(data.genreIndex(), 0);
    QCOMPARE(data.settings().otherTabIndex, 0);
    QCOMPARE(data.kaomoji().items(), QStringList{u"(^_^)"_s});
}

void TestAppData::reportsMissingFilesInOrder()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QCOMPARE(messages.texts(),
             (QStringList{u"「喜.txt」 の読み込みに失敗しました。"_s,
                          u"「お気に入り.txt」 の読み込みに失敗しました。"_s,
                          u"「履歴.txt」 の読み込みに失敗しました。"_s,
                          u"「ポップアップメニュー.txt」 の読み込みに失敗しました。"_s,
                          u"「cat.lst」 の読み込みに失敗しました。"_s}));
    for (const auto &shown : messages.shown) {
        QCOMPARE(shown.icon, hanapot::UserMessages::Icon::Warning);
        QCOMPARE(shown.caption, u"Hanapot"_s);
    }
}

void TestAppData::emptyCatalogueReadsAndWritesNoGenreFile()
{
    Install in;
    in.write(u"Data/Other/お気に入り.txt"_s, ""_ba);
    in.write(u"Data/Other/履歴.txt"_s, ""_ba);
    in.write(u"Data/Other/ポップアップメニュー.txt"_s, ""_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(data.genreIndex(), -1);
    QVERIFY(data.saveAll());
    QVERIFY(!in.exists(u"Data/FaceMark/.txt"_s));
    QVERIFY(!in.exists(u"Data/AA/.lst"_s));
    QCOMPARE(in.read(u"GenreList.ini"_s),
             "[FMItem]\r\nCount=-1\r\n[AAItem]\r\nCount=-1\r\n[FMPopupMenu]\r\nCount=-1\r\n"
             "[AAPopupMenu]\r\nCount=-1\r\n[FavPopupMenu]\r\nPmFavorite=0\r\n"
             "[HisPopupMenu]\r\nPmHistory=0\r\n"_ba);
    QVERIFY(in.read(u"hanapot.ini"_s).startsWith("[Window]\r\nLeft=200\r\n"));
    QCOMPARE(in.read(u"hanapot.ini"_s).count("DropDown"), 1);
    QVERIFY(in.read(u"hanapot.ini"_s).contains("GenreIndex=-1\r\nAAGenreIndex=-1\r\n"));
}

void TestAppData::missingOtherFolderIsNeitherReadNorWritten()
{
    Install in;
    QVERIFY(QDir(in.dir.filePath(u"Data/Other"_s)).removeRecursively());
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(messages.shown.isEmpty());
    data.favorites().setContent({{u"x"_s}, hanapot::TextEncoding::Cp932});
    QVERIFY(data.saveAll());
    QVERIFY(!in.exists(u"Data/Other"_s));
    QVERIFY(messages.shown.isEmpty());
}

void TestAppData::genreChangeLoadsTheNewList()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/FaceMark/喜.txt"_s, "(^_^)\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear();

    data.selectGenre(1);
    QCOMPARE(data.kaomoji().items(), QStringList());
    QCOMPARE(messages.texts(), QStringList{u"「泣.txt」 の読み込みに失敗しました。"_s});
    data.selectGenre(0);
    QCOMPARE(data.kaomoji().items(), QStringList{u"(^_^)"_s});
    QCOMPARE(data.kaomoji().selectedIndex(), 0);
}

void TestAppData::changesReachTheDiskWithoutTheCloseQuery()
{
    Install in;
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    data.setSaveDelay(20);
    QSignalSpy saving(&data, &AppData::aboutToSave);

    data.favorites().setContent({{u"(づ｡◕‿‿◕｡)づ"_s}, hanapot::TextEncoding::Cp932});
    QVERIFY(data.savePending());
    QTRY_COMPARE_WITH_TIMEOUT(saving.count(), 1, 5000);
    QCOMPARE(in.read(u"Data/Other/お気に入り.txt"_s), u"(づ｡◕‿‿◕｡)づ\r\n"_s.toUtf8());
    QVERIFY(in.exists(u"hanapot.ini"_s));
    QVERIFY(in.exists(u"GenreList.ini"_s));
    // No temporary files are left behind by the atomic writes.
    QCOMPARE(QDir(in.dir.filePath(u"Data/Other"_s)).entryList(QDir::Files),
             (QStringList{u"お気に入り.txt"_s, u"ポップアップメニュー.txt"_s, u"履歴.txt"_s}));
}

void TestAppData::writeFailureIsReportedOnceAndOtherFilesAreWritten()
{
    Install in;
    // Something that is not a file where the settings file belongs cannot be replaced.
    QVERIFY(QDir().mkpath(in.dir.filePath(u"hanapot.ini/x"_s)));
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear();
    data.history().setContent({{u"h"_s}, hanapot::TextEncoding::Cp932});

    QVERIFY(!data.saveAll());
    QCOMPARE(messages.texts(), QStringList{in.paths.SettingsFile + u" に書き込めません."_s});
    QCOMPARE(messages.shown.first().icon, hanapot::UserMessages::Icon::Error);
    QVERIFY(in.exists(u"GenreList.ini"_s));
    QCOMPARE(in.read(u"Data/Other/履歴.txt"_s), "h\r\n"_ba);

    QVERIFY(!data.saveAll());
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestAppData)
#include "tst_appdata.moc"
