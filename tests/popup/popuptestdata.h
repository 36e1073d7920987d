#pragma once

// A data folder and a popup configuration to build menus from, for the popup tests.

#include "common/testfiles.h"
#include "popup/popupmenu.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QTemporaryDir>
#include <optional>
#include <utility>

namespace hanapot::test {

// Files to create under the data folder: path relative to AppDir (a final "/" makes a folder),
// bytes.
using Files = QList<std::pair<QString, QByteArray>>;

// A data folder with the three subfolders, as the program keeps it.
struct DataFolder {
    QTemporaryDir dir;
    TDataPaths paths = TDataPaths::fromAppDir(dir.path(), QStringLiteral("hanapot"));

    DataFolder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Data/FaceMark"));
        QDir(dir.path()).mkpath(QStringLiteral("Data/AA"));
        QDir(dir.path()).mkpath(QStringLiteral("Data/Other"));
    }
    bool create(const Files &files) const
    {
        for (const auto &[path, bytes] : files) {
            const QString full = paths.AppDir + path;
            if (!QDir().mkpath(QFileInfo(full).path()))
                return false;
            if (path.endsWith(u'/') ? !QDir().mkpath(full) : !writeFile(full, bytes))
                return false;
        }
        return true;
    }
};

// What the menu is built from, in the fewest words a test row needs.
struct Config {
    QStringList items = {};
    QStringList favorites = {};
    QStringList history = {};
    QStringList genres = {};
    QStringList aaGenres = {};
    bool pmFavorite = false;
    bool pmHistory = false;
};

inline PopupMenuInput inputFor(const Config &c, const TDataPaths &paths)
{
    PopupMenuInput input;
    input.popupItems = c.items;
    input.favorites = c.favorites;
    input.history = c.history;
    input.config.genres = c.genres;
    input.config.aaGenres = c.aaGenres;
    input.config.pmFavorite = c.pmFavorite;
    input.config.pmHistory = c.pmHistory;
    input.paths = paths;
    return input;
}

// A chosen command as one line, for comparing: "text (^_^)", "aa genre / title", "edit",
// "nothing" when the menu closed without a choice.
inline QString describe(const std::optional<PopupCommand> &command)
{
    if (!command)
        return QStringLiteral("nothing");
    switch (command->action) {
    case PopupAction::Text:
        return QStringLiteral("text ") + command->text;
    case PopupAction::AA:
        return QStringLiteral("aa ") + command->aaGenre + QStringLiteral(" / ") + command->aaTitle;
    case PopupAction::Edit:
        return QStringLiteral("edit");
    case PopupAction::Quit:
        return QStringLiteral("quit");
    case PopupAction::Search:
        return QStringLiteral("search");
    case PopupAction::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace hanapot::test

Q_DECLARE_METATYPE(hanapot::test::Files)
Q_DECLARE_METATYPE(hanapot::test::Config)
