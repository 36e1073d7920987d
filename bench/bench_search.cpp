// How long the search takes as the user opens it and types, over a collection of 100,000 items:
// 10,000 favourites, 40 kaomoji genres of 2,000 on disk (one of them shown), 1,000 history items
// and 10 AA genres of 900 titles. Run: build/bench/bench_search
//
// The targets: the first keystroke's results within 50 ms of opening the search, each further
// keystroke within a frame (16 ms). The `vs_target` counter is the time against its target (1.0
// is the target itself).
#include "common/fakemessages.h"
#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "lists/itemsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Kaomoji-like texts built from the pieces real ones are made of: full-width and half-width
// forms, kana, symbols. Each item differs from the others.
QStringList makeItems(int count, int salt)
{
    static const QStringList parts{u"(ﾟДﾟ)"_s,   u"ヽ(´ー｀)ノ"_s, u"(＾＾)"_s, u"ｷﾀ━"_s,
                                   u"(・ω・)"_s, u"orz"_s,         u"ＯＫ"_s,   u"ﾜﾝ"_s,
                                   u"(´･ω･`)"_s, u"ねこ"_s,        u"!!"_s,     u"☆"_s};
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto a = (i * 7 + salt) % parts.size();
        const auto b = (i / 12 + salt * 5) % parts.size();
        items.append(parts[a] + parts[b] + QString::number(i));
    }
    return items;
}

