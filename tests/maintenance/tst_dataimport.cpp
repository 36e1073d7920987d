#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/appdata.h"
#include "core/inifile.h"
#include "maintenance/dataimport.h"
#include "maintenance/importstaging.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::AppData;
using hanapot::DataImport;
using hanapot::ImportedCatalogue;
using hanapot::ImportRecovery;
using hanapot::TDataPaths;
using hanapot::test::FakeMessages;
using hanapot::test::folderSnapshot;
using hanapot::test::readFile;
using hanapot::test::writeRaw;
using Status = DataImport::Status;
using Generation = ImportedCatalogue::Generation;

namespace {

// 喜 and 泣 in code page 932.
const QByteArray Ki = "\x8a\xec"_ba;
const QByteArray Naku = "\x8b\x83"_ba;

QByteArray readRaw(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "(missing)";
    return file.readAll();
}

// Two installations side by side: "own" (the running program's) and "old" (the one to import).
class Installations {
public:
    Installations()
    {
        for (const QString &top : {u"own"_s, u"old"_s})
            for (const QString &sub : {u"/Data/FaceMark"_s, u"/Data/Other"_s, u"/Data/AA"_s})
                QDir().mkpath(dir.filePath(top + sub));
        paths = TDataPaths::fromAppDir(dir.filePath(u"own"_s), u"hanapot"_s);
        // The own data the import must never lose unless it succeeds.
        own(u"GenreList.ini"_s,
            "[FMItem]\r\nCount=0\r\n0=mine\r\n[AAItem]\r\nCount=0\r\n0=myaa\r\n");
        own(u"Data/FaceMark/mine.txt"_s, "(^_^)\r\n");
        own(u"Data/AA/myaa/myaa.lst"_s, "dog\r\n");
        own(u"Data/AA/myaa/dog.txt"_s, "U-ｪ-U\r\n");
        own(u"Data/Other/お気に入り.txt"_s, "own favourite\r\n");
        own(u"Data/Other/履歴.txt"_s, "own history\r\n");
        own(u"Data/Other/ポップアップメニュー.txt"_s, "own popup\r\n");
    }
    // Names that are no UTF-8 are beyond QTemporaryDir's clean-up.
    ~Installations()
    {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString(), ignored);
    }
    Installations(const Installations &) = delete;
    Installations &operator=(const Installations &) = delete;

    void own(const QString &rel, const QByteArray &bytes) { put(u"own/"_s + rel, bytes); }
    void old(const QString &rel, const QByteArray &bytes) { put(u"old/"_s + rel, bytes); }
    void put(const QString &rel, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        QVERIFY(hanapot::test::writeFile(dir.filePath(rel), bytes));
    }
    QString oldCatalogue() const { return dir.filePath(u"old/GenreList.ini"_s); }
    QString ownPath(const QString &rel) const { return dir.filePath(u"own/"_s + rel); }
    QString oldPath(const QString &rel) const { return dir.filePath(u"old/"_s + rel); }
    // Everything of the own installation, folders, hidden ones and links included.
    QMap<QString, QByteArray> ownData() const { return folderSnapshot(dir.filePath(u"own"_s)); }
    QMap<QString, QByteArray> oldData(const QString &sub) const
    {
        return folderSnapshot(oldPath(u"Data/"_s + sub));
    }
    QMap<QString, QByteArray> ownData(const QString &sub) const
    {
        return folderSnapshot(ownPath(u"Data/"_s + sub));
    }
    // An older installation of the current generation with a genre of each kind and its lists.
    void currentGeneration()
    {
        old(u"GenreList.ini"_s, "[FMItem]\r\nCount=1\r\n0=" + Ki + "\r\n1=" + Naku +
                                    "\r\n[AAItem]\r\nCount=0\r\n0=cat\r\n");
        old(u"Data/FaceMark/喜.txt"_s, "(*^_^*)\r\n");
        old(u"Data/FaceMark/泣.txt"_s, "(T_T)\r\n");
        old(u"Data/AA/cat/cat.lst"_s, "sitting\r\n");
        old(u"Data/AA/cat/sitting.txt"_s, " ∧_∧\r\n");
        old(u"Data/Other/お気に入り.txt"_s, "old favourite\r\n");
        old(u"Data/Other/履歴.txt"_s, "old history\r\n");
        old(u"Data/Other/ポップアップメニュー.txt"_s, "old popup\r\n");
    }

    QTemporaryDir dir;
    TDataPaths paths;
};

const QString Stopped = u"データの読み込みを中止しました。"_s;

} // namespace

class TestDataImport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals_data();
    void refusals();
    void missingFolders_data();
    void missingFolders();
    void importsCurrentGeneration();
    void imports170LeavingTheAAAlone();
    void catalogue_data();
    void catalogue();
    void failedCopyChangesNothing_data();
    void failedCopyChangesNothing();
    void failedExchangeIsUndone_data();
    void failedExchangeIsUndone();
    void undoThatFailsSaysWhereTheDataIs();
    void interruptedImportIsPutRight_data();
    void interruptedImportIsPutRight();
    void importedName_data();
    void importedName();
    void cp932NamesArriveAsUtf8();
    void namesFollowTheCatalogue();
    void overlongNamesAreRefused();
    void applyLoadsEverythingAnew();
    void applyEmptiesListsWhoseFileIsMissing();
    void apply170KeepsTheAAGenres();
    void saveDuringApplyWritesNoOldList();
};

