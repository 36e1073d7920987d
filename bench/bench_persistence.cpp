// How long the program's files take to read and write at sizes far beyond everyday use.
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

BENCHMARK_MAIN();
