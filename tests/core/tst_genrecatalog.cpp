/*
 * Tests how TGenreCatalog reads and writes the genre sections of GenreList.ini through IniFile:
 * the FMItem and AAItem name lists, the two popup-menu lists, and the favourite and history flags.
 * Each test writes its bytes to one GenreList.ini in the shared temporary folder m_dir, replacing
 * the previous test's file, then reads it through a new IniFile. The write tests check the exact
 * bytes produced, that a file already in that form survives a read and write unchanged, and that
 * names outside code page 932 come back after a reload. The last pair checks which genre names may
 * be used as file names.
 */
#include "common/testfiles.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::GenreListSection;
using hanapot::IniFile;
using hanapot::PopupGenreConfig;
using hanapot::TGenreCatalog;
using hanapot::test::readFile;

namespace {

// Every call writes the same path, so each row replaces the previous row's file; a failed write
// stops the run with qFatal instead of testing a stale file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"GenreList.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

} // namespace

class TestGenreCatalog final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readListSection_data();
    void readListSection();
    void damagedCountIsNotWrittenBack();
    void readPopupSections_data();
    void readPopupSections();
    void writeRewritesTheSixSectionsAtTheEnd();
    void ownFormRoundTripsByteForByte();
    void namesSurviveWriteAndReload_data();
    void namesSurviveWriteAndReload();
    void safeFileNames_data();
    void safeFileNames();

private:
    // Lives as long as the test object, so every test reuses the same folder and file name.
    QTemporaryDir m_dir;
};