// The checks that come before anything moves: each gives its message, and the own installation
// is left exactly as it was.
void TestDataImport::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString wrongName =
        u"読み込みをするバージョンのフォルダ内にある「GenreList.ini」ファイルを"
        u"選択してください。\r\n\r\n"_s +
        Stopped;
    const QString notCatalogue =
        u"選択されたファイルは「GenreList.ini」ファイルではない可能性があります。\r\n\r\n"_s +
        Stopped;
    const QString own = DataImport::ownDataMessage();
    QTest::newRow("name in other case")
        << u"lowercase"_s << int(Status::WrongFileName) << wrongName;
    QTest::newRow("another ini") << u"otherName"_s << int(Status::WrongFileName) << wrongName;
    QTest::newRow("no catalogue section")
        << u"noSection"_s << int(Status::NotCatalogue) << notCatalogue;
    QTest::newRow("own GenreList.ini") << u"ownCatalogue"_s << int(Status::OwnData) << own;
    QTest::newRow("inside own data") << u"insideOwnData"_s << int(Status::OwnData) << own;
    QTest::newRow("its data is a link to the own")
        << u"linkedData"_s << int(Status::OwnData) << own;
    QTest::newRow("its FaceMark is the own one")
        << u"linkedFaceMark"_s << int(Status::OwnData) << own;
}

void TestDataImport::refusals()
{
    QFETCH(QString, setup);
    QFETCH(int, status);
    QFETCH(QString, message);

    Installations in;
    in.currentGeneration();
    QString chosen = in.oldCatalogue();
    if (setup == u"lowercase") {
        chosen = in.oldPath(u"genrelist.ini"_s);
        QVERIFY(QFile::rename(in.oldCatalogue(), chosen));
    } else if (setup == u"otherName") {
        chosen = in.oldPath(u"Hanapot.ini"_s);
        QVERIFY(QFile::copy(in.oldCatalogue(), chosen));
    } else if (setup == u"noSection") {
        in.old(u"GenreList.ini"_s, "[Window]\r\nLeft=1\r\n[fmitems]\r\nCount=0\r\n");
    } else if (setup == u"ownCatalogue") {
        chosen = in.paths.GenreListFile();
    } else if (setup == u"insideOwnData") {
        QVERIFY(QFile::copy(in.oldCatalogue(), in.ownPath(u"Data/Other/GenreList.ini"_s)));
        chosen = in.ownPath(u"Data/Other/GenreList.ini"_s);
    } else if (setup == u"linkedData") {
        QVERIFY(QDir(in.oldPath(u"Data"_s)).removeRecursively());
        QVERIFY(QFile::link(in.ownPath(u"Data"_s), in.oldPath(u"Data"_s)));
    } else if (setup == u"linkedFaceMark") {
        QVERIFY(QDir(in.oldPath(u"Data/FaceMark"_s)).removeRecursively());
        QVERIFY(QFile::link(in.ownPath(u"Data/FaceMark"_s), in.oldPath(u"Data/FaceMark"_s)));
    }
    const auto before = in.ownData();

    DataImport import(in.paths);
    const Status got = import.check(chosen);
    QCOMPARE(int(got), status);
    QCOMPARE(import.message(got), message);
    QCOMPARE(in.ownData(), before);
}

void TestDataImport::missingFolders_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("missing");

    QTest::newRow("current: old AA") << true << u"old/Data/AA"_s;
    QTest::newRow("current: own Other") << true << u"own/Data/Other"_s;
    QTest::newRow("current: old FaceMark") << true << u"old/Data/FaceMark"_s;
    QTest::newRow("1.7.0: old Other") << false << u"old/Data/Other"_s;
    QTest::newRow("1.7.0: own FaceMark") << false << u"own/Data/FaceMark"_s;
}

// A folder missing on either side stops the import before anything is copied; the message says
// which folders to look for (the 1.7.0 one also that the file may be older still).
void TestDataImport::missingFolders()
{
    QFETCH(bool, current);
    QFETCH(QString, missing);

    Installations in;
    in.currentGeneration();
    if (!current)
        in.old(u"GenreList.ini"_s, "[Item]\r\nCount=0\r\n0=" + Ki + "\r\n");
    QVERIFY(QDir(in.dir.filePath(missing)).removeRecursively());
    const auto before = in.ownData();

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::FoldersMissing);
    const QString head = u"コピー元のフォルダ または コピー先のフォルダが存在しません。\r\n\r\n"_s;
    QCOMPARE(import.message(Status::FoldersMissing),
             current
                 ? head +
                       u"「FaceMark」 「AA」 「Other」 の各フォルダが存在するか確認してください。"
                       u"\r\n\r\n"_s +
                       Stopped
                 : head +
                       u"バージョン1.7.0以前のファイルの可能性があります。\r\n\r\n"
                       u"バージョン1.7.0以降のファイルであれば\r\n\r\n"
                       u"「FaceMark」 「Other」 の各フォルダが存在するか確認してください。"
                       u"\r\n\r\n"_s +
                       Stopped);
    QCOMPARE(in.ownData(), before);
}

