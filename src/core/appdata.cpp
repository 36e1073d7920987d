#include "appdata.h"

#include "importedcatalogue.h"
#include "inifile.h"
#include "listmerge.h"
#include "usermessages.h"

#include <QFileInfo>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

AppData::AppData(TDataPaths paths, UserMessages &messages, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_messages(messages)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(1000);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveAll(SaveKind::Background); });
    for (TItemList *list : {&m_favorites, &m_history, &m_popupItems})
        connect(list, &TItemList::itemsChanged, this, &AppData::scheduleSave);
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, &AppData::takeInOutsideChanges);
}

void AppData::watchOutsideChanges(int delay)
{
    m_reloadTimer.setInterval(delay);
    if (m_watcher)
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    const auto changed = [this](const QString &path) {
        if (const auto dir = m_paths.aaGenreDir(aaGenreName());
            dir && (path + u'/' == *dir || QFileInfo(path).path() + u'/' == *dir))
            m_aaFolderChanged = true;
        m_reloadTimer.start();
    };
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
    rewatch();
}

// Editors and sync tools write a new file and rename it over the old one, which ends the watch
// of the old file: the paths are watched again after every change, and the folders that hold
// them are watched too, so that a file that comes back or is created is seen.
void AppData::rewatch()
{
    if (!m_watcher)
        return;
    QStringList wanted{m_paths.AppDir,          m_paths.FaceMarkDir,   m_paths.OtherDir,
                       m_paths.AADir,           m_paths.SettingsFile,  m_paths.GenreListFile(),
                       m_paths.favoritesFile(), m_paths.historyFile(), m_paths.popupMenuFile()};
    if (m_genreIndex >= 0)
        if (const auto path = m_paths.kaomojiFile(genreName()))
            wanted.append(*path);
    if (m_aaGenreIndex >= 0) {
        if (const auto dir = m_paths.aaGenreDir(aaGenreName()))
            wanted.append(*dir);
        if (const auto path = m_paths.aaTitleListFile(aaGenreName()))
            wanted.append(*path);
        // An entry edited in place changes no folder. A genre of very many entries is watched
        // through its folder only, which sees entries replaced, added and deleted.
        constexpr int MostEntriesWatched = 1000;
        if (m_aaTitles.count() <= MostEntriesWatched)
            for (const QString &title : m_aaTitles.items())
                if (const auto entry = m_paths.aaEntryFile(aaGenreName(), title))
                    wanted.append(*entry);
    }
    for (QString &path : wanted)
        if (path.endsWith(u'/') && path.size() > 1)
            path.chop(1);
    const QStringList watchedList = m_watcher->files() + m_watcher->directories();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    QStringList gone;
    for (const QString &path : watched)
        if (!wantedSet.contains(path))
            gone.append(path);
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &path : wantedSet)
        if (!watched.contains(path) && QFileInfo::exists(path))
            added.append(path);
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void AppData::takeInOutsideChanges()
{
    if (!m_loaded || m_saving) {
        // What is held is not complete, or a save's message box is open: later.
        if (m_watcher)
            m_reloadTimer.start();
        return;
    }
    rewatch();
    // Only what another program changed is taken in, and only a merge with changes made here is
    // written back: a list whose file is missing stays missing.
    const auto takeIn = [this](TItemList &list, const QString &path) {
        const auto known = m_knownLists.constFind(path);
        return known != m_knownLists.cend() && !known->stamp.matches(path) &&
               takeInOutsideChange(list, path);
    };
    bool saveLists = false;
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        saveLists = takeIn(m_favorites, m_paths.favoritesFile()) || saveLists;
        saveLists = takeIn(m_history, m_paths.historyFile()) || saveLists;
        saveLists = takeIn(m_popupItems, m_paths.popupMenuFile()) || saveLists;
    }
    const auto kaomojiFile = m_genreIndex >= 0 ? m_paths.kaomojiFile(genreName()) : std::nullopt;
    if (kaomojiFile && takeIn(m_kaomoji, *kaomojiFile))
        saveKaomojiList();
    const auto titleFile =
        m_aaGenreIndex >= 0 ? m_paths.aaTitleListFile(aaGenreName()) : std::nullopt;
    if (titleFile && takeIn(m_aaTitles, *titleFile))
        saveAATitleList();
    // The settings and the catalogue are merged the way a save merges them.
    const bool iniChanged =
        (m_knownSettings && !m_knownSettings->stamp.matches(m_paths.SettingsFile)) ||
        (m_knownCatalogue && !m_knownCatalogue->stamp.matches(m_paths.GenreListFile()));
    if (iniChanged || saveLists)
        saveAll();
    if (std::exchange(m_aaFolderChanged, false))
        Q_EMIT aaEntriesChangedOutside();
    rewatch();
}

