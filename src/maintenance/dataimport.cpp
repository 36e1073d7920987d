#include "dataimport.h"

#include "core/filedescriptor.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "core/textcodec.h"
#include "genres/aastore.h"
#include "genres/genrenames.h"
#include "maintenance/folderentries.h"

#include <QDateTime>
#include <QDir>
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

// Adds `name` to a list of refused names unless it, or the genre whose file it is, is there.
void refuse(QStringList &list, const QString &name)
{
    const bool listed =
        list.contains(name) ||
        ((name.endsWith(u".txt"_s) || name.endsWith(u".lst"_s)) && list.contains(name.chopped(4)));
    if (!listed)
        list.append(name);
}

// The name as the user would read it, each byte of no character shown as U+FFFD.
QString readable(const QByteArray &name)
{
    return withEscapedBytesReplaced(name.isValidUtf8() ? QString::fromUtf8(name)
                                                       : decodeCp932(name));
}

std::optional<QByteArray> readAll(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// Creates the file `path` with `bytes`; errno tells why when it cannot.
bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    FileDescriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + written,
                                  static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        written += n;
    }
    return ::fsync(fd.get()) == 0 && fd.close();
}

// Copies folder trees byte for byte, renaming code page 932 names to UTF-8 on the way, and
// remembers every file it wrote with the size it must have. A name that cannot be carried over
// (no text in either encoding, or too long here) is left out and listed in the catalogue.
class TreeCopy final {
public:
    // Where a folder lies in the data, which decides the names its entries are expected under.
    enum class Level { FaceMark, AA, AAGenre, Other, Deeper };

    TreeCopy(const std::function<void()> &progress, ImportedCatalogue &catalogue)
        : m_progress(progress), m_catalogue(catalogue)
    {
        m_sinceProgress.start();
    }

