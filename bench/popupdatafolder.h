#pragma once

// A data folder of the size the popup-menu benchmarks need, written as the program keeps it.
#include "core/datapaths.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace hanapot::bench {

using namespace Qt::Literals::StringLiterals;

// `count` distinct kaomoji of everyday length; `seed` keeps the lists apart.
inline QStringList kaomojiLines(int count, int seed)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(u"(´・ω・`)ノ"_s + QString::number(seed) + u'-' + QString::number(i) +
                     u" ｷﾀ━(ﾟ∀ﾟ)━!"_s);
    return lines;
}

// `genres` kaomoji genres of `perGenre` lines and `aaGenres` AA genres of `titles` titles, all of
// them in the menu, with 20 popup items, 100 favourites and 50 history entries, and the
// catalogue that names them, in a temporary folder or in the installation folder `at`. `error`
// says what could not be written.
struct PopupDataFolder {
    QTemporaryDir dir;
    TDataPaths paths;
    QStringList genres;
    QStringList aaGenres;
    QStringList popupItems = kaomojiLines(20, -1);
    QStringList favorites = kaomojiLines(100, -2);
    QStringList history = kaomojiLines(50, -3);
    QString error;

    PopupDataFolder(int genreCount, int perGenre, int aaGenreCount, int titles,
                    const QString &at = {})
        : paths(TDataPaths::fromAppDir(at.isEmpty() ? dir.path() : at, u"hanapot"_s))
    {
        for (const QString &sub : {paths.FaceMarkDir, paths.AADir, paths.OtherDir})
            QDir().mkpath(sub);
        for (int g = 0; g < genreCount; ++g) {
            genres.append(u"顔文字"_s + QString::number(g));
            write(*paths.kaomojiFile(genres.last()), kaomojiLines(perGenre, g));
        }
        for (int g = 0; g < aaGenreCount; ++g) {
            aaGenres.append(u"AA"_s + QString::number(g));
            QDir().mkpath(*paths.aaGenreDir(aaGenres.last()));
            QStringList list;
            for (int t = 0; t < titles; ++t)
                list.append(u"タイトル"_s + QString::number(t));
            write(*paths.aaTitleListFile(aaGenres.last()), list);
        }
        write(paths.popupMenuFile(), popupItems);
        write(paths.favoritesFile(), favorites);
        write(paths.historyFile(), history);
        IniFile catalogue(paths.GenreListFile());
        TGenreCatalog::write(catalogue, genres, aaGenres, config());
        if (const auto failed = catalogue.save())
            error = *failed;
    }

    // The menu's configuration: every genre, the favourites and the history.
    PopupGenreConfig config() const
    {
        return {.genres = genres, .aaGenres = aaGenres, .pmFavorite = true, .pmHistory = true};
    }

private:
    void write(const QString &path, const QStringList &lines)
    {
        if (const auto failed = saveListFile(path, {lines}))
            error = *failed;
    }
};

} // namespace hanapot::bench