void TestDataImport::importsCurrentGeneration()
{
    Installations in;
    in.currentGeneration();
    // A folder of entries deeper down and an empty file arrive as well.
    in.old(u"Data/AA/cat/more/deep.txt"_s, "deep\r\n");
    in.old(u"Data/Other/empty.txt"_s, "");
    const QByteArray ownCatalogue = readFile(in.paths.GenreListFile());

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.catalogue().generation, Generation::Current);
    QCOMPARE(import.catalogue().genres, QStringList({u"喜"_s, u"泣"_s}));
    QCOMPARE(import.catalogue().aaGenres, QStringList({u"cat"_s}));
    QCOMPARE(import.run(), Status::Done);

    for (const QString &sub : {u"FaceMark"_s, u"AA"_s, u"Other"_s})
        QCOMPARE(in.ownData(sub), in.oldData(sub));
    // No work folder is left in the data folder; the catalogue names the imported genres at once,
    // and what was replaced is kept beside the data folder.
    QCOMPARE(QDir(in.ownPath(u"Data"_s))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({u"AA"_s, u"FaceMark"_s, u"Other"_s}));
    const hanapot::IniFile written(in.paths.GenreListFile());
    QCOMPARE(written.readString(u"FMItem", u"1", {}), u"泣"_s);
    QCOMPARE(written.readString(u"AAItem", u"0", {}), u"cat"_s);
    QVERIFY(import.backupDir().startsWith(in.ownPath(u"Data-backup-"_s)));
    QCOMPARE(readFile(import.backupDir() + u"/GenreList.ini"_s), ownCatalogue);
    QCOMPARE(readFile(import.backupDir() + u"/FaceMark/mine.txt"_s), "(^_^)\r\n"_ba);
}

void TestDataImport::imports170LeavingTheAAAlone()
{
    Installations in;
    in.currentGeneration();
    in.old(u"GenreList.ini"_s, "[Item]\r\nCount=1\r\n0=" + Ki + "\r\n1=" + Naku + "\r\n");
    // 1.7.0 had no AA folder at all.
    QVERIFY(QDir(in.oldPath(u"Data/AA"_s)).removeRecursively());
    const auto ownAA = in.ownData(u"AA"_s);

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.catalogue().generation, Generation::V170);
    QCOMPARE(import.catalogue().genres, QStringList({u"喜"_s, u"泣"_s}));
    QVERIFY(import.catalogue().aaGenres.isEmpty());
    QCOMPARE(import.run(), Status::Done);

    QCOMPARE(in.ownData(u"FaceMark"_s), in.oldData(u"FaceMark"_s));
    QCOMPARE(in.ownData(u"Other"_s), in.oldData(u"Other"_s));
    QCOMPARE(in.ownData(u"AA"_s), ownAA);
}

// What the catalogue gives: the generation decides where the kaomoji genres come from, the popup
// genres only come with all three popup sections, PmHistoryAdd wins over PmHistory, and names
// that could leave the data folder are refused.
void TestDataImport::catalogue_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<bool>("hasPopupGenres");
    QTest::addColumn<QStringList>("popupGenres");
    QTest::addColumn<int>("pmHistory");  // -1: not given
    QTest::addColumn<int>("pmFavorite"); // -1: not given
    QTest::addColumn<QStringList>("refused");

    const QByteArray popups = "[FMPopupMenu]\r\nCount=0\r\n0=a\r\n[AAPopupMenu]\r\nCount=-1\r\n"_ba;
    QTest::newRow("PmHistoryAdd wins")
        << "[FMItem]\r\nCount=0\r\n0=a\r\n[AAItem]\r\nCount=-1\r\n" + popups +
               "[HisPopupMenu]\r\nPmHistoryAdd=0\r\nPmHistory=1\r\n[FavPopupMenu]\r\nPmFavorite="
               "1\r\n"
        << QStringList{u"a"_s} << true << QStringList{u"a"_s} << 0 << 1 << QStringList{};
    QTest::newRow("PmHistory alone")
        << "[FMItem]\r\nCount=0\r\n0=a\r\n[AAItem]\r\n" + popups +
               "[HisPopupMenu]\r\nPmHistory=1\r\n"
        << QStringList{u"a"_s} << true << QStringList{u"a"_s} << 1 << -1 << QStringList{};
    QTest::newRow("no HisPopupMenu: popup genres stay")
        << "[FMItem]\r\nCount=0\r\n0=a\r\n[AAItem]\r\n" + popups + "[FavPopupMenu]\r\n"
        << QStringList{u"a"_s} << false << QStringList{} << -1 << 0 << QStringList{};
    QTest::newRow("1.7.0 reads Item, not FMItem")
        << "[FMItem]\r\nCount=0\r\n0=fm\r\n[Item]\r\nCount=1\r\n0=x\r\n1=y\r\n"_ba
        << QStringList{u"x"_s, u"y"_s} << false << QStringList{} << -1 << -1 << QStringList{};
    QTest::newRow("1.7.0 without Item reads FMItem")
        << "[FMItem]\r\nCount=1\r\n0=x\r\n1=y\r\n"_ba << QStringList{u"x"_s, u"y"_s} << false
        << QStringList{} << -1 << -1 << QStringList{};
    QTest::newRow("no Count: the key 0")
        << "[FMItem]\r\n0=only\r\n1=beyond\r\n[AAItem]\r\n"_ba << QStringList{u"only"_s} << false
        << QStringList{} << -1 << -1 << QStringList{};
    QTest::newRow("unsafe names refused")
        << "[FMItem]\r\nCount=3\r\n0=..\r\n1=ok\r\n2=a/b\r\n3=..\\x\r\n[AAItem]\r\n"
           "[FMPopupMenu]\r\nCount=2\r\n0=a\r\n1=../p\r\n2=a/b\r\n[AAPopupMenu]\r\n"
           "[HisPopupMenu]\r\n"_ba
        << QStringList{u"ok"_s} << true << QStringList{u"a"_s} << -1 << -1
        << QStringList{u".."_s, u"a/b"_s, u"..\\x"_s, u"../p"_s};
}

