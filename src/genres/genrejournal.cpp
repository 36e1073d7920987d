/*
 * Records a pending genre rename or delete as a small JSON note, reads it back with checks, and at
 * start either completes or reverts that change. The order is: writeGenreJournal before any move,
 * writeGenreCatalogue after the moves, removeGenreJournal last. recoverInterruptedGenreChanges
 * reads the note and the catalogue, then calls finishGenreChange or undoGenreChange. Every undo
 * move goes through guardedMove, which never replaces an entry and refuses paths outside the data
 * folders. A process-wide hook lets tests observe each GenreStep as it is reached.
 */
#include "genrejournal.h"

#include "aastore.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "genrenames.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// A set-aside name starts with a dot, so that it is hidden, and can never be a kaomoji genre's
// file (those end in ".txt"); for AA folders the editor also keeps it clear of the genres' names.
constexpr QStringView AsidePrefix = u".hanapot-deleting-";

// Notes are tiny; anything bigger is not ours.
constexpr qint64 MaxJournalSize = 64 * 1024;

// A function-local static, created on first use and shared by every caller in the process;
// setGenreStepHook replaces it and reachGenreStep reads it.
std::function<void(GenreStep)> &stepHook()
{
    static std::function<void(GenreStep)> hook;
    return hook;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symlink reports exists() as false, so isSymLink is checked too: a broken link
    // still occupies the name, and nothing is moved onto it.
    return info.exists() || info.isSymLink();
}

QString folderOf(const TDataPaths &paths, GenreEditor::Kind kind)
{
    return kind == GenreEditor::Kind::Kaomoji ? paths.FaceMarkDir : paths.AADir;
}

QStringView listSection(GenreEditor::Kind kind)
{
    return kind == GenreEditor::Kind::Kaomoji ? TGenreCatalog::FMItem : TGenreCatalog::AAItem;
}

// Moves only what lies strictly inside a data folder, onto nothing.
bool guardedMove(const TDataPaths &paths, const QString &from, const QString &to)
{
    // The checks run in this order and stop at the first failure, so nothing moves when either
    // path lies outside a data folder or the source is absent; false is returned then.
    return canDeletePath(paths, from) && canDeletePath(paths, to) && isThere(from) &&
           moveWithoutReplacing(from, to);
}

} // namespace

QString genreJournalFile(const TDataPaths &paths)
{
    return paths.AppDir + u"GenreList.journal"_s;
}

std::optional<QString> writeGenreJournal(const TDataPaths &paths, const PendingGenreChange &change)
{
    const QJsonObject note{
        {u"operation"_s,
         change.operation == PendingGenreChange::Operation::Rename ? u"rename"_s : u"delete"_s},
        {u"kind"_s, change.kind == GenreEditor::Kind::Kaomoji ? u"kaomoji"_s : u"aa"_s},
        {u"from"_s, change.from},
        {u"to"_s, change.to},
    };
    // The key spellings and values here must match those readGenreJournal compares; an empty
    // optional means the note was written.
    return writeFileAtomically(genreJournalFile(paths), QJsonDocument(note).toJson());
}

