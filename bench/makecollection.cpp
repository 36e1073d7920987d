// Writes a large collection as a portable data folder (Data/... and GenreList.ini), with the
// program's own writers, every genre in the hot-key menu:
//
//   bench_makecollection DIR [--genres 50] [--per-genre 2000] [--aa-genres 10] [--titles 1000]
//
// Each kaomoji genre holds distinct lines of everyday length mixing faces, arms and Japanese
// words; each AA genre holds a title list and one entry file of several lines per title. The
// favourites, history and hot-key menu lists get a few items as a user's would. DIR must not hold
// a data folder yet. It prints the size of the data in bytes: everything under Data/ plus
// GenreList.ini.
#include "core/datapaths.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "genres/aastore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;

namespace {

struct Options {
    QString dir;
    int genres = 50;
    int perGenre = 2000;
    int aaGenres = 10;
    int titles = 1000;
};

std::optional<Options> parseArguments(const QStringList &args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        int *target = arg == u"--genres"_s      ? &options.genres
                      : arg == u"--per-genre"_s ? &options.perGenre
                      : arg == u"--aa-genres"_s ? &options.aaGenres
                      : arg == u"--titles"_s    ? &options.titles
                                                : nullptr;
        if (target) {
            bool ok = false;
            if (i + 1 < args.size())
                *target = args[++i].toInt(&ok);
            if (!ok || *target < 0)
                return std::nullopt;
        } else if (options.dir.isEmpty() && !arg.startsWith(u"--"_s)) {
            options.dir = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.dir.isEmpty())
        return std::nullopt;
    return options;
}

// The parts a kaomoji line is made of; 16 x 8 x 16 x 4 combinations, so that the lines of a
// genre of a few thousand stay distinct.
constexpr std::array faces{u"(´・ω・`)", u"(*´∀`*)",  u"(ﾟДﾟ)",   u"(・∀・)",
                           u"(´；ω；`)", u"(＾ω＾)",  u"(´-ω-`)", u"(｀・ω・´)",
                           u"(*ﾟーﾟ)",   u"(ﾉ∀`)",    u"(´Д`)",   u"(・_・;)",
                           u"(〃▽〃)",   u"(￣ー￣)", u"(；´Д`)", u"(*´ω`*)"};
constexpr std::array arms{u"ノ", u"ｼ", u"ヽ", u"ﾉｼ", u"ｂ", u"ｏ", u"☆", u"♪"};
constexpr std::array words{u"おはよう",     u"ありがとう",   u"おやすみ",   u"よろしく",
                           u"ごめんなさい", u"おつかれ",     u"うれしい",   u"かなしい",
                           u"びっくり",     u"なるほど",     u"がんばれ",   u"ただいま",
                           u"おめでとう",   u"いただきます", u"さようなら", u"まったり"};
constexpr std::array tails{u"", u"！", u"…", u"ｷﾀ━!!"};

// The `n`th part of `parts`, counted round.
template <typename Parts> QString part(const Parts &parts, int n)
{
    return QString::fromUtf16(parts[static_cast<std::size_t>(n) % parts.size()]);
}

constexpr int Combinations = int(faces.size() * arms.size() * words.size() * tails.size());

QString kaomojiLine(int genre, int i)
{
    constexpr int Faces = int(faces.size());
    constexpr int FacesArms = Faces * int(arms.size());
    constexpr int FacesArmsWords = FacesArms * int(words.size());
    const int n = i + genre * 7; // each genre starts elsewhere in the mix
    QString line = part(faces, n) + part(arms, n / Faces) + u' ' + part(words, n / FacesArms) +
                   part(tails, n / FacesArmsWords);
    // Past every combination a number keeps the line apart.
    if (i >= Combinations)
        line += QString::number(i);
    return line;
}

// An AA entry of five to eight lines of Japanese text and drawing, as users keep them.
QString aaEntry(int genre, int title)
{
    static const QStringList art{
        u"　　 ∧＿∧"_s,          u"　　（　´∀｀）"_s,     u"　　（　　　　）"_s,
        u"　　｜ ｜　|"_s,       u"　　（_＿）＿）"_s,    u"　 ＿＿＿＿＿＿"_s,
        u"　／　　　　　　＼"_s, u"　|　　　　　　　|"_s,
    };
    QStringList lines;
    const int count = 5 + (genre + title) % 4;
    for (int l = 0; l < count; ++l)
        lines.append(art[(title + l) % int(art.size())]);
    lines.append(u"　　　%1 その%2"_s.arg(part(words, title)).arg(title));
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

qint64 bytesUnder(const QString &path)
{
    qint64 total = 0;
    QDirIterator files(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto options = parseArguments(app.arguments());
    if (!options) {
        std::fputs("usage: bench_makecollection DIR [--genres N] [--per-genre N] [--aa-genres N] "
                   "[--titles N]\n",
                   stderr);
        return 2;
    }
    const TDataPaths paths = TDataPaths::fromAppDir(options->dir, u"hanapot"_s);
    if (QFileInfo::exists(paths.AppDir + u"Data"_s)) {
        std::fprintf(stderr, "makecollection: %s already holds a data folder\n",
                     qPrintable(options->dir));
        return 2;
    }
    for (const QString &sub : {paths.FaceMarkDir, paths.AADir, paths.OtherDir})
        QDir().mkpath(sub);

    bool failed = false;
    const auto check = [&failed](const std::optional<QString> &error) {
        if (error) {
            std::fprintf(stderr, "makecollection: %s\n", qPrintable(*error));
            failed = true;
        }
    };
    QStringList genres;
    for (int g = 0; g < options->genres; ++g) {
        genres.append(u"顔文字%1"_s.arg(g + 1, 2, 10, QChar(u'0')));
        QStringList lines;
        lines.reserve(options->perGenre);
        for (int i = 0; i < options->perGenre; ++i)
            lines.append(kaomojiLine(g, i));
        check(saveListFile(*paths.kaomojiFile(genres.last()), {lines}));
    }
    QStringList aaGenres;
    for (int g = 0; g < options->aaGenres && !failed; ++g) {
        aaGenres.append(u"アスキーアート%1"_s.arg(g + 1, 2, 10, QChar(u'0')));
        QDir().mkpath(*paths.aaGenreDir(aaGenres.last()));
        QStringList titles;
        for (int t = 0; t < options->titles && !failed; ++t) {
            titles.append(u"%1のAA%2"_s.arg(part(words, t)).arg(t));
            check(writeAAEntry(*paths.aaEntryFile(aaGenres.last(), titles.last()), aaEntry(g, t)));
        }
        check(saveListFile(*paths.aaTitleListFile(aaGenres.last()), {titles}));
    }
    QStringList favorites, history, popupItems;
    for (int i = 0; i < 100; ++i)
        favorites.append(kaomojiLine(i, i * 13));
    for (int i = 0; i < 50; ++i)
        history.append(kaomojiLine(i, i * 29));
    for (int i = 0; i < 20; ++i)
        popupItems.append(kaomojiLine(i, i * 41));
    check(saveListFile(paths.favoritesFile(), {favorites}));
    check(saveListFile(paths.historyFile(), {history}));
    check(saveListFile(paths.popupMenuFile(), {popupItems}));

    IniFile catalogue(paths.GenreListFile());
    TGenreCatalog::write(
        catalogue, genres, aaGenres,
        {.genres = genres, .aaGenres = aaGenres, .pmFavorite = true, .pmHistory = true});
    check(catalogue.save());
    if (failed)
        return 1;
    std::printf("%lld\n", static_cast<long long>(bytesUnder(paths.AppDir + u"Data"_s) +
                                                 QFileInfo(paths.GenreListFile()).size()));
    return 0;
}