void TestDataImport::catalogue()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, genres);
    QFETCH(bool, hasPopupGenres);
    QFETCH(QStringList, popupGenres);
    QFETCH(int, pmHistory);
    QFETCH(int, pmFavorite);
    QFETCH(QStringList, refused);

    Installations in;
    in.old(u"GenreList.ini"_s, ini);
    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    const ImportedCatalogue &c = import.catalogue();
    QCOMPARE(c.genres, genres);
    QCOMPARE(c.popupGenres.has_value(), hasPopupGenres);
    if (hasPopupGenres)
        QCOMPARE(c.popupGenres->genres, popupGenres);
    QCOMPARE(c.pmHistory ? int(*c.pmHistory) : -1, pmHistory);
    QCOMPARE(c.pmFavorite ? int(*c.pmFavorite) : -1, pmFavorite);
    QCOMPARE(c.refusedNames, refused);
}

// A source file that cannot be copied, wherever in the copy it comes: the import stops, says that
// nothing changed, and the own installation is byte for byte what it was, with no work folder
// left behind.
void TestDataImport::failedCopyChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("pipe among the kaomoji") << u"fifo"_s;
    QTest::newRow("dangling link in Other") << u"danglingLink"_s;
    QTest::newRow("unreadable AA entry") << u"unreadable"_s;
    QTest::newRow("unreadable Other folder") << u"unreadableFolder"_s;
    QTest::newRow("FaceMark is a link") << u"linkedFaceMark"_s;
    QTest::newRow("Data is a link") << u"linkedData"_s;
}

void TestDataImport::failedCopyChangesNothing()
{
    QFETCH(QString, fault);

    Installations in;
    in.currentGeneration();
    QString locked;
    const auto unlock = qScopeGuard([&locked] {
        if (!locked.isEmpty())
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    });
    if (fault == u"fifo") {
        QCOMPARE(
            ::mkfifo(QFile::encodeName(in.oldPath(u"Data/FaceMark/pipe.txt"_s)).constData(), 0644),
            0);
    } else if (fault == u"danglingLink") {
        QVERIFY(QFile::link(in.oldPath(u"nowhere"_s), in.oldPath(u"Data/Other/gone.txt"_s)));
    } else if (fault == u"linkedFaceMark" || fault == u"linkedData") {
        // The link leads to a folder that is no data of the older installation at all.
        const QString moved =
            in.dir.filePath(fault == u"linkedData" ? u"elsewhere"_s : u"elsewhere/FaceMark"_s);
        QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
        const QString linked = in.oldPath(fault == u"linkedData" ? u"Data"_s : u"Data/FaceMark"_s);
        QVERIFY(QFile::rename(linked, moved));
        QVERIFY(QFile::link(moved, linked));
    } else {
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from reading");
        const QString path = fault == u"unreadable" ? in.oldPath(u"Data/AA/cat/sitting.txt"_s)
                                                    : in.oldPath(u"Data/Other"_s);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        locked = path;
    }
    const auto before = in.ownData();

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::Failed);
    QVERIFY2(import.message(Status::Failed).contains(u"現在のデータは変更されていません。"_s),
             qPrintable(import.message(Status::Failed)));
    QVERIFY(import.message(Status::Failed).endsWith(Stopped));
    QCOMPARE(in.ownData(), before);
}

void TestDataImport::failedExchangeIsUndone_data()
{
    QTest::addColumn<int>("failingMove");
    // The moves go own FaceMark aside, new FaceMark in, own AA aside, new AA in, ...
    for (int n = 0; n < 6; ++n)
        QTest::addRow("move %d fails", n) << n;
}

