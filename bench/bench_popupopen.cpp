// How long the hot-key menu takes from the request to being on screen: the menu built from the
// program's loaded data, rendered, shown and painted. It needs a display:
//
//   scripts/xsession.sh build/bench/bench_popupopen
//
// Each benchmark opens the menu many times in one process, as the resident program does, and
// reports the median of the runs ("..._median"). The time ends when the menu's first paint has
// been handed to the display, which on X11 comes after the server mapped and exposed the window.
#include "benchevents.h"
#include "common/fakemessages.h"
#include "core/appdata.h"
#include "platform/fake/fakepasteplatform.h"
#include "popup/popuplistmenu.h"
#include "popup/popupmenu.h"
#include "popup/popupmenuview.h"
#include "popup/popuppalette.h"
#include "popupdatafolder.h"
#include "program/conductor.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// The data folder loaded into the program's data as at start-up.
struct LoadedData {
    hanapot::bench::PopupDataFolder folder;
    hanapot::test::FakeMessages messages;
    std::unique_ptr<hanapot::AppData> data;
    QString error = folder.error;

    LoadedData(int genres, int perGenre, int aaGenres, int titles)
        : folder(genres, perGenre, aaGenres, titles)
    {
        data = std::make_unique<hanapot::AppData>(folder.paths, messages);
        data->load();
        if (!messages.shown.isEmpty())
            error = messages.shown.first().text;
    }
};

// The same, with the program's windows built over the data and shown, as when the user has them
// open: the menu opens beside them, and their lists (the kaomoji tab shows the first genre).
struct WithWindows {
    LoadedData loaded;
    hanapot::platform::FakePastePlatform platform;
    std::unique_ptr<hanapot::Conductor> program;
    hanapot::TfrmMain *main = nullptr;
    hanapot::TfrmIcon *mini = nullptr;

    WithWindows(int genres, int perGenre, int aaGenres, int titles)
        : loaded(genres, perGenre, aaGenres, titles)
    {
        if (!loaded.error.isEmpty())
            return;
        program = std::make_unique<hanapot::Conductor>(
            std::move(loaded.data), loaded.messages,
            hanapot::ProgramPlatform{platform.clipboard(), platform.keyInjector(),
                                     platform.windowSystem()});
        main = &program->mainWindow();
        mini = &program->miniWindow();
        main->pcMain->setCurrentIndex(hanapot::TfrmMain::tsKaomoji);
        mini->show();
        main->show();
        QCoreApplication::processEvents();
    }
};

// The fixtures with windows, by name. They must go before the application object does: main
// lets them go.
std::map<std::string, std::unique_ptr<WithWindows>> &windowFixtures()
{
    static std::map<std::string, std::unique_ptr<WithWindows>> fixtures;
    return fixtures;
}

