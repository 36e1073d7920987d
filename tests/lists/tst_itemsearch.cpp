/*
 * Tests SearchIndex, which holds list entries tagged with their source, genre, text and position.
 * Its search returns entry numbers, which found() turns back into entries. Small indexes built
 * with addList check how item and query text are folded before matching and in what order hits
 * come back. Tests over a temporary data folder check that buildSearchIndex reads every list
 * through AppData and writes nothing. They also check that a SearchNarrowing reused across typed
 * queries finds what a fresh search finds, and that KeptSearchIndex, asked again after each kind
 * of change, matches an index built afresh while earlier copies keep their contents.
 */
#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/appdata.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "lists/itemsearch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::SearchEntry;
using hanapot::SearchIndex;
using hanapot::SearchSource;

namespace {

// Turns the entry numbers that a search returns into entries, keeping the order of the hits.
QList<SearchEntry> found(const SearchIndex &index, const QString &query)
{
    QList<SearchEntry> out;
    for (const qsizetype i : index.search(query))
        out.append(index.entry(i));
    return out;
}

// The lists of a small collection: a kaomoji in the favourites, the genres and the history, an AA
// title that reads like a kaomoji.
SearchIndex sampleIndex()
{
    SearchIndex index;
    index.addList(SearchSource::Favorites, {}, {u"(^^)"_s, u"abc"_s});
    index.addList(SearchSource::Kaomoji, u"驚き"_s, {u"(ﾟДﾟ)"_s, u"(^^)"_s});
    index.addList(SearchSource::Kaomoji, u"どうぶつ"_s, {u"(=^・^=)"_s, u"ﾜﾝ"_s, u"ぶーぶー"_s});
    index.addList(SearchSource::History, {}, {u"(^^)"_s, u"(ﾟДﾟ)!"_s});
    index.addList(SearchSource::AA, u"猫"_s, {u"(^^)"_s, u"驚きのねこ"_s});
    return index;
}

// Lists every entry in index order, so two indexes can be compared in full.
QList<SearchEntry> entriesOf(const SearchIndex &index)
{
    QList<SearchEntry> out;
    for (qsizetype i = 0; i < index.size(); ++i)
        out.append(index.entry(i));
    return out;
}

// What may change between two searches.
enum class Change {
    FavouriteAdded,
    ShownGenreEdited,
    FavouriteTakesAGenresText, // found in the favourites from now on, no longer in its genre
    AnotherGenreShown,
    GenresReordered,
    RewrittenOutsideSameSizeAndTime, // a genre not shown
    AATitlesRemovedOutside,          // an AA genre not shown
    ManyTextsCameAndWent,
};

} // namespace

// Registered so that Change and SearchEntry values can be table columns read with QFETCH.
Q_DECLARE_METATYPE(Change)

Q_DECLARE_METATYPE(SearchEntry)

class TestItemSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data();
    void matching();
    void orderAndSources_data();
    void orderAndSources();
    void buildReadsEveryGenreAndWritesNothing();
    void typingOnFindsWhatAFreshSearchFinds();
    void keptIndexFollowsEveryChange_data();
    void keptIndexFollowsEveryChange();
};

