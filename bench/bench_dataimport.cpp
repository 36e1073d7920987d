// How long the import of a large older installation takes, and how long the window may go
// without a repaint while it copies (the longest gap between two progress calls).
#include "maintenance/dataimport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Succeeds only when the file opens and every byte goes out; a short write counts as a failure.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 300 kaomoji genres of 200 lines, 100 AA genres of 50 entries of 2 KB each: about 5,400 files
// and 16 MB.
bool makeOldInstallation(const QString &root)
{
    // Count is written as 299 while keys 0 to 299 follow, 300 genres in all; the AA section below
    // does the same with 99.
    QByteArray catalogue = "[FMItem]\r\nCount=299\r\n";
    QByteArray lines;
    // The same 200 CRLF lines fill every kaomoji genre and the history file.
    for (int i = 0; i < 200; ++i)
        lines += "(´・ω・`)ノ" + QByteArray::number(i) + "\r\n";
    for (int g = 0; g < 300; ++g) {
        catalogue += QByteArray::number(g) + "=g" + QByteArray::number(g) + "\r\n";
        if (!QDir().mkpath(root + u"/Data/FaceMark"_s) ||
            !write(root + u"/Data/FaceMark/g"_s + QString::number(g) + u".txt"_s, lines))
            return false;
    }
    catalogue += "[AAItem]\r\nCount=99\r\n";
    // One 2,048-byte entry is written to every AA file: 100 genres × 50 entries × 2 KB is about 10
    // MB of the total.
    const QByteArray entry(2048, 'x');
    for (int g = 0; g < 100; ++g) {
        const QString name = u"a"_s + QString::number(g);
        catalogue += QByteArray::number(g) + "=" + name.toLatin1() + "\r\n";
        const QString dir = root + u"/Data/AA/"_s + name;
        QByteArray titles;
        if (!QDir().mkpath(dir))
            return false;
        for (int e = 0; e < 50; ++e) {
            titles += "t" + QByteArray::number(e) + "\r\n";
            if (!write(dir + u"/t"_s + QString::number(e) + u".txt"_s, entry))
                return false;
        }
        // The .lst file lists the titles t0 to t49, which match the entry file names.
        if (!write(dir + u"/"_s + name + u".lst"_s, titles))
            return false;
    }
    return QDir().mkpath(root + u"/Data/Other"_s) &&
           write(root + u"/Data/Other/履歴.txt"_s, lines) &&
           write(root + u"/GenreList.ini"_s, catalogue);
}

void BM_ImportLargeInstallation(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(u"old"_s);
    if (!makeOldInstallation(old)) {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    // Kept across all iterations, so the counter reports the longest gap seen in any run.
    qint64 longestGapMs = 0;
    for (auto _ : state) {
        // Removing the previous copy and making the empty folders stay outside the timed part.
        state.PauseTiming();
        const QString own = dir.filePath(u"own"_s);
        QDir(own).removeRecursively();
        for (const QString &sub : {u"/Data/FaceMark"_s, u"/Data/Other"_s, u"/Data/AA"_s})
            QDir().mkpath(own + sub);
        hanapot::DataImport import(hanapot::TDataPaths::fromAppDir(own, u"hanapot"_s));
        QElapsedTimer sinceProgress;
        import.setProgress([&] {
            // restart() returns the milliseconds since the previous progress call, or since the
            // import started for the first call, and begins a new gap.
            longestGapMs = std::max(longestGapMs, sinceProgress.restart());
    });
    state.ResumeTiming();
    // Started just before check, so the first gap counts from the start of the import.
    sinceProgress.start();
    if (import.check(old + u"/GenreList.ini"_s) != hanapot::DataImport::Status::Ready ||
        import.run() != hanapot::DataImport::Status::Done) {
        state.SkipWithError("the import failed");
        return;
    }
}
state.counters["longest_gap_ms"] = static_cast<double>(longestGapMs);
} // namespace
// The fixture is written once; the import runs three times over it, each time into a freshly
// emptied folder.
BENCHMARK(BM_ImportLargeInstallation)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