// A move that fails in the middle of the exchange: those before it are undone and the own
// installation is exactly as it was.
void TestDataImport::failedExchangeIsUndone()
{
    QFETCH(int, failingMove);

    Installations in;
    in.currentGeneration();
    const auto before = in.ownData();

    DataImport import(in.paths);
    int moves = 0;
    import.setMove([&](const QString &from, const QString &to) {
        if (moves++ == failingMove)
            return false;
    return QFile::rename(from, to);
});
QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
QCOMPARE(import.run(), Status::Failed);
QVERIFY(import.message(Status::Failed).contains(u"現在のデータは変更されていません。"_s));
QCOMPARE(in.ownData(), before);
}

// When even undoing fails, nothing is deleted: the own data is still in the work folder and the
// message says where.
void TestDataImport::undoThatFailsSaysWhereTheDataIs()
{
    Installations in;
    in.currentGeneration();
    const auto ownAA = in.ownData(u"AA"_s);

    DataImport import(in.paths);
    int moves = 0;
    import.setMove([&](const QString &from, const QString &to) {
        ++moves;
    // Own FaceMark aside, new FaceMark in, own AA aside, new AA in; Other fails, and so does
    // putting AA back.
    if (moves == 5 || moves == 6)
        return false;
    return QFile::rename(from, to);
});
QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
QCOMPARE(import.run(), Status::Failed);
const QString message = import.message(Status::Failed);
const QStringList work =
    QDir(in.ownPath(u"Data"_s)).entryList({u".import-*"_s}, QDir::Dirs | QDir::Hidden);
QCOMPARE(work.size(), 1);
const QString backup = in.ownPath(u"Data/"_s + work.first() + u"/old/"_s);
QCOMPARE(folderSnapshot(backup + u"AA"_s), ownAA);
QVERIFY2(message.contains(backup), qPrintable(message));
// Not all of it is where it was: the message must not claim otherwise.
QVERIFY(!message.contains(u"現在のデータは変更されていません。"_s));
}

void TestDataImport::interruptedImportIsPutRight_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("undoCutShort");
    QTest::addColumn<bool>("imported");

    using Step = DataImport::Step;
    QTest::newRow("FaceMark copied") << int(Step::FolderCopied) << u"FaceMark"_s << false << false;
    QTest::newRow("everything copied") << int(Step::Copied) << QString() << false << false;
    QTest::newRow("journal written") << int(Step::Committed) << QString() << false << true;
    QTest::newRow("own FaceMark aside") << int(Step::MovedAside) << u"FaceMark"_s << false << true;
    QTest::newRow("imported FaceMark in") << int(Step::MovedIn) << u"FaceMark"_s << false << true;
    QTest::newRow("own AA aside") << int(Step::MovedAside) << u"AA"_s << false << true;
    QTest::newRow("imported Other in") << int(Step::MovedIn) << u"Other"_s << false << true;
    QTest::newRow("catalogue replaced")
        << int(Step::CatalogueReplaced) << QString() << false << true;
    QTest::newRow("replaced data kept") << int(Step::BackupKept) << QString() << false << true;
    // The exchange failed and putting the own data back failed halfway as well.
    QTest::newRow("undo cut short") << -1 << QString() << true << false;
}

// An import stopped at any point, as a kill would stop it, is put right by the next start: the
// collection is all the own or all the imported one (catalogue included), the replaced data is
// kept beside the data folder, and no work folder is left.
void TestDataImport::interruptedImportIsPutRight()
{
    QFETCH(int, step);
    QFETCH(QString, folder);
    QFETCH(bool, undoCutShort);
    QFETCH(bool, imported);

    Installations in;
    in.currentGeneration();
    const QByteArray ownCatalogue = readFile(in.paths.GenreListFile());
    const auto before = in.ownData();
    {
        DataImport import(in.paths);
        const auto stopAt = [step, folder](DataImport::Step reached, const QString &at) {
            return !(int(reached) == step && at == folder);
        };
        import.setStepHook(stopAt);
        // Other cannot step aside, and the imported AA cannot step back.
        const auto failing = [moves = 0](const QString &from, const QString &to) mutable {
            ++moves;
            return moves != 5 && moves != 6 && QFile::rename(from, to);
        };
        if (undoCutShort)
            import.setMove(failing);
        QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
        QCOMPARE(import.run(), undoCutShort ? Status::Failed : Status::Interrupted);
    }

    const ImportRecovery recovery = hanapot::recoverInterruptedImport(in.paths);
    QCOMPARE(QDir(in.ownPath(u"Data"_s))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({u"AA"_s, u"FaceMark"_s, u"Other"_s}));
    if (imported) {
        QCOMPARE(recovery.outcome, ImportRecovery::Outcome::Finished);
        for (const QString &sub : {u"FaceMark"_s, u"AA"_s, u"Other"_s})
            QCOMPARE(in.ownData(sub), in.oldData(sub));
        const hanapot::IniFile written(in.paths.GenreListFile());
        QCOMPARE(written.readString(u"FMItem", u"1", {}), u"泣"_s);
        const QStringList kept = QDir(in.ownPath({})).entryList({u"Data-backup-*"_s}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(recovery.backupDir, in.ownPath(kept.first()));
        QCOMPARE(readFile(recovery.backupDir + u"/GenreList.ini"_s), ownCatalogue);
        QCOMPARE(readFile(recovery.backupDir + u"/FaceMark/mine.txt"_s), "(^_^)\r\n"_ba);
        QVERIFY(recovery.message().contains(recovery.backupDir));
    } else {
        QCOMPARE(recovery.outcome, ImportRecovery::Outcome::Undone);
        QCOMPARE(in.ownData(), before);
    }
    // Nothing is left to do.
    QCOMPARE(hanapot::recoverInterruptedImport(in.paths).outcome, ImportRecovery::Outcome::Nothing);
}

void TestDataImport::importedName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("imported");
    QTest::newRow("ascii") << "cat.lst"_ba
                           << "cat.lst"_ba;
    QTest::newRow("utf-8 stays") << u"喜.txt"_s.toUtf8() << u"喜.txt"_s.toUtf8();
    QTest::newRow("cp932") << Ki + ".txt" << u"喜.txt"_s.toUtf8();
    QTest::newRow("cp932 half-width kana") << "\xb1\xb2"_ba << u"ｱｲ"_s.toUtf8();
    QTest::newRow("cp932 with 0x5c trail byte") << "\x95\x5c.txt"_ba << u"表.txt"_s.toUtf8();
    QTest::newRow("neither is refused") << "\xff\xfe.txt"_ba << QByteArray();
    // ﾉｰ in code page 932, which reads ɰ as UTF-8.
    QTest::newRow("both: UTF-8 unless a list names the other") << "\xc9\xb0.txt"_ba
                                                               << "\xc9\xb0.txt"_ba;
}

