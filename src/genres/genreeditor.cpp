#include "genreeditor.h"

#include "aastore.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "core/listmerge.h"
#include "genrejournal.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// A folder path without its final "/", so that a move or delete acts on the folder entry itself
// (a link is moved as a link, never followed).
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// On a file system that ignores letter case, "Abc.txt" finds "abc.txt": a name is taken as
// lying on disk only when its folder lists it exactly as written.
bool listedExactly(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .contains(info.fileName(), Qt::CaseSensitive);
}

GenreEditor::Result nameVerdict(NameCheck check)
{
    switch (check) {
    case NameCheck::Empty:
        return GenreEditor::Result::Empty;
    case NameCheck::Duplicate:
        return GenreEditor::Result::Duplicate;
    case NameCheck::ForbiddenCharacter:
        return GenreEditor::Result::ForbiddenCharacter;
    case NameCheck::TooLong:
        return GenreEditor::Result::NameTooLong;
    case NameCheck::Ok:
        break;
    }
    return GenreEditor::Result::Done;
}

// The popup entry of genre `name`: the first that names it exactly, else the first that names
// it in another letter case and is no genre's own name (genre names differ by letter case).
qsizetype popupEntryOf(const QStringList &popup, const QStringList &genres, const QString &name)
{
    if (const qsizetype exact = popup.indexOf(name); exact >= 0)
        return exact;
    for (qsizetype i = 0; i < popup.size(); ++i) {
        const QString &entry = popup.at(i);
        if (entry.compare(name, Qt::CaseInsensitive) == 0 &&
            !genres.contains(entry, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

// The lists of `kind` in GenreList.ini: the genres and the popup menu's genres. None when the
// file is missing or cannot be read.
std::optional<std::pair<QStringList, QStringList>> catalogueLists(const TDataPaths &paths,
                                                                  GenreEditor::Kind kind)
{
    const IniFile ini(paths.GenreListFile());
    if (ini.status() != IniFile::Status::Read)
        return std::nullopt;
    const bool kaomoji = kind == GenreEditor::Kind::Kaomoji;
    const PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
    return std::pair{
        TGenreCatalog::readListSection(ini, kaomoji ? TGenreCatalog::FMItem : TGenreCatalog::AAItem)
            .names,
        kaomoji ? popup.genres : popup.aaGenres};
}

} // namespace

GenreEditor::GenreEditor(TDataPaths paths, Kind kind, QStringList genres, QStringList popupGenres)
    : m_paths(std::move(paths)), m_kind(kind), m_genres(std::move(genres)),
      m_popupGenres(std::move(popupGenres))
{
    // The program's lists may hold changes its last save could not write: they count as the
    // editor's own, against what the file holds.
    if (auto lists = catalogueLists(m_paths, m_kind)) {
        m_baseGenres = std::move(lists->first);
        m_basePopup = std::move(lists->second);
    } else {
        m_baseGenres = m_genres;
        m_basePopup = m_popupGenres;
    }
}

bool GenreEditor::takeInCatalogue()
{
    auto lists = catalogueLists(m_paths, m_kind);
    if (!lists || (lists->first == m_baseGenres && lists->second == m_basePopup))
        return false;
    const QString selected = selectedName();
    const int selectedIndex = m_selected;
    QStringList genres = mergedItems(m_baseGenres, m_genres, lists->first);
    QStringList popup = mergedItems(m_basePopup, m_popupGenres, lists->second);
    m_baseGenres = std::move(lists->first);
    m_basePopup = std::move(lists->second);
    if (genres == m_genres && popup == m_popupGenres)
        return false;
    m_genres = std::move(genres);
    m_popupGenres = std::move(popup);
    m_selected = selected.isEmpty() ? -1 : static_cast<int>(m_genres.indexOf(selected));
    if (!selected.isEmpty() && m_selected < 0) {
        m_gone = selected;
        m_goneIndex = selectedIndex;
    }
    return true;
}

bool GenreEditor::bringBackGone()
{
    if (m_gone.isEmpty() || m_genres.contains(m_gone))
        return false;
    m_selected = static_cast<int>(std::clamp<qsizetype>(m_goneIndex, 0, m_genres.size()));
    m_genres.insert(m_selected, std::exchange(m_gone, {}));
    return true;
}

void GenreEditor::select(int index)
{
    m_gone.clear();
    m_selected = (index >= 0 && index < m_genres.size()) ? index : -1;
}

std::optional<QString> GenreEditor::listFile(const QString &genre) const
{
    if (hasForbiddenNameCharacter(genre))
        return std::nullopt;
    return m_kind == Kind::Kaomoji ? m_paths.kaomojiFile(genre) : m_paths.aaTitleListFile(genre);
}

QString GenreEditor::listFileName(const QString &genre) const
{
    return genre + (m_kind == Kind::Kaomoji ? u".txt"_s : u".lst"_s);
}

bool GenreEditor::listFileExists(const QString &genre) const
{
    const auto file = listFile(genre);
    return file && QFileInfo::exists(*file);
}

ListLoadResult GenreEditor::load(const QString &genre) const
{
    const auto file = listFile(genre);
    if (!file)
        return {};
    return loadListFile(*file);
}

QString GenreEditor::message(Result result) const
{
    switch (result) {
    case Result::Duplicate:
        return genreNameMessage(NameCheck::Duplicate);
    case Result::ForbiddenCharacter:
        return genreNameMessage(NameCheck::ForbiddenCharacter);
    case Result::NameTooLong:
        return genreNameMessage(NameCheck::TooLong);
    case Result::FolderMissing:
        return (m_kind == Kind::Kaomoji ? u"「FaceMark」"_s : u"「AA」"_s) +
               u" フォルダが見つかりません。\r\n\r\n新規登録できませんでした。"_s;
    case Result::Failed:
        return u"ファイル名の変更に失敗しました。"_s;
    case Result::Done:
    case Result::Empty:
    case Result::NoSelection:
    case Result::GoneOutside:
        break;
    }
    return {};
}

bool GenreEditor::guarded(const QString &path) const
{
    return canDeletePath(m_paths, path);
}

GenreEditor::Result GenreEditor::add(const QString &name)
{
    m_error.clear();
    m_gone.clear();
    takeInCatalogue();
    if (const Result refused = nameVerdict(checkGenreName(name, m_genres)); refused != Result::Done)
        return refused;
    bool created = false;
    const Result result =
        m_kind == Kind::Kaomoji ? addKaomoji(name, created) : addAA(name, created);
    if (result != Result::Done)
        return result;
    if (!commit(m_genres + QStringList{name}, m_popupGenres, nullptr)) {
        // A genre the catalogue does not name is not made: what was made for it goes again.
        if (const auto entry = genreEntry(m_paths, m_kind, name); created && entry)
            DeletePaths(m_paths, {*entry});
        return Result::Failed;
    }
    m_selected = static_cast<int>(m_genres.size() - 1);
    return Result::Done;
}

GenreEditor::Result GenreEditor::addKaomoji(const QString &name, bool &created)
{
    if (!QFileInfo(m_paths.FaceMarkDir).isDir())
        return Result::FolderMissing;
    const auto file = m_paths.kaomojiFile(name);
    if (!file || !guarded(*file))
        return Result::Failed;
    if (isThere(*file)) {
        // Another genre's list under another letter case: two genres must not share one file.
        if (!listedExactly(*file))
            return Result::Duplicate;
        // The user's list from before, or one put there by hand: it becomes the genre as it is.
        return QFileInfo(*file).isFile() ? Result::Done : Result::Failed;
    }
    if (const auto error = writeFileAtomically(*file, {})) {
        m_error = *error;
        return Result::Failed;
    }
    created = true;
    return Result::Done;
}

GenreEditor::Result GenreEditor::addAA(const QString &name, bool &created)
{
    if (!QFileInfo(m_paths.AADir).isDir())
        return Result::FolderMissing;
    const auto dir = m_paths.aaGenreDir(name);
    const auto list = m_paths.aaTitleListFile(name);
    if (!dir || !list || !guarded(withoutSlash(*dir)))
        return Result::Failed;
    const QFileInfo folder(withoutSlash(*dir));
    if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
        return Result::Failed; // what a link leads to is no folder of ours to write in
    if (folder.exists() && !listedExactly(folder.filePath()))
        return Result::Duplicate; // another genre's folder under another letter case
    if (!folder.exists()) {
        if (!QDir().mkdir(folder.filePath()))
            return Result::Failed;
        created = true;
        if (const auto error = writeFileAtomically(*list, {})) {
            m_error = *error;
            DeletePaths(m_paths, {folder.filePath()});
            created = false;
            return Result::Failed;
        }
        return Result::Done;
    }
    if (isThere(*list))
        return QFileInfo(*list).isFile() ? Result::Done : Result::Failed;
    // A folder of entries without its title list: the entries it holds become the titles, so that
    // none of them drops out of view.
    QStringList titles;
    const QStringList files =
        QDir(folder.filePath())
            .entryList({u"*.txt"_s}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &file : files) {
        const QString title = file.chopped(4);
        if (checkName(title, titles) == NameCheck::Ok)
            titles.append(title);
    }
    if (const auto error = saveListFile(*list, {titles})) {
        m_error = *error;
        return Result::Failed;
    }
    return Result::Done;
}

bool GenreEditor::commit(const QStringList &genres, const QStringList &popupGenres,
                         const PendingGenreChange *change)
{
    if (const auto error = writeGenreCatalogue(m_paths, m_kind, genres, popupGenres)) {
        m_error = *error;
        if (change) {
            undoGenreChange(m_paths, *change);
            removeGenreJournal(m_paths);
        }
        return false;
    }
    reachGenreStep(GenreStep::CatalogueWritten);
    m_baseGenres = genres;
    m_basePopup = popupGenres;
    if (change) {
        if (change->operation == PendingGenreChange::Operation::Delete) {
            finishGenreChange(m_paths, *change);
            reachGenreStep(GenreStep::SetAsideRemoved);
        }
        removeGenreJournal(m_paths);
    }
    m_genres = genres;
    m_popupGenres = popupGenres;
    return true;
}

GenreEditor::Result GenreEditor::rename(const QString &name)
{
    m_error.clear();
    takeInCatalogue();
    // Gone now, or since the list last followed the catalogue while the user chose no other.
    if (m_selected < 0 && !m_gone.isEmpty())
        return Result::GoneOutside;
    if (const Result refused = nameVerdict(checkGenreName(name, m_genres)); refused != Result::Done)
        return refused;
    if (m_selected < 0)
        return Result::NoSelection;
    const QString old = m_genres.at(m_selected);
    if (!renamable(old, name))
        return Result::Failed;
    const PendingGenreChange change{PendingGenreChange::Operation::Rename, m_kind, old, name};
    if (const auto error = writeGenreJournal(m_paths, change)) {
        m_error = *error;
        return Result::Failed;
    }
    reachGenreStep(GenreStep::JournalWritten);
    if (!moveGenre(old, name)) {
        undoGenreChange(m_paths, change);
        removeGenreJournal(m_paths);
        return Result::Failed;
    }
    reachGenreStep(GenreStep::Moved);
    QStringList genres = m_genres;
    genres[m_selected] = name;
    QStringList popup = m_popupGenres;
    if (const qsizetype i = popupEntryOf(m_popupGenres, m_genres, old); i >= 0)
        popup[i] = name;
    return commit(genres, popup, &change) ? Result::Done : Result::Failed;
}

bool GenreEditor::renamable(const QString &from, const QString &to) const
{
    if (hasForbiddenNameCharacter(from))
        return false;
    if (m_kind == Kind::Kaomoji) {
        const auto source = m_paths.kaomojiFile(from);
        const auto target = m_paths.kaomojiFile(to);
        return source && target && guarded(*source) && guarded(*target) && isThere(*source);
    }
    const auto sourceDir = m_paths.aaGenreDir(from);
    const auto targetDir = m_paths.aaGenreDir(to);
    const auto sourceList = m_paths.aaTitleListFile(from);
    if (!sourceDir || !targetDir || !sourceList)
        return false;
    // The title list under its new name, still in the old folder.
    const QString movedList = *sourceDir + to + u".lst"_s;
    return guarded(withoutSlash(*sourceDir)) && guarded(withoutSlash(*targetDir)) &&
           guarded(*sourceList) && guarded(movedList) &&
           QFileInfo(withoutSlash(*sourceDir)).isDir() && QFileInfo(*sourceList).isFile();
}

// Only after renamable(): the paths exist and are guarded.
bool GenreEditor::moveGenre(const QString &from, const QString &to)
{
    if (m_kind == Kind::Kaomoji)
        return moveWithoutReplacing(*m_paths.kaomojiFile(from), *m_paths.kaomojiFile(to));
    const QString sourceDir = *m_paths.aaGenreDir(from);
    if (!moveWithoutReplacing(*m_paths.aaTitleListFile(from), sourceDir + to + u".lst"_s))
        return false;
    reachGenreStep(GenreStep::TitleListMoved);
    // When the folder stays, the caller gives the title list its own name again.
    return moveWithoutReplacing(withoutSlash(sourceDir), withoutSlash(*m_paths.aaGenreDir(to)));
}

bool GenreEditor::removeSelected(bool deleteFiles)
{
    m_error.clear();
    m_gone.clear();
    if (m_selected < 0)
        return false;
    const QString old = m_genres.at(m_selected);
    takeInCatalogue();
    m_gone.clear();
    QStringList genres = m_genres;
    QStringList popup = m_popupGenres;
    // Taken out of the catalogue outside meanwhile, its popup entry went with it there.
    if (m_selected >= 0) {
        genres.removeAt(m_selected);
        if (const qsizetype i = popupEntryOf(m_popupGenres, m_genres, old); i >= 0)
            popup.removeAt(i);
    }

    // The genre's file or folder is set aside in one step before the catalogue drops its name,
    // and removed for good after.
    std::optional<PendingGenreChange> change;
    const auto entry = genreEntry(m_paths, m_kind, old);
    // DeletePaths itself refuses anything but what lies strictly inside FaceMark or AA.
    if (deleteFiles && entry && guarded(*entry) && isThere(*entry)) {
        change = PendingGenreChange{PendingGenreChange::Operation::Delete, m_kind, old,
                                    asideName(m_paths, m_kind, m_genres)};
        if (const auto error = writeGenreJournal(m_paths, *change)) {
            m_error = *error;
            return false;
        }
        reachGenreStep(GenreStep::JournalWritten);
        const QString aside =
            (m_kind == Kind::Kaomoji ? m_paths.FaceMarkDir : m_paths.AADir) + change->to;
        if (moveWithoutReplacing(*entry, aside)) {
            reachGenreStep(GenreStep::Moved);
        } else {
            // What cannot be moved cannot be deleted either: the name goes all the same.
            removeGenreJournal(m_paths);
            change.reset();
        }
    }
    if (!commit(genres, popup, change ? &*change : nullptr))
        return false;
    m_selected = m_genres.isEmpty() ? -1 : 0;
    return true;
}

bool GenreEditor::moveUp()
{
    m_gone.clear();
    takeInCatalogue();
    if (m_selected <= 0 || m_selected >= m_genres.size())
        return false;
    m_genres.swapItemsAt(m_selected, m_selected - 1);
    --m_selected;
    return true;
}

bool GenreEditor::moveDown()
{
    m_gone.clear();
    takeInCatalogue();
    if (m_selected < 0 || m_selected >= m_genres.size() - 1)
        return false;
    m_genres.swapItemsAt(m_selected, m_selected + 1);
    ++m_selected;
    return true;
}

} // namespace hanapot