// Matching ignores case in each script tried, including a letter beyond the basic plane whose
// surrogate pair must be stepped over before the A that follows. Full-width letters, digits, space
// and signs match their narrow forms. Half-width katakana, katakana and hiragana, small kana
// included, match each other, and a voiced or semi-voiced mark joins the kana before it. The last
// rows show what stays apart: a voiced kana and the plain one, a semi-voiced kana and a voiced
// one, and a query longer than the item.
void TestItemSearch::matching_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");

    QTest::newRow("case") << u"Hello (^o^)"_s << u"hELLO"_s << true;
    QTest::newRow("case, Cyrillic") << u"(ﾟДﾟ)"_s << u"д"_s << true;
    QTest::newRow("case, Greek") << u"(・ω・)"_s << u"Ω"_s << true;
    QTest::newRow("case, Armenian") << u"Աբ"_s << u"աԲ"_s << true;
    QTest::newRow("case beyond the basic plane, then after it")
        << u"(\U00010400A)"_s << u"\U00010428a"_s << true;
    QTest::newRow("full-width letters in the item") << u"ＯＫ！"_s << u"ok!"_s << true;
    QTest::newRow("full-width letters in the query") << u"ok!"_s << u"ＯＫ！"_s << true;
    QTest::newRow("full-width digits") << u"１２３"_s << u"23"_s << true;
    QTest::newRow("ideographic space") << u"(　´∀｀)"_s << u"( ´"_s << true;
    QTest::newRow("full-width grave") << u"(´ー｀)"_s << u"´ｰ`"_s << true;
    QTest::newRow("half-width kana") << u"ｷﾀ━(ﾟ∀ﾟ)━!"_s << u"キタ"_s << true;
    QTest::newRow("half-width kana to hiragana") << u"ｷﾀ━(ﾟ∀ﾟ)━!"_s << u"きた"_s << true;
    QTest::newRow("katakana to hiragana") << u"ヽ(´ー｀)ノ"_s << u"ゝ(´ー｀)の"_s << true;
    QTest::newRow("hiragana to katakana") << u"おはよう"_s << u"ハヨ"_s << true;
    QTest::newRow("small kana") << u"ァィ"_s << u"ぁぃ"_s << true;
    QTest::newRow("half-width voiced") << u"ｶﾞｷﾞｸﾞ"_s << u"ぎ"_s << true;
    QTest::newRow("half-width semi-voiced") << u"ﾊﾟﾝ"_s << u"パン"_s << true;
    QTest::newRow("half-width vu") << u"ｳﾞｧ"_s << u"ヴァ"_s << true;
    QTest::newRow("lone half-width mark") << u"(ﾟдﾟ)"_s << u"(゜д゜)"_s << true;
    QTest::newRow("combining mark joins") << u"か\u3099"_s << u"が"_s << true;
    QTest::newRow("half-width sign") << u"｢ﾊｲ｣"_s << u"「はい」"_s << true;

    QTest::newRow("voiced mark is not dropped") << u"ｶﾞ"_s << u"か"_s << false;
    QTest::newRow("semi-voiced is not voiced") << u"パ"_s << u"ば"_s << false;
    QTest::newRow("other kana") << u"あい"_s << u"う"_s << false;
    QTest::newRow("longer than the item") << u"ab"_s << u"abc"_s << false;
}

void TestItemSearch::matching()
{
    QFETCH(QString, item);
    QFETCH(QString, query);
    QFETCH(bool, matches);

    SearchIndex index;
    // The item sits at position 1 behind a "-" that no query here matches, so a single hit must be
    // the item itself.
    index.addList(SearchSource::Favorites, {}, {u"-"_s, item});
    const QList<SearchEntry> hits = found(index, query);
    QCOMPARE(hits.size(), matches ? 1 : 0);
    if (matches)
        QCOMPARE(hits.front().text, item);
}

