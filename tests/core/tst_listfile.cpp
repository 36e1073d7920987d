#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/datapaths.h"
#include "core/listfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::ListFileContent;
using hanapot::TextEncoding;
using hanapot::test::FakeMessages;
using hanapot::test::FileStamp;
using hanapot::test::readFile;
using hanapot::test::stampOf;
using hanapot::test::writeFile;
using Status = hanapot::ListLoadResult::Status;

namespace {

// Runs `write()` in a child process whose files may not grow beyond `limit` bytes, as on a full
// disk: the write fails with EFBIG (SIGXFSZ is ignored) wherever it happens to fail. Returns the
// error text the writer gave, or "written" when it claimed success.
template <typename Write> QString writeWithFileSizeLimit(rlim_t limit, Write write)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return u"no pipe"_s;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        const std::optional<QString> error = write();
        const QByteArray answer = error ? error->toUtf8() : "written"_ba;
        const bool sent = ::write(pipeFds[1], answer.constData(),
                                  static_cast<size_t>(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return u"the child failed"_s;
    return QString::fromUtf8(answer);
}

// On a disk that takes at most `limit` bytes per file, `write()` must fail with the error for the
// file at `path` (which holds an old list) and leave that file as it was, with nothing beside it;
// without the limit it goes through. The caller checks what it wrote.
template <typename Write> void fullDiskKeepsOldFile(const QString &path, rlim_t limit, Write write)
{
    const QByteArray old = "old\r\nitems\r\n"_ba;
    QVERIFY(writeFile(path, old));
    QCOMPARE(writeWithFileSizeLimit(limit, write), path + u" に書き込めません"_s);
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});

    QCOMPARE(writeWithFileSizeLimit(RLIM_INFINITY, write), u"written"_s);
}

// A list long enough to be read and written in many pieces (about 600 KB in code page 932).
QStringList longList()
{
    QStringList items;
    for (int i = 0; i < 20'000; ++i)
        items.append(u"(´・ω・`)ノ"_s + QString::number(i) + u" ｷﾀ━(ﾟ∀ﾟ)━!"_s);
    return items;
}

// The item whose line in `bytes` holds byte `offset`.
int itemAtByte(const QByteArray &bytes, qsizetype offset)
{
    return static_cast<int>(bytes.first(offset).count("\r\n"));
}

} // namespace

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
    void mixedEncodingsReadBackAsShown_data();
    void mixedEncodingsReadBackAsShown();
    void unchangedListIsNotRewritten_data();
    void unchangedListIsNotRewritten();
    void changedListKeepsTheOtherItemsBytes();
    void identicalDataIsNotWritten();
    void longListSavesWhatChanged_data();
    void longListSavesWhatChanged();
    void saveFromTheFilesBytesWritesTheListsForm_data();
    void saveFromTheFilesBytesWritesTheListsForm();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void failedListSaveLeavesOldFile_data();
    void failedListSaveLeavesOldFile();
    void longestFileNameSaves();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void sizeLimit();
    void nonFilesAreNeverReplaced_data();
    void nonFilesAreNeverReplaced();
    void deletePathsStaysInsideTheDataFolders_data();
    void deletePathsStaysInsideTheDataFolders();
    void deletePathsDeletesFoldersWhole();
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

