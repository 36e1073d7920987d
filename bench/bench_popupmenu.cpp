// How long the hot-key menu takes to build from the user's data, at sizes beyond everyday use.
#include "core/listfile.h"
#include "popup/popupmenu.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList kaomojiLines(int count, int seed)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(u"(´・ω・`)ノ"_s + QString::number(seed) + u'-' + QString::number(i) +
                     u" ｷﾀ━(ﾟ∀ﾟ)━!"_s);
    return lines;
}

// A data folder with `genres` kaomoji genres of `perGenre` lines and `aaGenres` AA genres of
// `titles` titles, all of them configured in the menu, plus items, favourites and history.
struct MenuFixture {
    QTemporaryDir dir;
    hanapot::PopupMenuInput input;
    bool ok = true;

    MenuFixture(int genres, int perGenre, int aaGenres, int titles)
    {
        input.paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
        QDir().mkpath(input.paths.FaceMarkDir);
        for (int g = 0; g < genres; ++g) {
            const QString name = u"顔文字"_s + QString::number(g);
            if (hanapot::saveListFile(*input.paths.kaomojiFile(name), {kaomojiLines(perGenre, g)}))
                ok = false;
            input.config.genres.append(name);
        }
        for (int g = 0; g < aaGenres; ++g) {
            const QString name = u"AA"_s + QString::number(g);
            QDir().mkpath(*input.paths.aaGenreDir(name));
            QStringList list;
            for (int t = 0; t < titles; ++t)
                list.append(u"タイトル"_s + QString::number(t));
            if (hanapot::saveListFile(*input.paths.aaTitleListFile(name), {list}))
                ok = false;
            input.config.aaGenres.append(name);
        }
        input.popupItems = kaomojiLines(20, -1);
        input.favorites = kaomojiLines(100, -2);
        input.history = kaomojiLines(50, -3);
        input.config.pmFavorite = true;
        input.config.pmHistory = true;
    }
};

// What the opening costs before anything is shown: the build with its existence checks.
void BM_PopupMenuBuild_20x200_AA5x50(benchmark::State &state)
{
    MenuFixture fixture(20, 200, 5, 50);
    if (!fixture.ok)
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        auto menu = hanapot::buildPopupMenu(fixture.input);
        benchmark::DoNotOptimize(menu.entries.size());
    }
}
BENCHMARK(BM_PopupMenuBuild_20x200_AA5x50)->Unit(benchmark::kMicrosecond);

// The same with every genre submenu read at once, as an eager build would.
void BM_PopupMenuBuildAndFillAll_20x200_AA5x50(benchmark::State &state)
{
    MenuFixture fixture(20, 200, 5, 50);
    if (!fixture.ok)
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        auto menu = hanapot::buildPopupMenu(fixture.input);
        hanapot::fillAllSubmenus(menu);
        benchmark::DoNotOptimize(menu.entries.size());
    }
}
BENCHMARK(BM_PopupMenuBuildAndFillAll_20x200_AA5x50)->Unit(benchmark::kMicrosecond);

// One genre of 100,000 kaomoji: the build, then opening that genre's submenu.
void BM_PopupMenuBuildAndFill_100k(benchmark::State &state)
{
    MenuFixture fixture(1, 100'000, 0, 0);
    if (!fixture.ok)
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        auto menu = hanapot::buildPopupMenu(fixture.input);
        for (auto &entry : menu.entries)
            hanapot::fillSubmenu(entry);
        benchmark::DoNotOptimize(menu.entries.size());
    }
}
BENCHMARK(BM_PopupMenuBuildAndFill_100k)->Unit(benchmark::kMillisecond);

// Only the build for that genre: what stands between the key press and the menu.
void BM_PopupMenuBuild_100k(benchmark::State &state)
{
    MenuFixture fixture(1, 100'000, 0, 0);
    if (!fixture.ok)
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        auto menu = hanapot::buildPopupMenu(fixture.input);
        benchmark::DoNotOptimize(menu.entries.size());
    }
}
BENCHMARK(BM_PopupMenuBuild_100k)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