// 100,000 items: 40 kaomoji genres of 2,000, 10,000 favourites, 1,000 history items and
// 9,000 AA titles in 10 genres.
hanapot::SearchIndex makeIndex()
{
    using hanapot::SearchSource;
    hanapot::SearchIndex index;
    index.addList(SearchSource::Favorites, {}, makeItems(10'000, 1));
    for (int g = 0; g < 40; ++g)
        index.addList(SearchSource::Kaomoji, u"ジャンル"_s + QString::number(g),
                      makeItems(2'000, g + 2));
    index.addList(SearchSource::History, {}, makeItems(1'000, 3));
    for (int g = 0; g < 10; ++g)
        index.addList(SearchSource::AA, u"AA"_s + QString::number(g), makeItems(900, g + 50));
    return index;
}

QString kaomojiGenre(int g)
{
    return u"ジャンル"_s + QString::number(g);
}

// The same collection as files in a data folder, loaded as the program loads it.
struct Collection {
    QTemporaryDir dir;
    hanapot::test::FakeMessages messages;
    std::unique_ptr<hanapot::AppData> data;

    Collection()
    {
        const auto paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
        hanapot::IniFile ini(paths.GenreListFile());
        ini.writeInteger(u"FMItem", u"Count", 39);
        for (int g = 0; g < 40; ++g)
            ini.writeString(u"FMItem", QString::number(g), kaomojiGenre(g));
        ini.writeInteger(u"AAItem", u"Count", 9);
        for (int g = 0; g < 10; ++g)
            ini.writeString(u"AAItem", QString::number(g), u"AA"_s + QString::number(g));
        if (ini.save())
            qFatal("cannot write the catalogue");
        QDir().mkpath(paths.FaceMarkDir);
        QDir().mkpath(paths.OtherDir);
        write(paths.favoritesFile(), makeItems(10'000, 1));
        for (int g = 0; g < 40; ++g)
            write(*paths.kaomojiFile(kaomojiGenre(g)), makeItems(2'000, g + 2));
        write(paths.historyFile(), makeItems(1'000, 3));
        write(paths.popupMenuFile(), {});
        for (int g = 0; g < 10; ++g) {
            const QString genre = u"AA"_s + QString::number(g);
            QDir().mkpath(*paths.aaGenreDir(genre));
            write(*paths.aaTitleListFile(genre), makeItems(900, g + 50));
        }
        data = std::make_unique<hanapot::AppData>(paths, messages);
        data->load();
        data->setReadOnly(true); // the bench changes lists: nothing of it goes to disk
    }
    static void write(const QString &path, const QStringList &items)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(hanapot::formatListFile({items})) < 0)
            qFatal("cannot write a list");
    }
};

// Opening the search: the index of the lists as they are now, kept from the last opening as the
// program keeps it.
struct Opener {
    hanapot::KeptSearchIndex kept;
    hanapot::SearchIndex open(hanapot::AppData &data) { return kept.current(data); }
};

// The keystrokes of one search: each query searched as the search box searches it, a query typed
// on among the last one's matches.
struct Typing {
    const hanapot::SearchIndex &index;
    hanapot::SearchNarrowing typed = {};
    QList<qsizetype> type(const QString &query) { return index.search(query, typed); }
};

// The heap memory in use, in MiB.
double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// What may change while the search is closed.
enum class Between {
    Nothing,       // opened again as it was
    Paste,         // a paste put an item at the top of the history
    DiskChange,    // another program rewrote a genre that is not shown
    FirstInTheRun, // the first search since the program started: nothing kept yet
};

// Opening the search, then the first keystroke's results.
void BM_OpenThenFirstKey(benchmark::State &state, Between between)
{
    Collection c;
    hanapot::AppData &data = *c.data;
    auto opener = std::make_unique<Opener>();
    const QString genreOnDisk = *data.paths().kaomojiFile(kaomojiGenre(7));
    const double heapBefore = heapInUseMiB();
    {
        // The program's first opening: the heap the search holds while it is open,
        const hanapot::SearchIndex first = opener->open(data);
        state.counters["open_mib"] = heapInUseMiB() - heapBefore;
    }
    // and once it has closed.
    state.counters["kept_mib"] = heapInUseMiB() - heapBefore;
    qsizetype hits = 0;
    int round = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        if (between == Between::Paste)
            data.history().insertItem(0, u"(ﾟДﾟ)ﾊﾟｽﾄ"_s + QString::number(round));
        else if (between == Between::DiskChange)
            Collection::write(genreOnDisk, makeItems(2'000, 100 + round));
        else if (between == Between::FirstInTheRun)
            opener = std::make_unique<Opener>();
        state.ResumeTiming();
        const auto start = Clock::now();
        const hanapot::SearchIndex index = opener->open(data);
        Typing typing{index};
        const auto found = typing.type(u"("_s);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
        const double took = seconds(Clock::now() - start);
        total += took;
        state.SetIterationTime(took);
    }
    state.counters["hits"] = double(hits);
    state.counters["vs_target"] = total / double(state.iterations()) / 0.050;
}
BENCHMARK_CAPTURE(BM_OpenThenFirstKey, unchanged, Between::Nothing)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenThenFirstKey, after_a_paste, Between::Paste)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenThenFirstKey, genre_changed_on_disk, Between::DiskChange)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenThenFirstKey, first_in_the_run, Between::FirstInTheRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each further keystroke: the query typed one character at a time after the first; the time is
// per keystroke.
void BM_FurtherKeys(benchmark::State &state, const QString &typed)
{
    const hanapot::SearchIndex index = makeIndex();
    qsizetype hits = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Typing typing{index};
        benchmark::DoNotOptimize(typing.type(typed.left(1)).size());
        state.ResumeTiming();
        const auto start = Clock::now();
        for (qsizetype n = 2; n <= typed.size(); ++n)
            hits = typing.type(typed.left(n)).size();
        const double took = seconds(Clock::now() - start) / double(typed.size() - 1);
        total += took;
        state.SetIterationTime(took);
    }
    state.counters["hits"] = double(hits);
    state.counters["vs_target"] = total / double(state.iterations()) / 0.016;
}
BENCHMARK_CAPTURE(BM_FurtherKeys, kaomoji, u"(ﾟДﾟ)"_s)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FurtherKeys, half_width_kana, u"ｷﾀ━"_s)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FurtherKeys, genre_name, u"じゃんる1"_s)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One keystroke: the whole query searched afresh, as a search that just opened does.
void BM_Search100k(benchmark::State &state, const QString &query)
{
    const hanapot::SearchIndex index = makeIndex();
    qsizetype hits = 0;
    for (auto _ : state) {
        const auto found = index.search(query);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(BM_Search100k, one_char_matching_most, u"("_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100k, half_width_kana, u"ｷﾀ"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100k, full_width_query, u"（ﾟдﾟ"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100k, genre_name, u"じゃんる1"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100k, no_match, u"zzz"_s)->Unit(benchmark::kMillisecond);

// Building the index of every list from nothing.
void BM_BuildIndex100k(benchmark::State &state)
{
    for (auto _ : state) {
        const hanapot::SearchIndex index = makeIndex();
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_BuildIndex100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
