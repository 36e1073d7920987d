#pragma once

#include "core/datapaths.h"
#include "genreeditor.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

// Renaming or deleting a genre takes several steps: its file or folder moves, then GenreList.ini
// is written to name the outcome. Before the first move the change is noted in a small file
// beside the catalogue, and once the catalogue names the outcome the note goes. A program ended
// half-way (a kill, a crash, the power) leaves the note behind; the next start reads it and
// makes the disk agree with the catalogue again, so the genre is whole under the one name the
// catalogue gives it, and a deleted genre is either gone or whole.
struct PendingGenreChange {
    enum class Operation { Rename, Delete };

    Operation operation = Operation::Rename;
    GenreEditor::Kind kind = GenreEditor::Kind::Kaomoji;
    // The genre's name before the change.
    QString from;
    // Rename: the new name. Delete: the name its file or folder was set aside under in the same
    // data folder (see asideName), until it is removed for good.
    QString to;

    friend bool operator==(const PendingGenreChange &, const PendingGenreChange &) = default;
};

// Where the note is kept: beside GenreList.ini.
QString genreJournalFile(const TDataPaths &paths);
// Writes the note atomically; the error text when it could not be written.
std::optional<QString> writeGenreJournal(const TDataPaths &paths, const PendingGenreChange &change);
// The note, when there is one that makes sense: names that could address anything outside the
// data folders, or a set-aside name that is not one of ours, are not acted on.
std::optional<PendingGenreChange> readGenreJournal(const TDataPaths &paths);
void removeGenreJournal(const TDataPaths &paths);

// The genre's own entry on disk: its kaomoji list file, or its AA folder (without a final "/").
std::optional<QString> genreEntry(const TDataPaths &paths, GenreEditor::Kind kind,
                                  const QString &name);
// A deleted genre's file or folder is first renamed to a name no genre file or folder has, in one
// step, so that removing it (which may take long for an AA genre of many entries) never leaves a
// half-deleted genre under its own name. `taken` are names it must not have.
QString asideName(const TDataPaths &paths, GenreEditor::Kind kind, const QStringList &taken);
bool isAsideName(const QString &name);

// Puts what the change moved back under the genre's old name; whatever is not where the change
// left it is left alone, and nothing is ever replaced.
void undoGenreChange(const TDataPaths &paths, const PendingGenreChange &change);
// A deletion that the catalogue already tells: the set-aside file or folder goes for good.
void finishGenreChange(const TDataPaths &paths, const PendingGenreChange &change);

// Writes GenreList.ini with `genres` and `popupGenres` in place of the file's lists of that kind;
// the rest stays as the file holds it. The error text when it could not be written (a catalogue
// that cannot be read is never written).
std::optional<QString> writeGenreCatalogue(const TDataPaths &paths, GenreEditor::Kind kind,
                                           const QStringList &genres,
                                           const QStringList &popupGenres);

// At start, before anything is loaded: finishes or undoes a change that a previous run was
// stopped in the middle of, by what the catalogue names, and drops the note. While the catalogue
// cannot be read the note is kept for a later start.
void recoverInterruptedGenreChanges(const TDataPaths &paths);

// The points of a change at which a stop is survivable; tests stop the program at each of them.
enum class GenreStep {
    JournalWritten,
    TitleListMoved, // an AA rename: the title list has its new name inside the old folder
    Moved,          // the file or folder has its new name (or is set aside, for a delete)
    CatalogueWritten,
    SetAsideRemoved,
};
// The step's name for the test hook of the program: "journal", "titlelist", "moved",
// "catalogue", "removed".
QString genreStepName(GenreStep step);
// Called at each step reached, for tests; empty by default.
void setGenreStepHook(std::function<void(GenreStep)> hook);
void reachGenreStep(GenreStep step);

} // namespace hanapot