void TestListFile::mixedEncodingsReadBackAsShown_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("removed"); // -1: none
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<TextEncoding>("written");
    QTest::addColumn<QByteArray>("kept"); // bytes the written file must hold

    const QString kaomoji = u"(◕‿◕)"_s;
    QTest::newRow("cp932, a cp932 item added")
        << "(\x81\x4c\x81\x45\x83\xd6)\r\n"_ba << QStringList{u"ソ"_s} << -1
        << QStringList{u"(´・ω)"_s, u"ソ"_s} << TextEncoding::Cp932
        << "(\x81\x4c\x81\x45\x83\xd6)\r\n\x83\x5c\r\n"_ba;
    QTest::newRow("cp932 with an undecodable pair, a cp932 item added")
        << "x\x85\x40y\r\n\x83\x5c\r\n"_ba << QStringList{u"ア"_s} << -1
        << QStringList{u"x\uFFFD@y"_s, u"ソ"_s, u"ア"_s} << TextEncoding::Cp932
        << "x\x85\x40y\r\n\x83\x5c\r\n\x83\x41\r\n"_ba;
    QTest::newRow("cp932 with an undecodable pair, an item outside cp932 added")
        << "x\x85\x40y\r\n\x83\x5c\r\n"_ba << QStringList{kaomoji} << -1
        << QStringList{u"x\uFFFD@y"_s, u"ソ"_s, kaomoji} << TextEncoding::Utf8
        << (u"x\uFFFD@y\r\nソ\r\n"_s + kaomoji + u"\r\n"_s).toUtf8();
    QTest::newRow("undecodable single bytes, an item outside cp932 added")
        << "\xb6\x80\xa0\xfd\xfe\xff\r\nabc\x83\r\n"_ba << QStringList{u"🙂"_s} << -1
        << QStringList{u"ｶ\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s, u"abc\uFFFD"_s, u"🙂"_s}
        << TextEncoding::Utf8 << u"abc\uFFFD\r\n🙂\r\n"_s.toUtf8();
    QTest::newRow("second codes, a cp932 item added")
        << "\xed\x40\xfa\x58\r\n\x87\x90\r\n"_ba << QStringList{u"纊"_s} << -1
        << QStringList{u"纊㈱"_s, u"≒"_s, u"纊"_s} << TextEncoding::Cp932
        << "\xed\x40\xfa\x58\r\n\x87\x90\r\n\xfa\x5c\r\n"_ba;
    QTest::newRow("second codes, an item outside cp932 added")
        << "\xed\x40\xfa\x58\r\n"_ba << QStringList{kaomoji} << -1
        << QStringList{u"纊㈱"_s, kaomoji} << TextEncoding::Utf8
        << (u"纊㈱\r\n"_s + kaomoji + u"\r\n"_s).toUtf8();
    QTest::newRow("utf-8, a cp932 item added")
        << (kaomoji + u"\r\n"_s).toUtf8() << QStringList{u"ソ"_s} << -1
        << QStringList{kaomoji, u"ソ"_s} << TextEncoding::Utf8
        << (kaomoji + u"\r\nソ\r\n"_s).toUtf8();
    QTest::newRow("utf-8, the item outside cp932 removed")
        << (u"ソ\r\n"_s + kaomoji + u"\r\n"_s).toUtf8() << QStringList() << 1
        << QStringList{u"ソ"_s} << TextEncoding::Utf8 << u"ソ\r\n"_s.toUtf8();
    // E3 81 83 5C is 縺 and ソ in code page 932 but reads as valid UTF-8 once the lone lead byte
    // that made the file code page 932 is gone.
    QTest::newRow("cp932 left looking like utf-8")
        << "\xe3\x81\x83\x5c\r\n\x83\r\n"_ba << QStringList() << 1 << QStringList{u"縺ソ"_s}
        << TextEncoding::Utf8 << u"縺ソ\r\n"_s.toUtf8();
    QTest::newRow("ascii, an item outside cp932 added")
        << "(^_^)\r\n"_ba << QStringList{kaomoji} << -1 << QStringList{u"(^_^)"_s, kaomoji}
        << TextEncoding::Utf8 << (u"(^_^)\r\n"_s + kaomoji + u"\r\n"_s).toUtf8();
}

void TestListFile::mixedEncodingsReadBackAsShown()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, added);
    QFETCH(int, removed);
    QFETCH(QStringList, shown);
    QFETCH(TextEncoding, written);
    QFETCH(QByteArray, kept);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"お気に入り.txt"_s);
    QVERIFY(writeFile(path, file));
    hanapot::ListLoadResult loaded = hanapot::loadListFile(path);
    QCOMPARE(loaded.status, Status::Ok);
    ListFileContent &list = loaded.content;
    if (removed >= 0) {
        list.items.removeAt(removed);
        if (!list.itemBytes.isEmpty())
            list.itemBytes.removeAt(removed);
    }
    list.items += added; // new items have no bytes of their own
    QCOMPARE(list.items, shown);

    TextEncoding used = TextEncoding::Cp932;
    const QByteArray bytes = hanapot::formatListFile(list, &used);
    QCOMPARE(used, written);
    QVERIFY2(bytes.contains(kept), bytes.toHex(' ').constData());
    QVERIFY(!hanapot::saveListFile(path, list));
    QCOMPARE(readFile(path), bytes);
    // Restart after restart, the items read back as they were shown and are written the same.
    for (int restart = 0; restart < 3; ++restart) {
        const hanapot::ListLoadResult again = hanapot::loadListFile(path);
        QCOMPARE(again.status, Status::Ok);
        QCOMPARE(again.content.items, shown);
        QCOMPARE(again.content.encoding, written);
        QCOMPARE(hanapot::formatListFile(again.content), bytes);
        QVERIFY(!hanapot::saveListFile(path, again.content));
        QCOMPARE(readFile(path), bytes);
    }
}

