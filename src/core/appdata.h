#pragma once

#include "core/itemlist.h"
#include "datapaths.h"
#include "filestamp.h"
#include "genrecatalog.h"
#include "settings.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace hanapot {

class IniFile;
class UserMessages;
struct ImportedCatalogue;

// Everything the user keeps: the option values, the genre catalogue, the lists of the main window
// and the popup-menu configuration, with the rules for loading them at start, switching genres
// and writing them back. The main window shows it; it knows nothing about windows.
class AppData final : public QObject {
    Q_OBJECT
public:
    AppData(TDataPaths paths, UserMessages &messages, QObject *parent = nullptr);

    const TDataPaths &paths() const noexcept { return m_paths; }
    TSettings &settings() noexcept { return m_settings; }
    const TSettings &settings() const noexcept { return m_settings; }

    // Start: the settings, the kaomoji genres and the remembered genre's list, the favourites,
    // history and popup items, the AA genres and the remembered AA genre's titles, the popup
    // genres. A missing list file is reported and its list stays empty; a file that is there
    // but cannot be read is reported and is not written until it reads again. Nothing is saved
    // before loading has finished, even when a message box runs the event loop meanwhile.
    void load();
    bool isLoaded() const noexcept { return m_loaded; }

    const QStringList &genres() const noexcept { return m_genres; }
    int genreIndex() const noexcept { return m_genreIndex; }
    QString genreName() const { return m_genres.value(m_genreIndex); }
    // The user picked another kaomoji genre: load its list (the previous one was saved at its
    // last change).
    void selectGenre(int index);

    const QStringList &aaGenres() const noexcept { return m_aaGenres; }
    int aaGenreIndex() const noexcept { return m_aaGenreIndex; }
    QString aaGenreName() const { return m_aaGenres.value(m_aaGenreIndex); }
    void selectAAGenre(int index);

    // The genre editors changed the kaomoji (or AA) genres and the popup menu's list of them: the
    // first genre is shown, and the catalogue is written at once, since the files on disk already
    // follow the new names.
    void setGenres(const QStringList &genres, const QStringList &popupGenres);
    void setAAGenres(const QStringList &aaGenres, const QStringList &popupAAGenres);

    // The data folders were replaced by an older installation's: its catalogue takes the place of
    // the genres (of the AA genres too, unless it is of the 1.7.0 generation, which has none) and
    // of the popup menu's genres when it holds them; the favourites, history and popup items, the
    // first kaomoji genre and (but for 1.7.0) the first AA genre are loaded anew, the first entry
    // of each selected. A list whose file is missing is reported and emptied. The catalogue is
    // written at once, since the folders on disk already follow it.
    void applyImport(const ImportedCatalogue &catalogue);
    // The catalogue applyImport() will hold, written into `ini` as a save writes it: the import
    // puts it in place together with the folders, and the saves that follow find it unchanged.
    void writeImportedCatalogue(IniFile &ini, const ImportedCatalogue &catalogue) const;

    TItemList &favorites() noexcept { return m_favorites; }
    TItemList &kaomoji() noexcept { return m_kaomoji; }
    TItemList &aaTitles() noexcept { return m_aaTitles; }
    TItemList &history() noexcept { return m_history; }
    TItemList &popupItems() noexcept { return m_popupItems; }
    PopupGenreConfig &popupGenres() noexcept { return m_popup; }
    // FavPopupMenu.PmFavorite and HisPopupMenu.PmHistory: the menu built next shows them, and
    // they are saved with the options.
    void setPopupSwitches(bool pmFavorite, bool pmHistory)
    {
        m_settings.pmFavorite = m_popup.pmFavorite = pmFavorite;
        m_settings.pmHistory = m_popup.pmHistory = pmHistory;
    }

    enum class SaveKind {
        // The saves that follow changes: a file that keeps failing is reported once.
        Background,
        // The close query (Quit, the end of the session): every failure is reported, since the
        // user will not get another chance to hear of it.
        CloseQuery,
    };

    // Writes the settings file, GenreList.ini and the three files of Data/Other (when that
    // folder exists), in this order; a file whose bytes would not change is left alone. A file
    // that cannot be written is reported and the others are still written. Returns true when
    // everything was written.
    //
    // Nothing is written before load() has finished. A save asked for while one runs (from the
    // event loop of its own message box) does not run inside it: it follows once the running
    // save is done.
    bool saveAll(SaveKind kind = SaveKind::Background);
    // Writes the current kaomoji genre's list, as every command on it does (its file is written
    // again even when another program deleted it meanwhile); false when it was not written (its
    // file could not be read, or the write failed and was reported).
    bool saveKaomojiList();
    // The same for the current AA genre's title list.
    bool saveAATitleList();

