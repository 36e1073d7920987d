// How long a search takes as the user types, over 100,000 items. Run: build/bench/bench_search
// The main window runs one search per keystroke; it should stay well within a frame (16 ms).
#include "lists/itemsearch.h"

#include <benchmark/benchmark.h>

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

// One keystroke: the whole query searched afresh, as the search box does.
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

// Building the index (once when the search opens, not per keystroke).
void BM_BuildIndex100k(benchmark::State &state)
{
    for (auto _ : state) {
        const hanapot::SearchIndex index = makeIndex();
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_BuildIndex100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
