/*
 * Sets out the program's folders from one application folder and decides at start which folder
 * that is: the executable's when it has a Data folder, otherwise the user's data folder. Genre and
 * title names become file paths only when each is a single file name. The list savers check the
 * folders, report problems through UserMessages and pass the writing to saveListFile. Deletion
 * resolves the three data folders once per call, resolves each path's parent folder, and accepts a
 * target only when it lies strictly below one of them; a link must also point below one.
 */
#include "datapaths.h"

#include "usermessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

QString withSlash(QString dir)
{
    // Appends "/" only when it is missing, so "x" and "x/" both give "x/"; an empty folder gives
    // "/".
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace

TDataPaths TDataPaths::fromAppDir(const QString &appDir, const QString &programName)
{
    TDataPaths p;
    p.AppDir = withSlash(appDir);
    p.FaceMarkDir = p.AppDir + u"Data/FaceMark/"_s;
    p.OtherDir = p.AppDir + u"Data/Other/"_s;
    p.AADir = p.AppDir + u"Data/AA/"_s;
    // completeBaseName drops only the last extension: "hanapot.bin" gives "hanapot", "a.b.c" gives
    // "a.b". When nothing is left, as for an empty name, the settings file becomes "hanapot.ini".
    const QString base = QFileInfo(programName).completeBaseName();
    p.SettingsFile = p.AppDir + (base.isEmpty() ? u"hanapot"_s : base) + u".ini"_s;
    return p;
}

TDataPaths::AppDirChoice TDataPaths::chooseAppDir(const QString &executableDir,
                                                  const QString &userDataDir,
                                                  const WritableProbe &isWritable)
{
    const QString appDir = withSlash(executableDir);
    // With no Data folder the portable checks are skipped and no unwritable folder is reported.
    if (!QFileInfo(appDir + u"Data"_s).isDir())
        return {AppDirChoice::Kind::UserData, withSlash(userDataDir), {}};

    // Root may write almost anywhere; the file system's own answer for this process (access(2))
    // holds for root too: only a read-only file system stops it.
    const auto writable = [&isWritable](const QString &folder) {
        // An empty std::function means no probe was given, so the file system is asked instead.
        return isWritable ? isWritable(folder) : QFileInfo(folder).isWritable();
    };
    // The executable's folder comes first, then Data and its three folders, so the first one that
    // fails in this order is the one reported.
    const QString folders[] = {appDir, appDir + u"Data/"_s, appDir + u"Data/FaceMark/"_s,
                               appDir + u"Data/Other/"_s, appDir + u"Data/AA/"_s};
    for (const QString &folder : folders) {
        // A missing list folder is part of the layout (Data/Other is left alone when missing).
        if (!QFileInfo(folder).isDir())
            continue;
        if (!writable(folder))
            return {AppDirChoice::Kind::PortableReadOnly, appDir, folder};
    }
    return {AppDirChoice::Kind::Portable, appDir, {}};
}

bool isPathSafeName(const QString &name)
{
    // Rejects "", "." and "..", which would address the folder itself or its parent, and any "/"
    // or NUL, which would reach another folder or cut the path short.
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\0')
            return false;
    return true;
}

std::optional<QString> TDataPaths::kaomojiFile(const QString &genre) const
{
    if (!isPathSafeName(genre))
        return std::nullopt;
    return FaceMarkDir + genre + u".txt"_s;
}

std::optional<QString> TDataPaths::aaGenreDir(const QString &aaGenre) const
{
    if (!isPathSafeName(aaGenre))
        return std::nullopt;
    return AADir + aaGenre + u'/';
}

std::optional<QString> TDataPaths::aaTitleListFile(const QString &aaGenre) const
{
    if (!isPathSafeName(aaGenre))
        return std::nullopt;
    // For the genre "Cats" the list is AADir + "Cats/Cats.lst": the list file sits inside its own
    // genre folder and carries that folder's name.
    return AADir + aaGenre + u'/' + aaGenre + u".lst"_s;
}

std::optional<QString> TDataPaths::aaEntryFile(const QString &aaGenre, const QString &title) const
{
    if (!isPathSafeName(aaGenre) || !isPathSafeName(title))
        return std::nullopt;
    return AADir + aaGenre + u'/' + title + u".txt"_s;
}

QString TDataPaths::favoritesFile() const
{
    return OtherDir + u"お気に入り.txt"_s;
}

QString TDataPaths::historyFile() const
{
    return OtherDir + u"履歴.txt"_s;
}

QString TDataPaths::popupMenuFile() const
{
    return OtherDir + u"ポップアップメニュー.txt"_s;
}

namespace {

std::optional<QString> saveWith(const QString &path, const ListFileContent &list,
                                ListFileSave *save)
{
    // A local ListFileSave stands in when the caller passes none, so saveListFile always gets an
    // object; what it records there is then thrown away.
    ListFileSave none;
    return saveListFile(path, list, save ? *save : none);
}

} // namespace

bool SaveKaomojiList(const TDataPaths &paths, const QString &genre, const ListFileContent &list,
                     UserMessages &messages, ListFileSave *save)
{
    // The folder is checked before the genre, so a missing FaceMark folder is reported even when
    // no genre is selected.
    if (!QFileInfo(paths.FaceMarkDir).isDir()) {
        messages.warning(u"「FaceMark」 フォルダが見つかりません。"_s);
        return false;
    }
    if (genre.isEmpty())
        return false;
    const auto file = paths.kaomojiFile(genre);
    if (!file) {
        // An unusable genre name is reported with the path it would have made.
        messages.error(u"%1 に書き込めません"_s.arg(paths.FaceMarkDir + genre + u".txt"_s));
        return false;
    }
    // saveListFile returns an error text on failure and nothing on success.
    if (const auto error = saveWith(*file, list, save)) {
        messages.error(*error);
        return false;
    }
    return true;
}

bool SaveAATitleList(const TDataPaths &paths, const QString &aaGenre, const ListFileContent &titles,
                     UserMessages &messages, ListFileSave *save)
{
    if (aaGenre.isEmpty())
        return false;
    const auto dir = paths.aaGenreDir(aaGenre);
    // An unusable name and a missing genre folder both get the same "not found" warning.
    if (!dir || !QFileInfo(*dir).isDir()) {
        messages.warning(u"「"_s + aaGenre + u"」 フォルダが見つかりません。"_s);
        return false;
    }
    // Dereferencing relies on aaTitleListFile applying the same name check that aaGenreDir has
    // just passed.
    if (const auto error = saveWith(*paths.aaTitleListFile(aaGenre), titles, save)) {
        messages.error(*error);
        return false;
    }
    return true;
}

namespace {

namespace fs = std::filesystem;

// The path with links and ".." resolved as far as it exists, without a final separator.
std::optional<fs::path> resolved(const fs::path &path)
{
    std::error_code ec;
    // weakly_canonical resolves links and ".." in the part that exists and keeps the rest as
    // written.
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec || real.empty())
        return std::nullopt;
    // A result ending in a separator has an empty file name; taking its parent turns "/d/AA/" into
    // "/d/AA". The root "/" has no relative part and stays as it is.
    if (!real.has_filename() && real.has_relative_path())
        real = real.parent_path();
    return real;
}

bool strictlyInside(const fs::path &path, const fs::path &folder)
{
    // Compares whole path elements: "/d/AA/x" is inside "/d/AA", but "/d/AA" itself is not
    // (nothing follows), and neither is "/d/AAx", since "AAx" differs from "AA".
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return p != path.end();
}

bool insideAny(const fs::path &path, const std::vector<fs::path> &folders)
{
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&path](const fs::path &folder) { return strictlyInside(path, folder); });
}

