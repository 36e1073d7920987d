// How long the program's files take to read and write at sizes far beyond everyday use.
#include "common/fakemessages.h"
#include "core/appdata.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "core/settings.h"
#include "popupdatafolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// 100,000 kaomoji-like items, mixed ASCII and code page 932 text.
hanapot::ListFileContent bigList()
{
    hanapot::ListFileContent list;
    list.items.reserve(100'000);
    for (int i = 0; i < 100'000; ++i)
        list.items.append(u"(´・ω・`)ノ"_s + QString::number(i) + u" ｷﾀ━(ﾟ∀ﾟ)━!"_s);
    return list;
}

void BM_ListFileLoad100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.txt"_s);
    if (hanapot::saveListFile(path, bigList()))
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        auto loaded = hanapot::loadListFile(path);
        benchmark::DoNotOptimize(loaded.content.items.size());
    }
}
BENCHMARK(BM_ListFileLoad100k)->Unit(benchmark::kMillisecond);

void BM_ListFileSave100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.txt"_s);
    const hanapot::ListFileContent list = bigList();
    for (auto _ : state) {
        if (hanapot::saveListFile(path, list))
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_ListFileSave100k)->Unit(benchmark::kMillisecond);

// Saves after one change in the middle of the list, as the list commands make them: every save
// reaches the disk, the list going back and forth between two forms.
template <typename Change> void saveChanged(benchmark::State &state, Change change)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.txt"_s);
    const hanapot::ListFileContent before = bigList();
    hanapot::ListFileContent after = before;
    change(after.items);
    if (hanapot::saveListFile(path, before))
        state.SkipWithError("cannot write the fixture");
    bool changed = false;
    for (auto _ : state) {
        changed = !changed;
        if (hanapot::saveListFile(path, changed ? after : before))
            state.SkipWithError("cannot write");
    }
}

void BM_ListFileSaveMoved100k(benchmark::State &state)
{
    saveChanged(state, [](QStringList &items) { items.swapItemsAt(50'000, 50'001); });
}
BENCHMARK(BM_ListFileSaveMoved100k)->Unit(benchmark::kMillisecond);

void BM_ListFileSaveAdded100k(benchmark::State &state)
{
    saveChanged(state, [](QStringList &items) { items.append(u"(ﾟ∀ﾟ)新しい"_s); });
}
BENCHMARK(BM_ListFileSaveAdded100k)->Unit(benchmark::kMillisecond);