    // Something the user keeps changed: it reaches the disk within about a second, without
    // waiting for the program to end.
    void scheduleSave();
    bool savePending() const { return m_saveTimer.isActive(); }
    void setSaveDelay(int milliseconds) { m_saveTimer.setInterval(milliseconds); }

    // From now on a change another program makes to a data file (the lists on show, the AA
    // genre on show, GenreList.ini, the settings file, the data folders) is read again and shown
    // shortly after: merged with what the program changed and has not written yet, if anything.
    // Bursts of changes are taken in together after `delay` milliseconds of quiet.
    void watchOutsideChanges(int delay = 150);
    // Reads again every watched file that another program changed, as the watch does.
    void takeInOutsideChanges();

    // While set, nothing is written: saveAll, the list saves and scheduleSave do nothing (the user
    // chose to use a data folder that cannot be written).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const noexcept { return m_readOnly; }
    // The genres may be changed: GenreList.ini will follow. Not so in a read-only data folder, nor
    // when the catalogue could not be read at start (what is held then is not the user's list).
    bool genresEditable() const noexcept { return !m_readOnly && !m_catalogueUnreadable; }

Q_SIGNALS:
    // Just before anything is written: the windows put their positions and sizes into the
    // settings.
    void aboutToSave();
    void genreChanged(int index);
    // The list of genres itself changed (the genre editors).
    void genresChanged();
    void aaGenresChanged();
    void aaGenreChanged(int index);
    // The settings file was changed by another program and its values were taken in, as if set
    // with the options dialog's OK.
    void settingsChangedOutside(const hanapot::TSettings &before);
    // Another program changed the entry files of the AA genre on show.
    void aaEntriesChangedOutside();

private:
    // What the program last read from a data file or wrote to it: another program's change is
    // told by the stamp, and merged with the program's own changes since by comparing both with
    // what was there.
    struct KnownList {
        FileStamp stamp;
        QStringList items;
    };
    struct KnownIni {
        FileStamp stamp;
        QByteArray bytes;
    };
    ListLoadResult readKnownList(const QString &path);
    bool takeInOutsideChange(TItemList &list, const QString &path, bool recreate = false,
                             ListFileSave *save = nullptr);
    void noteWritten(const QString &path, const QStringList &items, ListFileSave &save);
    bool takeInOutsideSettings(IniFile &ini);
    void takeInOutsideCatalogue(const IniFile &ini);
    void noteIniWritten(std::optional<KnownIni> &known, const IniFile &ini);
    void rewatch();

    void loadKaomojiList();
    void loadAATitleList();
    void loadList(TItemList &list, const std::optional<QString> &path, const QString &shownName);
    bool mayWrite(TItemList &list, const QString &path);
    void writeEverything(SaveKind kind, bool &ok);
    void report(const std::optional<QString> &error, const QString &path, SaveKind kind);

    TDataPaths m_paths;
    UserMessages &m_messages;
    TSettings m_settings;
    QStringList m_genres;
    int m_genreIndex = -1;
    QStringList m_aaGenres;
    int m_aaGenreIndex = -1;
    TItemList m_favorites;
    TItemList m_kaomoji;
    TItemList m_aaTitles;
    TItemList m_history;
    TItemList m_popupItems;
    PopupGenreConfig m_popup;
    QTimer m_saveTimer;
    QSet<QString> m_failedPaths; // reported once until they can be written again
    bool m_readOnly = false;
    // List files that were there but could not be read: what the list holds did not come from
    // them, so they are left alone until they read again.
    QSet<QString> m_unreadable;
    // The settings file or GenreList.ini could not be read at start: what is held are defaults,
    // not the user's values, so the file is not written in this run.
    bool m_settingsUnreadable = false;
    bool m_catalogueUnreadable = false;
    QHash<QString, KnownList> m_knownLists;
    // The memory a save last read a list file into, used again by the next one: a long list is
    // then read without fresh pages mapped for it at each command.
    QByteArray m_readRoom;
    std::optional<KnownIni> m_knownSettings;
    std::optional<KnownIni> m_knownCatalogue;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_reloadTimer;
    bool m_aaFolderChanged = false;
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<SaveKind> m_saveRequested; // asked for while a save was running
};

} // namespace hanapot