void TestGenreCatalog::readListSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("defaultCount");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("names");

    // Count is the highest index, not the number of names: Count=2 reads keys 0 to 2, and the
    // missing key 1 becomes an empty name in its place.
    QTest::newRow("missing key inside Count")
        << "[FMItem]\r\nCount=2\r\n0=a\r\n2=c\r\n"_ba << -1 << 2 << QStringList{u"a"_s, {}, u"c"_s};
    // Count=0 still reads key 0, so only key 1 is dropped.
    QTest::newRow("keys above Count ignored")
        << "[FMItem]\r\nCount=0\r\n0=a\r\n1=b\r\n"_ba << -1 << 0 << QStringList{u"a"_s};
    // Blanks around a value are cut, but quotes are removed with the blanks inside them kept.
    QTest::newRow("blanks and quotes removed")
        << "[FMItem]\r\nCount=1\r\n0=  a b \t\r\n1=\" q \"\r\n"_ba << -1 << 1
        << QStringList{u"a b"_s, u" q "_s};
    QTest::newRow("names ignore case")
        << "[fmitem]\r\nCOUNT=0\r\n0=a\r\n"_ba << -1 << 0 << QStringList{u"a"_s};
    // When Count is not a number, defaultCount is reported; with -1, no key is read.
    QTest::newRow("Count no number")
        << "[FMItem]\r\nCount=x\r\n0=a\r\n"_ba << -1 << -1 << QStringList{};
    QTest::newRow("Count missing, default 0 as the import reads")
        << "[FMItem]\r\n0=a\r\n1=b\r\n"_ba << 0 << 0 << QStringList{u"a"_s};
    // A negative Count is reported as written and reads no names.
    QTest::newRow("negative Count")
        << "[FMItem]\r\nCount=-3\r\n0=a\r\n"_ba << -1 << -3 << QStringList{};
    // A missing section reports defaultCount and no names.
    QTest::newRow("missing section")
        << "[AAItem]\r\nCount=0\r\n0=a\r\n"_ba << -1 << -1 << QStringList{};
    // When Count exceeds the keys present, the count falls to the last index filled: keys 0 and 1
    // give 1, with no empty names after b.
    QTest::newRow("damaged Count reads the keys that exist")
        << "[FMItem]\r\nCount=999999999\r\n0=a\r\n1=b\r\n"_ba << -1 << 1
        << QStringList{u"a"_s, u"b"_s};
    // The section holds three keys (Count, 0 and 3), so indexes 1 and 2 become empty names and d
    // lands at 3, giving count 3.
    QTest::newRow("largest Count with a gap") << "[FMItem]\r\nCount=2147483647\r\n0=a\r\n3=d\r\n"_ba
                                              << -1 << 3 << QStringList{u"a"_s, {}, {}, u"d"_s};
    // A key far out must not turn into a list of that many empty names: only a missing key
    // below the number of keys the section holds gives an empty name, and every name is kept.
    QTest::newRow("a far key") << "[FMItem]\r\nCount=999999999\r\n0=a\r\n999999998=z\r\n"_ba << -1
                               << 3 << QStringList{u"a"_s, {}, {}, u"z"_s};
    // With five keys, indexes 1 and 3 become empty names, and key 70000 is appended as index 5, so
    // the count follows the list's length.
    QTest::newRow("two gaps and a far key")
        << "[FMItem]\r\nCount=99999\r\n0=a\r\n2=c\r\n4=e\r\n70000=x\r\n"_ba << -1 << 5
        << QStringList{u"a"_s, {}, u"c"_s, {}, u"e"_s, u"x"_s};
    QTest::newRow("Count past the last key") << "[FMItem]\r\nCount=5\r\n0=a\r\n1=b\r\n2=c\r\n"_ba
                                             << -1 << 2 << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // Only keys written as a plain decimal index count, so 01, +2 and 3x are skipped; the blanks
    // around 1 are cut, so it reads as index 1.
    QTest::newRow("only keys a read would find are indexes")
        << "[FMItem]\r\nCount=9\r\n0=a\r\n01=x\r\n+2=x\r\n3x=x\r\n 1 =b\r\n"_ba << -1 << 1
        << QStringList{u"a"_s, u"b"_s};
    // Only the first [FMItem] section is read.
    QTest::newRow("keys of a later duplicate section do not count")
        << "[FMItem]\r\nCount=9\r\n0=a\r\n[FMItem]\r\n5=x\r\n"_ba << -1 << 0 << QStringList{u"a"_s};
    QTest::newRow("Count with no keys")
        << "[FMItem]\r\nCount=3\r\n"_ba << -1 << -1 << QStringList{};
    // Unsafe names such as ../x are kept when reading, so later names keep their indexes.
    QTest::newRow("unsafe names keep their places")
        << "[FMItem]\r\nCount=2\r\n0=a\r\n1=../x\r\n2=b\r\n"_ba << -1 << 2
        << QStringList{u"a"_s, u"../x"_s, u"b"_s};
}

void TestGenreCatalog::readListSection()
{
    QFETCH(QByteArray, file);
    QFETCH(int, defaultCount);
    QFETCH(int, count);
    QFETCH(QStringList, names);

    const IniFile ini(writeFile(m_dir, file));
    const GenreListSection list =
        TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem, defaultCount);
    QCOMPARE(list.count, count);
    QCOMPARE(list.names, names);
}

void TestGenreCatalog::damagedCountIsNotWrittenBack()
{
    // Both counts are far beyond the keys present, and write must not save them back as they
    // stand.
    const QString path =
        writeFile(m_dir, "[FMItem]\r\nCount=999999999\r\n0=a\r\n[AAItem]\r\nCount=99999\r\n"_ba);
    IniFile ini(path);
    const QStringList fm = TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem).names;
    const QStringList aa = TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem).names;
    QCOMPARE(fm, QStringList{u"a"_s});
    QVERIFY(aa.isEmpty());
    TGenreCatalog::write(ini, fm, aa, TGenreCatalog::readPopupSections(ini));
    // save returns an empty optional when it succeeds.
    QVERIFY(!ini.save());
    // Counts are written from the list length minus one: one FM name gives Count=0, and no AA
    // names give Count=-1.
    QVERIFY(readFile(path).startsWith("[FMItem]\r\nCount=0\r\n0=a\r\n[AAItem]\r\nCount=-1\r\n"));
}

