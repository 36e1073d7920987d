#pragma once

#include "core/datapaths.h"
#include "core/importedcatalogue.h"
#include "maintenance/importstaging.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

class IniFile;

// How much of the collection an import replaces.
struct CollectionSize {
    qsizetype genres = 0;
    qsizetype kaomoji = 0; // in all genre files
    qsizetype aaGenres = 0;
    qsizetype aaEntries = 0; // in all title lists
    qsizetype favorites = 0;
    qsizetype history = 0;
    qsizetype popupItems = 0;
};

// The import of an older installation's data: its kaomoji, AA and Other folders replace the
// program's own, and its catalogue GenreList.ini. The current data is never put at risk:
// everything, the new catalogue included, is first copied into a work folder inside the own Data
// folder and checked to have arrived whole; a journal written then decides the exchange of the
// folders and the catalogue by renames (ImportStaging). A failure undoes it; a kill is finished
// or undone at the next start. The replaced data is kept in a dated folder beside Data. File
// names the older copy holds in code page 932 bytes (a copy from Windows) arrive under their
// UTF-8 names.
class DataImport final {
public:
    enum class Status {
        Ready,          // check(): the file may be imported
        WrongFileName,  // not named exactly "GenreList.ini"
        NotCatalogue,   // neither FMItem nor Item
        Unreadable,     // the file cannot be read
        OwnData,        // the installation's own data (or a folder inside it)
        FoldersMissing, // a data folder of either installation is not there
        Failed,         // the copy or the exchange failed; nothing changed (see message())
        Interrupted,    // a step hook stopped it, as a kill would (tests)
        Done,
    };

    explicit DataImport(TDataPaths paths);

    // The checks before anything happens: the file's name, its sections and that it is not the
    // program's own data. Reads the catalogue.
    Status check(const QString &chosenFile);
    const ImportedCatalogue &catalogue() const noexcept { return m_catalogue; }
    // The source installation's folder (with its final "/"), once check() has run.
    const QString &sourceDir() const noexcept { return m_sourceDir; }

    // After check() gave Ready: the data folders of both installations are there, and those of
    // the older one are folders, not links to something else. Nothing is changed.
    Status checkFolders();
    // After check() gave Ready: the folder checks, the copy and the exchange.
    Status run();
    // Done: where the replaced data is kept.
    const QString &backupDir() const noexcept { return m_backupDir; }
    // After run() failed: part of the own data could not be put back; the next start will.
    bool undoFailed() const noexcept { return m_undoFailed; }

    // The message for a status other than Ready and Done (the warning the user sees).
    QString message(Status status) const;

    // Called now and then while files are copied, so that a window can repaint.
    void setProgress(std::function<void()> progress) { m_progress = std::move(progress); }
    // How folders are moved (never onto something that exists); tests make a move fail.
    using MoveFunction = ImportStaging::MoveFunction;
    void setMove(MoveFunction move) { m_move = std::move(move); }
    // Where the import has got to. Called after each data folder is copied, once everything is
    // in the work folder, once the journal is written, then after each exchange step; false
    // stops the import there as a kill would (tests), and the e2e tests pause the program there.
    enum class Step {
        FolderCopied,
        Copied,
        Committed,
        MovedAside,
        MovedIn,
        CatalogueReplaced,
        BackupKept,
    };
    using StepHook = std::function<bool(Step step, const QString &folder)>;
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }
    // Writes into the catalogue file read from the own GenreList.ini the catalogue the program
    // holds once the import is done. By default: the imported genres (and AA genres, but for
    // 1.7.0) and popup genres when the file has them; the rest as the own file has it.
    using CatalogueComposer = std::function<void(IniFile &ini)>;
    void setCatalogueComposer(CatalogueComposer compose) { m_compose = std::move(compose); }

    // The name a file of the older installation gets here: its bytes when they are UTF-8, else
    // the UTF-8 form of their code page 932 text. When the bytes read both ways, the reading
    // that `known` (the names the catalogue or the title list gives) holds wins. Nothing when
    // they are text in neither.
    static std::optional<QByteArray> importedName(const QByteArray &name,
                                                  const QStringList &known = {});

    // The collection now: the genres' and title lists' files counted from disk; the caller adds
    // favourites, history and popup items.
    static CollectionSize measure(const TDataPaths &paths, const QStringList &genres,
                                  const QStringList &aaGenres);
    // The question before anything is replaced (Yes/No, default No).
    static QString replaceQuestion(const CollectionSize &size,
                                   ImportedCatalogue::Generation generation);

    static QString wrongFileNameMessage();
    static QString notCatalogueMessage();
    static QString foldersMissingMessage(ImportedCatalogue::Generation generation);
    static QString ownDataMessage();
    static QString version170Notice();
    // The completion, naming the folder that keeps the replaced data.
    static QString completedMessage(const QString &backupDir);
    // The genres left out because their names cannot be file names.
    static QString refusedNamesMessage(const QStringList &names);
    // Every name left out: the genres above, then names that cannot be carried over and names
    // too long.
    static QString refusedNamesMessage(const ImportedCatalogue &catalogue);
    static bool hasRefusedNames(const ImportedCatalogue &catalogue)
    {
        return !catalogue.refusedNames.isEmpty() || !catalogue.unconvertibleNames.isEmpty() ||
               !catalogue.overlongNames.isEmpty();
    }

private:
    QStringList folderNames() const;
    bool foldersExist() const;
    bool isOwnData() const;
    Status copyAndExchange();
    bool reached(Step step, const QString &folder = {}) const
    {
        return !m_hook || m_hook(step, folder);
    }
    QByteArray composeCatalogue() const;

    TDataPaths m_paths;
    QString m_sourceDir;
    ImportedCatalogue m_catalogue;
    QString m_failure;         // for Failed and Unreadable: what went wrong
    bool m_undoFailed = false; // Failed: some of the own data is still in the work folder
    QString m_backupDir;
    std::function<void()> m_progress;
    MoveFunction m_move;
    StepHook m_hook;
    CatalogueComposer m_compose;
};

} // namespace hanapot
