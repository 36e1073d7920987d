#pragma once

#include "core/datapaths.h"
#include "core/listfile.h"
#include "genrenames.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace hanapot {

struct PendingGenreChange;

// What the genre editors change on disk and in the lists, without a window. A kaomoji genre is
// the file FaceMarkDir + name + ".txt"; an AA genre is the folder AADir + name holding its title
// list name + ".lst" and its entry files. Every path is made by TDataPaths, which refuses a name
// that could address anything outside its folder, and nothing is moved or deleted that the
// data-folder guard (canDeletePath) would not let go: no operation reaches outside FaceMark or AA.
class GenreEditor final {
public:
    enum class Kind { Kaomoji, AA };

    // `genres` and `popupGenres` are the program's lists; what GenreList.ini holds now is taken
    // as the state they were made from (see takeInCatalogue).
    GenreEditor(TDataPaths paths, Kind kind, QStringList genres, QStringList popupGenres);

    Kind kind() const noexcept { return m_kind; }
    const TDataPaths &paths() const noexcept { return m_paths; }
    // The genres in display order, and the popup menu's genres of the same kind.
    const QStringList &genres() const noexcept { return m_genres; }
    const QStringList &popupGenres() const noexcept { return m_popupGenres; }
    int selected() const noexcept { return m_selected; }
    QString selectedName() const { return m_genres.value(m_selected); }
    void select(int index);

    // The genre's list file (the kaomoji list or the AA title list), when the name can make one.
    std::optional<QString> listFile(const QString &genre) const;
    // Its name as the load warning shows it: name + ".txt" or name + ".lst".
    QString listFileName(const QString &genre) const;
    bool listFileExists(const QString &genre) const;
    // The genre's items (kaomoji, or AA titles).
    ListLoadResult load(const QString &genre) const;

    enum class Result {
        Done,
        Empty,
        Duplicate,
        ForbiddenCharacter,
        NameTooLong,
        FolderMissing, // add: the FaceMark or AA folder is not there
        NoSelection,
        Failed,      // add: the new file could not be written; rename: nothing was moved
        GoneOutside, // rename: another program took the selected genre out of the catalogue
    };
    // The warning for a result (empty for Done, Empty and NoSelection).
    QString message(Result result) const;
    // Why the last change failed when a file could not be written: the error text to show
    // instead of the warning. Empty otherwise.
    const QString &error() const noexcept { return m_error; }

    // Appends a genre and selects it. A file (or AA folder) already lying under that name outside
    // the list is taken in with what it holds: it is never overwritten with an empty list. An AA
    // folder without a title list gets one naming the entry files it holds. On a file system that
    // ignores letter case, a name that would find another genre's file under other letters is a
    // Duplicate. GenreList.ini names the new genre before this returns; when it cannot be written
    // what was made for the genre goes again and the result is Failed, with error() set.
    Result add(const QString &name);
    // Gives the selected genre a new name. Its file (or folder) is moved without ever replacing
    // anything: when something already lies under the new name, nothing moves and the result is
    // Failed. An AA genre's title list is renamed first, then its folder; when the folder cannot
    // move the title list gets its old name back. The popup menu's entry of the genre takes the
    // new name in its place: the first equal to the old name, or failing that the first equal in
    // another letter case that names no other genre. GenreList.ini names the new name before this
    // returns; when it cannot be written the genre moves back and the result is Failed, with
    // error() set. A stop at any point is made good at the next start (genrejournal.h).
    Result rename(const QString &name);
    // Removes the selected genre from the list and, when `deleteFiles`, its file (or its folder
    // with everything in it); the popup menu's entry of the genre goes too, and GenreList.ini is
    // written. Selects the first genre. False when nothing is selected, or when the catalogue
    // could not be written (error() tells why; nothing changed then). A genre that another
    // program took out of the catalogue meanwhile stays out of it; its file or folder, when still
    // there, goes as the user chose.
    bool removeSelected(bool deleteFiles);
    // Exchange the selected genre with its neighbour; files are not touched. False when it
    // cannot move.
    bool moveUp();
    bool moveDown();

    // Reads GenreList.ini again: what another program changed in the lists of this kind since the
    // editor last read or wrote them is merged with the editor's own changes since, as the
    // program merges the catalogue on a save, so that neither side's genres are lost nor a genre
    // deleted on one side comes back. The selected genre stays selected under its name; when it
    // is gone, nothing is selected and goneGenre() names it. True when the lists changed. Every
    // change above does this first, so that it works on the genres as they are now. A catalogue
    // that is missing or cannot be read tells nothing and is left to the program.
    bool takeInCatalogue();
    // The genre that was selected until takeInCatalogue found it deleted outside, while no other
    // was chosen since: a rename then returns GoneOutside. Empty otherwise.
    const QString &goneGenre() const noexcept { return m_gone; }
    // The user keeps the gone genre: it is put back in its place and selected, as a change of the
    // editor's own that the next merge keeps. False when there is none.
    bool bringBackGone();

private:
    bool guarded(const QString &path) const;
    Result addKaomoji(const QString &name, bool &created);
    Result addAA(const QString &name, bool &created);
    bool renamable(const QString &from, const QString &to) const;
    bool moveGenre(const QString &from, const QString &to);
    // Writes the catalogue with these lists and takes them; on failure undoes `change`.
    bool commit(const QStringList &genres, const QStringList &popupGenres,
                const PendingGenreChange *change);

    TDataPaths m_paths;
    Kind m_kind;
    QStringList m_genres;
    QStringList m_popupGenres;
    int m_selected = -1;
    QString m_error;
    // What GenreList.ini held for this kind when the editor last read or wrote it.
    QStringList m_baseGenres;
    QStringList m_basePopup;
    QString m_gone;
    int m_goneIndex = -1;
};

} // namespace hanapot