    // Copies what the folder `from` holds into the existing folder `to`. `from` itself is never
    // followed when it is a link.
    bool copyTree(const QByteArray &from, const QByteArray &to, Level level,
                  const QString &folderName = {})
    {
        const int fd = ::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ELOOP || errno == ENOTDIR ? link(from) : fail(from, errno);
        DirHandle dir(::fdopendir(fd));
        if (!dir) {
            ::close(fd);
            return fail(from, errno);
        }
        QList<QByteArray> names = entriesOf(dir.get());
        dir.reset();
        const QStringList known = expectedNames(from, names, level, folderName);
        // A name that stays as it is has the first claim on it; one converted that comes out
        // the same keeps its own bytes.
        std::stable_partition(names.begin(), names.end(), [&known](const QByteArray &name) {
            return DataImport::importedName(name, known) == name;
        });
        for (const QByteArray &name : names) {
            const QByteArray source = from + '/' + name;
            const std::optional<QByteArray> imported = DataImport::importedName(name, known);
            if (!imported) {
                refuse(m_catalogue.unconvertibleNames, readable(name));
                continue;
            }
            struct stat st {};
            if (::lstat(source.constData(), &st) != 0)
                return fail(source, errno);
            const QByteArray target = to + '/' + *imported;
            // Two names that come out the same: the second keeps its own bytes.
            const QByteArray fallback = to + '/' + name;
            if (S_ISDIR(st.st_mode)) {
                const QByteArray folder = exists(target) && target != fallback ? fallback : target;
                if (::mkdir(folder.constData(), 0777) != 0) {
                    if (errno != ENAMETOOLONG)
                        return fail(folder, errno);
                    refuse(m_catalogue.overlongNames, QString::fromUtf8(*imported));
                    continue;
                }
                const Level inner = level == Level::AA ? Level::AAGenre : Level::Deeper;
                if (!copyTree(source, folder, inner, QString::fromUtf8(*imported)))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!copyFile(source, target, target != fallback ? &fallback : nullptr, *imported))
                    return false;
            } else if (S_ISLNK(st.st_mode)) {
                return link(source);
            } else {
                // A pipe or a device is no data of ours; what it stands for would not arrive as
                // a file, so the import does not pretend it did.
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

    // A link, wherever it is, is refused: what it leads to is no data of the older installation.
    bool link(const QByteArray &path)
    {
        m_failedPath = path;
        m_reason = u"シンボリックリンクです"_s;
        return false;
    }

private:
    struct Arrived {
        QByteArray path;
        qint64 size = 0;
    };

    // The names the catalogue or the title list gives the entries of a folder.
    QStringList expectedNames(const QByteArray &from, const QList<QByteArray> &names, Level level,
                              const QString &folderName) const
    {
        QStringList known;
        switch (level) {
        case Level::FaceMark:
            for (const QString &genre : std::as_const(m_catalogue.genres))
                known.append(genre + u".txt"_s);
            break;
        case Level::AA:
            known = m_catalogue.aaGenres;
            break;
        case Level::Other:
            known = {u"お気に入り.txt"_s, u"履歴.txt"_s, u"ポップアップメニュー.txt"_s};
            break;
        case Level::AAGenre: {
            const QString list = folderName + u".lst"_s;
            known.append(list);
            for (const QByteArray &name : names) {
                if (DataImport::importedName(name, {list}) != list.toUtf8())
                    continue;
                if (const std::optional<QByteArray> bytes = readAll(from + '/' + name)) {
                    for (const QString &title : parseListFile(*bytes).items)
                        known.append(title + u".txt"_s);
                }
            }
            break;
        }
        case Level::Deeper:
            break;
        }
        return known;
    }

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

    bool copyFile(const QByteArray &from, const QByteArray &to, const QByteArray *fallback,
                  const QByteArray &importedName)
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
        if (created < 0 && errno == ENAMETOOLONG) {
            refuse(m_catalogue.overlongNames, QString::fromUtf8(importedName));
            return true;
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
    ImportedCatalogue &m_catalogue;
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

std::optional<QByteArray> DataImport::importedName(const QByteArray &name, const QStringList &known)
{
    bool exact = false;
    const QString cp932 = decodeCp932(name, &exact);
    const bool isCp932 = exact && std::none_of(cp932.begin(), cp932.end(),
                                               [](QChar c) { return isEscapedByte(c.unicode()); });
    if (name.isValidUtf8()) {
        // Half-width kana pairs and the like read as UTF-8 too: the name a list gives decides.
        if (isCp932 && known.contains(cp932) && !known.contains(QString::fromUtf8(name)))
            return cp932.toUtf8();
        return name;
    }
    if (isCp932)
        return cp932.toUtf8();
    return std::nullopt;
}

namespace {

// The longest file name, in bytes, that the folder's file system takes.
qsizetype nameMaxOf(const QString &folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : 255;
}

} // namespace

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
    const qsizetype nameMax = nameMaxOf(m_paths.FaceMarkDir);
    // `suffix` makes the name the name of its file (".txt" for a kaomoji genre, ".lst" for the
    // title list of an AA genre, whose folder name is shorter).
    const auto checked = [&c, nameMax](const QStringList &names, const QString &suffix) {
        QStringList kept;
        for (const QString &name : names) {
            if (hasForbiddenNameCharacter(name)) {
                if (!c.refusedNames.contains(name))
                    c.refusedNames.append(name);
            } else if (std::any_of(name.begin(), name.end(),
                                   [](QChar ch) { return isEscapedByte(ch.unicode()); })) {
                refuse(c.unconvertibleNames, withEscapedBytesReplaced(name));
            } else if (QString(name + suffix).toUtf8().size() > nameMax) {
                refuse(c.overlongNames, name);
            } else {
                kept.append(name);
            }
        }
        return kept;
    };
    const QString txt = u".txt"_s;
    const QString lst = u".lst"_s;
    if (ini.sectionExists(TGenreCatalog::AAItem)) {
        c.generation = ImportedCatalogue::Generation::Current;
        c.genres =
            checked(TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem, 0).names, txt);
        c.aaGenres =
            checked(TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem, 0).names, lst);
    } else {
        c.generation = ImportedCatalogue::Generation::V170;
        // A file of that time names its genres in Item; one that has only FMItem (written by a
        // later version that had no ASCII art yet) names them there.
        const QStringView section =
            ini.sectionExists(TGenreCatalog::Item) ? TGenreCatalog::Item : TGenreCatalog::FMItem;
        c.genres = checked(TGenreCatalog::readListSection(ini, section, 0).names, txt);
    }
    if (ini.sectionExists(TGenreCatalog::FMPopupMenu) &&
        ini.sectionExists(TGenreCatalog::AAPopupMenu) &&
        ini.sectionExists(TGenreCatalog::HisPopupMenu)) {
        const PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
        c.popupGenres = ImportedCatalogue::PopupGenres{checked(popup.genres, txt),
                                                       checked(popup.aaGenres, lst)};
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

DataImport::Status DataImport::checkFolders()
{
    m_failure.clear();
    if (!foldersExist())
        return Status::FoldersMissing;
    // The older installation's data folders are read as they are: a link among them leads to
    // something that is no data of that installation, as a link inside them does.
    for (const QString &name : QStringList{u""_s} + folderNames()) {
        const QByteArray path =
            QFile::encodeName(m_sourceDir + u"Data"_s + (name.isEmpty() ? name : u'/' + name));
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            m_failure =
                u"「"_s + shown(path) + u"」 をコピーできません。(シンボリックリンクです)"_s;
            return Status::Failed;
        }
    }
    return Status::Ready;
}

DataImport::Status DataImport::run()
{
    m_undoFailed = false;
    m_backupDir.clear();
    if (const Status folders = checkFolders(); folders != Status::Ready)
        return folders;
    return copyAndExchange();
}

QByteArray DataImport::composeCatalogue() const
{
    IniFile own(m_paths.GenreListFile());
    // A catalogue that cannot be read is not carried on: the new one stands alone.
    IniFile ini(own.status() == IniFile::Status::Unreadable ? QString() : m_paths.GenreListFile());
    if (m_compose) {
        m_compose(ini);
        return ini.toBytes();
    }
    const ImportedCatalogue &c = m_catalogue;
    PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
    if (c.popupGenres) {
        popup.genres = c.popupGenres->genres;
        popup.aaGenres = c.popupGenres->aaGenres;
    }
    const QStringList aaGenres =
        c.generation == ImportedCatalogue::Generation::Current
            ? c.aaGenres
            : TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem).names;
    TGenreCatalog::write(ini, c.genres, aaGenres, popup);
    return ini.toBytes();
}

DataImport::Status DataImport::copyAndExchange()
{
    std::optional<ImportStaging> created = ImportStaging::create(m_paths, &m_failure);
    if (!created)
        return Status::Failed;
    const ImportStaging &staging = *created;
    bool keepStaging = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!keepStaging)
            staging.remove();
    });
    const auto writeFailure = [&](const QByteArray &path, int error) {
        m_failure =
            u"「"_s + shown(path) + u"」 に書き込めません。("_s + systemError(error) + u")"_s;
        return Status::Failed;
    };

    // 1. Everything is copied, and checked to be there, before anything of the own data moves:
    // the folders, the catalogue the program will hold and the one it replaces.
    const QStringList names = folderNames();
    TreeCopy copy(m_progress, m_catalogue);
    for (const QString &name : names) {
        const QByteArray from = QFile::encodeName(m_sourceDir + u"Data/"_s + name);
        const QByteArray to = staging.freshDir() + '/' + QFile::encodeName(name);
        if (::mkdir(to.constData(), 0700) != 0)
            return writeFailure(to, errno);
        const TreeCopy::Level level = name == u"FaceMark" ? TreeCopy::Level::FaceMark
                                      : name == u"AA"     ? TreeCopy::Level::AA
                                                          : TreeCopy::Level::Other;
        if (!copy.copyTree(from, to, level)) {
            m_failure = copy.failure();
            return Status::Failed;
        }
        if (!reached(Step::FolderCopied, name)) {
            keepStaging = true;
            return Status::Interrupted;
        }
    }
    if (!copy.verify()) {
        m_failure = copy.failure();
        return Status::Failed;
    }
    const std::optional<QByteArray> ownCatalogue =
        readAll(QFile::encodeName(m_paths.GenreListFile()));
    // The paths are made whole here: a pair of string-builder pieces would outlive the folder
    // names they point into.
    const QByteArray freshCatalogue = staging.freshDir() + "/GenreList.ini";
    const QByteArray oldCatalogue = staging.oldDir() + "/GenreList.ini";
    for (const auto &[path, bytes] : {std::pair{freshCatalogue, std::optional(composeCatalogue())},
                                      std::pair{oldCatalogue, ownCatalogue}}) {
        if (bytes && !writeRaw(path, *bytes))
            return writeFailure(path, errno);
    }
    {
        const FileDescriptor fd(
            ::open(staging.dir().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0 || ::syncfs(fd.get()) != 0)
            return writeFailure(staging.dir(), errno);
    }
    if (!reached(Step::Copied)) {
        keepStaging = true;
        return Status::Interrupted;
    }

    // 2. The journal: from here on the exchange is finished, by this run or the next start.
    ImportStaging::Journal journal;
    journal.folders = names;
    journal.stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    journal.catalogue = ownCatalogue.has_value();
    if (const std::optional<QString> failed = staging.writeJournal(journal)) {
        m_failure = *failed;
        return Status::Failed;
    }
    if (!reached(Step::Committed)) {
        keepStaging = true;
        return Status::Interrupted;
    }

    // 3. The exchange: each own folder steps aside and its copy takes its place, then the
    // catalogue follows. A step that fails turns the journal round and everything is put back.
    const auto hook = [this](ImportStaging::Step step, const QString &folder) {
        switch (step) {
        case ImportStaging::Step::MovedAside:
            return reached(Step::MovedAside, folder);
        case ImportStaging::Step::MovedIn:
            return reached(Step::MovedIn, folder);
        case ImportStaging::Step::CatalogueReplaced:
            break;
        }
        return reached(Step::CatalogueReplaced, folder);
    };
    QString failure;
    switch (staging.forward(journal, m_move, hook, &failure)) {
    case ImportStaging::Result::Done:
        break;
    case ImportStaging::Result::Interrupted:
        keepStaging = true;
        return Status::Interrupted;
    case ImportStaging::Result::Failed: {
        m_failure = failure;
        journal.phase = ImportStaging::Phase::Undo;
        const std::optional<QString> turned = staging.writeJournal(journal);
        QString undoFailure;
        if (!turned && staging.back(journal, m_move, &undoFailure))
            return Status::Failed;
        // The data is all there, but not all where the program looks for it: the work folder
        // stays, and the next start puts it back.
        m_undoFailed = true;
        keepStaging = true;
        m_failure += Crlf2 + u"元のデータを元の場所に戻せませんでした。「"_s +
                     staging.shownOldDir() + u"」 にあります。"_s + Crlf2 +
                     u"Hanapot を次に起動したときに、元に戻します。"_s;
        return Status::Failed;
    }
    }

    // 4. The replaced data goes beside the data folder, and the work folder away.
    QString backupFailure;
    const std::optional<QString> backup = staging.keepBackup(journal, &backupFailure);
    if (!backup) {
        // The import is done; what it replaced stays in the work folder, which the next start
        // moves beside the data folder.
        keepStaging = true;
        m_backupDir = staging.shownOldDir();
        return Status::Done;
    }
    m_backupDir = QDir::cleanPath(*backup);
    if (!reached(Step::BackupKept)) {
        keepStaging = true;
        return Status::Interrupted;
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
    case Status::Interrupted:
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

QString DataImport::completedMessage(const QString &backupDir)
{
    return u"データの読み込みが完了しました。"_s + Crlf2 + u"置き換える前のデータは 「"_s +
           QDir::toNativeSeparators(backupDir) + u"」 に残してあります。"_s;
}

CollectionSize DataImport::measure(const TDataPaths &paths, const QStringList &genres,
                                   const QStringList &aaGenres)
{
    const auto count = [](const std::optional<QString> &path) -> qsizetype {
        if (!path)
            return 0;
        const ListLoadResult loaded = loadListFile(*path);
        return loaded.status == ListLoadResult::Status::Ok ? loaded.content.items.size() : 0;
    };
    CollectionSize size;
    size.genres = genres.size();
    for (const QString &genre : genres)
        size.kaomoji += count(paths.kaomojiFile(genre));
    size.aaGenres = aaGenres.size();
    for (const QString &genre : aaGenres)
        size.aaEntries += count(paths.aaTitleListFile(genre));
    return size;
}

QString DataImport::replaceQuestion(const CollectionSize &size,
                                    ImportedCatalogue::Generation generation)
{
    const bool withAA = generation == ImportedCatalogue::Generation::Current;
    const qsizetype items = size.kaomoji + (withAA ? size.aaEntries : 0) + size.favorites +
                            size.history + size.popupItems;
    const auto n = [](qsizetype value) { return QString::number(value); };
    QString text = u"現在登録されている次のデータは、読み込むデータに置き換えられます。"_s + Crlf2 +
                   u"顔文字のジャンル: "_s + n(size.genres) + u" 個\r\n"_s;
    if (withAA)
        text += u"AAのジャンル: "_s + n(size.aaGenres) + u" 個\r\n"_s;
    text += u"項目: 合計 "_s + n(items) + u" 個（顔文字 "_s + n(size.kaomoji) +
            (withAA ? u"、AA "_s + n(size.aaEntries) : QString()) + u"、お気に入り "_s +
            n(size.favorites) + u"、履歴 "_s + n(size.history) + u"、ポップアップメニュー "_s +
            n(size.popupItems) + u"）"_s + Crlf2;
    if (!withAA)
        text += u"AAのデータはそのまま残ります。"_s + Crlf2;
    return text +
           u"置き換える前のデータは、データフォルダと同じ場所に日付の付いたフォルダを作って"
           u"残します。"_s +
           Crlf2 + u"データを読み込みますか？"_s;
}

QString DataImport::refusedNamesMessage(const QStringList &names)
{
    return u"次のジャンルは、名前にファイル名に使用できない文字が含まれているため、"
           u"読み込みませんでした。"_s +
           Crlf2 + names.join(u"\r\n"_s);
}

QString DataImport::refusedNamesMessage(const ImportedCatalogue &catalogue)
{
    QStringList parts;
    if (!catalogue.refusedNames.isEmpty())
        parts.append(refusedNamesMessage(catalogue.refusedNames));
    if (!catalogue.unconvertibleNames.isEmpty())
        parts.append(u"次の名前は、どの文字にも当たらないバイトが含まれていて、このシステムの"
                     u"ファイル名に変換できないため、読み込みませんでした。"_s +
                     Crlf2 + catalogue.unconvertibleNames.join(u"\r\n"_s));
    if (!catalogue.overlongNames.isEmpty())
        parts.append(u"次の名前は、このシステムのファイル名としては長すぎるため、"
                     u"読み込みませんでした。"_s +
                     Crlf2 + catalogue.overlongNames.join(u"\r\n"_s));
    return parts.join(Crlf2);
}

} // namespace hanapot