// Queries over sampleIndex. A text found in several lists is reported once, in the first list
// added that holds it, with its position there. AA titles are not merged with the other lists, so
// (^^) comes once from the favourites and again from the AA genre. Direct matches come first, then
// the items of each genre whose folded name matches. So 驚き gives the AA title that holds it before
// the two items of the 驚き genre, including (^^), which a direct search shows only under the
// favourites.
void TestItemSearch::orderAndSources_data()
{
    using S = SearchSource;
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<SearchEntry>>("expected");

    QTest::newRow("empty query") << u""_s << QList<SearchEntry>{};
    QTest::newRow("a text once, where it was first; AA titles apart")
        << u"^^"_s
        << QList<SearchEntry>{{S::Favorites, {}, u"(^^)"_s, 0}, {S::AA, u"猫"_s, u"(^^)"_s, 0}};
    QTest::newRow("lists in order: genres, then history")
        << u"ﾟдﾟ"_s
        << QList<SearchEntry>{{S::Kaomoji, u"驚き"_s, u"(ﾟДﾟ)"_s, 0},
                              {S::History, {}, u"(ﾟДﾟ)!"_s, 1}};
    QTest::newRow("a genre's items after the direct matches")
        << u"驚き"_s
        << QList<SearchEntry>{{S::AA, u"猫"_s, u"驚きのねこ"_s, 1},
                              {S::Kaomoji, u"驚き"_s, u"(ﾟДﾟ)"_s, 0},
                              {S::Kaomoji, u"驚き"_s, u"(^^)"_s, 1}};
    QTest::newRow("genre name folded like the items")
        << u"ドウブツ"_s
        << QList<SearchEntry>{{S::Kaomoji, u"どうぶつ"_s, u"(=^・^=)"_s, 0},
                              {S::Kaomoji, u"どうぶつ"_s, u"ﾜﾝ"_s, 1},
                              {S::Kaomoji, u"どうぶつ"_s, u"ぶーぶー"_s, 2}};
    // ﾌﾞ matches ぶーぶー directly and also matches the genre name どうぶつ, so that item leads and is not
    // listed again among the genre's items.
    QTest::newRow("a direct match is not repeated by its genre")
        << u"ﾌﾞ"_s
        << QList<SearchEntry>{{S::Kaomoji, u"どうぶつ"_s, u"ぶーぶー"_s, 2},
                              {S::Kaomoji, u"どうぶつ"_s, u"(=^・^=)"_s, 0},
                              {S::Kaomoji, u"どうぶつ"_s, u"ﾜﾝ"_s, 1}};
    QTest::newRow("an AA genre's titles")
        << u"猫"_s
        << QList<SearchEntry>{{S::AA, u"猫"_s, u"(^^)"_s, 0}, {S::AA, u"猫"_s, u"驚きのねこ"_s, 1}};
    QTest::newRow("nothing") << u"xyz"_s << QList<SearchEntry>{};
}

void TestItemSearch::orderAndSources()
{
    QFETCH(QString, query);
    QFETCH(QList<SearchEntry>, expected);

    const SearchIndex index = sampleIndex();
    QCOMPARE(found(index, query), expected);
}

void TestItemSearch::buildReadsEveryGenreAndWritesNothing()
{
    // Builds a data folder holding the genre list, kaomoji, AA title, favourites and history files
    // that AppData loads.
    QTemporaryDir dir;
    const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    for (const QString &folder :
         QStringList{paths.FaceMarkDir, paths.OtherDir, paths.AADir + u"猫"_s})
        QVERIFY(QDir().mkpath(folder));
    {
        hanapot::IniFile ini(paths.GenreListFile());
        ini.writeInteger(u"FMItem", u"Count", 2);
        ini.writeString(u"FMItem", u"0", u"喜び"_s);
        ini.writeString(u"FMItem", u"1", u"驚き"_s);
        ini.writeString(u"FMItem", u"2", u"ない"_s); // its file is missing
        ini.writeInteger(u"AAItem", u"Count", 0);
        ini.writeString(u"AAItem", u"0", u"猫"_s);
        QVERIFY(!ini.save());
    }
    const auto writeList = [](const QString &path, const QStringList &items) {
        QVERIFY(hanapot::test::writeFile(path, hanapot::formatListFile({items})));
    };
    writeList(*paths.kaomojiFile(u"喜び"_s), {u"(^^)"_s});
    writeList(*paths.kaomojiFile(u"驚き"_s), {u"(ﾟДﾟ)"_s});
    writeList(*paths.aaTitleListFile(u"猫"_s), {u"ねこ"_s});
    writeList(paths.favoritesFile(), {u"fav"_s});
    writeList(paths.historyFile(), {u"hist"_s});

    hanapot::test::FakeMessages messages;
    hanapot::AppData data(paths, messages);
    data.load();
    QCOMPARE(data.genreName(), u"喜び"_s);
    // Messages from loading are dropped, so the check below covers only the build.
    messages.shown.clear();
    // The shown genre is searched as it is held, even before it reaches the disk.
    data.kaomoji().setContent({{u"(^^)"_s, u"(^_^)"_s}});
    // The folder is snapshotted after loading, so any file the build writes or touches shows up as
    // a difference.
    const auto before = hanapot::test::folderSnapshot(dir.path());

    const SearchIndex index = hanapot::buildSearchIndex(data);

    using S = SearchSource;
    // Entries run favourites, then kaomoji genres in genre order, then history, then AA, each
    // numbered from 0 within its own list. The shown genre comes from memory, and the genre
    // without a file adds nothing and shows no message.
    const QList<SearchEntry> all{
        {S::Favorites, {}, u"fav"_s, 0},        {S::Kaomoji, u"喜び"_s, u"(^^)"_s, 0},
        {S::Kaomoji, u"喜び"_s, u"(^_^)"_s, 1}, {S::Kaomoji, u"驚き"_s, u"(ﾟДﾟ)"_s, 0},
        {S::History, {}, u"hist"_s, 0},         {S::AA, u"猫"_s, u"ねこ"_s, 0},
    };
    QList<SearchEntry> held;
    for (qsizetype i = 0; i < index.size(); ++i)
        held.append(index.entry(i));
    QCOMPARE(held, all);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(hanapot::test::folderSnapshot(dir.path()), before);
}

