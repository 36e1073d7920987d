/*
 * Stages an import in a work folder inside Data and exchanges the data folders through it, so that
 * a kill at any point can be finished or undone. create() makes the work folder with its fresh and
 * old folders; the import fills them and writes a journal; forward() then moves each live folder
 * aside and the fresh one in, and writes the catalogue, while back() reverses those moves.
 * keepBackup() moves the old folder out as the dated backup and remove() deletes the work folder,
 * journal first. recoverInterruptedImport() runs these at start for every work folder left behind,
 * finishing or undoing each as its journal says.
 */
#include "importstaging.h"

#include "core/filedescriptor.h"
#include "core/listfile.h"
#include "genres/aastore.h"
#include "maintenance/folderentries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// Separates the paragraphs of the messages shown to the user.
const QString Crlf2 = u"\r\n\r\n"_s;

// Removes `name` in the folder `parentFd` with everything in it. Links are removed, never
// followed, so nothing outside the tree is reached.
bool removeTreeAt(int parentFd, const QByteArray &name)
{
    // A name that is already gone counts as removed, so a removal cut short can simply be run
    // again.
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // Anything not a folder, a link to a folder included, is unlinked rather than entered.
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0;
    // O_NOFOLLOW makes the open fail if the entry has become a link since fstatat looked at it.
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DirHandle dir(::fdopendir(fd));
    // The descriptor is closed by hand here because no DirHandle owns it yet.
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Every entry is tried even after one fails, so as much as possible goes; the folder itself is
    // then left in place.
    for (const QByteArray &entry : entriesOf(dir.get()))
        ok = removeTreeAt(::dirfd(dir.get()), entry) && ok;
    // The handle is closed before the folder itself is removed.
    dir.reset();
    return ok && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

bool exists(const QByteArray &path)
{
    // lstat, so a link whose target is gone still counts as present.
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// A rename or a removal in the folder is on the disk.
void syncFolder(const QByteArray &path)
{
    // A folder that cannot be opened, or a failed fsync, is passed over without an error.
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

std::optional<QByteArray> readAll(const QByteArray &path)
{
    QFile file;
    // O_NOFOLLOW: a link at the path reads as no file. Once QFile has the descriptor it closes it;
    // only the failed hand-over is closed here.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

QString shown(const QByteArray &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFile::decodeName(path)));
}

QString cannotMove(const QString &from)
{
    return u"「"_s + QDir::toNativeSeparators(QDir::cleanPath(from)) + u"」 を移動できません。"_s;
}

// Writes `bytes` over the file `path` atomically; the folder's entry is synced as well.
std::optional<QString> replaceDurably(const QString &path, const QByteArray &bytes)
{
    // The atomic write alone leaves the rename in the folder's cache; syncing the parent makes the
    // new entry survive a power loss.
    if (std::optional<QString> error = writeFileAtomically(path, bytes))
        return error;
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return std::nullopt;
}

QByteArray dataDirOf(const TDataPaths &paths)
{
    // AppDir is joined without a separator, so it is expected to end with one.
    return QFile::encodeName(paths.AppDir + u"Data"_s);
}

} // namespace

ImportStaging::ImportStaging(TDataPaths paths, QByteArray dir)
    : m_paths(std::move(paths)), m_dir(std::move(dir))
{
}

std::optional<ImportStaging> ImportStaging::create(const TDataPaths &paths, QString *error)
{
    const QByteArray dataDir = dataDirOf(paths);
    // mkdtemp fills in the six X's in place and creates the folder 0700; the prefix is what
    // leftOver() looks for.
    QByteArray dir = dataDir + '/' + Prefix + "XXXXXX";
    if (!::mkdtemp(dir.data())) {
        *error = u"「"_s + shown(dataDir) + u"」 に作業用のフォルダを作れません。("_s +
                 QString::fromLocal8Bit(std::strerror(errno)) + u")"_s;
        return std::nullopt;
    }
    ImportStaging staging(paths, dir);
    // On failure the half-made work folder is removed again, so the next start finds nothing to
    // recover.
    if (::mkdir(staging.freshDir().constData(), 0700) != 0 ||
        ::mkdir(staging.oldDir().constData(), 0700) != 0) {
        *error = u"「"_s + shown(dir) + u"」 に書き込めません。("_s +
                 QString::fromLocal8Bit(std::strerror(errno)) + u")"_s;
        staging.remove();
        return std::nullopt;
    }
    return staging;
}

QList<ImportStaging> ImportStaging::leftOver(const TDataPaths &paths)
{
    const QByteArray dataDir = dataDirOf(paths);
    QList<ImportStaging> found;
    DirHandle dir(::opendir(dataDir.constData()));
    if (!dir)
        return found;
    // entriesOf sorts the names, so several leftover imports are handled in name order; files and
    // links with the prefix are skipped.
    for (const QByteArray &name : entriesOf(dir.get())) {
        struct stat st {};
        const QByteArray path = dataDir + '/' + name;
        if (name.startsWith(Prefix) && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            found.append(ImportStaging(paths, path));
    }
    return found;
}

QString ImportStaging::shownOldDir() const
{
    return shown(oldDir()) + u'/';
}

std::optional<QString> ImportStaging::writeJournal(const Journal &journal) const
{
    // One key=value line each; folders are comma-joined. catalogue tells back() whether an own
    // GenreList.ini existed and was kept in the old folder.
    const QByteArray text =
        "phase=" + QByteArray(journal.phase == Phase::Exchange ? "exchange" : "undo") +
        "\nfolders=" + journal.folders.join(u',').toUtf8() + "\nstamp=" + journal.stamp.toUtf8() +
        "\ncatalogue=" + QByteArray(journal.catalogue ? "1" : "0") + "\n";
    // The atomic, synced write means a kill leaves either no journal or a whole one.
    return replaceDurably(QFile::decodeName(m_dir + "/journal"), text);
}

std::optional<ImportStaging::Journal> ImportStaging::readJournal() const
{
    // No journal (or a link in its place) tells recovery the import was cut short while copying.
    const std::optional<QByteArray> bytes = readAll(m_dir + "/journal");
    if (!bytes)
        return std::nullopt;
    Journal journal;
    for (const QByteArray &line : bytes->split('\n')) {
        // Lines without "=" and unknown keys are ignored; any phase but "undo" reads as exchange,
        // any catalogue value but "0" as true. For example "folders=FaceMark,,AA" gives FaceMark
        // and AA.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "phase")
            journal.phase = value == u"undo" ? Phase::Undo : Phase::Exchange;
        else if (key == "folders")
            journal.folders = value.split(u',', Qt::SkipEmptyParts);
        else if (key == "stamp")
            journal.stamp = value;
        else if (key == "catalogue")
            journal.catalogue = value != u"0";
    }
    // Only the program's own folder names are ever exchanged.
    journal.folders.removeIf([](const QString &name) {
        // Any other name is dropped, so no journal can make the exchange move a path outside these
        // three folders.
        return name != u"FaceMark" && name != u"AA" && name != u"Other";
    });
    return journal;
}

// Each step checks what is already done, so a journal can be run forward again after a kill at any
// point.
ImportStaging::Result ImportStaging::forward(const Journal &journal, const MoveFunction &move,
                                             const StepHook &hook, QString *error) const
{
    const QByteArray dataDir = dataDirOf(m_paths);
    for (const QString &folder : journal.folders) {
        const QByteArray name = QFile::encodeName(folder);
        const QByteArray live = dataDir + '/' + name;
        const QByteArray fresh = freshDir() + '/' + name;
        const QByteArray old = oldDir() + '/' + name;
        // No fresh copy left means an earlier run moved it in; that is only accepted when the live
        // folder is there.
        if (!exists(fresh)) {
            // Moved in before.
            if (exists(live))
                continue;
            *error = u"「"_s + shown(live) + u"」 がありません。"_s;
            return Result::Failed;
        }
        // An old copy already present means the live folder was moved aside before; moving again
        // would take the imported one.
        if (!exists(old) && exists(live)) {
            if (!move(QFile::decodeName(live), QFile::decodeName(old))) {
                *error = cannotMove(QFile::decodeName(live));
                return Result::Failed;
            }
            if (hook && !hook(Step::MovedAside, folder))
                return Result::Interrupted;
        }
        // Moves never replace, so the live name must be free by now; a failure leaves the journal
        // able to finish or undo it.
        if (!move(QFile::decodeName(fresh), QFile::decodeName(live))) {
            *error = cannotMove(QFile::decodeName(fresh));
            return Result::Failed;
        }
        if (hook && !hook(Step::MovedIn, folder))
            return Result::Interrupted;
    }
    // The renames reach the disk before the catalogue is written, so the catalogue never names
    // folders that a power loss could take back.
    syncFolder(dataDir);
    syncFolder(freshDir());
    syncFolder(oldDir());
    // The catalogue names what the folders now hold.
    if (const std::optional<QByteArray> catalogue = readAll(freshDir() + "/GenreList.ini")) {
        if (const std::optional<QString> failed =
                replaceDurably(m_paths.GenreListFile(), *catalogue)) {
            *error = *failed;
            return Result::Failed;
        }
    }
    if (hook && !hook(Step::CatalogueReplaced, {}))
        return Result::Interrupted;
    return Result::Done;
}

bool ImportStaging::back(const Journal &journal, const MoveFunction &move, QString *error) const
{
    const QByteArray dataDir = dataDirOf(m_paths);
    bool ok = true;
    // Folders are put back in the reverse order of the exchange; a failure goes on with the rest,
    // and error keeps the last message.
    for (auto it = journal.folders.crbegin(); it != journal.folders.crend(); ++it) {
        const QByteArray name = QFile::encodeName(*it);
        const QByteArray live = dataDir + '/' + name;
        const QByteArray fresh = freshDir() + '/' + name;
        const QByteArray old = oldDir() + '/' + name;
        if (!exists(old))
            continue; // never stepped aside
        // The imported folder is moved back into the fresh folder to free the live name; if that
        // fails, the old one cannot be moved in.
        if (exists(live) && !exists(fresh) &&
            !move(QFile::decodeName(live), QFile::decodeName(fresh))) {
            *error = cannotMove(QFile::decodeName(live));
            ok = false;
            continue;
        }
        if (!move(QFile::decodeName(old), QFile::decodeName(live))) {
            *error = cannotMove(QFile::decodeName(old));
            ok = false;
        }
    }
    syncFolder(dataDir);
    const QString catalogue = m_paths.GenreListFile();
    const std::optional<QByteArray> current = readAll(QFile::encodeName(catalogue));
    if (journal.catalogue) {
        const std::optional<QByteArray> before = readAll(oldDir() + "/GenreList.ini");
        // Written only when it differs, so undoing twice changes nothing more.
        if (before && current != before) {
            if (const std::optional<QString> failed = replaceDurably(catalogue, *before)) {
                *error = *failed;
                ok = false;
            }
        }
    } else if (current && current == readAll(freshDir() + "/GenreList.ini")) {
        // There was none: the one the import wrote goes.
        if (!QFile::remove(catalogue)) {
            *error = u"「"_s + catalogue + u"」 を削除できません。"_s;
            ok = false;
        }
    }
    return ok;
}

std::optional<QString> ImportStaging::keepBackup(const Journal &journal, QString *error) const
{
    // An empty stamp (as recovery passes for a journal-less folder) gives "Data-backup-import".
    const QString stamp = journal.stamp.isEmpty() ? u"import"_s : journal.stamp;
    const QString base = u"Data-backup-"_s + stamp;
    if (!exists(oldDir())) {
        // Kept before the program ended: it is the newest backup of that time.
        QStringList kept = QDir(m_paths.AppDir).entryList({base + u'*'}, QDir::Dirs);
        kept += QDir(m_paths.AppDir + u"Data"_s).entryList({base + u'*'}, QDir::Dirs);
        // An empty string, not a failure: the backup cannot be found, and the recovery message
        // then names no folder.
        if (kept.isEmpty())
            return QString();
        const QString inApp = m_paths.AppDir + kept.constLast();
        return QFileInfo(inApp).isDir() ? inApp : m_paths.AppDir + u"Data/"_s + kept.constLast();
    }
    const QString from = QFile::decodeName(oldDir());
    // Beside the data folder; inside it only when it lies on another file system, where no
    // rename reaches.
    for (const QString &parent : QStringList{m_paths.AppDir, m_paths.AppDir + u"Data/"_s}) {
        // Tries base, then base-2 up to base-99, while the failed move's errno says the name is
        // taken; any other error gives up on this parent.
        for (int n = 1; n < 100; ++n) {
            const QString target =
                parent + base + (n == 1 ? QString() : u"-"_s + QString::number(n));
            if (moveWithoutReplacing(from, target)) {
                syncFolder(QFile::encodeName(parent));
                return target;
            }
            if (errno != EEXIST && errno != ENOTEMPTY)
                break;
        }
        // Only EXDEV, where AppDir is on another file system, moves on to trying inside Data.
        if (errno != EXDEV)
            break;
    }
    *error = cannotMove(from);
    return std::nullopt;
}

bool ImportStaging::remove() const
{
    const QByteArray journal = m_dir + "/journal";
    // The journal goes first: a kill during the removal then leaves a folder without a journal,
    // which the next start only deletes, keeping any old data as a backup.
    if (::unlink(journal.constData()) == 0)
        syncFolder(m_dir);
    const bool removed = removeTreeAt(AT_FDCWD, m_dir);
    syncFolder(dataDirOf(m_paths));
    if (!removed)
        qWarning("Hanapot: could not remove the import's work folder %s", m_dir.constData());
    return removed;
}

QString ImportRecovery::message() const
{
    // Outcome::Nothing yields an empty string.
    const QString head = u"前回のデータの読み込みは、途中で終了していました。"_s + Crlf2;
    switch (outcome) {
    case Outcome::Nothing:
        break;
    case Outcome::Undone:
        return head + u"読み込みを取り消し、読み込む前のデータに戻しました。"_s;
    case Outcome::Finished:
        return head + u"読み込みの残りを行い、データの読み込みを完了しました。"_s +
               (backupDir.isEmpty()
                    ? QString()
                    : Crlf2 + u"置き換える前のデータは 「"_s + QDir::toNativeSeparators(backupDir) +
                          u"」 に残してあります。"_s);
    case Outcome::Failed:
        return head + u"データを元の状態に戻せませんでした。"_s + Crlf2 + failure;
    }
    return {};
}

ImportRecovery recoverInterruptedImport(const TDataPaths &paths)
{
    ImportRecovery recovery;
    // The work folder is kept on failure, so the next start tries it again.
    const auto fail = [&recovery](const QString &failure, const ImportStaging &staging) {
        recovery.outcome = ImportRecovery::Outcome::Failed;
        recovery.failure = failure + u"\r\n\r\n作業用のフォルダ 「"_s + shown(staging.dir()) +
                           u"」 はそのまま残してあります。"_s;
    };
    for (const ImportStaging &staging : ImportStaging::leftOver(paths)) {
        const std::optional<ImportStaging::Journal> journal = staging.readJournal();
        QString error;
        if (!journal) {
            // Cut short while copying: nothing of the own data had moved. Anything of it in the
            // work folder (which no import puts there before its journal) is kept all the same.
            const QByteArray old = staging.oldDir();
            bool holdsData = false;
            // Old data in a journal-less folder is kept as a backup before the folder is deleted.
            for (const char *name : {"FaceMark", "AA", "Other"})
                holdsData = holdsData || exists(old + '/' + name);
            if (holdsData && !staging.keepBackup({}, &error)) {
                fail(error, staging);
                continue;
            }
            if (!staging.remove()) {
                fail(u"「"_s + shown(staging.dir()) + u"」 を削除できません。"_s, staging);
                continue;
            }
            // Undone never overrides Finished or Failed; Finished overrides all but Failed, and a
            // failure always sticks.
            if (recovery.outcome == ImportRecovery::Outcome::Nothing)
                recovery.outcome = ImportRecovery::Outcome::Undone;
            continue;
        }
        if (journal->phase == ImportStaging::Phase::Exchange) {
            // Recovery uses the non-replacing move and no step hook, so it cannot be paused.
            if (staging.forward(*journal, moveWithoutReplacing, {}, &error) !=
                ImportStaging::Result::Done) {
                fail(error, staging);
                continue;
            }
            const std::optional<QString> backup = staging.keepBackup(*journal, &error);
            if (!backup) {
                fail(error, staging);
                continue;
            }
            // A failed removal only logs a warning; with the journal gone, the next start deletes
            // what is left.
            staging.remove();
            if (recovery.outcome != ImportRecovery::Outcome::Failed)
                recovery.outcome = ImportRecovery::Outcome::Finished;
            // With several finished imports, the last one's backup is named.
            recovery.backupDir = *backup;
        } else {
            if (!staging.back(*journal, moveWithoutReplacing, &error)) {
                fail(error, staging);
                continue;
            }
            staging.remove();
            if (recovery.outcome == ImportRecovery::Outcome::Nothing)
                recovery.outcome = ImportRecovery::Outcome::Undone;
        }
    }
    return recovery;
}

} // namespace hanapot
