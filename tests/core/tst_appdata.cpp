/*
 * Tests AppData against a throwaway portable installation. Each test lays out files with Install,
 * loads them through an AppData that reports to a FakeMessages, then changes lists or settings and
 * checks both the in-memory state and the exact bytes, inodes and times on disk. The cases cover
 * the order of warnings at start and saving by timer and at quit. They also cover write failures,
 * unreadable files that must stay as they are, merging of edits made by other programs, and the
 * file watch. The whileShown hook plays a real box's event loop, so saves can be tried while a
 * load or a save is still showing a box.
 */
#include "common/fakemessages.h"
#include "core/appdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::AppData;
using hanapot::TDataPaths;
using hanapot::test::FakeMessages;
using TItemListRef = hanapot::TItemList &;

namespace {

// A portable installation in a temporary folder.
class Install {
public:
    // The three data folders exist from the start, so a missing file is only ever the one a test
    // leaves out, and a test that wants a folder gone removes it itself.
    Install()
    {
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
            QDir().mkpath(dir.filePath(sub));
        paths = TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    }
    // Creates the parent folders first, so nested genre folders such as Data/AA/cat need no setup;
    // a failed QVERIFY here returns from this helper only, and the calling test goes on.
    void write(const QString &rel, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        QFile f(dir.filePath(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Empty for a missing file as well as an empty one: tests use exists() where the two must
    // differ.
    QByteArray read(const QString &rel) const
    {
        QFile f(dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &rel) const { return QFileInfo::exists(dir.filePath(rel)); }
    bool isDir(const QString &rel) const { return QFileInfo(dir.filePath(rel)).isDir(); }
    // Puts a folder with something in it where a file belongs: it can be neither read as a
    // file nor replaced by one.
    void blockWithFolder(const QString &rel) const
    {
        // The file is removed first so that mkpath can put a folder at its name. The entry inside
        // keeps that folder non-empty, and the unreadable-file test checks afterwards that it is
        // still the only entry.
        QFile::remove(dir.filePath(rel));
        QVERIFY(QDir().mkpath(dir.filePath(rel + u"/inside"_s)));
    }
    // Every file, relative path -> bytes, inode and modification time: two snapshots are equal
    // only when no file was written, not even with the same bytes.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> files;
        // Regular files only, and no links: a folder, a FIFO or a link put in a file's place is
        // left out of the snapshot, and the isFile test below also skips anything QDir lists that
        // is not a plain file.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!QFileInfo(path).isFile())
                continue;
            struct stat info {};
            ::stat(QFile::encodeName(path).constData(), &info);
            // The value joins hex bytes, inode and modification time as seconds.nanoseconds; for
            // example a file holding "a" with inode 5 and time 7 s 9 ns gives "61 5 7.9". A
            // rewrite by rename changes the inode, and a write in place changes the time.
            files.insert(
                QDir(dir.path()).relativeFilePath(path),
                QString::fromLatin1(read(QDir(dir.path()).relativeFilePath(path)).toHex()) + u' ' +
                    QString::number(info.st_ino) + u' ' + QString::number(info.st_mtim.tv_sec) +
                    u'.' + QString::number(info.st_mtim.tv_nsec));
        }
        return files;
    }

    QTemporaryDir dir;
    TDataPaths paths;
};

// In the catalogue, Count is the last index rather than the number of entries: here 1 with entries
// 0 and 1 for two kaomoji genres. An empty catalogue is written with Count=-1, as the
// empty-catalogue test shows. The AA section has the single genre "cat".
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
    void genreEditsReachTheCatalogueAtOnce();
    void writeFailureIsReportedOnceAndOtherFilesAreWritten();
    void closeQueryReportsAFailureAgain();
    void nothingIsSavedWhileLoadingShowsABox_data();
    void nothingIsSavedWhileLoadingShowsABox();
    void saveAskedForInsideASaveFollowsIt();
    void unreadableFileIsNeverReplaced_data();
    void unreadableFileIsNeverReplaced();
    void unreadableListTakesItsFileBackOnceItReads();
    void unreadableGenreListIsNotWritten_data();
    void unreadableGenreListIsNotWritten();
    void unchangedCatalogueAndSettingsAreNotRewritten();
    void listKeepsWhatFollowsANul();
    void outsideListChangeIsMergedBeforeAWrite_data();
    void outsideListChangeIsMergedBeforeAWrite();
    void sameSizeEditAfterAWriteIsNotWrittenOver();
    void listDeletedOutsideIsNotRecreatedUnlessChangedHere();
    void outsideSettingsChangeIsTakenAndNotWrittenOver();
    void outsideCatalogueChangeIsMerged();
    void takingInWritesOnlyWhatChangedOutside();
    void watchedListShowsAnOutsideChange_data();
    void watchedListShowsAnOutsideChange();
    void watchedSettingsAreTakenIn();
};

// GenreIndex=1 picks the second genre, whose file fills the kaomoji list. A non-empty list starts
// with row 0 selected, while the empty history has no selection. Loading by itself leaves no save
// pending.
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

// With TabGenreSave=0 both the remembered genre and the remembered tab are ignored, so the start
// shows genre 0 and tab 0 and reads the first genre's file.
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

// Only the catalogue exists, so every list fails. The expected order is the shown kaomoji genre,
// then the three Data/Other files, then the title list of AA genre "cat". Each box is a warning
// with the program's caption.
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

// Without a catalogue there is no genre, so the index is -1. A save must then make no list file
// with an empty name (".txt", ".lst"). It writes each catalogue section with Count=-1 and both
// popup switches off. The settings file gets a single DropDown section holding -1 for both
// indexes.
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

// With Data/Other gone, a changed favourites list still saves successfully, yet the folder is not
// created again and no box appears.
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

// selectGenre reads the new genre's file at once. Here it is missing, so there is one warning and
// the list is empty; going back reads the first file again and selects row 0.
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

// The genre editors have already moved the files: the catalogue follows them at once, not a
// moment later, so that a program killed right after an edit finds its genres again.
void TestAppData::genreEditsReachTheCatalogueAtOnce()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/FaceMark/new.txt"_s, "(^_^)\r\n"_ba);
    in.write(u"Data/AA/b/b.lst"_s, "t\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // Genre 1 is shown before the edit: after it no genre of that name is left, and the index
    // falls to 0, whose file new.txt exists.
    data.selectGenre(1);
    messages.shown.clear();
    QSignalSpy genres(&data, &AppData::genresChanged);
    QSignalSpy aaGenres(&data, &AppData::aaGenresChanged);

    // The second argument of each setter is what the catalogue's popup section receives
    // (FMPopupMenu, AAPopupMenu below).
    data.setGenres({u"new"_s, u"x"_s}, {u"x"_s});
    data.setAAGenres({u"b"_s}, {u"b"_s});
    QCOMPARE(genres.count(), 1);
    QCOMPARE(aaGenres.count(), 1);
    // The catalogue is written inside the setters, so no save is left waiting.
    QVERIFY(!data.savePending());
    QCOMPARE(data.genres(), (QStringList{u"new"_s, u"x"_s}));
    QCOMPARE(data.genreIndex(), 0);
    QCOMPARE(data.kaomoji().items(), QStringList{u"(^_^)"_s});
    QCOMPARE(data.aaTitles().items(), QStringList{u"t"_s});
    QVERIFY(messages.shown.isEmpty());
    const QByteArray ini = in.read(u"GenreList.ini"_s);
    QVERIFY2(ini.contains("[FMItem]\r\nCount=1\r\n0=new\r\n1=x\r\n"), ini.constData());
    QVERIFY2(ini.contains("[AAItem]\r\nCount=0\r\n0=b\r\n"), ini.constData());
    QVERIFY2(ini.contains("[FMPopupMenu]\r\nCount=0\r\n0=x\r\n"), ini.constData());
    QVERIFY2(ini.contains("[AAPopupMenu]\r\nCount=0\r\n0=b\r\n"), ini.constData());

    // No genre left: nothing is shown and nothing is read.
    data.setGenres({}, {});
    // With no genre the index is -1, the kaomoji list is emptied and no read is tried, so no
    // warning appears.
    QCOMPARE(data.genreIndex(), -1);
    QVERIFY(data.kaomoji().items().isEmpty());
    QVERIFY(messages.shown.isEmpty());
}

void TestAppData::changesReachTheDiskWithoutTheCloseQuery()
{
    Install in;
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // A 20 ms delay lets the scheduled save fire during the QTRY wait below, which runs the event
    // loop for up to 5 s.
    data.setSaveDelay(20);
    QSignalSpy saving(&data, &AppData::aboutToSave);

    data.favorites().setContent({{u"(づ｡◕‿‿◕｡)づ"_s}, hanapot::TextEncoding::Cp932});
    QVERIFY(data.savePending());
    // Exactly one aboutToSave: the timer save writes the favourites, settings and catalogue
    // together.
    QTRY_COMPARE_WITH_TIMEOUT(saving.count(), 1, 5000);
    // The expected bytes are the UTF-8 form of the line, although the list was given as Cp932.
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
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear();
    // A folder that took the file's place after the start cannot be replaced by the file.
    in.blockWithFolder(u"Data/Other/お気に入り.txt"_s);
    data.history().setContent({{u"h"_s}, hanapot::TextEncoding::Cp932});

    // The save fails on the favourites but still writes the catalogue, the settings and the
    // changed history. It reports one error box naming the favourites path.
    QVERIFY(!data.saveAll());
    QCOMPARE(messages.texts(), QStringList{in.paths.favoritesFile() + u" に書き込めません."_s});
    QCOMPARE(messages.shown.first().icon, hanapot::UserMessages::Icon::Error);
    QVERIFY(in.exists(u"GenreList.ini"_s));
    QVERIFY(in.exists(u"hanapot.ini"_s));
    QCOMPARE(in.read(u"Data/Other/履歴.txt"_s), "h\r\n"_ba);

    // The same failure again brings no second box.
    QVERIFY(!data.saveAll());
    QCOMPARE(messages.shown.size(), 1);
}

void TestAppData::closeQueryReportsAFailureAgain()
{
    Install in;
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear();
    in.blockWithFolder(u"Data/Other/履歴.txt"_s);
    const QString error = in.paths.historyFile() + u" に書き込めません."_s;

    // Repeated plain saves report a lasting failure once, whereas every close-query save reports
    // it, giving three identical texts.
    QVERIFY(!data.saveAll());
    QVERIFY(!data.saveAll());
    QCOMPARE(messages.texts(), QStringList{error});
    // Quit is the last chance to hear that the history is not on disk.
    QVERIFY(!data.saveAll(AppData::SaveKind::CloseQuery));
    QVERIFY(!data.saveAll(AppData::SaveKind::CloseQuery));
    QCOMPARE(messages.texts(), (QStringList{error, error, error}));

    // Once a write has succeeded, the next failure is news again.
    QVERIFY(QDir(in.dir.filePath(u"Data/Other/履歴.txt"_s)).removeRecursively());
    // A successful write of the history clears the remembered failure, so the next block brings
    // the fourth box.
    QVERIFY(data.saveAll());
    in.blockWithFolder(u"Data/Other/履歴.txt"_s);
    QVERIFY(!data.saveAll());
    QCOMPARE(messages.shown.size(), 4);
}

void TestAppData::nothingIsSavedWhileLoadingShowsABox_data()
{
    QTest::addColumn<QString>("culprit");
    // folder true puts a folder in the culprit's place; false deletes the file.
    QTest::addColumn<bool>("folder");

    // Each box comes at another point of the start: after the kaomoji list, after the lists of
    // Data/Other (which were filled and signalled a change), after the AA titles.
    QTest::newRow("favourites missing") << u"Data/Other/お気に入り.txt"_s << false;
    QTest::newRow("popup items unreadable") << u"Data/Other/ポップアップメニュー.txt"_s << true;
    QTest::newRow("AA title list missing") << u"Data/AA/cat/cat.lst"_s << false;
    QTest::newRow("settings unreadable") << u"hanapot.ini"_s << true;
}

void TestAppData::nothingIsSavedWhileLoadingShowsABox()
{
    QFETCH(QString, culprit);
    QFETCH(bool, folder);

    Install in;
    in.write(u"hanapot.ini"_s, "[Window]\r\nLeft=10\r\n"_ba);
    // The extra AAPopupMenu section lets the check after load see that the popup list survives a
    // save.
    in.write(u"GenreList.ini"_s, TwoGenres + "[AAPopupMenu]\r\nCount=0\r\n0=cat\r\n"_ba);
    in.write(u"Data/FaceMark/喜.txt"_s, "(^_^)\r\n"_ba);
    in.write(u"Data/AA/cat/cat.lst"_s, "sitting\r\n"_ba);
    in.write(u"Data/Other/お気に入り.txt"_s, "fav\r\n"_ba);
    in.write(u"Data/Other/履歴.txt"_s, "his\r\n"_ba);
    in.write(u"Data/Other/ポップアップメニュー.txt"_s, "pop\r\n"_ba);
    if (folder)
        in.blockWithFolder(culprit);
    else
        QVERIFY(QFile::remove(in.dir.filePath(culprit)));
    // Taken before AppData exists, so any write during the load shows as a difference.
    const auto before = in.snapshot();

    FakeMessages messages;
    AppData data(in.paths, messages);
    // With a 1 ms delay, a save that got scheduled would fire inside the 50 ms wait below.
    data.setSaveDelay(1);
    int boxes = 0;
    // Inside the box the data is half loaded: scheduleSave must leave nothing pending, and both
    // save kinds must return false and leave every file unchanged.
    messages.whileShown = [&](const FakeMessages::Shown &) {
        ++boxes;
        // A real box runs the event loop for as long as the user leaves it open; any save
        // started now, by the timer or by anything else, would write half-loaded lists.
        data.scheduleSave();
        QVERIFY(!data.savePending());
        QTest::qWait(50);
        QVERIFY(!data.saveAll());
        QVERIFY(!data.saveAll(AppData::SaveKind::CloseQuery));
        QCOMPARE(in.snapshot(), before);
    };
    data.load();
    // Exactly one box: only the culprit fails, and the box comes while the load is still running.
    QCOMPARE(boxes, 1);
    QCOMPARE(in.snapshot(), before);
    QVERIFY(!data.savePending());

    // Once loaded, a save keeps everything that was there.
    messages.whileShown = nullptr;
    // After the load has finished, a save keeps the AA catalogue entry, the AA popup entry and the
    // history. For the popup culprit its folder stays in place, so that file is not compared.
    data.saveAll();
    const QByteArray catalogue = in.read(u"GenreList.ini"_s);
    QVERIFY(catalogue.contains("[AAItem]\r\nCount=0\r\n0=cat\r\n"));
    QVERIFY(catalogue.contains("[AAPopupMenu]\r\nCount=0\r\n0=cat\r\n"));
    QCOMPARE(in.read(u"Data/Other/履歴.txt"_s), "his\r\n"_ba);
    if (culprit != u"Data/Other/ポップアップメニュー.txt"_s)
        QCOMPARE(in.read(u"Data/Other/ポップアップメニュー.txt"_s), "pop\r\n"_ba);
}

void TestAppData::saveAskedForInsideASaveFollowsIt()
{
    Install in;
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // Blocked after load, so the first save fails on the favourites and its box opens.
    in.blockWithFolder(u"Data/Other/お気に入り.txt"_s);
    QSignalSpy saving(&data, &AppData::aboutToSave);

    // The failure's box is open: a change and Quit come in through its event loop.
    int boxes = 0;
    // Only the first box acts: inside it a late history change and both save kinds arrive. Neither
    // runs then, which is why aboutToSave is still at 1 and the history is not yet on disk.
    messages.whileShown = [&](const FakeMessages::Shown &) {
        if (++boxes > 1)
            return;
        data.history().setContent({{u"late"_s}, hanapot::TextEncoding::Cp932});
        QVERIFY(!data.saveAll());
        QVERIFY(!data.saveAll(AppData::SaveKind::CloseQuery));
        QCOMPARE(saving.count(), 1);
        QVERIFY(!in.exists(u"Data/Other/履歴.txt"_s) ||
                in.read(u"Data/Other/履歴.txt"_s).isEmpty());
    };
    data.favorites().setContent({{u"fav"_s}, hanapot::TextEncoding::Cp932});
    // The outer save returns false because of the favourites. The close query asked for inside it
    // then runs once, making aboutToSave 2. That run writes the late history and, being a close
    // query, shows the failure again, making the second box.
    QVERIFY(!data.saveAll());
    // The close query asked for meanwhile ran right after, wrote the late change and, being
    // the close query, reported the failure again.
    QCOMPARE(saving.count(), 2);
    QCOMPARE(boxes, 2);
    QCOMPARE(in.read(u"Data/Other/履歴.txt"_s), "late\r\n"_ba);

    // A plain save asked for meanwhile is only scheduled.
    boxes = 0;
    // Here the outer save is the close query, and a plain save asked for inside its box is only
    // scheduled: aboutToSave rises by one to 3, and a save stays pending.
    messages.whileShown = [&](const FakeMessages::Shown &) {
        if (++boxes == 1)
            QVERIFY(!data.saveAll());
    };
    QVERIFY(!data.saveAll(AppData::SaveKind::CloseQuery));
    QCOMPARE(saving.count(), 3);
    QVERIFY(data.savePending());
}

void TestAppData::unreadableFileIsNeverReplaced_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");