void TestItemSearch::typingOnFindsWhatAFreshSearchFinds()
{
    const SearchIndex index = sampleIndex();
    // Reusing one SearchNarrowing across the queries must never change a result: each narrowed
    // search is compared with a plain search for the same query.
    hanapot::SearchNarrowing typed;
    // Typed on, typed anew, a genre's name typed on, the box emptied and typed again.
    for (const QString &query : {u"("_s, u"(ﾟ"_s, u"(ﾟД"_s, u"ﾟ"_s, u"ど"_s, u"どう"_s, u"^"_s,
                                 u"^^"_s, u""_s, u"ぶ"_s, u"ぶー"_s})
        QCOMPARE(found(index, query), [&] {
            QList<SearchEntry> out;
            for (const qsizetype i : index.search(query, typed))
                out.append(index.entry(i));
            return out;
        }());

    // What was typed over another index is no guide in this one.
    SearchIndex other = sampleIndex();
    // The extra history entry means the narrowing state left over from sampleIndex must not be
    // applied to this index.
    other.addList(SearchSource::History, {}, {u"(ﾟДﾟ)!!"_s});
    QCOMPARE(other.search(u"(ﾟД"_s, typed), other.search(u"(ﾟД"_s));
}

void TestItemSearch::keptIndexFollowsEveryChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a favourite added") << Change::FavouriteAdded;
    QTest::newRow("the shown genre edited") << Change::ShownGenreEdited;
    QTest::newRow("a favourite takes a genre's text") << Change::FavouriteTakesAGenresText;
    QTest::newRow("another genre shown") << Change::AnotherGenreShown;
    QTest::newRow("genres reordered") << Change::GenresReordered;
    QTest::newRow("rewritten outside, same size and time")
        << Change::RewrittenOutsideSameSizeAndTime;
    QTest::newRow("AA titles removed outside") << Change::AATitlesRemovedOutside;
    QTest::newRow("many texts came and went") << Change::ManyTextsCameAndWent;
}

