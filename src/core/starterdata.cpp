/*
 * Seeds a new user data folder from the installed starter data by way of a staging folder beside
 * it. copyTree walks a source tree and recreates each folder and file under a target path.
 * seedDataFolder does nothing when Data exists, makes empty folders when there is no starter data,
 * and otherwise copies into staging and then renames GenreList.ini and Data into place.
 */
#include "starterdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

const QString StagingName = u".starter-data.partial"_s;

// Copies every folder and file under `from` into `to`. False at the first that fails.
bool copyTree(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to)) {
        *error = u"cannot make %1"_s.arg(to);
        return false;
    }
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each entry keeps its place under the new root: "<from>/AA/x.txt" becomes
        // "<to>/AA/x.txt".
        const QString target = to + u'/' + source.relativeFilePath(path);
        const bool copied =
            it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!copied) {
            *error = u"cannot copy %1 to %2"_s.arg(path, target);
            return false;
        }
    }
    return true;
}

} // namespace

bool seedDataFolder(const QString &starterDir, const QString &appDir, QString *error)
{
    QString ignored;
    // Lets later steps set a reason without checking whether the caller passed `error`.
    QString &why = error != nullptr ? *error : ignored;
    why.clear();
    // appDir ends in "/", so names are appended bare; starterDir does not, hence "/Data".
    if (QFileInfo::exists(appDir + u"Data"_s))
        return true;

    // A program without its starter data (a build copied elsewhere) starts with empty lists.
    if (!QFileInfo(starterDir + u"/Data"_s).isDir()) {
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
            QDir().mkpath(appDir + sub);
        why = u"no starter data in %1"_s.arg(starterDir);
        return false;
    }
    const QString staging = appDir + StagingName;
    bool seeded = false;
    // A leftover from a stopped start is cleared first, since QFile::copy will not overwrite an
    // existing file.
    if (QDir(staging).exists() && !QDir(staging).removeRecursively()) {
        why = u"cannot remove %1"_s.arg(staging);
    } else if (copyTree(starterDir + u"/Data"_s, staging + u"/Data"_s, &why)) {
        const QString genreList = starterDir + u"/GenreList.ini"_s;
        seeded = true;
        if (QFileInfo::exists(genreList) && !QFileInfo::exists(appDir + u"GenreList.ini"_s)) {
            seeded = QFile::copy(genreList, staging + u"/GenreList.ini"_s) &&
                     QFile::rename(staging + u"/GenreList.ini"_s, appDir + u"GenreList.ini"_s);
            if (!seeded)
                why = u"cannot copy %1 into %2"_s.arg(genreList, appDir);
        }
        // Data is moved last, so an existing Data folder means that seeding finished.
        if (seeded && !QDir().rename(staging + u"/Data"_s, appDir + u"Data"_s)) {
            seeded = false;
            why = u"cannot move the starter data into %1"_s.arg(appDir);
        }
    }
    // Runs on success and on failure, so no staging folder is left behind.
    QDir(staging).removeRecursively();
    return seeded;
}

} // namespace hanapot
