#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/datapaths.h"
#include "core/listfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::ListFileContent;
using hanapot::TextEncoding;
using hanapot::test::FakeMessages;
using hanapot::test::readFile;
using hanapot::test::writeFile;

class TestListFile final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void writesCrLfAfterEveryItem_data();
    void writesCrLfAfterEveryItem();
    void ownFormRoundTripsByteForByte_data();
    void ownFormRoundTripsByteForByte();
    void loadReportsMissingAndUnreadable();
    void saveReplacesAtomically();
    void saveFailureLeavesOldFile();
    void saveKaomojiList();
    void saveAATitleList();
    void unsafeNamesGiveNoPath_data();
    void unsafeNamesGiveNoPath();
    void deletePaths();
    void portableWhenDataIsBesideTheProgram();
};

void TestListFile::parses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("no final break") << "a\r\nb"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("final break adds no item") << "a\r\nb\r\n"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty line is an item") << "a\n\nb"_ba << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("lone CR") << "a\rb"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF CR is two breaks") << "a\n\rb"_ba << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("only a break") << "\r\n"_ba << QStringList{u""_s};
    QTest::newRow("NUL ends the content") << "a\r\nb\0c\r\nd"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blanks are kept")
        << "  (^_^)  \r\n\t"_ba << QStringList{u"  (^_^)  "_s, u"\t"_s};
    QTest::newRow("duplicates are kept") << "x\r\nx\r\n"_ba << QStringList{u"x"_s, u"x"_s};
    QTest::newRow("shift-jis") << "\x83\x5c\r\n\x95\x5c"_ba << QStringList{u"ソ"_s, u"表"_s};
    QTest::newRow("byte order mark belongs to the first item")
        << "\xef\xbb\xbf\xe9\xa1\x94\r\n"_ba << QStringList{u"\uFEFF顔"_s};
}

void TestListFile::parses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QCOMPARE(hanapot::parseListFile(bytes).items, items);
}

void TestListFile::writesCrLfAfterEveryItem_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list is 0 bytes") << QStringList() << QByteArray();
    QTest::newRow("one empty item") << QStringList{u""_s} << "\r\n"_ba;
    QTest::newRow("items") << QStringList{u"a"_s, u" b "_s} << "a\r\n b \r\n"_ba;
    QTest::newRow("shift-jis") << QStringList{u"(´・ω・｀)"_s}
                               << "(\x81\x4c\x81\x45\x83\xd6\x81\x45\x81\x4d)\r\n"_ba;
    QTest::newRow("outside code page 932 as utf-8")
        << QStringList{u"ソ"_s, u"(づ｡◕‿‿◕｡)づ"_s} << u"ソ\r\n(づ｡◕‿‿◕｡)づ\r\n"_s.toUtf8();
}

void TestListFile::writesCrLfAfterEveryItem()
{
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    QCOMPARE(hanapot::formatListFile({items, TextEncoding::Cp932}), bytes);
}

void TestListFile::ownFormRoundTripsByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("shift-jis") << "\x83\x5c\r\n \x95\x5c \r\n\r\n"_ba;
    QTest::newRow("utf-8") << u"(づ｡◕‿‿◕｡)づ\r\nソ\r\n"_s.toUtf8();
    QTest::newRow("bytes of no character") << "\x80\x83\r\n\xfa\x5c\xed\x40\r\n\xff\r\n"_ba;
}

void TestListFile::ownFormRoundTripsByteForByte()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"genre.txt"_s);
    QVERIFY(writeFile(path, bytes));
    const hanapot::ListLoadResult loaded = hanapot::loadListFile(path);
    QCOMPARE(loaded.status, hanapot::ListLoadResult::Status::Ok);
    QVERIFY(!hanapot::saveListFile(path, loaded.content));
    QCOMPARE(readFile(path), bytes);
}

void TestListFile::loadReportsMissingAndUnreadable()
{
    QTemporaryDir dir;
    QCOMPARE(hanapot::loadListFile(dir.filePath(u"none.txt"_s)).status,
             hanapot::ListLoadResult::Status::Missing);
    // A folder where a file is expected cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(u"folder.txt"_s));
    const auto loaded = hanapot::loadListFile(dir.filePath(u"folder.txt"_s));
    QCOMPARE(loaded.status, hanapot::ListLoadResult::Status::Unreadable);
    QVERIFY(loaded.error.contains(u"folder.txt"_s));
}

void TestListFile::saveReplacesAtomically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"お気に入り.txt"_s);
    QVERIFY(writeFile(path, "old\r\n"_ba));
    QVERIFY(!hanapot::saveListFile(path, {{u"new"_s}, TextEncoding::Cp932}));
    QCOMPARE(readFile(path), "new\r\n"_ba);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"お気に入り.txt"_s});
}

