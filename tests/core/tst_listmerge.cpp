#include "core/filestamp.h"
#include "core/listmerge.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::mergedItems;

namespace {

// One character per item keeps the table readable: "abc" is the list a, b, c.
QStringList items(QStringView letters)
{
    QStringList list;
    for (const QChar c : letters)
        list.append(QString(c));
    return list;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Sets the file's modification time, as a tool that keeps times does.
bool setTime(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class TestListMerge final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void merge_data();
    void merge();
    void keepsEachSidesBytes();
    void stampTellsAChangeFromTheProgramsOwnWrite();
    void contentHashIsTheSameHoweverTheBytesAreCut();
};

void TestListMerge::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged");

    QTest::newRow("nothing changed outside") << u"abc"_s << u"abxc"_s << u"abc"_s << u"abxc"_s;
    QTest::newRow("nothing changed inside") << u"abc"_s << u"abc"_s << u"cab"_s << u"cab"_s;
    QTest::newRow("both added, apart") << u"abc"_s << u"axbc"_s << u"abcy"_s << u"axbcy"_s;
    QTest::newRow("both added at the end") << u"abc"_s << u"abcx"_s << u"abcy"_s << u"abcyx"_s;
    QTest::newRow("added after a neighbour they deleted")
        << u"abc"_s << u"abxc"_s << u"ac"_s << u"axc"_s;
    QTest::newRow("added at the start") << u"abc"_s << u"xabc"_s << u"abcy"_s << u"xabcy"_s;
    QTest::newRow("added where no neighbour is left") << u"ab"_s << u"abx"_s << u"yz"_s << u"yzx"_s;
    QTest::newRow("deleted inside, added outside") << u"abc"_s << u"ac"_s << u"abcy"_s << u"acy"_s;
    QTest::newRow("deleted on both sides") << u"abc"_s << u"ac"_s << u"ac"_s << u"ac"_s;
    QTest::newRow("both deleted another") << u"abcd"_s << u"acd"_s << u"abd"_s << u"ad"_s;
    QTest::newRow("both added the same") << u"ab"_s << u"abx"_s << u"xab"_s << u"xab"_s;
    QTest::newRow("reordered outside, added inside")
        << u"abc"_s << u"abcx"_s << u"cba"_s << u"cbax"_s;
    QTest::newRow("moved inside, added outside")
        << u"abcd"_s << u"bcad"_s << u"abcdy"_s << u"bcady"_s;
    QTest::newRow("moved outside, deleted inside")
        << u"abcd"_s << u"acd"_s << u"acdb"_s << u"acd"_s;
    QTest::newRow("moved inside, deleted outside")
        << u"abcd"_s << u"acdb"_s << u"acd"_s << u"acd"_s;
    QTest::newRow("moved on both sides") << u"abcd"_s << u"bcda"_s << u"dabc"_s << u"dbca"_s;
    QTest::newRow("the same item moved on both sides")
        << u"abcde"_s << u"bcdea"_s << u"bcade"_s << u"bcade"_s;
    QTest::newRow("duplicate added inside") << u"aba"_s << u"abaa"_s << u"abay"_s << u"abaya"_s;
    QTest::newRow("one of two duplicates deleted inside")
        << u"aba"_s << u"ab"_s << u"abay"_s << u"aby"_s;
    QTest::newRow("duplicate added on both sides") << u"a"_s << u"aa"_s << u"aa"_s << u"aa"_s;
    QTest::newRow("duplicate added inside, other added outside")
        << u"a"_s << u"aa"_s << u"ab"_s << u"aba"_s;
    QTest::newRow("empty base") << u""_s << u"ab"_s << u"bc"_s << u"bca"_s;
    QTest::newRow("emptied outside") << u"abc"_s << u"abcx"_s << u""_s << u"x"_s;
    QTest::newRow("emptied inside") << u"abc"_s << u""_s << u"abcy"_s << u"y"_s;
}

void TestListMerge::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    QCOMPARE(mergedItems(items(base), items(ours), items(theirs)), items(merged));
}

void TestListMerge::keepsEachSidesBytes()
{
    // An item read from a code page 932 file with bytes of no character keeps them, on
    // either side, and an added one is encoded.
    hanapot::ListFileContent ours{
        {u"a"_s, u"o\uFFFD"_s}, hanapot::TextEncoding::Cp932, {{}, QByteArray("o\x80")}};
    hanapot::ListFileContent theirs{{u"a"_s, u"t\uFFFD"_s},
                                    hanapot::TextEncoding::Cp932,
                                    {{}, QByteArray("t\x81")},
                                    QByteArray("\0tail", 5)};
    const hanapot::ListFileContent merged = hanapot::mergeListContent({u"a"_s}, ours, theirs);
    QCOMPARE(merged.items, (QStringList{u"a"_s, u"t\uFFFD"_s, u"o\uFFFD"_s}));
    QCOMPARE(merged.itemBytes, (QList<QByteArray>{{}, QByteArray("t\x81"), QByteArray("o\x80")}));
    QCOMPARE(merged.rest, theirs.rest);
}

void TestListMerge::stampTellsAChangeFromTheProgramsOwnWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.txt"_s);
    QVERIFY(!hanapot::FileStamp::of(path).exists);
    QVERIFY(hanapot::FileStamp::of(path).matches(path));

    QVERIFY(writeBytes(path, "ab\r\n"));
    QVERIFY(setTime(path, 1'000'000'000));
    const hanapot::FileStamp stamp = hanapot::FileStamp::withContent(path, "ab\r\n");
    QVERIFY(stamp.matches(path));
    // The same size and the same time: only the content tells.
    QVERIFY(writeBytes(path, "cd\r\n"));
    QVERIFY(setTime(path, 1'000'000'000));
    QVERIFY(!stamp.matches(path));
    // Put back as it was through another file: a new inode and time, but no change.
    QVERIFY(writeBytes(path + u".new"_s, "ab\r\n"));
    QVERIFY(QFile::remove(path) && QFile::rename(path + u".new"_s, path));
    QVERIFY(stamp.matches(path));
    QVERIFY(QFile::remove(path));
    QVERIFY(!stamp.matches(path));
}

// A long file is hashed a piece at a time as it is read or written, and checked against a hash
// of the whole: every cut must give the hash of the whole, which is XXH64's.
void TestListMerge::contentHashIsTheSameHoweverTheBytesAreCut()
{
    QCOMPARE(hanapot::FileStamp::hashOf({}).toHex(), "99e9d85137db46ef"_ba);
    QCOMPARE(hanapot::FileStamp::hashOf("abc").toHex(), "990977adf52cbc44"_ba);
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i * 7);
    const QByteArray whole = hanapot::FileStamp::hashOf(bytes);
    for (qsizetype first = 0; first <= bytes.size(); ++first) {
        for (qsizetype second = first; second <= bytes.size(); second += 13) {
            hanapot::ContentHash pieces;
            pieces.add(QByteArrayView(bytes).first(first));
            pieces.add(QByteArrayView(bytes).sliced(first, second - first));
            pieces.add(QByteArrayView(bytes).sliced(second));
            QCOMPARE(pieces.result(), whole);
        }
    }
    // One byte changed anywhere, in a whole stripe or in the tail, changes the hash.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        QVERIFY(hanapot::FileStamp::hashOf(changed) != whole);
    }
}

QTEST_GUILESS_MAIN(TestListMerge)
#include "tst_listmerge.moc"