    // Each file is tried as a folder. The two ini files are also tried as a FIFO and as a link to
    // /dev/zero.
    for (const QString &file : {u"hanapot.ini"_s, u"GenreList.ini"_s,
                                u"Data/Other/お気に入り.txt"_s, u"Data/Other/履歴.txt"_s}) {
        QTest::addRow("%s, folder", qPrintable(file)) << file << u"folder"_s;
        if (file.endsWith(u".ini"_s)) {
            QTest::addRow("%s, FIFO", qPrintable(file)) << file << u"fifo"_s;
            QTest::addRow("%s, endless device", qPrintable(file)) << file << u"device"_s;
        }
    }
}

void TestAppData::unreadableFileIsNeverReplaced()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);

    Install in;
    const QString path = in.dir.filePath(file);
    // A FIFO is a file on which a plain read-only open waits for a writer; /dev/zero can be read
    // without end.
    if (kind == u"folder")
        in.blockWithFolder(file);
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(u"/dev/zero"_s, path));

    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // The load reports exactly one "cannot open" text, and it names the blocked path.
    const QStringList errors = messages.texts().filter(u"を開けません"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(path), qPrintable(errors.front()));

    // Changes that would write every file, and saves of both kinds.
    data.favorites().setContent({{u"f"_s}, hanapot::TextEncoding::Cp932});
    data.history().setContent({{u"h"_s}, hanapot::TextEncoding::Cp932});
    // A settings change, so that even the settings file has something to write.
    data.settings().windowLeft = 321;
    data.saveAll();
    data.saveAll(AppData::SaveKind::CloseQuery);

    // Whatever blocked the path is still there afterwards: a folder holding only its inside entry,
    // or the link, or the FIFO.
    QCOMPARE(QFileInfo(path).isDir(), kind == u"folder");
    QCOMPARE(QFileInfo(path).isSymLink(), kind == u"device");
    if (kind == u"folder")
        QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{u"inside"_s});
    // No message beyond the one at start for that file, and the others were written.
    QCOMPARE(messages.texts().filter(path).size(), 1);
    // Every other file exists as a regular file.
    for (const QString &other : {u"hanapot.ini"_s, u"GenreList.ini"_s,
                                 u"Data/Other/お気に入り.txt"_s, u"Data/Other/履歴.txt"_s}) {
        if (other != file)
            QVERIFY2(in.exists(other) && !in.isDir(other), qPrintable(other));
    }
}