void TestGenreCatalog::readPopupSections_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<int>("fmCount");
    QTest::addColumn<QStringList>("aaGenres");
    QTest::addColumn<int>("aaCount");
    QTest::addColumn<bool>("pmFavorite");
    QTest::addColumn<bool>("pmHistory");

    // With nothing in the file, both popup counts are -1 and both flags are false.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << -1 << QStringList{} << -1
                                << false << false;
    // Popup counts work like the list Count, so Count=1 reads keys 0 and 1.
    QTest::newRow("all sections")
        << "[FMPopupMenu]\r\nCount=1\r\n0=a\r\n1=b\r\n[AAPopupMenu]\r\nCount=0\r\n0=x\r\n"
           "[FavPopupMenu]\r\nPmFavorite=1\r\n[HisPopupMenu]\r\nPmHistory=1\r\n"_ba
        << QStringList{u"a"_s, u"b"_s} << 1 << QStringList{u"x"_s} << 0 << true << true;
    // Only the data import looks at PmHistoryAdd.
    QTest::newRow("PmHistoryAdd alone")
        << "[HisPopupMenu]\r\nPmHistoryAdd=1\r\n[FavPopupMenu]\r\nPmFavorite=yes\r\n"_ba
        << QStringList{} << -1 << QStringList{} << -1 << false << false;
}

void TestGenreCatalog::readPopupSections()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, genres);
    QFETCH(int, fmCount);
    QFETCH(QStringList, aaGenres);
    QFETCH(int, aaCount);
    QFETCH(bool, pmFavorite);
    QFETCH(bool, pmHistory);

    const PopupGenreConfig config =
        TGenreCatalog::readPopupSections(IniFile(writeFile(m_dir, file)));
    QCOMPARE(config.genres, genres);
    QCOMPARE(config.fmPopupMenuCount, fmCount);
    QCOMPARE(config.aaGenres, aaGenres);
    QCOMPARE(config.aaPopupMenuCount, aaCount);
    // In the third row, PmFavorite=yes leaves the flag false.
    QCOMPARE(config.pmFavorite, pmFavorite);
    QCOMPARE(config.pmHistory, pmHistory);
}

void TestGenreCatalog::writeRewritesTheSixSectionsAtTheEnd()
{
    // The six sections appear among others, with a blank line, an extra PmHistoryAdd key and a
    // lower-case duplicate [fmitem]. write drops every copy of them, matching names without regard
    // to case, and appends all six in a fixed order after the untouched sections.
    IniFile ini(writeFile(m_dir, "[Item]\r\nCount=0\r\n0=old\r\n"
                                 "[FMItem]\r\nCount=0\r\n0=x\r\n\r\n"
                                 "[HisPopupMenu]\r\nPmHistoryAdd=1\r\nPmHistory=0\r\n"
                                 "[Other]\r\nk=v\r\n"
                                 "[fmitem]\r\n0=stale\r\n"_ba));
    // genres stays empty, so FMPopupMenu is written as Count=-1 with no keys.
    PopupGenreConfig popup;
    popup.aaGenres = QStringList{u"A1"_s};
    popup.pmFavorite = true;
    popup.pmHistory = true;
    // Both flags are written as 1.
    TGenreCatalog::write(ini, {}, {u"A1"_s, u"A2"_s}, popup);

    QCOMPARE(ini.toBytes(), "[Item]\r\nCount=0\r\n0=old\r\n"
                            "[Other]\r\nk=v\r\n"
                            "[FMItem]\r\nCount=-1\r\n"
                            "[AAItem]\r\nCount=1\r\n0=A1\r\n1=A2\r\n"
                            "[FMPopupMenu]\r\nCount=-1\r\n"
                            "[AAPopupMenu]\r\nCount=0\r\n0=A1\r\n"
                            "[FavPopupMenu]\r\nPmFavorite=1\r\n"
                            "[HisPopupMenu]\r\nPmHistory=1\r\n"_ba);
}