void TestDataImport::importedName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, imported);
    QCOMPARE(DataImport::importedName(name).value_or(QByteArray()), imported);
}

// A copy from Windows holds its names as code page 932 bytes: they arrive under their UTF-8 names
// with their bytes, genre folders and entry files alike. A name that becomes one already there
// keeps its own bytes rather than replacing it; one that is text in neither is left out.
void TestDataImport::cp932NamesArriveAsUtf8()
{
    Installations in;
    in.old(u"GenreList.ini"_s,
           "[FMItem]\r\nCount=0\r\n0=" + Ki + "\r\n[AAItem]\r\nCount=0\r\n0=" + Naku + "\r\n");
    const QByteArray old = QFile::encodeName(in.oldPath(u"Data"_s));
    QVERIFY(writeRaw(old + "/FaceMark/" + Ki + ".txt", "cp932 named\r\n"));
    QVERIFY(writeRaw(old + "/FaceMark/" + u"喜.txt"_s.toUtf8(), "utf-8 named\r\n"));
    QVERIFY(writeRaw(old + "/FaceMark/\xff.txt", "neither\r\n"));
    QCOMPARE(::mkdir(QByteArray(old + "/AA/" + Naku).constData(), 0755), 0);
    QVERIFY(writeRaw(old + "/AA/" + Naku + "/" + Naku + ".lst", Ki + "\r\n"));
    QVERIFY(writeRaw(old + "/AA/" + Naku + "/" + Ki + ".txt", "entry\r\n"));

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.catalogue().genres, QStringList{u"喜"_s});
    QCOMPARE(import.catalogue().aaGenres, QStringList{u"泣"_s});
    const Status status = import.run();
    QVERIFY2(status == Status::Done, qPrintable(import.message(status)));

    const QByteArray own = QFile::encodeName(in.ownPath(u"Data"_s));
    QCOMPARE(readFile(in.paths.kaomojiFile(u"喜"_s).value()), "utf-8 named\r\n"_ba);
    QCOMPARE(readRaw(own + "/FaceMark/" + Ki + ".txt"), "cp932 named\r\n"_ba);
    QCOMPARE(readRaw(own + "/FaceMark/\xff.txt"), "(missing)"_ba);
    QCOMPARE(import.catalogue().unconvertibleNames, QStringList{u"\uFFFD.txt"_s});
    QCOMPARE(readFile(in.paths.aaTitleListFile(u"泣"_s).value()), Ki + "\r\n");
    QCOMPARE(readFile(in.paths.aaEntryFile(u"泣"_s, u"喜"_s).value()), "entry\r\n"_ba);
}