void AppData::load()
{
    m_loaded = false;
    {
        const IniFile ini(m_paths.SettingsFile);
        m_settingsUnreadable = ini.status() == IniFile::Status::Unreadable;
        if (m_settingsUnreadable)
            m_messages.error(ini.readError());
        readMainWindowSettings(ini, m_settings);
        readMiniWindowPosition(ini, m_settings);
        noteIniWritten(m_knownSettings, ini);
    }
    const bool restore = m_settings.otherTabGenreSave;
    // The catalogue is read once for the three steps that need it, so that all of them see the
    // same file even when a message box in between lets time pass.
    const IniFile catalogue(m_paths.GenreListFile());
    m_catalogueUnreadable = catalogue.status() == IniFile::Status::Unreadable;
    if (m_catalogueUnreadable)
        m_messages.error(catalogue.readError());
    noteIniWritten(m_knownCatalogue, catalogue);
    m_genres = TGenreCatalog::readListSection(catalogue, TGenreCatalog::FMItem,
                                              static_cast<int>(m_genres.size()) - 1)
                   .names;
    const int genreIndex = restore ? m_settings.dropDownGenreIndex : 0;
    m_genreIndex = (genreIndex >= 0 && genreIndex < m_genres.size()) ? genreIndex : -1;
    loadKaomojiList();
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        loadList(m_favorites, m_paths.favoritesFile(), u"お気に入り.txt"_s);
        loadList(m_history, m_paths.historyFile(), u"履歴.txt"_s);
        loadList(m_popupItems, m_paths.popupMenuFile(), u"ポップアップメニュー.txt"_s);
    }
    m_aaGenres = TGenreCatalog::readListSection(catalogue, TGenreCatalog::AAItem,
                                                static_cast<int>(m_aaGenres.size()) - 1)
                     .names;
    const int aaGenreIndex = restore ? m_settings.dropDownAAGenreIndex : 0;
    m_aaGenreIndex = (aaGenreIndex >= 0 && aaGenreIndex < m_aaGenres.size()) ? aaGenreIndex : -1;
    loadAATitleList();
    m_popup = TGenreCatalog::readPopupSections(catalogue);
    m_settings.pmFavorite = m_popup.pmFavorite;
    m_settings.pmHistory = m_popup.pmHistory;

    for (TItemList *list : {&m_kaomoji, &m_favorites, &m_history, &m_aaTitles})
        list->setSelectedIndex(0);
    // Loading is not a change: nothing needs writing yet.
    m_saveTimer.stop();
    m_loaded = true;
}

void AppData::loadList(TItemList &list, const std::optional<QString> &path,
                       const QString &shownName)
{
    list.clear();
    const ListLoadResult loaded = path ? readKnownList(*path) : ListLoadResult{};
    if (path) {
        if (loaded.status == ListLoadResult::Status::Unreadable)
            m_unreadable.insert(*path);
        else
            m_unreadable.remove(*path);
    }
    switch (loaded.status) {
    case ListLoadResult::Status::Ok:
        list.setContent(loaded.content);
        break;
    case ListLoadResult::Status::Missing:
        ShowLoadError(m_messages, shownName);
        break;
    case ListLoadResult::Status::Unreadable:
        m_messages.error(loaded.error);
        break;
    }
}