void TestListFile::saveFailureLeavesOldFile()
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(u"gone/list.txt"_s);
    QCOMPARE(hanapot::saveListFile(missingFolder, {{u"new"_s}, TextEncoding::Cp932}),
             std::optional<QString>(missingFolder + u" に書き込めません"_s));

    // Something that is not a file stands at the path: the write fails and it stays as it was.
    const QString blocked = dir.filePath(u"blocked.txt"_s);
    QVERIFY(QDir().mkpath(blocked + u"/inside"_s));
    QVERIFY(hanapot::saveListFile(blocked, {{u"new"_s}, TextEncoding::Cp932}));
    QVERIFY(QFileInfo(blocked + u"/inside"_s).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestListFile::saveKaomojiList()
{
    QTemporaryDir dir;
    const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    const ListFileContent list{{u"(^_^)"_s}, TextEncoding::Cp932};

    FakeMessages messages;
    QVERIFY(!hanapot::SaveKaomojiList(paths, u"顔"_s, list, messages));
    QCOMPARE(messages.texts(), QStringList{u"「FaceMark」 フォルダが見つかりません。"_s});
    QCOMPARE(messages.shown.first().icon, hanapot::UserMessages::Icon::Warning);
    QCOMPARE(messages.shown.first().caption, u"Hanapot"_s);

    QVERIFY(QDir().mkpath(paths.FaceMarkDir));
    messages.shown.clear();
    QVERIFY(hanapot::SaveKaomojiList(paths, u"顔"_s, list, messages));
    QCOMPARE(readFile(paths.FaceMarkDir + u"顔.txt"_s), "(^_^)\r\n"_ba);
    // With no genre selected there is no file to write, and nothing to say.
    QVERIFY(!hanapot::SaveKaomojiList(paths, QString(), list, messages));
    QVERIFY(!QFile::exists(paths.FaceMarkDir + u".txt"_s));
    QVERIFY(messages.shown.isEmpty());
}

void TestListFile::saveAATitleList()
{
    QTemporaryDir dir;
    const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    const ListFileContent titles{{u"ねこ"_s}, TextEncoding::Cp932};

    FakeMessages messages;
    QVERIFY(!hanapot::SaveAATitleList(paths, u"動物"_s, titles, messages));
    QCOMPARE(messages.texts(), QStringList{u"「動物」 フォルダが見つかりません。"_s});

    QVERIFY(QDir().mkpath(paths.AADir + u"動物"_s));
    QVERIFY(hanapot::SaveAATitleList(paths, u"動物"_s, titles, messages));
    QCOMPARE(readFile(paths.AADir + u"動物/動物.lst"_s), "\x82\xcb\x82\xb1\r\n"_ba);
}

void TestListFile::unsafeNamesGiveNoPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain") << u"顔文字"_s << true;
    QTest::newRow("trail byte 5C") << u"ソ表"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("separator") << u"../../etc/passwd"_s << false;
    QTest::newRow("NUL") << u"a\0b"_s << false;
}

void TestListFile::unsafeNamesGiveNoPath()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    const auto paths = hanapot::TDataPaths::fromAppDir(u"/data"_s, u"hanapot"_s);
    QCOMPARE(paths.kaomojiFile(name).has_value(), safe);
    QCOMPARE(paths.aaTitleListFile(name).has_value(), safe);
    QCOMPARE(paths.aaEntryFile(u"g"_s, name).has_value(), safe);
}

void TestListFile::deletePaths()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"AA/動物"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + u"/ねこ.txt"_s, "x"_ba));
    const QString file = dir.filePath(u"single.txt"_s);
    QVERIFY(writeFile(file, "x"_ba));

    QVERIFY(hanapot::DeletePaths({folder, file}).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo::exists(dir.filePath(u"AA"_s)));
}

void TestListFile::portableWhenDataIsBesideTheProgram()
{
    QTemporaryDir program;
    QTemporaryDir user;
    // No Data folder beside the program: an installed program keeps the data in the user's folder.
    QCOMPARE(hanapot::TDataPaths::chooseAppDir(program.path(), user.path()).appDir,
             user.path() + u'/');
    // A file named Data is not a data folder.
    QVERIFY(writeFile(program.filePath(u"Data"_s), "x"_ba));
    QCOMPARE(hanapot::TDataPaths::chooseAppDir(program.path(), user.path()).appDir,
             user.path() + u'/');
    QVERIFY(QFile::remove(program.filePath(u"Data"_s)));
    QVERIFY(QDir(program.path()).mkdir(u"Data"_s));
    QCOMPARE(hanapot::TDataPaths::chooseAppDir(program.path(), user.path()).appDir,
             program.path() + u'/');

    const auto paths = hanapot::TDataPaths::fromAppDir(program.path(), u"hanapot"_s);
    QCOMPARE(paths.SettingsFile, program.path() + u"/hanapot.ini"_s);
    QCOMPARE(paths.GenreListFile(), program.path() + u"/GenreList.ini"_s);
    QCOMPARE(paths.OtherDir, program.path() + u"/Data/Other/"_s);
}

QTEST_APPLESS_MAIN(TestListFile)
#include "tst_listfile.moc"