void TestAppData::unreadableListTakesItsFileBackOnceItReads()
{
    Install in;
    in.blockWithFolder(u"Data/Other/お気に入り.txt"_s);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    data.favorites().insertItem(0, u"added"_s);
    data.saveAll();
    // The save that followed the blocked load left the folder in place.
    QVERIFY(in.isDir(u"Data/Other/お気に入り.txt"_s));

    // The folder is gone and the user's file is back: the next save reads it first.
    QVERIFY(QDir(in.dir.filePath(u"Data/Other/お気に入り.txt"_s)).removeRecursively());
    // Its second item is in a second code (≒ of NEC row 13), which keeps its bytes.
    in.write(u"Data/Other/お気に入り.txt"_s, "kept\r\n\x87\x90\r\nadded\r\n"_ba);
    // The file is read before it is written. The list ["added"] meets the file's kept, the
    // second-code line and added. The file's "added" matches the one already in the list, so it
    // appears once, in the list's place, giving added, kept, then the second-code line. The bytes
    // of that line are written unchanged.
    QVERIFY(data.saveAll());
    QCOMPARE(data.favorites().items(), (QStringList{u"added"_s, u"kept"_s, u"≒"_s}));
    QCOMPARE(in.read(u"Data/Other/お気に入り.txt"_s), "added\r\nkept\r\n\x87\x90\r\n"_ba);
}

