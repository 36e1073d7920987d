#include "datapaths.h"

#include "usermessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

QString withSlash(QString dir)
{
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
    const QString base = QFileInfo(programName).completeBaseName();
    p.SettingsFile = p.AppDir + (base.isEmpty() ? u"hanapot"_s : base) + u".ini"_s;
    return p;
}

TDataPaths::AppDirChoice TDataPaths::chooseAppDir(const QString &executableDir,
                                                  const QString &userDataDir,
                                                  const WritableProbe &isWritable)
{
    const QString appDir = withSlash(executableDir);
    if (!QFileInfo(appDir + u"Data"_s).isDir())
        return {AppDirChoice::Kind::UserData, withSlash(userDataDir), {}};

    // Root may write almost anywhere; the file system's own answer for this process (access(2))
    // holds for root too: only a read-only file system stops it.
    const auto writable = [&isWritable](const QString &folder) {
        return isWritable ? isWritable(folder) : QFileInfo(folder).isWritable();
    };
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

bool SaveKaomojiList(const TDataPaths &paths, const QString &genre, const ListFileContent &list,
                     UserMessages &messages)
{
    if (!QFileInfo(paths.FaceMarkDir).isDir()) {
        messages.warning(u"「FaceMark」 フォルダが見つかりません。"_s);
        return false;
    }
    if (genre.isEmpty())
        return false;
    const auto file = paths.kaomojiFile(genre);
    if (!file) {
        messages.error(u"%1 に書き込めません"_s.arg(paths.FaceMarkDir + genre + u".txt"_s));
        return false;
    }
    if (const auto error = saveListFile(*file, list)) {
        messages.error(*error);
        return false;
    }
    return true;
}

bool SaveAATitleList(const TDataPaths &paths, const QString &aaGenre, const ListFileContent &titles,
                     UserMessages &messages)
{
    if (aaGenre.isEmpty())
        return false;
    const auto dir = paths.aaGenreDir(aaGenre);
    if (!dir || !QFileInfo(*dir).isDir()) {
        messages.warning(u"「"_s + aaGenre + u"」 フォルダが見つかりません。"_s);
        return false;
    }
    if (const auto error = saveListFile(*paths.aaTitleListFile(aaGenre), titles)) {
        messages.error(*error);
        return false;
    }
    return true;
}

QStringList DeletePaths(const QStringList &paths)
{
    QStringList failed;
    for (const QString &path : paths) {
        std::error_code ec;
        const std::filesystem::path native(QFile::encodeName(path).toStdString());
        std::filesystem::remove_all(native, ec);
        if (ec)
            failed.append(path);
    }
    return failed;
}

} // namespace hanapot