std::optional<PendingGenreChange> readGenreJournal(const TDataPaths &paths)
{
    QFile file(genreJournalFile(paths));
    // A missing, non-regular, oversized or unopenable note yields nullopt, which
    // recoverInterruptedGenreChanges treats as a note to discard.
    if (!QFileInfo(file).isFile() || file.size() > MaxJournalSize ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Unparseable JSON gives an empty object, so both strings read empty and the operation check
    // below rejects it.
    const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
    PendingGenreChange change;
    const QString operation = note.value(u"operation"_s).toString();
    const QString kind = note.value(u"kind"_s).toString();
    if (operation == u"rename"_s)
        change.operation = PendingGenreChange::Operation::Rename;
    else if (operation == u"delete"_s)
        change.operation = PendingGenreChange::Operation::Delete;
    else
        return std::nullopt;
    if (kind == u"kaomoji"_s)
        change.kind = GenreEditor::Kind::Kaomoji;
    else if (kind == u"aa"_s)
        change.kind = GenreEditor::Kind::AA;
    else
        return std::nullopt;
    change.from = note.value(u"from"_s).toString();
    change.to = note.value(u"to"_s).toString();
    // Both names pass the same rules as typed names, so a note cannot carry a separator or ".."
    // into a move.
    if (hasForbiddenNameCharacter(change.from) || hasForbiddenNameCharacter(change.to) ||
        !isPathSafeName(change.from) || !isPathSafeName(change.to))
        return std::nullopt;
    // A delete's target must have the set-aside form, so finishGenreChange can only ever remove a
    // set-aside entry.
    if (change.operation == PendingGenreChange::Operation::Delete && !isAsideName(change.to))
        return std::nullopt;
    return change;
}

void removeGenreJournal(const TDataPaths &paths)
{
    QFile::remove(genreJournalFile(paths));
}

std::optional<QString> genreEntry(const TDataPaths &paths, GenreEditor::Kind kind,
                                  const QString &name)
{
    if (hasForbiddenNameCharacter(name))
        return std::nullopt;
    if (kind == GenreEditor::Kind::Kaomoji)
        return paths.kaomojiFile(name);
    // When the name is accepted, dropping the last character (the final separator) leaves the
    // folder's own path, usable as a move source or target.
    auto dir = paths.aaGenreDir(name);
    if (dir)
        dir->chop(1);
    return dir;
}

QString asideName(const TDataPaths &paths, GenreEditor::Kind kind, const QStringList &taken)
{
    const QString folder = folderOf(paths, kind);
    // Counts up from 1 until a name is neither in taken nor on disk; with ".hanapot-deleting-1"
    // taken, "-2" is tried next.
    for (int n = 1;; ++n) {
        const QString name = AsidePrefix + QString::number(n);
        if (!taken.contains(name) && !isThere(folder + name))
            return name;
    }
}

bool isAsideName(const QString &name)
{
    // The bare prefix is refused; at least one character must follow, and all of them must be
    // ASCII digits.
    if (!name.startsWith(AsidePrefix) || name.size() == AsidePrefix.size())
        return false;
    for (const QChar c : QStringView(name).sliced(AsidePrefix.size()))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void undoGenreChange(const TDataPaths &paths, const PendingGenreChange &change)
{
    const auto old = genreEntry(paths, change.kind, change.from);
    if (!old)
        return;
    if (change.operation == PendingGenreChange::Operation::Delete) {
        // The set-aside entry goes back only while the old name is free, so nothing there is
        // replaced.
        if (!isThere(*old))
            guardedMove(paths, folderOf(paths, change.kind) + change.to, *old);
        return;
    }
    const auto renamed = genreEntry(paths, change.kind, change.to);
    if (!renamed)
        return;
    // The folder goes back first, then the title list inside it; for "A" renamed to "B", "B"
    // becomes "A", then "A/B.lst" becomes "A/A.lst".
    if (!isThere(*old))
        guardedMove(paths, *renamed, *old);
    if (change.kind == GenreEditor::Kind::AA) {
        // The title list is renamed inside the folder before the folder moves.
        const QString list = *old + u'/' + change.from + u".lst"_s;
        // Skipped when the old entry is not a real folder, or when its list already has the old
        // name.
        if (QFileInfo(*old).isDir() && !QFileInfo(*old).isSymLink() && !isThere(list))
            guardedMove(paths, *old + u'/' + change.to + u".lst"_s, list);
    }
}

void finishGenreChange(const TDataPaths &paths, const PendingGenreChange &change)
{
    // The aside name is rechecked here, so a change built elsewhere cannot make this delete
    // anything but a set-aside entry.
    if (change.operation == PendingGenreChange::Operation::Delete && isAsideName(change.to))
        DeletePaths(paths, {folderOf(paths, change.kind) + change.to});
}

std::optional<QString> writeGenreCatalogue(const TDataPaths &paths, GenreEditor::Kind kind,
                                           const QStringList &genres,
                                           const QStringList &popupGenres)
{
    IniFile ini(paths.GenreListFile());
    if (ini.status() == IniFile::Status::Unreadable)
        return ini.readError();
    // Both kinds are read, so the kind not being edited is written back with the lists the file
    // already held.
    QStringList fmItems = TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem).names;
    QStringList aaItems = TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem).names;
    PopupGenreConfig popup = TGenreCatalog::readPopupSections(ini);
    if (kind == GenreEditor::Kind::Kaomoji) {
        fmItems = genres;
        popup.genres = popupGenres;
    } else {
        aaItems = genres;
        popup.aaGenres = popupGenres;
    }
    TGenreCatalog::write(ini, fmItems, aaItems, popup);
    return ini.save();
}

void recoverInterruptedGenreChanges(const TDataPaths &paths)
{
    const std::optional<PendingGenreChange> change = readGenreJournal(paths);
    if (!change) {
        // A note that cannot be acted on is not kept either: it would only stand in the way.
        if (isThere(genreJournalFile(paths)) && QFileInfo(genreJournalFile(paths)).isFile())
            removeGenreJournal(paths);
        return;
    }
    const IniFile catalogue(paths.GenreListFile());
    if (catalogue.status() == IniFile::Status::Unreadable)
        return;
    const QStringList genres =
        TGenreCatalog::readListSection(catalogue, listSection(change->kind)).names;
    // The catalogue is written after the moves: it tells whether the change was complete.
    const bool done = change->operation == PendingGenreChange::Operation::Rename
                          ? genres.contains(change->to) || !genres.contains(change->from)
                          : !genres.contains(change->from);
    if (done)
        finishGenreChange(paths, *change);
    else
        undoGenreChange(paths, *change);
    // The note goes in both branches, even when a guarded move did nothing.
    removeGenreJournal(paths);
}

QString genreStepName(GenreStep step)
{
    switch (step) {
    case GenreStep::JournalWritten:
        return u"journal"_s;
    case GenreStep::TitleListMoved:
        return u"titlelist"_s;
    case GenreStep::Moved:
        return u"moved"_s;
    case GenreStep::CatalogueWritten:
        return u"catalogue"_s;
    case GenreStep::SetAsideRemoved:
        return u"removed"_s;
    }
    // Reached only for a value outside the enum, giving an empty name.
    return {};
}

void setGenreStepHook(std::function<void(GenreStep)> hook)
{
    stepHook() = std::move(hook);
}

void reachGenreStep(GenreStep step)
{
    // An empty std::function tests false, so each step is a no-op until a hook is set.
    if (const auto &hook = stepHook())
        hook(step);
}

} // namespace hanapot