void TestGenreCatalog::ownFormRoundTripsByteForByte()
{
    // ゾ is 83 5D and ソ 83 5C: bytes that would end a header or escape a character if the file
    // were handled byte by byte.
    const QByteArray bytes = "[Item]\r\nCount=0\r\n0=old\r\n"
                             "[FMItem]\r\nCount=1\r\n0=\x83\x5d]\r\n1=[\x83\x5c]\r\n"
                             "[AAItem]\r\nCount=0\r\n0=\x83\x5d\r\n"
                             "[FMPopupMenu]\r\nCount=0\r\n0=[\x83\x5c]\r\n"
                             "[AAPopupMenu]\r\nCount=-1\r\n"
                             "[FavPopupMenu]\r\nPmFavorite=0\r\n"
                             "[HisPopupMenu]\r\nPmHistory=1\r\n"_ba;
    // The file is already in the form write produces, so a read followed by a write must give back
    // the same bytes.
    const QString path = writeFile(m_dir, bytes);
    IniFile ini(path);
    const GenreListSection fm = TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem);
    const GenreListSection aa = TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem);
    const PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
    // Each of those byte pairs decodes as one character, so the brackets beside them stay part of
    // the names.
    QCOMPARE(fm.names, (QStringList{u"ゾ]"_s, u"[ソ]"_s}));
    QCOMPARE(aa.names, QStringList{u"ゾ"_s});

    TGenreCatalog::write(ini, fm.names, aa.names, popup);
    QCOMPARE(ini.save(), std::nullopt);
    QCOMPARE(readFile(path), bytes);
}

void TestGenreCatalog::namesSurviveWriteAndReload_data()
{
    QTest::addColumn<QStringList>("names");

    // Names must read back unchanged, both CP932 ones next to brackets and ones CP932 cannot
    // encode.
    QTest::newRow("code page 932") << QStringList{u"ゾ"_s, u"表]"_s, u"[ゼ"_s, u"顔文字"_s};
    QTest::newRow("outside code page 932") << QStringList{u"(づ｡◕‿‿◕｡)づ"_s, u"ソ"_s};
}

void TestGenreCatalog::namesSurviveWriteAndReload()
{
    QFETCH(QStringList, names);

    // An unrelated [Window] section is checked after the reload, so write must keep it intact.
    const QString path = writeFile(m_dir, "[Window]\r\nWidth=1\r\n"_ba);
    {
        IniFile ini(path);
        PopupGenreConfig popup;
        popup.genres = names;
        TGenreCatalog::write(ini, names, names, popup);
        QCOMPARE(ini.save(), std::nullopt);
    }
    const IniFile ini(path);
    QCOMPARE(TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem).names, names);
    QCOMPARE(TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem).names, names);
    QCOMPARE(TGenreCatalog::readPopupSections(ini).genres, names);
    QCOMPARE(ini.readInteger(u"Window", u"Width", 0), 1);
}

void TestGenreCatalog::safeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    // ソ, whose CP932 form ends in byte 5C, is allowed, as are dots inside a name and a leading
    // dot.
    QTest::newRow("plain") << u"顔文字"_s << true;
    QTest::newRow("trail byte 5C") << u"ソ表"_s << true;
    QTest::newRow("kaomoji") << u"(づ｡◕‿‿◕｡)づ"_s << true;
    QTest::newRow("dots inside") << u"a..b"_s << true;
    QTest::newRow("leading dot") << u".hidden"_s << true;
    // Empty names, . and .., and names containing NUL are refused.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("NUL") << u"a\0b"_s << false;
    // Each forbidden character gets a row named after it, with the character placed between a and
    // b.
    const QString forbidden = u"/\\:*?\"<>|"_s;
    for (const QChar c : forbidden)
        QTest::addRow("'%c'", c.toLatin1()) << (u"a"_s + c + u"b"_s) << false;
}

void TestGenreCatalog::safeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(hanapot::isSafeFileName(name), safe);
}

QTEST_APPLESS_MAIN(TestGenreCatalog)
#include "tst_genrecatalog.moc"