void TestListFile::unchangedListIsNotRewritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    // Each of these reads as its items but is not what a save writes: a rewrite would show.
    QTest::newRow("LF breaks and second codes")
        << "\xed\x40\n\x87\x90\nx\n"_ba << QStringList{u"纊"_s, u"≒"_s, u"x"_s};
    QTest::newRow("CR breaks, no final break")
        << "a\rb\rc"_ba << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("mixed breaks") << "a\r\nb\nc\r\rd\n"_ba
                                  << QStringList{u"a"_s, u"b"_s, u"c"_s, QString(), u"d"_s};
    QTest::newRow("empty lines first") << "\n\r\nx"_ba << QStringList{QString(), QString(), u"x"_s};
    QTest::newRow("text after a NUL") << "a\r\nb\r\n\0c\r\n"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("UTF-8 with LF")
        << "\xe3\x81\x8b\xe3\x81\x8a\nx\n"_ba << QStringList{u"かお"_s, u"x"_s};
}

void TestListFile::unchangedListIsNotRewritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"お気に入り.txt"_s);
    QVERIFY(writeFile(path, bytes));
    const FileStamp before = stampOf(path);
    const hanapot::ListLoadResult loaded = hanapot::loadListFile(path);
    QCOMPARE(loaded.content.items, items);

    QVERIFY(!hanapot::saveListFile(path, loaded.content));
    // The same items made afresh, with none of the file's bytes, are not a change either.
    QVERIFY(!hanapot::saveListFile(path, {loaded.content.items, loaded.content.encoding}));
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(stampOf(path), before);
}

void TestListFile::changedListKeepsTheOtherItemsBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"履歴.txt"_s);
    QVERIFY(writeFile(path, "\xed\x40\nx\x85\x40y\n\x87\x90\nold\n"_ba));
    ListFileContent list = hanapot::loadListFile(path).content;
    list.items[3] = u"new"_s;
    list.itemBytes[3].clear();
    list.items.move(0, 2);
    list.itemBytes.move(0, 2);

    QVERIFY(!hanapot::saveListFile(path, list));
    QCOMPARE(readFile(path), "x\x85\x40y\r\n\x87\x90\r\n\xed\x40\r\nnew\r\n"_ba);
}

void TestListFile::identicalDataIsNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hanapot.ini"_s);
    QVERIFY(writeFile(path, "[Window]\r\nTop=1\r\n"_ba));
    const FileStamp before = stampOf(path);
    QVERIFY(!hanapot::writeFileAtomically(path, "[Window]\r\nTop=1\r\n"_ba));
    QCOMPARE(stampOf(path), before);
    QVERIFY(!hanapot::writeFileAtomically(path, "[Window]\r\nTop=2\r\n"_ba));
    QVERIFY(stampOf(path) != before);
    QCOMPARE(readFile(path), "[Window]\r\nTop=2\r\n"_ba);
}