void TestAppData::unreadableGenreListIsNotWritten_data()
{
    QTest::addColumn<bool>("aa");
    QTest::newRow("kaomoji") << false;
    QTest::newRow("AA titles") << true;
}

void TestAppData::unreadableGenreListIsNotWritten()
{
    QFETCH(bool, aa);
    Install in;
    in.write(u"GenreList.ini"_s,
             "[FMItem]\r\nCount=1\r\n0=a\r\n1=b\r\n[AAItem]\r\nCount=1\r\n0=a\r\n1=b\r\n"_ba);
    // Genre a (index 0) is shown at load and blocked; genre b can be read.
    const QString blocked = aa ? u"Data/AA/a/a.lst"_s : u"Data/FaceMark/a.txt"_s;
    const QString readable = aa ? u"Data/AA/b/b.lst"_s : u"Data/FaceMark/b.txt"_s;
    in.blockWithFolder(blocked);
    in.write(readable, "old\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear();
    auto &list = aa ? data.aaTitles() : data.kaomoji();
    auto save = [&] { return aa ? data.saveAATitleList() : data.saveKaomojiList(); };

    list.insertItem(0, u"new"_s);
    // A list whose file could not be read is not saved: the call fails, the folder stays, and no
    // box appears.
    QVERIFY(!save());
    QVERIFY(in.isDir(blocked));
    QVERIFY(messages.shown.isEmpty());

    // Another genre reads, and its list is written as before.
    if (aa)
        data.selectAAGenre(1);
    else
        data.selectGenre(1);
    list.insertItem(0, u"new"_s);
    // After the switch the list holds b's "old", so the insert at 0 gives new, old on disk.
    QVERIFY(save());
    QCOMPARE(in.read(readable), "new\r\nold\r\n"_ba);
}

void TestAppData::unchangedCatalogueAndSettingsAreNotRewritten()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    {
        FakeMessages messages;
        AppData first(in.paths, messages);
        first.load();
        QVERIFY(first.saveAll(AppData::SaveKind::CloseQuery));
    }
    const QStringList watched{u"hanapot.ini"_s, u"GenreList.ini"_s};
    auto identities = [&] {
        QMap<QString, QString> out;
        const auto all = in.snapshot();
        for (const QString &file : watched)
            out.insert(file, all.value(file));
        return out;
    };
    const auto before = identities();
    QVERIFY(!before.value(u"hanapot.ini"_s).isEmpty());

    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(data.saveAll());
    // Selecting the genre already shown must not count as a change either.
    data.selectGenre(data.genreIndex());
    QVERIFY(data.saveAll(AppData::SaveKind::CloseQuery));
    // Inodes and times unchanged prove no write took place, not even one with the same bytes.
    QCOMPARE(identities(), before);

    // A real change is written.
    data.settings().windowLeft = 321;
    QVERIFY(data.saveAll());
    QVERIFY(in.read(u"hanapot.ini"_s).contains("Left=321\r\n"));
    // A settings-only change leaves the catalogue untouched.
    QCOMPARE(identities().value(u"GenreList.ini"_s), before.value(u"GenreList.ini"_s));
}

