// The main window over a genre of 100,000 kaomoji, with every window of the program built: how
// long choosing that genre takes until its list is painted, how long adding, deleting and moving
// one item takes with its save, how much memory the list costs beside its text, and how many rows
// a paint draws. It needs a display, real or offscreen:
//
//   scripts/xsession.sh build/bench/bench_bigcollection
//   QT_QPA_PLATFORM=offscreen build/bench/bench_bigcollection
//
// Each figure is the median of many single runs ("..._median").
#include "benchevents.h"
#include "common/fakemessages.h"
#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "platform/fake/fakepasteplatform.h"
#include "popupdatafolder.h"
#include "program/conductor.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int BigCount = 100'000;

// Resident memory of this process, in KiB.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Counts the rows the list paints, and paints them as the program does.
class CountingDelegate final : public QAbstractItemDelegate {
public:
    CountingDelegate(const hanapot::TSettings &settings, QObject *parent)
        : QAbstractItemDelegate(parent), m_rows(settings, true, this)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        ++painted;
        m_rows.paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_rows.sizeHint(option, index);
    }
    mutable int painted = 0;

private:
    hanapot::ListRowDelegate m_rows;
};

double secondsSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A data folder with a small genre "小" (20 kaomoji, chosen at start) and a big one "大", the
// starter's favourites, history and popup items, and the program over it: the main window shown
// on the kaomoji tab, the mini window shown beside it.
struct Program {
    QTemporaryDir dir;
    hanapot::TDataPaths paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    hanapot::test::FakeMessages messages;
    hanapot::platform::FakePastePlatform platform;
    hanapot::AppData *data = nullptr;
    std::unique_ptr<hanapot::Conductor> program;
    hanapot::TfrmMain *main = nullptr;
    hanapot::TfrmIcon *mini = nullptr;
    CountingDelegate *rows = nullptr;
    qint64 bigFileBytes = 0;
    qint64 bigTextBytes = 0; // the text as the program holds it (UTF-16)
    QString error;

    Program()
    {
        using hanapot::bench::kaomojiLines;
        for (const QString &sub : {paths.FaceMarkDir, paths.AADir, paths.OtherDir})
            QDir().mkpath(sub);
        const QStringList big = kaomojiLines(BigCount, 1);
        for (const QString &line : big)
            bigTextBytes += line.size() * qint64(sizeof(QChar));
        write(*paths.kaomojiFile(u"小"_s), kaomojiLines(20, 0));
        write(*paths.kaomojiFile(u"大"_s), big);
        bigFileBytes = QFileInfo(*paths.kaomojiFile(u"大"_s)).size();
        write(paths.favoritesFile(), kaomojiLines(100, -1));
        write(paths.historyFile(), kaomojiLines(50, -2));
        write(paths.popupMenuFile(), kaomojiLines(20, -3));
        hanapot::IniFile catalogue(paths.GenreListFile());
        hanapot::PopupGenreConfig popup;
        popup.genres = {u"小"_s, u"大"_s};
        hanapot::TGenreCatalog::write(catalogue, {u"小"_s, u"大"_s}, {}, popup);
        if (const auto failed = catalogue.save())
            error = *failed;
        if (!error.isEmpty())
            return;

        auto loaded = std::make_unique<hanapot::AppData>(paths, messages);
        loaded->load();
        if (!messages.shown.isEmpty()) {
            error = messages.shown.first().text;
            return;
        }
        data = loaded.get();
        program = std::make_unique<hanapot::Conductor>(
            std::move(loaded), messages,
            hanapot::ProgramPlatform{platform.clipboard(), platform.keyInjector(),
                                     platform.windowSystem()});
        main = &program->mainWindow();
        mini = &program->miniWindow();
        rows = new CountingDelegate(data->settings(), main->lbKaomoji);
        main->lbKaomoji->setItemDelegate(rows);
        main->pcMain->setCurrentIndex(hanapot::TfrmMain::tsKaomoji);
        mini->show();
        main->show();
        PaintWatch watch(main->lbKaomoji->viewport());
        if (!spinUntil([&] { return watch.painted; }))
            error = u"the main window was not painted"_s;
    }

    // Chooses a genre in the genre box, as the user does, and waits for its list to be painted;
    // the seconds that took, or a negative number.
    double chooseGenre(int index)
    {
        PaintWatch watch(main->lbKaomoji->viewport());
        QElapsedTimer timer;
        timer.start();
        main->cbMain->setCurrentIndex(index);
        Q_EMIT main->cbMain->activated(index);
        if (!spinUntil([&] { return watch.painted; }))
            return -1;
        return secondsSince(timer);
    }

private:
    void write(const QString &path, const QStringList &lines)
    {
        if (const auto failed = hanapot::saveListFile(path, {lines}))
            error = *failed;
    }
};