// With no genre selected there is no file to read, and nothing to report.
void AppData::loadKaomojiList()
{
    rewatch();
    const QString name = genreName();
    if (m_genreIndex < 0) {
        m_kaomoji.clear();
        return;
    }
    loadList(m_kaomoji, m_paths.kaomojiFile(name), name + u".txt"_s);
}

void AppData::loadAATitleList()
{
    rewatch();
    const QString name = aaGenreName();
    if (m_aaGenreIndex < 0) {
        m_aaTitles.clear();
        return;
    }
    loadList(m_aaTitles, m_paths.aaTitleListFile(name), name + u".lst"_s);
}

void AppData::selectGenre(int index)
{
    m_genreIndex = (index >= 0 && index < m_genres.size()) ? index : -1;
    loadKaomojiList();
    m_kaomoji.setSelectedIndex(0);
    Q_EMIT genreChanged(m_genreIndex);
    scheduleSave();
}

void AppData::selectAAGenre(int index)
{
    m_aaGenreIndex = (index >= 0 && index < m_aaGenres.size()) ? index : -1;
    loadAATitleList();
    m_aaTitles.setSelectedIndex(0);
    Q_EMIT aaGenreChanged(m_aaGenreIndex);
    scheduleSave();
}

void AppData::setGenres(const QStringList &genres, const QStringList &popupGenres)
{
    m_genres = genres;
    m_popup.genres = popupGenres;
    m_genreIndex = m_genres.isEmpty() ? -1 : 0;
    Q_EMIT genresChanged();
    selectGenre(m_genreIndex);
    saveAll();
}

void AppData::setAAGenres(const QStringList &aaGenres, const QStringList &popupAAGenres)
{
    m_aaGenres = aaGenres;
    m_popup.aaGenres = popupAAGenres;
    m_aaGenreIndex = m_aaGenres.isEmpty() ? -1 : 0;
    Q_EMIT aaGenresChanged();
    selectAAGenre(m_aaGenreIndex);
    saveAll();
}

void AppData::applyImport(const ImportedCatalogue &catalogue)
{
    const bool withAA = catalogue.generation == ImportedCatalogue::Generation::Current;
    // Nothing is written while the lists are half loaded, even when a message box lets a save
    // come due meanwhile: the new folders must not get the old lists.
    m_loaded = false;
    m_saveTimer.stop();
    // What is held now is the user's catalogue, whatever the file at start was.
    m_catalogueUnreadable = false;
    m_genres = catalogue.genres;
    if (withAA)
        m_aaGenres = catalogue.aaGenres;
    if (catalogue.popupGenres) {
        m_popup.genres = catalogue.popupGenres->genres;
        m_popup.aaGenres = catalogue.popupGenres->aaGenres;
    }
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        loadList(m_favorites, m_paths.favoritesFile(), u"お気に入り.txt"_s);
        loadList(m_history, m_paths.historyFile(), u"履歴.txt"_s);
        loadList(m_popupItems, m_paths.popupMenuFile(), u"ポップアップメニュー.txt"_s);
    }
    m_genreIndex = m_genres.isEmpty() ? -1 : 0;
    loadKaomojiList();
    if (withAA) {
        m_aaGenreIndex = m_aaGenres.isEmpty() ? -1 : 0;
        loadAATitleList();
    }
    for (TItemList *list : {&m_favorites, &m_kaomoji, &m_history})
        list->setSelectedIndex(0);
    if (withAA)
        m_aaTitles.setSelectedIndex(0);
    m_loaded = true;
    Q_EMIT genresChanged();
    Q_EMIT genreChanged(m_genreIndex);
    if (withAA) {
        Q_EMIT aaGenresChanged();
        Q_EMIT aaGenreChanged(m_aaGenreIndex);
    }
    // The folders on disk are the imported ones already: the catalogue that names them is
    // written at once, so that no end of the program in between leaves the old one behind.
    saveAll();
}