void TestListFile::longListSavesWhatChanged_data()
{
    // The file on disk, then the list saved over it; `rewritten`: whether the file must change.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("rewritten");

    const QStringList items = longList();
    const QByteArray file = hanapot::formatListFile({items});
    const int atMark = itemAtByte(file, 64 * 1024); // where a reader's first buffer ends
    auto edited = [&items](int at) {
        QStringList changed = items;
        changed[at] += u"!"_s;
        return changed;
    };
    QTest::newRow("unchanged") << file << items << false;
    QTest::newRow("first item edited") << file << edited(0) << true;
    QTest::newRow("item across the 64 KiB mark edited") << file << edited(atMark) << true;
    QTest::newRow("item after the 64 KiB mark edited") << file << edited(atMark + 1) << true;
    QTest::newRow("last item edited") << file << edited(static_cast<int>(items.size()) - 1) << true;
    QStringList swapped = items;
    swapped.swapItemsAt(10'000, 10'001);
    QTest::newRow("two items swapped") << file << swapped << true;
    QTest::newRow("item added at the end") << file << items + QStringList{u"新"_s} << true;
    QTest::newRow("item added at the top") << file << QStringList{u"新"_s} + items << true;
    QTest::newRow("last item removed") << file << items.mid(0, items.size() - 1) << true;
    QStringList outside = items;
    outside.insert(15'000, u"(◕‿◕)"_s);
    QTest::newRow("item outside code page 932 added") << file << outside << true;
    // Only the write, well past the first change, finds the item with no code page 932 form.
    QStringList outsideLater = edited(10);
    outsideLater.insert(15'000, u"(◕‿◕)"_s);
    QTest::newRow("item edited, one outside code page 932 further down")
        << file << outsideLater << true;
    const QByteArray utf8 = hanapot::formatListFile({outside, TextEncoding::Utf8});
    QTest::newRow("UTF-8 file, unchanged") << utf8 << outside << false;
    QStringList outsideEdited = outside;
    outsideEdited[12'345] += u"!"_s;
    QTest::newRow("UTF-8 file, an item edited") << utf8 << outsideEdited << true;

    // Line breaks of the file's own deep inside it: the same items are no change, others are.
    // And a CR LF cut in two where a reader's first buffer ends, ahead of such a break.
    auto withOwnBreak = [](QByteArray bytes) {
        bytes.remove(bytes.indexOf("\r\n", 300'000), 1); // that one line ends in LF alone
        return bytes;
    };
    QStringList padded = items;
    padded[0] += QString(64 * 1024 - 1 - file.lastIndexOf("\r\n", 64 * 1024 - 1), u'x');
    const QByteArray cutBreak = withOwnBreak(hanapot::formatListFile({padded}));
    QCOMPARE(cutBreak.mid(64 * 1024 - 1, 2), "\r\n"_ba);
    QTest::newRow("line break across the 64 KiB mark, unchanged") << cutBreak << padded << false;
    QStringList paddedEdited = padded;
    paddedEdited[itemAtByte(cutBreak, 64 * 1024 + 1)] += u"!"_s;
    QTest::newRow("line break across the 64 KiB mark, the next item edited")
        << cutBreak << paddedEdited << true;

    const QByteArray ownBreaks = withOwnBreak(file);
    QTest::newRow("own line break, unchanged") << ownBreaks << items << false;
    QTest::newRow("own line break, an item before it edited") << ownBreaks << edited(5) << true;
    QTest::newRow("own line break, an item after it edited")
        << ownBreaks << edited(static_cast<int>(items.size()) - 2) << true;
}

// A long list is compared with its file and written a piece at a time: whatever changed, and
// wherever it sits beside the pieces, the file ends up as the list's own form, and a file that
// already reads as the list is not touched.
void TestListFile::longListSavesWhatChanged()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    QFETCH(bool, rewritten);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"お気に入り.txt"_s);
    QVERIFY(writeFile(path, file));
    const FileStamp before = stampOf(path);
    const ListFileContent list{items, hanapot::loadListFile(path).content.encoding};

    QCOMPARE(hanapot::saveListFile(path, list), std::nullopt);
    QCOMPARE(stampOf(path) != before, rewritten);
    QCOMPARE(readFile(path), rewritten ? hanapot::formatListFile(list) : file);
    QCOMPARE(hanapot::loadListFile(path).content.items, items);
}

void TestListFile::saveFromTheFilesBytesWritesTheListsForm_data()
{
    // The file as the save found it (it reads as its items), then the list saved over it.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");

    const QByteArray crLf = "\xed\x40\r\nx\x85\x40y\r\n\x87\x90\r\nold\r\nlast\r\n"_ba;
    const QStringList crLfItems = hanapot::parseListFile(crLf).items;
    auto without = [](QStringList items, int at) {
        items.removeAt(at);
        return items;
    };
    auto with = [](QStringList items, int at, const QString &item) {
        items.insert(at, item);
        return items;
    };
    auto moved = [](QStringList items, int from, int to) {
        items.move(from, to);
        return items;
    };
    QTest::newRow("CR LF, one removed") << crLf << without(crLfItems, 2);
    QTest::newRow("CR LF, the first removed") << crLf << without(crLfItems, 0);
    QTest::newRow("CR LF, the last removed") << crLf << without(crLfItems, 4);
    QTest::newRow("CR LF, one added") << crLf << with(crLfItems, 3, u"新"_s);
    QTest::newRow("CR LF, one added at the end") << crLf << with(crLfItems, 5, u"新"_s);
    QTest::newRow("CR LF, one moved") << crLf << moved(crLfItems, 1, 3);
    QTest::newRow("CR LF, all removed") << crLf << QStringList{};
    QTest::newRow("CR LF, an item of no code page 932 form")
        << crLf << with(crLfItems, 2, u"\U0001F600"_s);
    // What stays would read as UTF-8 once the item that made it code page 932 is gone.
    QTest::newRow("half-width katakana that look like UTF-8")
        << "\xc3\xa9\r\n\xb1\r\n"_ba << QStringList{u"ﾃｩ"_s};
    QTest::newRow("LF breaks") << "a\nb\nc\n"_ba << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("a CR alone in the kept lines")
        << "a\r\nb\rc\r\nd\r\n"_ba << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("no final break") << "a\r\nb\r\nc"_ba << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("empty lines") << "\r\na\r\n\r\nb\r\n"_ba
                                 << QStringList{QString(), u"a"_s, QString(), u"x"_s, u"b"_s};
    QTest::newRow("text after a NUL")
        << "a\r\nb\r\n\0c\r\n"_ba << QStringList{u"a"_s, u"x"_s, u"b"_s};
    QTest::newRow("UTF-8 with a byte order mark")
        << "\xef\xbb\xbf\xe3\x81\x8b\r\n\xe3\x81\x8a\r\nx\r\n"_ba
        << QStringList{u"\uFEFFか"_s, u"x"_s};
}

// A save told what the file held, bytes and all, writes its unchanged lines from those bytes:
// whatever the file looked like, the result is the list's own form, as a save that encodes every
// item writes it.
void TestListFile::saveFromTheFilesBytesWritesTheListsForm()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"履歴.txt"_s);
    QVERIFY(writeFile(path, file));
    const ListFileContent found = hanapot::loadListFile(path).content;
    // The list's items keep their own bytes, as a list does through its commands.
    ListFileContent list{items, found.encoding, {}, found.rest};
    QList<bool> taken(found.items.size(), false);
    for (const QString &item : items) {
        const qsizetype at = found.items.indexOf(item);
        const bool own = at >= 0 && at < found.itemBytes.size() && !taken[at];
        list.itemBytes.append(own ? found.itemBytes[at] : QByteArray());
        if (at >= 0)
            taken[at] = true;
    }

    hanapot::ListFileSave save{found.items, file};
    QCOMPARE(hanapot::saveListFile(path, list, save), std::nullopt);
    QCOMPARE(readFile(path), hanapot::formatListFile(list));
    QCOMPARE(hanapot::loadListFile(path).content.items, items);
    QVERIFY(save.written.has_value());
}

void TestListFile::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("limit");

    // Small data waits in the writer's buffer and fails when it is flushed; large data fails in
    // the middle of the write itself.
    QTest::newRow("fails at the flush") << QByteArray(200, 'n') << 64;
    QTest::newRow("fails part-way through the write") << QByteArray(1 << 20, 'n') << 4096;
    QTest::newRow("no room at all") << QByteArray(10, 'n') << 0;
}