// The program goes before the application object does: main lets it go.
std::unique_ptr<Program> &programSlot()
{
    static std::unique_ptr<Program> program;
    return program;
}

Program &program()
{
    if (!programSlot())
        programSlot() = std::make_unique<Program>();
    return *programSlot();
}

bool ready(benchmark::State &state)
{
    if (!program().error.isEmpty()) {
        state.SkipWithError(qPrintable(program().error));
        return false;
    }
    return true;
}

// From choosing the big genre in the box to its list painted: the file read and decoded, the
// list filled and its first rows drawn. Between runs the small genre is chosen again.
void BM_ChooseGenre_100k(benchmark::State &state)
{
    if (!ready(state))
        return;
    Program &p = program();
    for (auto _ : state) {
        if (p.chooseGenre(0) < 0) {
            state.SkipWithError("the small genre was not painted");
            break;
        }
        p.rows->painted = 0;
        const double seconds = p.chooseGenre(1);
        if (seconds < 0) {
            state.SkipWithError("the big genre was not painted within 5 s");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rows_painted"] = p.rows->painted;
    state.counters["rows_shown"] =
        p.main->lbKaomoji->viewport()->height() / hanapot::ListRowDelegate::RowHeight;
}

// The memory the big genre costs once shown, beside the size of its text: the growth of the
// resident memory from the small genre shown to the big one shown, the first time.
void BM_MemoryOfGenre_100k(benchmark::State &state)
{
    if (!ready(state))
        return;
    Program &p = program();
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        if (p.chooseGenre(0) < 0) {
            state.SkipWithError("the small genre was not painted");
            break;
        }
        before = residentKiB();
        if (p.chooseGenre(1) < 0) {
            state.SkipWithError("the big genre was not painted within 5 s");
            break;
        }
        after = residentKiB();
    }
    const double textKiB = static_cast<double>(p.bigTextBytes) / 1024;
    state.counters["file_KiB"] = static_cast<double>(p.bigFileBytes) / 1024;
    state.counters["text_KiB"] = textKiB;
    state.counters["growth_KiB"] = static_cast<double>(after - before);
    state.counters["growth_per_text"] = static_cast<double>(after - before) / textKiB;
}

// One command on the big genre, from the click to the file written; `prepare` runs before each
// run, untimed.
template <typename Prepare, typename Command>
void timeCommand(benchmark::State &state, Prepare prepare, Command command)
{
    if (!ready(state))
        return;
    Program &p = program();
    if (p.data->genreIndex() != 1 && p.chooseGenre(1) < 0) {
        state.SkipWithError("the big genre was not painted within 5 s");
        return;
    }
    for (auto _ : state) {
        prepare(p);
        QElapsedTimer timer;
        timer.start();
        command(p);
        state.SetIterationTime(secondsSince(timer));
    }
    // The runs are only worth their figures if each one saved.
    const auto saved = hanapot::loadListFile(*p.paths.kaomojiFile(u"大"_s));
    if (saved.content.items != p.data->kaomoji().items())
        state.SkipWithError("the file does not hold the list");
    state.counters["items"] = static_cast<double>(p.data->kaomoji().count());
    state.counters["messages"] = static_cast<double>(p.messages.shown.size());
}

// "クリップボードから登録": a new kaomoji from the clipboard, checked against the 100,000 for a
// duplicate, put in and saved.
void BM_AddOne_100k(benchmark::State &state)
{
    static int n = 0; // each repetition is a call of its own
    timeCommand(
        state,
        [](Program &) {
            QGuiApplication::clipboard()->setText(u"(ﾟ∀ﾟ)新しい"_s + QString::number(n++));
        },
        [](Program &p) { p.main->mnuClipAdd->trigger(); });
}

// "削除": the selected kaomoji removed (the question answered yes) and the list saved.
void BM_DeleteOne_100k(benchmark::State &state)
{
    timeCommand(
        state, [](Program &p) { p.data->kaomoji().setSelectedIndex(BigCount / 2); },
        [](Program &p) { p.main->mnuDelete->trigger(); });
}

// "下に移動": the selected kaomoji one row down, and the list saved.
void BM_MoveOne_100k(benchmark::State &state)
{
    timeCommand(
        state, [](Program &p) { p.data->kaomoji().setSelectedIndex(BigCount / 2); },
        [](Program &p) { p.main->mnuDown->trigger(); });
}

constexpr int Runs = 30;

// First, while the big genre has never been loaded.
BENCHMARK(BM_MemoryOfGenre_100k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseGenre_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AddOne_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteOne_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveOne_100k)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Runs)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == u"offscreen")
        std::fprintf(stderr, "note: no display; run me under scripts/xsession.sh for real times\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    programSlot().reset();
    return 0;
}