void AppData::writeImportedCatalogue(IniFile &ini, const ImportedCatalogue &catalogue) const
{
    const bool withAA = catalogue.generation == ImportedCatalogue::Generation::Current;
    PopupGenreConfig popup = m_popup;
    if (catalogue.popupGenres) {
        popup.genres = catalogue.popupGenres->genres;
        popup.aaGenres = catalogue.popupGenres->aaGenres;
    }
    popup.pmFavorite = m_settings.pmFavorite;
    popup.pmHistory = m_settings.pmHistory;
    TGenreCatalog::write(ini, catalogue.genres, withAA ? catalogue.aaGenres : m_aaGenres, popup);
}

void AppData::scheduleSave()
{
    // A list filled while loading is not a change, and its file may not have been read yet.
    if (m_readOnly || !m_loaded)
        return;
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void AppData::report(const std::optional<QString> &error, const QString &path, SaveKind kind)
{
    if (!error) {
        m_failedPaths.remove(path);
        return;
    }
    if (kind == SaveKind::Background && m_failedPaths.contains(path))
        return;
    m_failedPaths.insert(path);
    m_messages.error(*error);
}

// A list file that could not be read is tried again. While it still cannot be read it is left
// alone. Once it reads, what it holds is taken back into the list, after the items the user
// added meanwhile, so that neither is lost; a file that has gone meanwhile may be created.
bool AppData::mayWrite(TItemList &list, const QString &path)
{
    if (!m_unreadable.contains(path))
        return true;
    const ListLoadResult again = readKnownList(path);
    switch (again.status) {
    case ListLoadResult::Status::Unreadable:
        return false;
    case ListLoadResult::Status::Missing:
        break;
    case ListLoadResult::Status::Ok: {
        // Each item keeps its own bytes: the list's from the list, the file's from the file.
        const ListFileContent own = list.content();
        ListFileContent merged = again.content;
        merged.items = own.items;
        merged.itemBytes = own.itemBytes;
        merged.itemBytes.resize(own.items.size());
        for (qsizetype i = 0; i < again.content.items.size(); ++i) {
            const QString &item = again.content.items.at(i);
            if (merged.items.contains(item))
                continue;
            merged.items.append(item);
            merged.itemBytes.append(again.content.itemBytes.value(i));
        }
        const int selected = list.selectedIndex();
        list.setContent(std::move(merged));
        list.setSelectedIndex(selected);
        break;
    }
    }
    m_unreadable.remove(path);
    return true;
}

bool AppData::saveKaomojiList()
{
    if (m_readOnly || !m_loaded)
        return false;
    const auto path = m_genreIndex >= 0 ? m_paths.kaomojiFile(genreName()) : std::nullopt;
    ListFileSave save;
    if (path &&
        (!mayWrite(m_kaomoji, *path) || !takeInOutsideChange(m_kaomoji, *path, true, &save)))
        return false;
    const bool written =
        SaveKaomojiList(m_paths, genreName(), m_kaomoji.content(), m_messages, &save);
    if (written && path)
        noteWritten(*path, m_kaomoji.items(), save);
    return written;
}

bool AppData::saveAATitleList()
{
    if (m_readOnly || !m_loaded)
        return false;
    const auto path = m_aaGenreIndex >= 0 ? m_paths.aaTitleListFile(aaGenreName()) : std::nullopt;
    ListFileSave save;
    if (path &&
        (!mayWrite(m_aaTitles, *path) || !takeInOutsideChange(m_aaTitles, *path, true, &save)))
        return false;
    const bool written =
        SaveAATitleList(m_paths, aaGenreName(), m_aaTitles.content(), m_messages, &save);
    if (written && path)
        noteWritten(*path, m_aaTitles.items(), save);
    return written;
}

bool AppData::saveAll(SaveKind kind)
{
    if (m_readOnly)
        return true;
    // Until everything is loaded, what is held is not yet the user's data.
    if (!m_loaded)
        return false;
    if (m_saving) {
        if (!m_saveRequested || kind == SaveKind::CloseQuery)
            m_saveRequested = kind;
        return false;
    }

    m_saving = true;
    m_saveTimer.stop();
    bool ok = true;
    writeEverything(kind, ok);
    m_saving = false;

    if (const std::optional<SaveKind> requested = std::exchange(m_saveRequested, std::nullopt)) {
        if (*requested == SaveKind::CloseQuery)
            return saveAll(SaveKind::CloseQuery);
        scheduleSave();
    }
    return ok;
}

void AppData::writeEverything(SaveKind kind, bool &ok)
{
    Q_EMIT aboutToSave();
    auto check = [&](const std::optional<QString> &error, const QString &path) {
        report(error, path, kind);
        ok = ok && !error;
    };

    m_settings.dropDownGenreIndex = m_genreIndex;
    m_settings.dropDownAAGenreIndex = m_aaGenreIndex;
    if (!m_settingsUnreadable) {
        IniFile ini(m_paths.SettingsFile);
        if (!takeInOutsideSettings(ini))
            writeSettings(ini, m_settings);
        const std::optional<QString> error = ini.save();
        check(error, m_paths.SettingsFile);
        if (!error)
            noteIniWritten(m_knownSettings, ini);
    }
    if (!m_catalogueUnreadable) {
        IniFile ini(m_paths.GenreListFile());
        m_popup.pmFavorite = m_settings.pmFavorite;
        m_popup.pmHistory = m_settings.pmHistory;
        takeInOutsideCatalogue(ini);
        TGenreCatalog::write(ini, m_genres, m_aaGenres, m_popup);
        const std::optional<QString> error = ini.save();
        check(error, m_paths.GenreListFile());
        if (!error)
            noteIniWritten(m_knownCatalogue, ini);
    }
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        const auto saveList = [&](TItemList &list, const QString &path) {
            ListFileSave save;
            if (!mayWrite(list, path) || !takeInOutsideChange(list, path, false, &save))
                return;
            const std::optional<QString> error = saveListFile(path, list.content(), save);
            check(error, path);
            if (!error)
                noteWritten(path, list.items(), save);
        };
        saveList(m_favorites, m_paths.favoritesFile());
        saveList(m_history, m_paths.historyFile());
        saveList(m_popupItems, m_paths.popupMenuFile());
    }
}