WithWindows &windowFixture(const std::string &name, int genres, int perGenre, int aaGenres,
                           int titles)
{
    std::unique_ptr<WithWindows> &fixture = windowFixtures()[name];
    if (!fixture)
        fixture = std::make_unique<WithWindows>(genres, perGenre, aaGenres, titles);
    return *fixture;
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One opening: from the request (the build) to the top level painted. The menu stays open.
struct Opening {
    hanapot::PopupMenuModel model;
    hanapot::PopupMenuView view;
    bool closed = false;
    double buildMs = 0;
    double openMs = 0;
    double shownMs = 0;

    bool open(hanapot::AppData &data, PaintWatch &watch)
    {
        QElapsedTimer timer;
        timer.start();
        model = hanapot::buildPopupMenu(data);
        buildMs = msSince(timer);
        view.open(model, {40, 40}, [this](const auto &) { closed = true; });
        openMs = msSince(timer);
        watch.target = view.menu();
        watch.painted = false;
        const bool ok = spinUntil([&] { return watch.painted; });
        shownMs = msSince(timer);
        return ok;
    }
    bool close()
    {
        view.close();
        const bool ok = spinUntil([&] { return closed; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ok;
    }
};

void openTopLevel(benchmark::State &state, LoadedData &fixture)
{
    if (!fixture.error.isEmpty()) {
        state.SkipWithError(qPrintable(fixture.error));
        return;
    }
    PaintWatch watch;
    double build = 0;
    double openCall = 0;
    for (auto _ : state) {
        Opening opening;
        if (!opening.open(*fixture.data, watch)) {
            state.SkipWithError("the menu was not painted within 5 s");
            break;
        }
        state.SetIterationTime(opening.shownMs / 1000);
        build = opening.buildMs;
        openCall = opening.openMs;
        if (!opening.close()) {
            state.SkipWithError("the menu did not close");
            break;
        }
    }
    state.counters["build_ms"] = build;
    state.counters["open_ms"] = openCall;
}

// 20 kaomoji genres of 200 + 5 AA genres of 50 titles, items, favourites and history: within a
// display frame (16 ms).
void BM_PopupOpen_20x200_AA5x50(benchmark::State &state)
{
    static LoadedData fixture(20, 200, 5, 50);
    openTopLevel(state, fixture);
}

// The same with every window built and shown.
void BM_PopupOpen_20x200_AA5x50_AllWindows(benchmark::State &state)
{
    openTopLevel(state, windowFixture("20x200_AA5x50", 20, 200, 5, 50).loaded);
}

// One genre of 100,000 kaomoji: within 100 ms; its file is only checked for existence here.
void BM_PopupOpen_100k(benchmark::State &state)
{
    static LoadedData fixture(1, 100'000, 0, 0);
    openTopLevel(state, fixture);
}

// The same with every window built and shown: the main window's kaomoji tab shows that genre.
void BM_PopupOpen_100k_AllWindows(benchmark::State &state)
{
    openTopLevel(state, windowFixture("100k", 1, 100'000, 0, 0).loaded);
}

// Opening the submenu of the first genre: its file read, the submenu made and painted. `list` is
// whether it is expected as a list or as a menu.
void openSubmenu(benchmark::State &state, LoadedData &fixture, bool list)
{
    if (!fixture.error.isEmpty()) {
        state.SkipWithError(qPrintable(fixture.error));
        return;
    }
    PaintWatch watch;
    for (auto _ : state) {
        Opening opening;
        if (!opening.open(*fixture.data, watch)) {
            state.SkipWithError("the menu was not painted within 5 s");
            break;
        }
        QAction *genre = nullptr;
        for (QAction *action : opening.view.menu()->actions()) {
            if (action->menu() && action->text() == u"顔文字0")
                genre = action;
        }
        if (!genre) {
            state.SkipWithError("no genre submenu");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        watch.target = nullptr;
        watch.painted = false;
        // As the pointer or the Right key opens it: at once, no hover delay.
        opening.view.menu()->setActiveAction(genre);
        auto *view = genre->menu()->findChild<hanapot::PopupListView *>();
        if ((view != nullptr) != list) {
            state.SkipWithError(list ? "the submenu is not a list" : "the submenu is a list");
            break;
        }
        watch.target = view ? view->viewport() : static_cast<QObject *>(genre->menu());
        if (!spinUntil([&] { return watch.painted; })) {
            state.SkipWithError("the submenu was not painted within 5 s");
            break;
        }
        state.SetIterationTime(msSince(timer) / 1000);
        if (!opening.close()) {
            state.SkipWithError("the menu did not close");
            break;
        }
    }
}

// The submenu of a genre of 100,000 kaomoji: a list.
void BM_PopupOpenSubmenu_100k(benchmark::State &state)
{
    static LoadedData fixture(1, 100'000, 0, 0);
    openSubmenu(state, fixture, true);
}

// The same with every window built and shown.
void BM_PopupOpenSubmenu_100k_AllWindows(benchmark::State &state)
{
    openSubmenu(state, windowFixture("100k", 1, 100'000, 0, 0).loaded, true);
}

// A genre of 200, more than the screen's height holds as a menu: a list.
void BM_PopupOpenSubmenu_200(benchmark::State &state)
{
    static LoadedData fixture(1, 200, 0, 0);
    openSubmenu(state, fixture, true);
}

// A genre of 20, which fits on the screen: a menu.
void BM_PopupOpenSubmenu_20(benchmark::State &state)
{
    static LoadedData fixture(1, 20, 0, 0);
    openSubmenu(state, fixture, false);
}

// The palette window that stands for the menu on Wayland, kept from one opening to the next as
// the program keeps it: from the request to its top level painted, and closed again.
void BM_PaletteOpen_20x200_AA5x50(benchmark::State &state)
{
    static LoadedData fixture(20, 200, 5, 50);
    if (!fixture.error.isEmpty()) {
        state.SkipWithError(qPrintable(fixture.error));
        return;
    }
    static hanapot::PopupPalette palette;
    PaintWatch watch(palette.column(0)->viewport());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hanapot::PopupMenuModel model = hanapot::buildPopupMenu(*fixture.data);
        bool closed = false;
        watch.painted = false;
        palette.open(model, {}, [&closed](const auto &) { closed = true; });
        if (!spinUntil([&] { return watch.painted; })) {
            state.SkipWithError("the palette was not painted within 5 s");
            break;
        }
        state.SetIterationTime(msSince(timer) / 1000);
        palette.close();
        if (!spinUntil([&] { return closed && !palette.isVisible(); })) {
            state.SkipWithError("the palette did not close");
            break;
        }
    }
}

// Many single runs, reported by their median; the first runs warm the caches as the resident
// program's earlier openings would.
constexpr int Runs = 60;

BENCHMARK(BM_PopupOpen_20x200_AA5x50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpen_20x200_AA5x50_AllWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpen_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpen_100k_AllWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpenSubmenu_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs / 4)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpenSubmenu_100k_AllWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs / 4)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpenSubmenu_200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaletteOpen_20x200_AA5x50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupOpenSubmenu_20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == u"offscreen")
        std::fprintf(stderr, "note: no display; run me under scripts/xsession.sh for real times\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windowFixtures().clear();
    return 0;
}
