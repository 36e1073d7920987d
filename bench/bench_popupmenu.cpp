// How long the hot-key menu takes to build from the user's data, at sizes beyond everyday use.
#include "popup/popupmenu.h"
#include "popupdatafolder.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The menu's input from a data folder written for it.
struct MenuFixture {
    hanapot::bench::PopupDataFolder folder;
    hanapot::PopupMenuInput input;
    bool ok = folder.error.isEmpty();

    MenuFixture(int genres, int perGenre, int aaGenres, int titles)
        : folder(genres, perGenre, aaGenres, titles)
    {
        input.paths = folder.paths;
        input.config = folder.config();
        input.popupItems = folder.popupItems;
        input.favorites = folder.favorites;
        input.history = folder.history;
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