ListLoadResult AppData::readKnownList(const QString &path)
{
    DataFileRead read = readDataFile(path);
    ListLoadResult result;
    result.status = read.status;
    result.error = std::move(read.error);
    switch (read.status) {
    case ListLoadResult::Status::Ok:
        result.content = parseListFile(read.bytes);
        m_knownLists.insert(path, {FileStamp::withContent(path, read.bytes), result.content.items});
        break;
    case ListLoadResult::Status::Missing:
        m_knownLists.insert(path, {});
        break;
    case ListLoadResult::Status::Unreadable:
        m_knownLists.remove(path);
        break;
    }
    return result;
}

// Before a write: when another program changed the file since the program last read or wrote
// it, what it holds now is taken into the list, together with what the program changed since,
// so that the write loses neither. A file deleted outside stays deleted unless the program
// changed the list meanwhile, or `recreate` says a command of the user on the list is being
// saved. False when nothing is to be written. `save`, when given, learns what the file was found
// to read as, so that the write need not read it again.
bool AppData::takeInOutsideChange(TItemList &list, const QString &path, bool recreate,
                                  ListFileSave *save)
{
    const auto known = m_knownLists.constFind(path);
    if (known == m_knownLists.cend())
        return true;
    // A save reads the file whole, to write its unchanged lines again from its own bytes.
    QByteArray bytes = save ? std::move(m_readRoom) : QByteArray();
    if (save ? known->stamp.matches(path, bytes) : known->stamp.matches(path)) {
        if (save && known->stamp.exists) {
            save->fileItems = known->items;
            save->fileBytes = std::move(bytes);
        }
        return true;
    }
    const DataFileRead read = readDataFile(path);
    if (read.status == ListLoadResult::Status::Unreadable) {
        // Something that is no file took its place: the write fails and says so, as it did.
        if (!QFileInfo(path).isFile())
            return true;
        qWarning("Hanapot: %s was changed by another program and cannot be read: not written",
                 qUtf8Printable(path));
        m_unreadable.insert(path);
        m_knownLists.remove(path);
        return false;
    }
    if (read.status == ListLoadResult::Status::Missing && recreate) {
        qInfo("Hanapot: %s was deleted by another program: written again after a command on its "
              "list",
              qUtf8Printable(path));
        m_knownLists.insert(path, {});
        return true;
    }
    const ListFileContent theirs =
        read.status == ListLoadResult::Status::Ok ? parseListFile(read.bytes) : ListFileContent{};
    const QStringList base = known->items;
    const bool changedHere = list.items() != base;
    m_knownLists.insert(path, {read.status == ListLoadResult::Status::Ok
                                   ? FileStamp::withContent(path, read.bytes)
                                   : FileStamp{},
                               theirs.items});
    if (!changedHere) {
        qInfo("Hanapot: %s was changed by another program: its %lld items are taken in",
              qUtf8Printable(path), static_cast<long long>(theirs.items.size()));
        list.takeNewerContent(theirs);
        return false;
    }
    if (save && read.status == ListLoadResult::Status::Ok) {
        save->fileItems = theirs.items;
        save->fileBytes = read.bytes;
    }
    ListFileContent merged = mergeListContent(base, list.content(), theirs);
    qInfo(
        "Hanapot: %s was changed by another program: merged with the changes made here, %lld items",
        qUtf8Printable(path), static_cast<long long>(merged.items.size()));
    list.takeNewerContent(std::move(merged));
    return true;
}