// Code page 932 names that happen to read as UTF-8 too (pairs of half-width kana) arrive under
// the reading that the catalogue and the title list name; a name whose bytes are no text in
// either is not carried over under a name no list can reach, and the genre that names it is left
// out and listed.
void TestDataImport::namesFollowTheCatalogue()
{
    // ﾉｰ, ﾃｽ and ﾏｰ in code page 932; as UTF-8 they read ɰ, ý and ϰ.
    const QByteArray no = "\xc9\xb0"_ba;
    const QByteArray tesu = "\xc3\xbd"_ba;
    const QByteArray maa = "\xcf\xb0"_ba;
    Installations in;
    in.old(u"GenreList.ini"_s, "[FMItem]\r\nCount=2\r\n0=" + no + "\r\n1=" + Ki +
                                   "\r\n2=\xff bad\r\n[AAItem]\r\nCount=0\r\n0=" + tesu + "\r\n");
    const QByteArray old = QFile::encodeName(in.oldPath(u"Data"_s));
    QVERIFY(writeRaw(old + "/FaceMark/" + no + ".txt", "no\r\n"));
    QVERIFY(writeRaw(old + "/FaceMark/" + Ki + ".txt", "ki\r\n"));
    QVERIFY(writeRaw(old + "/FaceMark/\xff bad.txt", "bad\r\n"));
    QCOMPARE(::mkdir(QByteArray(old + "/AA/" + tesu).constData(), 0755), 0);
    QVERIFY(writeRaw(old + "/AA/" + tesu + "/" + tesu + ".lst", maa + "\r\n" + Ki + "\r\n"));
    QVERIFY(writeRaw(old + "/AA/" + tesu + "/" + maa + ".txt", "maa\r\n"));
    QVERIFY(writeRaw(old + "/AA/" + tesu + "/" + Ki + ".txt", "ki\r\n"));

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.catalogue().genres, QStringList({u"ﾉｰ"_s, u"喜"_s}));
    const Status status = import.run();
    QVERIFY2(status == Status::Done, qPrintable(import.message(status)));

    QStringList arrived = QDir(in.ownPath(u"Data/FaceMark"_s)).entryList(QDir::Files);
    arrived.sort();
    QCOMPARE(arrived, QStringList({u"喜.txt"_s, u"ﾉｰ.txt"_s}));
    QCOMPARE(readFile(in.paths.kaomojiFile(u"ﾉｰ"_s).value()), "no\r\n"_ba);
    QCOMPARE(readFile(in.paths.aaTitleListFile(u"ﾃｽ"_s).value()), maa + "\r\n" + Ki + "\r\n");
    QCOMPARE(readFile(in.paths.aaEntryFile(u"ﾃｽ"_s, u"ﾏｰ"_s).value()), "maa\r\n"_ba);
    QCOMPARE(readFile(in.paths.aaEntryFile(u"ﾃｽ"_s, u"喜"_s).value()), "ki\r\n"_ba);
    QCOMPARE(import.catalogue().unconvertibleNames, QStringList{u"\uFFFD bad"_s});
    QVERIFY(DataImport::refusedNamesMessage(import.catalogue()).contains(u"\uFFFD bad"_s));
}

// A name that becomes too long for a file name here once it is UTF-8 (a code page 932 character
// takes two bytes, its UTF-8 form three) is refused by name; everything else arrives.
void TestDataImport::overlongNamesAreRefused()
{
    QByteArray longGenre;
    for (int i = 0; i < 125; ++i)
        longGenre += Ki;
    QByteArray longTitle;
    for (int i = 0; i < 124; ++i)
        longTitle += Naku;
    Installations in;
    in.currentGeneration();
    in.old(u"GenreList.ini"_s, "[FMItem]\r\nCount=1\r\n0=" + Naku + "\r\n1=" + longGenre +
                                   "\r\n[AAItem]\r\nCount=0\r\n0=cat\r\n");
    const QByteArray old = QFile::encodeName(in.oldPath(u"Data"_s));
    QVERIFY(writeRaw(old + "/FaceMark/" + longGenre + ".txt", "long\r\n"));
    QVERIFY(writeRaw(old + "/AA/cat/" + longTitle + ".txt", "long entry\r\n"));

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    const Status status = import.run();
    QVERIFY2(status == Status::Done, qPrintable(import.message(status)));

    QCOMPARE(import.catalogue().genres, QStringList{u"泣"_s});
    const QString genreName = QString(125, u'喜');
    const QString titleFile = QString(124, u'泣') + u".txt"_s;
    QCOMPARE(import.catalogue().overlongNames, QStringList({genreName, titleFile}));
    const QString message = DataImport::refusedNamesMessage(import.catalogue());
    QVERIFY2(message.contains(genreName) && message.contains(titleFile), qPrintable(message));
    QCOMPARE(readFile(in.paths.kaomojiFile(u"泣"_s).value()), "(T_T)\r\n"_ba);
    QCOMPARE(readFile(in.paths.aaEntryFile(u"cat"_s, u"sitting"_s).value()), " ∧_∧\r\n"_ba);
}

