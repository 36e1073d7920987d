// How long the program's files take to read and write at sizes far beyond everyday use.
#include "core/inifile.h"
#include "core/listfile.h"
#include "core/settings.h"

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

} // namespace

BENCHMARK_MAIN();