// The save of one command on a genre of 100,000 kaomoji as the program runs it: the change in
// the list, then AppData's save (the look for another program's change, the write and its sync,
// the note of what the file now is). `Pause` is the time since the previous save: a user's
// commands come seconds apart, the second of two quick ones within the file system's clock tick.
struct BigGenre {
    hanapot::bench::PopupDataFolder folder{1, 100'000, 0, 0};
    hanapot::test::FakeMessages messages;
    std::unique_ptr<hanapot::AppData> data;

    BigGenre()
    {
        if (!folder.error.isEmpty())
            return;
        data = std::make_unique<hanapot::AppData>(folder.paths, messages);
        data->load();
        if (!messages.shown.isEmpty() || data->kaomoji().count() != 100'000)
            data.reset();
    }
};

constexpr double TargetSeconds = 0.020;

void saveOneChange(benchmark::State &state, const std::function<void(hanapot::TItemList &)> &change)
{
    BigGenre genre;
    if (!genre.data) {
        state.SkipWithError("cannot make the genre");
        return;
    }
    hanapot::TItemList &list = genre.data->kaomoji();
    double seconds = 0;
    for (auto _ : state) {
        QThread::msleep(static_cast<unsigned long>(state.range(0)));
        QElapsedTimer timer;
        timer.start();
        change(list);
        if (!genre.data->saveKaomojiList())
            state.SkipWithError("not saved");
        seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    // With one run per repetition the median of this is the median time against the target.
    state.counters["per_20ms"] = seconds / TargetSeconds;
    const auto saved =
        hanapot::loadListFile(*genre.folder.paths.kaomojiFile(genre.folder.genres[0]));
    if (saved.content.items != list.items())
        state.SkipWithError("the file does not hold the list");
}

void BM_AppDataSaveAdded100k(benchmark::State &state)
{
    int added = 0;
    saveOneChange(state, [&added](hanapot::TItemList &list) {
        list.insertItem(50'000, u"(ﾟ∀ﾟ)新しい"_s + QString::number(added++));
    });
}

void BM_AppDataSaveMoved100k(benchmark::State &state)
{
    saveOneChange(state, [](hanapot::TItemList &list) { list.moveItem(50'000, 50'001); });
}

void BM_AppDataSaveDeleted100k(benchmark::State &state)
{
    saveOneChange(state, [](hanapot::TItemList &list) { list.removeItem(50'000); });
}

void savesOfOneChange(benchmark::internal::Benchmark *b)
{
    b->ArgName("pause_ms")
        ->Arg(1000)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_AppDataSaveAdded100k)->Apply(savesOfOneChange);
BENCHMARK(BM_AppDataSaveMoved100k)->Apply(savesOfOneChange);
BENCHMARK(BM_AppDataSaveDeleted100k)->Apply(savesOfOneChange);

void BM_SettingsReadAll(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hanapot.ini"_s);
    {
        hanapot::IniFile ini(path);
        hanapot::writeSettings(ini, hanapot::TSettings{});
        if (ini.save())
            state.SkipWithError("cannot write the fixture");
    }
    for (auto _ : state) {
        const hanapot::IniFile ini(path);
        hanapot::TSettings settings;
        hanapot::readStartupKeys(ini);
        hanapot::readMainWindowSettings(ini, settings);
        hanapot::readMiniWindowPosition(ini, settings);
        benchmark::DoNotOptimize(settings);
    }
}
BENCHMARK(BM_SettingsReadAll)->Unit(benchmark::kMicrosecond);

// A catalogue of 10,000 kaomoji genres and 1,000 AA genres, with some of each in the popup menu.
struct BigCatalogue {
    QStringList genres;
    QStringList aaGenres;
    hanapot::PopupGenreConfig popup;
};

BigCatalogue bigCatalogue()
{
    BigCatalogue c;
    for (int i = 0; i < 10'000; ++i)
        c.genres.append(u"顔文字ジャンル"_s + QString::number(i));
    for (int i = 0; i < 1'000; ++i)
        c.aaGenres.append(u"AAジャンル"_s + QString::number(i));
    c.popup.genres = c.genres.mid(0, 100);
    c.popup.aaGenres = c.aaGenres.mid(0, 100);
    c.popup.pmFavorite = true;
    return c;
}

QString writeCatalogue(const QTemporaryDir &dir, const BigCatalogue &c)
{
    const QString path = dir.filePath(u"GenreList.ini"_s);
    hanapot::IniFile ini(path);
    hanapot::TGenreCatalog::write(ini, c.genres, c.aaGenres, c.popup);
    return ini.save() ? QString() : path;
}

// What the start does with GenreList.ini: one read, then the three steps that need it.
void BM_GenreListLoad10k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeCatalogue(dir, bigCatalogue());
    if (path.isEmpty())
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        using hanapot::TGenreCatalog;
        const auto genres =
            TGenreCatalog::readListSection(hanapot::IniFile(path), TGenreCatalog::FMItem);
        const auto aa =
            TGenreCatalog::readListSection(hanapot::IniFile(path), TGenreCatalog::AAItem);
        const auto popup = TGenreCatalog::readPopupSections(hanapot::IniFile(path));
        benchmark::DoNotOptimize(genres.names.size() + aa.names.size() + popup.genres.size());
    }
}
BENCHMARK(BM_GenreListLoad10k)->Unit(benchmark::kMillisecond);

// A save after a genre was renamed: read, six sections erased and written anew, written to disk.
void BM_GenreListSave10k(benchmark::State &state)
{
    QTemporaryDir dir;
    BigCatalogue c = bigCatalogue();
    const QString path = writeCatalogue(dir, c);
    if (path.isEmpty())
        state.SkipWithError("cannot write the fixture");
    int round = 0;
    for (auto _ : state) {
        c.genres[5'000] = u"改名"_s + QString::number(round++ % 2);
        hanapot::IniFile ini(path);
        hanapot::TGenreCatalog::write(ini, c.genres, c.aaGenres, c.popup);
        if (ini.save())
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_GenreListSave10k)->Unit(benchmark::kMillisecond);

// The save of an idle program: the same work, and nothing reaches the disk.
void BM_GenreListSaveUnchanged10k(benchmark::State &state)
{
    QTemporaryDir dir;
    const BigCatalogue c = bigCatalogue();
    const QString path = writeCatalogue(dir, c);
    if (path.isEmpty())
        state.SkipWithError("cannot write the fixture");
    for (auto _ : state) {
        hanapot::IniFile ini(path);
        hanapot::TGenreCatalog::write(ini, c.genres, c.aaGenres, c.popup);
        if (ini.save())
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_GenreListSaveUnchanged10k)->Unit(benchmark::kMillisecond);

// A damaged Count reads only the keys that are there.
void BM_GenreListDamagedCount(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"GenreList.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("[FMItem]\r\nCount=999999999\r\n0=a\r\n1=b\r\n") < 0)
        state.SkipWithError("cannot write the fixture");
    file.close();
    for (auto _ : state) {
        const auto list = hanapot::TGenreCatalog::readListSection(hanapot::IniFile(path),
                                                                  hanapot::TGenreCatalog::FMItem);
        benchmark::DoNotOptimize(list.names.size());
    }
}
BENCHMARK(BM_GenreListDamagedCount)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    // AppData is a QObject with timers, as in the program.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