// After the folders were exchanged, the data follows them at once: the catalogue, the first
// genre of each kind with its list, the three lists of Other and the popup genres, each list's
// first entry selected; the windows are told, and GenreList.ini gets the new catalogue.
void TestDataImport::applyLoadsEverythingAnew()
{
    Installations in;
    in.currentGeneration();
    in.old(u"GenreList.ini"_s, "[FMItem]\r\nCount=1\r\n0=" + Ki + "\r\n1=" + Naku +
                                   "\r\n[AAItem]\r\nCount=0\r\n0=cat\r\n"
                                   "[FMPopupMenu]\r\nCount=0\r\n0=" +
                                   Naku +
                                   "\r\n[AAPopupMenu]\r\nCount=0\r\n0=cat\r\n[HisPopupMenu]\r\n");
    in.own(u"Data/FaceMark/other.txt"_s, "x\r\n");
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    data.selectGenre(0);
    QCOMPARE(data.genres(), QStringList{u"mine"_s});

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::Done);
    QSignalSpy genres(&data, &AppData::genresChanged);
    QSignalSpy aaGenres(&data, &AppData::aaGenresChanged);
    data.applyImport(import.catalogue());

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(genres.count(), 1);
    QCOMPARE(aaGenres.count(), 1);
    QCOMPARE(data.genres(), QStringList({u"喜"_s, u"泣"_s}));
    QCOMPARE(data.genreIndex(), 0);
    QCOMPARE(data.kaomoji().items(), QStringList{u"(*^_^*)"_s});
    QCOMPARE(data.aaGenres(), QStringList{u"cat"_s});
    QCOMPARE(data.aaGenreIndex(), 0);
    QCOMPARE(data.aaTitles().items(), QStringList{u"sitting"_s});
    QCOMPARE(data.favorites().items(), QStringList{u"old favourite"_s});
    QCOMPARE(data.history().items(), QStringList{u"old history"_s});
    QCOMPARE(data.popupItems().items(), QStringList{u"old popup"_s});
    QCOMPARE(data.favorites().selectedIndex(), 0);
    QCOMPARE(data.popupGenres().genres, QStringList{u"泣"_s});

    // Written at once, without waiting for a save to come due.
    const hanapot::IniFile written(in.paths.GenreListFile());
    QCOMPARE(written.readString(u"FMItem", u"0", {}), u"喜"_s);
    QCOMPARE(written.readString(u"FMItem", u"1", {}), u"泣"_s);
    QCOMPARE(written.readString(u"AAItem", u"0", {}), u"cat"_s);
    QCOMPARE(written.readString(u"FMPopupMenu", u"0", {}), u"泣"_s);
    // The lists were written back unchanged.
    QCOMPARE(in.ownData(u"Other"_s), in.oldData(u"Other"_s));
}

// A list whose file is not in the imported folders is reported and emptied: it does not keep the
// old genre's items under the new first genre.
void TestDataImport::applyEmptiesListsWhoseFileIsMissing()
{
    Installations in;
    in.currentGeneration();
    QVERIFY(QFile::remove(in.oldPath(u"Data/FaceMark/喜.txt"_s)));
    QVERIFY(QFile::remove(in.oldPath(u"Data/AA/cat/cat.lst"_s)));
    QVERIFY(QFile::remove(in.oldPath(u"Data/Other/履歴.txt"_s)));
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QCOMPARE(data.kaomoji().count(), 1);

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::Done);
    data.applyImport(import.catalogue());

    QCOMPARE(messages.texts(), QStringList({u"「履歴.txt」 の読み込みに失敗しました。"_s,
                                            u"「喜.txt」 の読み込みに失敗しました。"_s,
                                            u"「cat.lst」 の読み込みに失敗しました。"_s}));
    QCOMPARE(data.kaomoji().count(), 0);
    QCOMPARE(data.aaTitles().count(), 0);
    QCOMPARE(data.history().count(), 0);
    QCOMPARE(data.favorites().items(), QStringList{u"old favourite"_s});
}

void TestDataImport::apply170KeepsTheAAGenres()
{
    Installations in;
    in.currentGeneration();
    in.old(u"GenreList.ini"_s, "[Item]\r\nCount=0\r\n0=" + Naku + "\r\n");
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QSignalSpy aaGenres(&data, &AppData::aaGenresChanged);

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::Done);
    data.applyImport(import.catalogue());

    QCOMPARE(data.genres(), QStringList{u"泣"_s});
    QCOMPARE(data.kaomoji().items(), QStringList{u"(T_T)"_s});
    QCOMPARE(data.aaGenres(), QStringList{u"myaa"_s});
    QCOMPARE(data.aaTitles().items(), QStringList{u"dog"_s});
    QCOMPARE(aaGenres.count(), 0);
    QVERIFY(data.saveAll(AppData::SaveKind::CloseQuery));
    const hanapot::IniFile written(in.paths.GenreListFile());
    QCOMPARE(written.readString(u"FMItem", u"0", {}), u"泣"_s);
    QCOMPARE(written.readString(u"AAItem", u"0", {}), u"myaa"_s);
}

// A save that comes due while a load error is on screen must not write the lists that are not
// loaded yet into the new folder.
void TestDataImport::saveDuringApplyWritesNoOldList()
{
    Installations in;
    in.currentGeneration();
    QVERIFY(QFile::remove(in.oldPath(u"Data/Other/お気に入り.txt"_s)));
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.whileShown = [&](const FakeMessages::Shown &) { data.saveAll(); };

    DataImport import(in.paths);
    QCOMPARE(import.check(in.oldCatalogue()), Status::Ready);
    QCOMPARE(import.run(), Status::Done);
    data.applyImport(import.catalogue());

    QCOMPARE(readFile(in.ownPath(u"Data/Other/履歴.txt"_s)), "old history\r\n"_ba);
    QCOMPARE(readFile(in.ownPath(u"Data/Other/ポップアップメニュー.txt"_s)), "old popup\r\n"_ba);
    // The emptied favourites may be written, but never with the old installation's items.
    QCOMPARE(readFile(in.ownPath(u"Data/Other/お気に入り.txt"_s)), QByteArray());
}

QTEST_GUILESS_MAIN(TestDataImport)
#include "tst_dataimport.moc"