void TestAppData::listKeepsWhatFollowsANul()
{
    // The list shows the titles before the NUL; the ones after it must survive a save of the
    // others, or their entry files are left with no title.
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/AA/cat/cat.lst"_s, "sitting\r\nlying\r\nrun\0ning\r\njump\r\nsleep"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // "run" is cut at the NUL, and the lines after it are not shown.
    QCOMPARE(data.aaTitles().items(), (QStringList{u"sitting"_s, u"lying"_s, u"run"_s}));

    data.aaTitles().removeItem(1);
    QVERIFY(data.saveAATitleList());
    // The shown items are written with CRLF each, giving "sitting\r\nrun\r\n". The bytes from the
    // NUL to the end follow unchanged, including "sleep" without a final line break.
    QCOMPARE(in.read(u"Data/AA/cat/cat.lst"_s), "sitting\r\nrun\r\n\0ning\r\njump\r\nsleep"_ba);
}

void TestAppData::outsideListChangeIsMergedBeforeAWrite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("list"); // 0 favourites, 1 kaomoji, 2 AA titles
    QTest::newRow("favourites") << u"Data/Other/お気に入り.txt"_s << 0;
    QTest::newRow("kaomoji genre") << u"Data/FaceMark/喜.txt"_s << 1;
    QTest::newRow("AA title list") << u"Data/AA/cat/cat.lst"_s << 2;
}