void AppData::noteWritten(const QString &path, const QStringList &items, ListFileSave &save)
{
    m_readRoom = std::move(save.fileBytes);
    // The write knows the bytes it wrote. A save that wrote nothing because the file was found
    // to read as the list already left it as its stamp says.
    if (save.written)
        m_knownLists.insert(path, {*save.written, items});
    else if (!save.fileItems)
        m_knownLists.insert(path, {FileStamp::of(path), items});
}

void AppData::noteIniWritten(std::optional<KnownIni> &known, const IniFile &ini)
{
    if (ini.status() == IniFile::Status::Unreadable) {
        known.reset();
        return;
    }
    known = KnownIni{FileStamp::of(ini.path()),
                     ini.status() == IniFile::Status::Missing && !ini.isModified() ? QByteArray()
                                                                                   : ini.toBytes()};
}

// Another program changed the settings file: its values count as if set with the options
// dialog's OK, except for the keys the program itself changed since it last read or wrote the
// file, whose own values win. `ini` then holds the merge. False when the file did not change.
bool AppData::takeInOutsideSettings(IniFile &ini)
{
    if (!m_knownSettings || ini.status() != IniFile::Status::Read ||
        m_knownSettings->stamp.matches(ini.path()))
        return false;
    const IniFile base(ini.path(), m_knownSettings->bytes);
    IniFile ours(ini.path(), m_knownSettings->bytes);
    writeSettings(ours, m_settings);
    QStringList keptHere;
    for (const QString &section : ours.sections()) {
        for (const QString &key : ours.keys(section)) {
            const QString value = ours.readString(section, key, {});
            if (base.keyExists(section, key) && base.readString(section, key, {}) == value)
                continue;
            ini.writeString(section, key, value);
            keptHere.append(section + u'.' + key);
        }
    }
    const TSettings before = m_settings;
    TSettings merged = m_settings;
    readMainWindowSettings(ini, merged);
    readMiniWindowPosition(ini, merged);
    // Kept in GenreList.ini, not here.
    merged.pmFavorite = m_settings.pmFavorite;
    merged.pmHistory = m_settings.pmHistory;
    m_settings = merged;
    qInfo("Hanapot: %s was changed by another program: its values are taken in%s",
          qUtf8Printable(ini.path()),
          keptHere.isEmpty()
              ? ""
              : qUtf8Printable(u", but for those changed here: "_s + keptHere.join(u", "_s)));
    Q_EMIT settingsChangedOutside(before);
    return true;
}

