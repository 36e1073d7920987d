#include "dataimport.h"

#include "core/filedescriptor.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/textcodec.h"
#include "genres/aastore.h"
#include "genres/genrenames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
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

const QString Crlf2 = u"\r\n\r\n"_s;
const QString Stopped = u"データの読み込みを中止しました。"_s;
const QString Unchanged = u"現在のデータは変更されていません。"_s;

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct DirCloser {
    void operator()(DIR *dir) const noexcept { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The entries of an open folder, without "." and "..", in a fixed order.
QList<QByteArray> entriesOf(DIR *dir)
{
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes `name` in the folder `parentFd` with everything in it. Links are removed, never
// followed, so nothing outside the tree is reached.
bool removeTreeAt(int parentFd, const QByteArray &name)
{
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0;
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (const QByteArray &entry : entriesOf(dir.get()))
        ok = removeTreeAt(::dirfd(dir.get()), entry) && ok;
    dir.reset();
    return ok && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

// Copies folder trees byte for byte, renaming code page 932 names to UTF-8 on the way, and
// remembers every file it wrote with the size it must have.
class TreeCopy final {
public:
    explicit TreeCopy(const std::function<void()> &progress) : m_progress(progress)
    {
        m_sinceProgress.start();
    }

    // Copies the folder `from` (followed when it is a link) to the new folder `to`.
    bool copyTree(const QByteArray &from, const QByteArray &to)
    {
        if (::mkdir(to.constData(), 0777) != 0)
            return fail(to, errno);
        DirHandle dir(::opendir(from.constData()));
        if (!dir)
            return fail(from, errno);
        QList<QByteArray> names = entriesOf(dir.get());
        dir.reset();
        // A name that is UTF-8 already has the first claim on it; one converted from code page
        // 932 that comes out the same keeps its own bytes.
        std::stable_partition(names.begin(), names.end(),
                              [](const QByteArray &name) { return name.isValidUtf8(); });
        for (const QByteArray &name : names) {
            const QByteArray source = from + '/' + name;
            struct stat st {};
            if (::lstat(source.constData(), &st) != 0)
                return fail(source, errno);
            const QByteArray target = to + '/' + DataImport::importedName(name);
            // Two names that come out the same: the second keeps its own bytes.
            const QByteArray fallback = to + '/' + name;
            if (S_ISDIR(st.st_mode)) {
                const bool taken = exists(target) && target != fallback;
                if (!copyTree(source, taken ? fallback : target))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!copyFile(source, target, target != fallback ? &fallback : nullptr))
                    return false;
            } else {
                // A link, a pipe or a device is no data of ours; what it stands for would not
                // arrive as a file, so the import does not pretend it did.
                m_failedPath = source;
                m_reason = u"ファイルでもフォルダでもありません"_s;
                return false;
            }
        }
        return true;
    }

    // Every file that was written is there with the size its source had.
    bool verify()
    {
        for (const Arrived &file : std::as_const(m_arrived)) {
            struct stat st {};
            if (::lstat(file.path.constData(), &st) != 0)
                return fail(file.path, errno);
            if (!S_ISREG(st.st_mode) || st.st_size != file.size) {
                m_failedPath = file.path;
                m_reason = u"コピーされた大きさが元のファイルと違います"_s;
                return false;
            }
        }
        return true;
    }

    QString failure() const
    {
        return u"「"_s + shown(m_failedPath) + u"」 をコピーできません。("_s + m_reason + u")"_s;
    }

private:
    struct Arrived {
        QByteArray path;
        qint64 size = 0;
    };

    static bool exists(const QByteArray &path)
    {
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    }

    bool fail(const QByteArray &path, int error)
    {
        m_failedPath = path;
        m_reason = systemError(error);
        return false;
    }

    bool copyFile(const QByteArray &from, const QByteArray &to, const QByteArray *fallback)
    {
        FileDescriptor in(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return fail(from, errno);
        struct stat st {};
        if (::fstat(in.get(), &st) != 0)
            return fail(from, errno);
        QByteArray target = to;
        const auto create = [](const QByteArray &path) {
            return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        };
        int created = create(target);
        if (created < 0 && errno == EEXIST && fallback) {
            target = *fallback;
            created = create(target);
        }
        if (created < 0)
            return fail(target, errno);
        FileDescriptor out(created);
        m_arrived.append({target, qint64{st.st_size}});
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(from, errno);
            if (got == 0)
                break;
            ssize_t written = 0;
            while (written < got) {
                const ssize_t n =
                    ::write(out.get(), buffer + written, static_cast<size_t>(got - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return fail(target, errno);
                written += n;
            }
            tick();
        }
        if (!out.close())
            return fail(target, errno);
        tick();
        return true;
    }

    void tick()
    {
        if (m_progress && m_sinceProgress.elapsed() >= 50) {
            m_progress();
            m_sinceProgress.restart();
        }
    }

    const std::function<void()> &m_progress;
    QElapsedTimer m_sinceProgress;
    QList<Arrived> m_arrived;
    QByteArray m_failedPath;
    QString m_reason;
};

bool insideOrEqual(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() &&
           (path == folder || path.startsWith(folder + u'/'));
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

DataImport::DataImport(TDataPaths paths) : m_paths(std::move(paths)), m_move(moveWithoutReplacing)
{
}

QByteArray DataImport::importedName(const QByteArray &name)
{
    if (name.isValidUtf8())
        return name;
    bool exact = false;
    const QString text = decodeCp932(name, &exact);
    if (!exact ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return isEscapedByte(c.unicode()); }))
        return name;
    return text.toUtf8();
}

DataImport::Status DataImport::check(const QString &chosenFile)
{
    m_catalogue = {};
    m_failure.clear();
    const QFileInfo chosen(chosenFile);
    if (chosen.fileName() != u"GenreList.ini")
        return Status::WrongFileName;
    const IniFile ini(chosenFile);
    if (ini.status() == IniFile::Status::Unreadable) {
        m_failure = ini.readError();
        return Status::Unreadable;
    }
    if (!ini.sectionExists(TGenreCatalog::FMItem) && !ini.sectionExists(TGenreCatalog::Item))
        return Status::NotCatalogue;
    m_sourceDir = chosen.absolutePath();
    if (!m_sourceDir.endsWith(u'/'))
        m_sourceDir += u'/';
    if (isOwnData())
        return Status::OwnData;

    ImportedCatalogue &c = m_catalogue;
    const auto checked = [&c](const QStringList &names) {
        QStringList kept;
        for (const QString &name : names) {
            if (!hasForbiddenNameCharacter(name))
                kept.append(name);
            else if (!c.refusedNames.contains(name))
                c.refusedNames.append(name);
        }
        return kept;
    };
    if (ini.sectionExists(TGenreCatalog::AAItem)) {
        c.generation = ImportedCatalogue::Generation::Current;
        c.genres = checked(TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem, 0).names);
        c.aaGenres = checked(TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem, 0).names);
    } else {
        c.generation = ImportedCatalogue::Generation::V170;
        c.genres = checked(TGenreCatalog::readListSection(ini, TGenreCatalog::Item, 0).names);
    }
    if (ini.sectionExists(TGenreCatalog::FMPopupMenu) &&
        ini.sectionExists(TGenreCatalog::AAPopupMenu) &&
        ini.sectionExists(TGenreCatalog::HisPopupMenu)) {
        const PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
        c.popupGenres =
            ImportedCatalogue::PopupGenres{checked(popup.genres), checked(popup.aaGenres)};
        if (ini.keyExists(TGenreCatalog::HisPopupMenu, u"PmHistory"))
            c.pmHistory = ini.readBool(TGenreCatalog::HisPopupMenu, u"PmHistory", false);
        if (ini.keyExists(TGenreCatalog::HisPopupMenu, u"PmHistoryAdd"))
            c.pmHistory = ini.readBool(TGenreCatalog::HisPopupMenu, u"PmHistoryAdd", false);
    }
    if (ini.sectionExists(TGenreCatalog::FavPopupMenu))
        c.pmFavorite = ini.readBool(TGenreCatalog::FavPopupMenu, u"PmFavorite", false);
    return Status::Ready;
}

// The installation's own folder, a folder inside its data, or an older installation whose data
// folders are (or hold) the own ones: the exchange would move away what it copies from.
bool DataImport::isOwnData() const
{
    const QString source = canonical(m_sourceDir);
    const QString ownData = canonical(m_paths.AppDir + u"Data"_s);
    if (source.isEmpty() || source == canonical(m_paths.AppDir) || insideOrEqual(source, ownData))
        return true;
    for (const QString &name : {u""_s, u"/FaceMark"_s, u"/AA"_s, u"/Other"_s}) {
        const QString folder = canonical(m_sourceDir + u"Data"_s + name);
        if (insideOrEqual(folder, ownData) || insideOrEqual(ownData, folder))
            return true;
    }
    return false;
}

QStringList DataImport::folderNames() const
{
    // The 1.7.0 generation has no ASCII art: the own AA folder stays as it is.
    if (m_catalogue.generation == ImportedCatalogue::Generation::V170)
        return {u"FaceMark"_s, u"Other"_s};
    return {u"FaceMark"_s, u"AA"_s, u"Other"_s};
}

bool DataImport::foldersExist() const
{
    const QStringList names = folderNames();
    for (const QString &base : {m_paths.AppDir, m_sourceDir}) {
        for (const QString &name : names) {
            if (!QFileInfo(base + u"Data/"_s + name).isDir())
                return false;
        }
    }
    return true;
}

DataImport::Status DataImport::run()
{
    m_failure.clear();
    m_undoFailed = false;
    if (!foldersExist())
        return Status::FoldersMissing;
    return copyAndExchange();
}

DataImport::Status DataImport::copyAndExchange()
{
    const QByteArray dataDir = QFile::encodeName(m_paths.AppDir + u"Data"_s);
    QByteArray staging = dataDir + "/.import-XXXXXX";
    if (!::mkdtemp(staging.data())) {
        m_failure = u"「"_s + shown(dataDir) + u"」 に作業用のフォルダを作れません。("_s +
                    systemError(errno) + u")"_s;
        return Status::Failed;
    }
    bool keepStaging = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!keepStaging && !removeTreeAt(AT_FDCWD, staging))
            qWarning("Hanapot: could not remove the import's work folder %s", staging.constData());
    });

    const QByteArray fresh = staging + "/new";
    const QByteArray backup = staging + "/old";
    if (::mkdir(fresh.constData(), 0700) != 0 || ::mkdir(backup.constData(), 0700) != 0) {
        m_failure =
            u"「"_s + shown(staging) + u"」 に書き込めません。("_s + systemError(errno) + u")"_s;
        return Status::Failed;
    }

    // 1. Everything is copied, and checked to be there, before anything of the own data moves.
    const QStringList names = folderNames();
    TreeCopy copy(m_progress);
    for (const QString &name : names) {
        const QByteArray from = QFile::encodeName(m_sourceDir + u"Data/"_s + name);
        if (!copy.copyTree(from, fresh + '/' + QFile::encodeName(name))) {
            m_failure = copy.failure();
            return Status::Failed;
        }
    }
    if (!copy.verify()) {
        m_failure = copy.failure();
        return Status::Failed;
    }
    {
        const FileDescriptor fd(::open(staging.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0 || ::syncfs(fd.get()) != 0) {
            m_failure = u"「"_s + shown(staging) + u"」 に書き込めません。("_s +
                        systemError(errno) + u")"_s;
            return Status::Failed;
        }
    }

    // 2. The exchange: each own folder steps aside, its copy takes its place. Any move that
    // fails undoes the ones before it, in reverse.
    struct Move {
        QString from;
        QString to;
    };
    QList<Move> done;
    const QString live = m_paths.AppDir + u"Data/"_s;
    const QString freshDir = QFile::decodeName(fresh) + u'/';
    const QString backupDir = QFile::decodeName(backup) + u'/';
    for (const QString &name : names) {
        for (const Move &step :
             {Move{live + name, backupDir + name}, Move{freshDir + name, live + name}}) {
            if (m_move(step.from, step.to)) {
                done.append(step);
                continue;
            }
            m_failure = u"「"_s + step.from + u"」 を移動できません。"_s;
            while (!done.isEmpty()) {
                const Move undo = done.takeLast();
                if (!m_move(undo.to, undo.from))
                    m_undoFailed = true;
            }
            if (m_undoFailed) {
                // The data is all there, but not all where the program looks for it: the work
                // folder stays, and the user is told where it is.
                keepStaging = true;
                m_failure += Crlf2 + u"元のデータを元の場所に戻せませんでした。「"_s + backupDir +
                             u"」 にあります。"_s;
            }
            return Status::Failed;
        }
    }
    {
        const FileDescriptor fd(::open(dataDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() >= 0)
            ::syncfs(fd.get());
    }
    return Status::Done;
}

QString DataImport::message(Status status) const
{
    switch (status) {
    case Status::WrongFileName:
        return wrongFileNameMessage();
    case Status::NotCatalogue:
        return notCatalogueMessage();
    case Status::Unreadable:
        return m_failure + Crlf2 + Stopped;
    case Status::OwnData:
        return ownDataMessage();
    case Status::FoldersMissing:
        return foldersMissingMessage(m_catalogue.generation);
    case Status::Failed:
        return u"データを読み込めませんでした。"_s + Crlf2 + m_failure + Crlf2 +
               (m_undoFailed ? QString() : Unchanged + Crlf2) + Stopped;
    case Status::Ready:
    case Status::Done:
        break;
    }
    return {};
}

QString DataImport::wrongFileNameMessage()
{
    return u"読み込みをするバージョンのフォルダ内にある「GenreList.ini」ファイルを選択してください。"_s +
           Crlf2 + Stopped;
}

QString DataImport::notCatalogueMessage()
{
    return u"選択されたファイルは「GenreList.ini」ファイルではない可能性があります。"_s + Crlf2 +
           Stopped;
}

QString DataImport::foldersMissingMessage(ImportedCatalogue::Generation generation)
{
    const QString head = u"コピー元のフォルダ または コピー先のフォルダが存在しません。"_s + Crlf2;
    if (generation == ImportedCatalogue::Generation::Current)
        return head +
               u"「FaceMark」 「AA」 「Other」 の各フォルダが存在するか確認してください。"_s +
               Crlf2 + Stopped;
    return head + u"バージョン1.7.0以前のファイルの可能性があります。"_s + Crlf2 +
           u"バージョン1.7.0以降のファイルであれば"_s + Crlf2 +
           u"「FaceMark」 「Other」 の各フォルダが存在するか確認してください。"_s + Crlf2 + Stopped;
}

QString DataImport::ownDataMessage()
{
    return u"選択された「GenreList.ini」は、現在使用しているデータのものです。"_s + Crlf2 +
           u"以前のバージョンのフォルダ内にある「GenreList.ini」ファイルを選択してください。"_s +
           Crlf2 + Unchanged + Crlf2 + Stopped;
}

QString DataImport::version170Notice()
{
    return u"バージョン1.7.0 のジャンルリストファイルです。"_s + Crlf2 +
           u"このバージョンには「AA編集機能」がないため、AAのデータは読み込めませんでした。"_s;
}

QString DataImport::completedMessage()
{
    return u"データの読み込みが完了しました。"_s;
}

QString DataImport::refusedNamesMessage(const QStringList &names)
{
    return u"次のジャンルは、名前にファイル名に使用できない文字が含まれているため、"
           u"読み込みませんでした。"_s +
           Crlf2 + names.join(u"\r\n"_s);
}

} // namespace hanapot