// Another program (an editor, a sync tool) appended a line while the program ran: the program's
// next write keeps it beside the program's own change, and the list shows both.
void TestAppData::outsideListChangeIsMergedBeforeAWrite()
{
    QFETCH(QString, file);
    QFETCH(int, list);
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(file, "a\r\nb\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear(); // the other lists' files are missing
    // The list chosen by the row under test.
    TItemListRef items = list == 0   ? data.favorites()
                         : list == 1 ? data.kaomoji()
                                     : data.aaTitles();
    QCOMPARE(items.items(), (QStringList{u"a"_s, u"b"_s}));
    // Selecting "b" checks that the selection follows the item: after the merge "b" moves from row
    // 1 to row 2.
    items.setSelectedIndex(1);

    in.write(file, "a\r\nb\r\noutside\r\n"_ba);
    // The outside line was added before this local insert, and both must end up in the file.
    items.insertItem(0, u"here"_s);
    if (list == 0)
        QVERIFY(data.saveAll());
    else
        QVERIFY(list == 1 ? data.saveKaomojiList() : data.saveAATitleList());
    // The local insert comes first, then the file's lines including the outside one.
    QCOMPARE(in.read(file), "here\r\na\r\nb\r\noutside\r\n"_ba);
    QCOMPARE(items.items(), (QStringList{u"here"_s, u"a"_s, u"b"_s, u"outside"_s}));
    QCOMPARE(items.selectedItem(), u"b"_s);

    // The program's own write is no outside change: deleting here reaches the file.
    items.removeItem(0);
    // The previous write was noted as the program's own, so the removal of "here" reaches the file
    // and is not merged back.
    if (list == 0)
        QVERIFY(data.saveAll());
    else
        QVERIFY(list == 1 ? data.saveKaomojiList() : data.saveAATitleList());
    QCOMPARE(in.read(file), "a\r\nb\r\noutside\r\n"_ba);
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
}

// The program notes what it wrote from the bytes it wrote, without reading the file back. An
// editor that then changes a line in place, to the same size, and puts the file's time back
// leaves every status of the file as the program noted it: only the content tells.
void TestAppData::sameSizeEditAfterAWriteIsNotWrittenOver()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/FaceMark/喜.txt"_s, "a\r\nb\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    messages.shown.clear(); // the other lists' files are missing
    // The file becomes "a\r\nb\r\nc\r\n", with "c" at byte offset 6.
    data.kaomoji().appendItem(u"c"_s);
    QVERIFY(data.saveKaomojiList());
    const QString path = in.dir.filePath(u"Data/FaceMark/喜.txt"_s);
    struct stat written {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The "c" becomes "d": same size, same inode.
    QVERIFY(file.seek(6) && file.write("d") == 1);
    file.close();
    // Puts back the access and modification times from right after the program's write.
    const struct timespec times[2] = {written.st_atim, written.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    data.kaomoji().insertItem(0, u"here"_s);
    QVERIFY(data.saveKaomojiList());
    // The content differs from what was written, so the merge takes "d" instead of writing "c"
    // over it.
    QCOMPARE(data.kaomoji().items(), (QStringList{u"here"_s, u"a"_s, u"b"_s, u"d"_s}));
    QCOMPARE(in.read(u"Data/FaceMark/喜.txt"_s), "here\r\na\r\nb\r\nd\r\n"_ba);
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
}

void TestAppData::listDeletedOutsideIsNotRecreatedUnlessChangedHere()
{
    Install in;
    in.write(u"Data/Other/お気に入り.txt"_s, "a\r\n"_ba);
    in.write(u"Data/Other/履歴.txt"_s, "h\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(QFile::remove(in.dir.filePath(u"Data/Other/お気に入り.txt"_s)));
    QVERIFY(QFile::remove(in.dir.filePath(u"Data/Other/履歴.txt"_s)));
    // Only the history is changed here after its file was removed.
    data.history().insertItem(0, u"new"_s);

    // The favourites are not recreated and the list takes the deletion. The history is written
    // with only "new", and its old "h" stays deleted.
    QVERIFY(data.saveAll());
    QVERIFY(!in.exists(u"Data/Other/お気に入り.txt"_s));
    QVERIFY(data.favorites().isEmpty());
    // Changed here after its file went: what the program added is written, what the file held
    // stays deleted.
    QCOMPARE(in.read(u"Data/Other/履歴.txt"_s), "new\r\n"_ba);
}

void TestAppData::outsideSettingsChangeIsTakenAndNotWrittenOver()
{
    Install in;
    in.write(u"hanapot.ini"_s, "[History]\r\nMaxItem=20\r\n[Window]\r\nStayOnTop=0\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // A first save makes the program's noted state match the file.
    QVERIFY(data.saveAll());
    QSignalSpy outside(&data, &AppData::settingsChangedOutside);

    // Edited outside: the history's length. Changed here meanwhile: the stay-on-top switch.
    QByteArray edited = in.read(u"hanapot.ini"_s);
    edited.replace("MaxItem=20", "MaxItem=7");
    in.write(u"hanapot.ini"_s, edited);
    data.settings().windowStayOnTop = true;
    QVERIFY(data.saveAll());
    // The outside MaxItem is taken and the local StayOnTop kept: the merge goes key by key, and
    // the signal fires once.
    QCOMPARE(outside.count(), 1);
    QCOMPARE(data.settings().historyMaxItem, 7);
    QVERIFY(data.settings().windowStayOnTop);
    const QByteArray written = in.read(u"hanapot.ini"_s);
    QVERIFY2(written.contains("MaxItem=7\r\n"), written.constData());
    QVERIFY2(written.contains("StayOnTop=1\r\n"), written.constData());

    // Nothing changed outside since: no second take.
    QVERIFY(data.saveAll());
    QCOMPARE(outside.count(), 1);
}

void TestAppData::outsideCatalogueChangeIsMerged()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/FaceMark/喜.txt"_s, "(^_^)\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    QVERIFY(data.saveAll());
    QSignalSpy genres(&data, &AppData::genresChanged);

    QByteArray edited = in.read(u"GenreList.ini"_s);
    // Raises the last index to 2 and adds a third genre line after the second genre's line.
    edited.replace("[FMItem]\r\nCount=1\r\n", "[FMItem]\r\nCount=2\r\n");
    edited.replace("1=\x8b\x83\r\n", "1=\x8b\x83\r\n2=outside\r\n");
    in.write(u"GenreList.ini"_s, edited);
    // A local change, so the save has its own reason to write the catalogue.
    data.setPopupSwitches(true, false);
    QVERIFY(data.saveAll());
    QCOMPARE(data.genres(), (QStringList{u"喜"_s, u"泣"_s, u"outside"_s}));
    QCOMPARE(genres.count(), 1);
    // The shown genre and its list stay as they were, though the genre list grew.
    QCOMPARE(data.genreIndex(), 0);
    QCOMPARE(data.kaomoji().items(), QStringList{u"(^_^)"_s});
    const QByteArray written = in.read(u"GenreList.ini"_s);
    QVERIFY2(written.contains("2=outside\r\n"), written.constData());
    QVERIFY2(written.contains("PmFavorite=1\r\n"), written.constData());
}

// Another program changed the favourites: taking that in writes no other file, and creates none
// of those that were missing (the shown genre's list, the settings file).
void TestAppData::takingInWritesOnlyWhatChangedOutside()
{
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(u"Data/Other/お気に入り.txt"_s, "a\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    in.write(u"Data/Other/お気に入り.txt"_s, "a\r\noutside\r\n"_ba);
    const auto before = in.snapshot();
    data.takeInOutsideChanges();
    QCOMPARE(data.favorites().items(), (QStringList{u"a"_s, u"outside"_s}));
    // Taking in only read: no file changed, and neither the missing kaomoji file nor the settings
    // file was created.
    QCOMPARE(in.snapshot(), before);
}

void TestAppData::watchedListShowsAnOutsideChange_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("byRename"); // as editors and sync tools write
    QTest::addColumn<int>("list");      // 0 favourites, 1 kaomoji, 2 AA titles
    QTest::newRow("favourites, in place") << u"Data/Other/お気に入り.txt"_s << false << 0;
    QTest::newRow("favourites, by rename") << u"Data/Other/お気に入り.txt"_s << true << 0;
    QTest::newRow("kaomoji genre, by rename") << u"Data/FaceMark/喜.txt"_s << true << 1;
    QTest::newRow("AA titles, in place") << u"Data/AA/cat/cat.lst"_s << false << 2;
}

void TestAppData::watchedListShowsAnOutsideChange()
{
    QFETCH(QString, file);
    QFETCH(bool, byRename);
    QFETCH(int, list);
    Install in;
    in.write(u"GenreList.ini"_s, TwoGenres);
    in.write(file, "a\r\nb\r\nc\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    // Starts the watch; each QTRY below gives it up to 5 s to notice.
    data.watchOutsideChanges(10);
    TItemListRef items = list == 0   ? data.favorites()
                         : list == 1 ? data.kaomoji()
                                     : data.aaTitles();
    items.setSelectedIndex(2);
    const auto writeOutside = [&](const QByteArray &bytes) {
        if (!byRename) {
            in.write(file, bytes);
            return;
        }
        // The .part file renamed over the target gives the path a new inode, so the watch must
        // follow a file it has not seen.
        in.write(file + u".part"_s, bytes);
        QVERIFY(::rename(QFile::encodeName(in.dir.filePath(file + u".part"_s)).constData(),
                         QFile::encodeName(in.dir.filePath(file)).constData()) == 0);
    };

    writeOutside("new\r\na\r\nc\r\n"_ba);
    QTRY_COMPARE_WITH_TIMEOUT(items.items(), (QStringList{u"new"_s, u"a"_s, u"c"_s}), 5000);
    // The selection stays on "c" after the outside change.
    QCOMPARE(items.selectedItem(), u"c"_s);
    // Taking it in wrote nothing back.
    QCOMPARE(in.read(file), "new\r\na\r\nc\r\n"_ba);
    // The watch goes on after the file was replaced.
    writeOutside("new\r\nc\r\n"_ba);
    QTRY_COMPARE_WITH_TIMEOUT(items.items(), (QStringList{u"new"_s, u"c"_s}), 5000);
}

void TestAppData::watchedSettingsAreTakenIn()
{
    Install in;
    in.write(u"hanapot.ini"_s, "[History]\r\nMaxItem=20\r\n"_ba);
    FakeMessages messages;
    AppData data(in.paths, messages);
    data.load();
    data.watchOutsideChanges(10);
    QSignalSpy outside(&data, &AppData::settingsChangedOutside);

    // Written in place; there is no local change to merge with.
    in.write(u"hanapot.ini"_s, "[History]\r\nMaxItem=5\r\n"_ba);
    QTRY_COMPARE_WITH_TIMEOUT(data.settings().historyMaxItem, 5, 5000);
    QCOMPARE(outside.count(), 1);
    // The signal carries the settings as they were before the take, with MaxItem still 20.
    QCOMPARE(outside.first().first().value<hanapot::TSettings>().historyMaxItem, 20);
    // Taking in wrote nothing back to the file.
    QVERIFY2(in.read(u"hanapot.ini"_s).contains("MaxItem=5\r\n"), in.read(u"hanapot.ini"_s));
}

// A core application is enough: timers and the watch run on its event loop during the QTest waits.
QTEST_GUILESS_MAIN(TestAppData)
#include "tst_appdata.moc"