void TestListFile::failedWriteLeavesOldFile()
{
    QFETCH(QByteArray, data);
    QFETCH(int, limit);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"履歴.txt"_s);
    fullDiskKeepsOldFile(path, static_cast<rlim_t>(limit),
                         [&] { return hanapot::writeFileAtomically(path, data); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readFile(path), data);
}

void TestListFile::failedListSaveLeavesOldFile_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<qint64>("limit");

    const QStringList items = longList();
    QTest::newRow("a long list") << items << qint64{100'000};
    // The write in the file's code page 932 stops at the item that has no form in it, and the
    // list is written as UTF-8 instead. A disk with room for the first part but not for the whole
    // UTF-8 file must not be left holding that part.
    QStringList outside = items;
    outside.insert(15'000, u"(◕‿◕)"_s);
    const auto part = hanapot::formatListFile({items.mid(0, 15'000)}).size();
    const auto whole = hanapot::formatListFile({outside}).size();
    QVERIFY(part < whole);
    QTest::newRow("a list that needs UTF-8 from its 15,000th item")
        << outside << (part + whole) / 2;
}

// A long list fails part-way through its write, as on a full disk: the old file stays whole and
// the error is told.
void TestListFile::failedListSaveLeavesOldFile()
{
    QFETCH(QStringList, items);
    QFETCH(qint64, limit);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"履歴.txt"_s);
    const ListFileContent list{items};
    fullDiskKeepsOldFile(path, static_cast<rlim_t>(limit),
                         [&] { return hanapot::saveListFile(path, list); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(hanapot::loadListFile(path).content.items, list.items);
}

// A file whose name takes all the bytes a name may have is written like any other: the
// temporary file beside it must not need a longer name.
void TestListFile::longestFileNameSaves()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QString(251, u'g') + u".txt"_s);
    const QString other = dir.filePath(QString(83, u'顔') + u".lst"_s); // 253 bytes
    QVERIFY(writeFile(list, "old\r\n"_ba));

    QCOMPARE(hanapot::saveListFile(list, {{u"new"_s}}), std::nullopt);
    QCOMPARE(hanapot::writeFileAtomically(other, "x\r\n"_ba), std::nullopt);
    QCOMPARE(readFile(list), "new\r\n"_ba);
    QCOMPARE(readFile(other), "x\r\n"_ba);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestListFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("link to an endless device") << u"zero"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("larger than the limit") << u"huge"_s;
}

void TestListFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"お気に入り.txt"_s);
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo"_s) {
        // Nobody writes to it: opening it for reading the usual way would wait forever.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == u"zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // Sparse: it takes no room on the disk, and nothing of it may be read into memory.
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(hanapot::MaxDataFileSize + 1));
    }

    const hanapot::ListLoadResult loaded = hanapot::loadListFile(path);
    QCOMPARE(loaded.status, Status::Unreadable);
    QVERIFY(loaded.error.contains(path));
    QVERIFY(loaded.content.items.isEmpty());
}