// Another program changed GenreList.ini: each of its lists is merged with the changes made here
// since, and a switch changed here keeps the value set here.
void AppData::takeInOutsideCatalogue(const IniFile &ini)
{
    if (!m_knownCatalogue || ini.status() != IniFile::Status::Read ||
        m_knownCatalogue->stamp.matches(ini.path()))
        return;
    const IniFile base(ini.path(), m_knownCatalogue->bytes);
    const auto names = [](const IniFile &file, QStringView section) {
        return TGenreCatalog::readListSection(file, section).names;
    };
    const PopupGenreConfig basePopup = TGenreCatalog::readPopupSections(base);
    const PopupGenreConfig theirsPopup = TGenreCatalog::readPopupSections(ini);
    const QString genre = genreName();
    const QString aaGenre = aaGenreName();
    const QStringList genres = mergedItems(names(base, TGenreCatalog::FMItem), m_genres,
                                           names(ini, TGenreCatalog::FMItem));
    const QStringList aaGenres = mergedItems(names(base, TGenreCatalog::AAItem), m_aaGenres,
                                             names(ini, TGenreCatalog::AAItem));
    m_popup.genres = mergedItems(basePopup.genres, m_popup.genres, theirsPopup.genres);
    m_popup.aaGenres = mergedItems(basePopup.aaGenres, m_popup.aaGenres, theirsPopup.aaGenres);
    if (m_popup.pmFavorite == basePopup.pmFavorite)
        m_popup.pmFavorite = theirsPopup.pmFavorite;
    if (m_popup.pmHistory == basePopup.pmHistory)
        m_popup.pmHistory = theirsPopup.pmHistory;
    m_settings.pmFavorite = m_popup.pmFavorite;
    m_settings.pmHistory = m_popup.pmHistory;
    qInfo("Hanapot: %s was changed by another program: merged with the changes made here",
          qUtf8Printable(ini.path()));
    if (genres != m_genres) {
        m_genres = genres;
        const auto index = m_genres.indexOf(genre);
        m_genreIndex = index >= 0 ? static_cast<int>(index) : (m_genres.isEmpty() ? -1 : 0);
        Q_EMIT genresChanged();
        if (genreName() != genre) {
            loadKaomojiList();
            m_kaomoji.setSelectedIndex(0);
        }
        Q_EMIT genreChanged(m_genreIndex);
    }
    if (aaGenres != m_aaGenres) {
        m_aaGenres = aaGenres;
        const auto index = m_aaGenres.indexOf(aaGenre);
        m_aaGenreIndex = index >= 0 ? static_cast<int>(index) : (m_aaGenres.isEmpty() ? -1 : 0);
        Q_EMIT aaGenresChanged();
        if (aaGenreName() != aaGenre) {
            loadAATitleList();
            m_aaTitles.setSelectedIndex(0);
        }
        Q_EMIT aaGenreChanged(m_aaGenreIndex);
    }
}

} // namespace hanapot