// What deleting `path` would remove, when that lies strictly inside one of `folders`.
std::optional<fs::path> deletableTarget(const QString &path, const std::vector<fs::path> &folders)
{
    // encodeName gives the bytes the local file system uses for the name.
    fs::path given(QFile::encodeName(path).toStdString());
    if (!given.is_absolute())
        return std::nullopt;
    // A trailing "/" leaves an empty file name, so "/d/AA/x/" is treated as the folder "x".
    if (!given.has_filename())
        given = given.parent_path();
    const fs::path name = given.filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // The folder part is resolved; the last name is what gets removed (a link itself, not what it
    // points to).
    const auto parent = resolved(given.parent_path());
    if (!parent)
        return std::nullopt;
    // Only the parent is resolved; the name is joined as written, so a link found there is removed
    // itself rather than its destination.
    const fs::path target = *parent / name;
    if (!insideAny(target, folders))
        return std::nullopt;
    std::error_code ec;
    // A link is accepted only when what it points to also lies inside a data folder.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const auto destination = resolved(target);
        if (!destination || !insideAny(*destination, folders))
            return std::nullopt;
    }
    return target;
}

std::vector<fs::path> dataFolders(const TDataPaths &dataPaths)
{
    std::vector<fs::path> folders;
    // Relative or unresolvable folders are left out; with no folders left, every path is refused.
    for (const QString &dir : {dataPaths.FaceMarkDir, dataPaths.OtherDir, dataPaths.AADir}) {
        const fs::path folder(QFile::encodeName(dir).toStdString());
        if (!folder.is_absolute())
            continue;
        if (const auto real = resolved(folder))
            folders.push_back(*real);
    }
    return folders;
}

} // namespace

bool canDeletePath(const TDataPaths &dataPaths, const QString &path)
{
    return deletableTarget(path, dataFolders(dataPaths)).has_value();
}

QStringList DeletePaths(const TDataPaths &dataPaths, const QStringList &paths)
{
    // Resolved once here, not once per path.
    const std::vector<fs::path> folders = dataFolders(dataPaths);
    QStringList failed;
    for (const QString &path : paths) {
        const auto target = deletableTarget(path, folders);
        if (!target) {
            failed.append(path);
            continue;
        }
        std::error_code ec;
        // remove_all deletes a folder together with its contents. A target that does not exist
        // raises no error, so it is not reported as failed.
        fs::remove_all(*target, ec);
        if (ec)
            failed.append(path);
    }
    return failed;
}

} // namespace hanapot