void TestListFile::sizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    QVERIFY(writeFile(path, "0123456789"_ba));
    const hanapot::DataFileRead atLimit = hanapot::readDataFile(path, 10);
    QCOMPARE(atLimit.status, Status::Ok);
    QCOMPARE(atLimit.bytes, "0123456789"_ba);
    QCOMPARE(hanapot::readDataFile(path, 9).status, Status::Unreadable);
    QCOMPARE(hanapot::readDataFile(dir.filePath(u"none.txt"_s)).status, Status::Missing);
    // A link that leads nowhere is a missing file, as it would be for any file function.
    QVERIFY(QFile::link(dir.filePath(u"gone.txt"_s), dir.filePath(u"dangling.txt"_s)));
    QCOMPARE(hanapot::readDataFile(dir.filePath(u"dangling.txt"_s)).status, Status::Missing);
}

void TestListFile::nonFilesAreNeverReplaced_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("FIFO") << true;
    QTest::newRow("link to a device") << false;
}

void TestListFile::nonFilesAreNeverReplaced()
{
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ポップアップメニュー.txt"_s);
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(u"/dev/null"_s, path));

    QCOMPARE(hanapot::saveListFile(path, {{u"a"_s}, TextEncoding::Cp932}),
             std::optional<QString>(path + u" に書き込めません"_s));
    QCOMPARE(hanapot::writeFileAtomically(path, "a\r\n"_ba),
             std::optional<QString>(path + u" に書き込めません"_s));
    const QFileInfo info(path);
    if (fifo)
        QVERIFY(!info.isFile() && info.exists() && !info.isSymLink());
    else
        QCOMPARE(info.symLinkTarget(), u"/dev/null"_s);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"ポップアップメニュー.txt"_s});
}