// Loads a data folder with two kaomoji genres, two AA genres, favourites and history, takes an
// index from KeptSearchIndex, applies one Change and asks again. The new index must equal a fresh
// buildSearchIndex entry for entry and differ from the first. It must also answer every text and
// two broader queries the same way as the fresh build, while the first index keeps its old entries
// and hits.
void TestItemSearch::keptIndexFollowsEveryChange()
{
    QFETCH(Change, change);
    QTemporaryDir dir;
    const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    for (const QString &folder : QStringList{paths.FaceMarkDir, paths.OtherDir,
                                             paths.AADir + u"猫"_s, paths.AADir + u"犬"_s})
        QVERIFY(QDir().mkpath(folder));
    {
        hanapot::IniFile ini(paths.GenreListFile());
        ini.writeInteger(u"FMItem", u"Count", 1);
        ini.writeString(u"FMItem", u"0", u"喜び"_s);
        ini.writeString(u"FMItem", u"1", u"驚き"_s);
        ini.writeInteger(u"AAItem", u"Count", 1);
        ini.writeString(u"AAItem", u"0", u"猫"_s);
        ini.writeString(u"AAItem", u"1", u"犬"_s);
        QVERIFY(!ini.save());
    }
    const auto writeList = [](const QString &path, const QStringList &items) {
        QVERIFY(hanapot::test::writeFile(path, hanapot::formatListFile({items})));
    };
    writeList(*paths.kaomojiFile(u"喜び"_s), {u"(^^)"_s, u"(^_^)"_s, u"(^o^)"_s});
    writeList(*paths.kaomojiFile(u"驚き"_s), {u"(ﾟДﾟ)"_s, u"(ﾟoﾟ)"_s});
    writeList(*paths.aaTitleListFile(u"猫"_s), {u"ねこ(^^)"_s});
    writeList(*paths.aaTitleListFile(u"犬"_s), {u"いぬ(ﾟДﾟ)"_s});
    writeList(paths.favoritesFile(), {u"fav(^^)"_s});
    writeList(paths.historyFile(), {u"(ﾟoﾟ)"_s});
    hanapot::test::FakeMessages messages;
    hanapot::AppData data(paths, messages);
    data.load();

    hanapot::KeptSearchIndex kept;
    const SearchIndex before = kept.current(data);
    const QList<SearchEntry> entriesBefore = entriesOf(before);
    const QList<SearchEntry> foundBefore = found(before, u"("_s);

    switch (change) {
    case Change::FavouriteAdded:
        data.favorites().appendItem(u"(^^)/"_s);
        break;
    case Change::ShownGenreEdited:
        data.kaomoji().replaceItem(1, u"(^ー^)"_s);
        break;
    case Change::FavouriteTakesAGenresText:
        data.favorites().insertItem(0, u"(ﾟoﾟ)"_s);
        break;
    case Change::AnotherGenreShown:
        data.kaomoji().appendItem(u"(^^)v"_s); // saved as every command saves it
        QVERIFY(data.saveKaomojiList());
        data.selectGenre(1);
        break;
    case Change::GenresReordered:
        data.setGenres({u"驚き"_s, u"喜び"_s}, {});
        break;
    // The genre that is not shown is rewritten with a text of the same length, and its
    // modification time is put back, so the change cannot be spotted from size and time alone.
    case Change::RewrittenOutsideSameSizeAndTime: {
        const QString path = *paths.kaomojiFile(u"驚き"_s);
        const QDateTime time = QFileInfo(path).lastModified();
        writeList(path, {u"(ﾟДﾟ)"_s, u"(ﾟxﾟ)"_s});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        break;
    }
    case Change::AATitlesRemovedOutside:
        QVERIFY(QFile::remove(*paths.aaTitleListFile(u"犬"_s)));
        break;
    case Change::ManyTextsCameAndWent: {
        // Far more texts than the lists hold now have been numbered meanwhile.
        QStringList many;
        // 3000 favourites replace the single one, so the index grows by 2999. Shrinking to two
        // favourites leaves one more entry than at the start, because a text also held by other
        // lists still counts as its own entry.
        for (int i = 0; i < 3000; ++i)
            many.append(u"(%1)"_s.arg(i));
        data.favorites().replaceItems(many);
        QCOMPARE(kept.current(data).size(), entriesBefore.size() + 2999);
        data.favorites().replaceItems({u"(ﾟoﾟ)"_s, u"fav(^^)"_s});
        QCOMPARE(kept.current(data).size(), entriesBefore.size() + 1);
        data.favorites().appendItem(u"(^o^)/"_s); // numbered after the texts that are left
        break;
    }
    }

    const SearchIndex after = kept.current(data);
    const SearchIndex fresh = hanapot::buildSearchIndex(data);
    QCOMPARE(entriesOf(after), entriesOf(fresh));
    // Every change must show in the entries, so an index that was never refreshed cannot pass.
    QVERIFY(entriesOf(after) != entriesBefore);
    // Each text finds itself where it is found first, and the texts it is part of.
    for (const SearchEntry &entry : entriesOf(fresh))
        QCOMPARE(found(after, entry.text), found(fresh, entry.text));
    for (const QString &query : {u"("_s, u"驚"_s})
        QCOMPARE(found(after, query), found(fresh, query));
    // A search that opened before still has what it opened over.
    QCOMPARE(entriesOf(before), entriesBefore);
    QCOMPARE(found(before, u"("_s), foundBefore);
}

QTEST_GUILESS_MAIN(TestItemSearch)
#include "tst_itemsearch.moc"
