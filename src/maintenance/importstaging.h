#pragma once

#include "core/datapaths.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

// The work folder of one import, inside the data folder ("Data/.import-XXXXXX"), and the journal
// that decides what a start finds there.
//
//   new/<folder>       the imported copy of each data folder (FaceMark, AA, Other)
//   new/GenreList.ini  the catalogue the program holds once the import is done
//   old/GenreList.ini  a copy of the catalogue the import replaces
//   old/<folder>       the own data folders, once they have stepped aside
//   journal            written once everything above is complete on disk
//
// Without a journal nothing of the own data has moved: the work folder is only thrown away. With
// the journal in the phase "exchange" the import goes on to its end; in the phase "undo" it is
// taken back. Every step is a rename or an atomic write that can be repeated, so that the same
// code finishes the exchange in the running program and at the next start after a kill.
class ImportStaging final {
public:
    enum class Phase { Exchange, Undo };
    struct Journal {
        Phase phase = Phase::Exchange;
        QStringList folders;   // the data folders exchanged, in order
        QString stamp;         // when the import began, for the backup folder's name
        bool catalogue = true; // the installation had a GenreList.ini before the import
    };
    // Where an exchange step has got to: called after each one; false stops the exchange there
    // as if the program had been killed (tests).
    enum class Step { MovedAside, MovedIn, CatalogueReplaced };
    using StepHook = std::function<bool(Step step, const QString &folder)>;
    using MoveFunction = std::function<bool(const QString &from, const QString &to)>;
    enum class Result { Done, Failed, Interrupted };

    static constexpr const char *Prefix = ".import-";

    // Makes a new work folder with its "new" and "old" folders; nothing and `error` set when it
    // cannot.
    static std::optional<ImportStaging> create(const TDataPaths &paths, QString *error);
    // The work folders of imports that did not end, oldest name first.
    static QList<ImportStaging> leftOver(const TDataPaths &paths);

    const QByteArray &dir() const noexcept { return m_dir; }
    QByteArray freshDir() const { return m_dir + "/new"; }
    QByteArray oldDir() const { return m_dir + "/old"; }
    QString shownOldDir() const;

    // Writes the journal atomically and durably; the error text when it cannot.
    std::optional<QString> writeJournal(const Journal &journal) const;
    // Nothing when there is none (the import had not got past its copy).
    std::optional<Journal> readJournal() const;

    // Puts the imported folders and catalogue in place of the own ones. `error` says what failed.
    Result forward(const Journal &journal, const MoveFunction &move, const StepHook &hook,
                   QString *error) const;
    // Puts the own folders and catalogue back.
    bool back(const Journal &journal, const MoveFunction &move, QString *error) const;
    // Moves the replaced data out of the work folder into "Data-backup-<stamp>" beside the data
    // folder (inside it when it lies on another file system); its path.
    std::optional<QString> keepBackup(const Journal &journal, QString *error) const;
    // Removes the work folder: the journal first, so that what is left of it is only thrown
    // away. False when something stays.
    bool remove() const;

private:
    ImportStaging(TDataPaths paths, QByteArray dir);

    TDataPaths m_paths;
    QByteArray m_dir;
};

// What a start did about an import that a kill or a power cut interrupted.
struct ImportRecovery {
    enum class Outcome {
        Nothing,  // no import was interrupted
        Undone,   // the own data is as it was before the import
        Finished, // the imported data is in place, the replaced data in `backupDir`
        Failed,   // what was found could not be put right; `failure` says what
    };
    Outcome outcome = Outcome::Nothing;
    QString backupDir;
    QString failure;

    // The message for the user; empty for Nothing.
    QString message() const;
};

// Finishes or undoes, before the data is loaded, every import that did not end, so that the
// collection is whole (all of it the own data or all of it the imported data) and no work folder
// is left.
ImportRecovery recoverInterruptedImport(const TDataPaths &paths);

} // namespace hanapot