void TestListFile::deletePathsStaysInsideTheDataFolders_data()
{
    QTest::addColumn<QString>("target"); // relative to the program's folder
    QTest::addColumn<bool>("deleted");

    QTest::newRow("AA entry") << u"Data/AA/g/entry.txt"_s << true;
    QTest::newRow("AA genre folder") << u"Data/AA/g"_s << true;
    QTest::newRow("AA genre folder with a final slash") << u"Data/AA/g/"_s << true;
    QTest::newRow("kaomoji file") << u"Data/FaceMark/顔.txt"_s << true;
    QTest::newRow("favourites") << u"Data/Other/お気に入り.txt"_s << true;
    QTest::newRow("not there") << u"Data/AA/g/none.txt"_s << true;
    QTest::newRow("a link that stays inside (the link goes)") << u"Data/AA/inside"_s << true;
    QTest::newRow("dot dot out of the data") << u"Data/AA/../../../outside/keep.txt"_s << false;
    QTest::newRow("dot dot back to a data folder") << u"Data/AA/g/.."_s << false;
    QTest::newRow("dot") << u"Data/AA/."_s << false;
    QTest::newRow("dot dot to the settings") << u"Data/AA/../../hanapot.ini"_s << false;
    QTest::newRow("a link that leads outside") << u"Data/AA/outside"_s << false;
    QTest::newRow("through a link that leads outside") << u"Data/AA/outside/keep.txt"_s << false;
    QTest::newRow("AA folder") << u"Data/AA"_s << false;
    QTest::newRow("AA folder with a final slash") << u"Data/AA/"_s << false;
    QTest::newRow("FaceMark folder") << u"Data/FaceMark"_s << false;
    QTest::newRow("Other folder") << u"Data/Other"_s << false;
    QTest::newRow("Data folder") << u"Data"_s << false;
    QTest::newRow("program folder") << u""_s << false;
    QTest::newRow("settings file") << u"hanapot.ini"_s << false;
    QTest::newRow("catalogue") << u"GenreList.ini"_s << false;
    QTest::newRow("beside the program folder") << u"../outside/keep.txt"_s << false;
    QTest::newRow("relative path") << u"relative:Data/AA/g"_s << false;
    QTest::newRow("empty path") << u"relative:"_s << false;
}

void TestListFile::deletePathsStaysInsideTheDataFolders()
{
    QFETCH(QString, target);
    QFETCH(bool, deleted);

    QTemporaryDir root;
    const QString app = root.filePath(u"app"_s);
    const auto paths = hanapot::TDataPaths::fromAppDir(app, u"hanapot"_s);
    // Everything that must survive, unless the row deletes it.
    const QStringList files{
        u"Data/AA/g/entry.txt"_s, u"Data/FaceMark/顔.txt"_s, u"Data/Other/お気に入り.txt"_s,
        u"hanapot.ini"_s,         u"GenreList.ini"_s,        u"../outside/keep.txt"_s};
    for (const QString &file : files) {
        const QString full = QDir(app).filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QVERIFY(writeFile(full, "x"_ba));
    }
    QVERIFY(QFile::link(u"g"_s, paths.AADir + u"inside"_s));
    QVERIFY(QFile::link(u"../../../outside"_s, paths.AADir + u"outside"_s));

    const QString given =
        target.startsWith(u"relative:"_s) ? target.mid(9) : QDir::cleanPath(app) + u'/' + target;
    const QFileInfo before(given);
    const bool existed = before.exists() || before.isSymLink();
    QCOMPARE(hanapot::canDeletePath(paths, given), deleted);
    const QStringList failed = hanapot::DeletePaths(paths, {given});
    QCOMPARE(failed, deleted ? QStringList() : QStringList{given});
    const QFileInfo after(given);
    QCOMPARE(after.exists() || after.isSymLink(), existed && !deleted);
    QVERIFY(QFileInfo(paths.AADir).isDir() && QFileInfo(paths.OtherDir).isDir() &&
            QFileInfo(paths.FaceMarkDir).isDir());
    // Nothing but the named entry is gone: a deleted link took nothing with it.
    for (const QString &file : files) {
        const QString full = QDir::cleanPath(QDir(app).filePath(file));
        if (!deleted || !full.startsWith(QDir::cleanPath(given)))
            QVERIFY2(QFileInfo::exists(full), qPrintable(file));
    }
}

void TestListFile::deletePathsDeletesFoldersWhole()
{
    QTemporaryDir dir;
    const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    const QString folder = paths.AADir + u"動物"_s;
    QVERIFY(QDir().mkpath(folder + u"/deeper"_s));
    QVERIFY(writeFile(folder + u"/ねこ.txt"_s, "x"_ba));
    QVERIFY(writeFile(folder + u"/deeper/いぬ.txt"_s, "x"_ba));
    const QString file = paths.FaceMarkDir + u"顔.txt"_s;
    QVERIFY(QDir().mkpath(paths.FaceMarkDir));
    QVERIFY(writeFile(file, "x"_ba));

    QVERIFY(hanapot::DeletePaths(paths, {folder, file}).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo::exists(paths.AADir));
    QVERIFY(QFileInfo::exists(paths.FaceMarkDir));
    // Asked only, never tried: these are refused whatever the data folders are.
    for (const QString &path : {u"/"_s, QDir::homePath(), QDir::cleanPath(dir.path())})
        QVERIFY2(!hanapot::canDeletePath(paths, path), qPrintable(path));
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
