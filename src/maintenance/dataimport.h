#pragma once

#include "core/datapaths.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

// What the import takes from an older installation's GenreList.ini.
struct ImportedCatalogue {
    enum class Generation {
        Current, // has AAItem: kaomoji genres in FMItem, AA genres in AAItem
        V170,    // no AAItem: kaomoji genres in Item, no ASCII art
    };
    Generation generation = Generation::Current;
    QStringList genres;
    QStringList aaGenres; // Current only
    // Names that cannot be file names here (a separator, "..", a control character, ...): they are
    // left out of the lists above, since they could address something outside the data folders.
    QStringList refusedNames;
    // Only when the file has all three of FMPopupMenu, AAPopupMenu and HisPopupMenu.
    struct PopupGenres {
        QStringList genres;
        QStringList aaGenres;
    };
    std::optional<PopupGenres> popupGenres;
    // HisPopupMenu.PmHistory, overridden by PmHistoryAdd when that key is there; nothing when
    // neither key (or the popup sections) are there.
    std::optional<bool> pmHistory;
    // FavPopupMenu.PmFavorite (false when the key is missing), when the section is there.
    std::optional<bool> pmFavorite;
};

// The import of an older installation's data: its kaomoji, AA and Other folders replace the
// program's own. The current data is never put at risk: everything is first copied into a
// staging folder inside the own Data folder, every file is checked to have arrived whole, and
// only then are the folders exchanged by renames, each of which is undone when a later one fails.
// Whatever goes wrong, the current data stays exactly as it was. File names the older copy holds
// in code page 932 bytes (a copy from Windows) arrive under their UTF-8 names.
class DataImport final {
public:
    enum class Status {
        Ready,          // check(): the file may be imported
        WrongFileName,  // not named exactly "GenreList.ini"
        NotCatalogue,   // neither FMItem nor Item
        Unreadable,     // the file cannot be read
        OwnData,        // the installation's own data (or a folder inside it)
        FoldersMissing, // a data folder of either installation is not there
        Failed,         // the copy or the exchange failed; nothing changed
        Done,
    };

    explicit DataImport(TDataPaths paths);

    // The checks before anything happens: the file's name, its sections and that it is not the
    // program's own data. Reads the catalogue.
    Status check(const QString &chosenFile);
    const ImportedCatalogue &catalogue() const noexcept { return m_catalogue; }
    // The source installation's folder (with its final "/"), once check() has run.
    const QString &sourceDir() const noexcept { return m_sourceDir; }

    // After check() gave Ready: the folder checks, the copy and the exchange.
    Status run();

    // The message for a status other than Ready and Done (the warning the user sees).
    QString message(Status status) const;

    // Called now and then while files are copied, so that a window can repaint.
    void setProgress(std::function<void()> progress) { m_progress = std::move(progress); }
    // How folders are moved (never onto something that exists); tests make a move fail.
    using MoveFunction = std::function<bool(const QString &from, const QString &to)>;
    void setMove(MoveFunction move) { m_move = std::move(move); }

    // The name a file of the older installation gets here: its bytes when they are UTF-8, else
    // the UTF-8 form of their code page 932 text, else the bytes as they are.
    static QByteArray importedName(const QByteArray &name);

    static QString wrongFileNameMessage();
    static QString notCatalogueMessage();
    static QString foldersMissingMessage(ImportedCatalogue::Generation generation);
    static QString ownDataMessage();
    static QString version170Notice();
    static QString completedMessage();
    // The genres left out because their names cannot be file names.
    static QString refusedNamesMessage(const QStringList &names);

private:
    QStringList folderNames() const;
    bool foldersExist() const;
    bool isOwnData() const;
    Status copyAndExchange();

    TDataPaths m_paths;
    QString m_sourceDir;
    ImportedCatalogue m_catalogue;
    QString m_failure;         // for Failed and Unreadable: what went wrong
    bool m_undoFailed = false; // Failed: some of the own data is still in the work folder
    std::function<void()> m_progress;
    MoveFunction m_move;
};

} // namespace hanapot
