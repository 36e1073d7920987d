#pragma once

#include "listfile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

class UserMessages;

// The program's folders, fixed for the run. Each ends with "/".
struct TDataPaths {
    QString AppDir;
    QString FaceMarkDir; // AppDir + "Data/FaceMark/"
    QString OtherDir;    // AppDir + "Data/Other/"
    QString AADir;       // AppDir + "Data/AA/"
    QString SettingsFile;

    // `appDir` with or without its final "/"; `programName` is the executable's file name, whose
    // settings file is programName + ".ini" in AppDir (with any extension replaced).
    static TDataPaths fromAppDir(const QString &appDir, const QString &programName);

    // Where the data lives, decided once at start.
    struct AppDirChoice {
        enum class Kind {
            Portable,         // a "Data" folder beside the program, and the program can write there
            PortableReadOnly, // a "Data" folder beside the program that cannot be written
            UserData,         // no "Data" folder beside the program: the user's data folder
        };
        Kind kind = Kind::UserData;
        QString appDir;           // with its final "/"
        QString unwritableFolder; // PortableReadOnly: the first folder that cannot be written
    };
    // Tells whether the program can create and replace files in a folder.
    using WritableProbe = std::function<bool(const QString &folder)>;

    // The folder that holds the data: the executable's folder when a "Data" folder is there (a
    // portable installation, such as the build tree), otherwise the user's data folder
    // `userDataDir` (normally $XDG_DATA_HOME/hanapot). A portable installation is writable when
    // the program can write in the executable's folder (the settings and the catalogue), in
    // "Data" and in those of its three folders that exist; one that is not is never exchanged for
    // the user's data folder behind the user's back: the caller asks what to do. By default
    // `isWritable` asks the file system for this process.
    static AppDirChoice chooseAppDir(const QString &executableDir, const QString &userDataDir,
                                     const WritableProbe &isWritable = {});

    QString GenreListFile() const { return AppDir + QStringLiteral("GenreList.ini"); }

    // The files named after genres and titles. A name that could address anything but a plain
    // file in its folder ("", ".", "..", "/", NUL) gives no path.
    std::optional<QString> kaomojiFile(const QString &genre) const;
    std::optional<QString> aaGenreDir(const QString &aaGenre) const;
    std::optional<QString> aaTitleListFile(const QString &aaGenre) const;
    std::optional<QString> aaEntryFile(const QString &aaGenre, const QString &title) const;

    QString favoritesFile() const;
    QString historyFile() const;
    QString popupMenuFile() const;
};

// True when `name` can stand as one file name inside a data folder.
bool isPathSafeName(const QString &name);

// Writes the selected genre's kaomoji list. Tells the user when the FaceMark folder is missing or
// the file cannot be written. With no genre selected (the empty name) nothing is written.
// Returns true when the file was written. `save`, when given, is what saveListFile() knows and
// learns of the file.
bool SaveKaomojiList(const TDataPaths &paths, const QString &genre, const ListFileContent &list,
                     UserMessages &messages, ListFileSave *save = nullptr);
// Writes the selected AA genre's title list, likewise.
bool SaveAATitleList(const TDataPaths &paths, const QString &aaGenre, const ListFileContent &titles,
                     UserMessages &messages, ListFileSave *save = nullptr);

// Deletes the named files and folders (folders with everything in them), without asking. Only
// what lies strictly inside the FaceMark, Other or AA folder of `dataPaths` is deleted, judged
// after resolving links and "..": a path outside them, one of those folders itself, a relative
// path or a link that leads outside is refused. Returns the paths that were refused or could not
// be deleted.
QStringList DeletePaths(const TDataPaths &dataPaths, const QStringList &paths);
// True when DeletePaths() would delete `path` (it need not exist).
bool canDeletePath(const TDataPaths &dataPaths, const QString &path);

} // namespace hanapot
