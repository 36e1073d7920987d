#include "appdata.h"

#include "inifile.h"
#include "usermessages.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

AppData::AppData(TDataPaths paths, UserMessages &messages, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_messages(messages)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(1000);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppData::saveAll);
    for (TItemList *list : {&m_favorites, &m_history, &m_popupItems})
        connect(list, &TItemList::itemsChanged, this, &AppData::scheduleSave);
}

void AppData::load()
{
    {
        const IniFile ini(m_paths.SettingsFile);
        readMainWindowSettings(ini, m_settings);
        readMiniWindowPosition(ini, m_settings);
    }
    const bool restore = m_settings.otherTabGenreSave;
    {
        const IniFile ini(m_paths.GenreListFile());
        m_genres = TGenreCatalog::readListSection(ini, TGenreCatalog::FMItem,
                                                  static_cast<int>(m_genres.size()) - 1)
                       .names;
        const int index = restore ? m_settings.dropDownGenreIndex : 0;
        m_genreIndex = (index >= 0 && index < m_genres.size()) ? index : -1;
        loadKaomojiList();
    }
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        loadList(m_favorites, m_paths.favoritesFile(), u"お気に入り.txt"_s);
        loadList(m_history, m_paths.historyFile(), u"履歴.txt"_s);
        loadList(m_popupItems, m_paths.popupMenuFile(), u"ポップアップメニュー.txt"_s);
    }
    {
        const IniFile ini(m_paths.GenreListFile());
        m_aaGenres = TGenreCatalog::readListSection(ini, TGenreCatalog::AAItem,
                                                    static_cast<int>(m_aaGenres.size()) - 1)
                         .names;
        const int index = restore ? m_settings.dropDownAAGenreIndex : 0;
        m_aaGenreIndex = (index >= 0 && index < m_aaGenres.size()) ? index : -1;
        loadAATitleList();
    }
    {
        const IniFile ini(m_paths.GenreListFile());
        m_popup = TGenreCatalog::readPopupSections(ini);
        m_settings.pmFavorite = m_popup.pmFavorite;
        m_settings.pmHistory = m_popup.pmHistory;
    }
    for (TItemList *list : {&m_kaomoji, &m_favorites, &m_history, &m_aaTitles})
        list->setSelectedIndex(0);
    // Loading is not a change: nothing needs writing yet.
    m_saveTimer.stop();
}

void AppData::loadList(TItemList &list, const std::optional<QString> &path,
                       const QString &shownName)
{
    list.clear();
    const ListLoadResult loaded = path ? loadListFile(*path) : ListLoadResult{};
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
    const QString name = genreName();
    if (m_genreIndex < 0) {
        m_kaomoji.clear();
        return;
    }
    loadList(m_kaomoji, m_paths.kaomojiFile(name), name + u".txt"_s);
}

void AppData::loadAATitleList()
{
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

void AppData::scheduleSave()
{
    if (m_readOnly)
        return;
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void AppData::report(const std::optional<QString> &error, const QString &path)
{
    if (!error) {
        m_failedPaths.remove(path);
        return;
    }
    if (m_failedPaths.contains(path))
        return;
    m_failedPaths.insert(path);
    m_messages.error(*error);
}

bool AppData::saveAll()
{
    if (m_readOnly)
        return true;
    m_saveTimer.stop();
    Q_EMIT aboutToSave();
    bool ok = true;
    auto check = [&](const std::optional<QString> &error, const QString &path) {
        report(error, path);
        ok = ok && !error;
    };

    m_settings.dropDownGenreIndex = m_genreIndex;
    m_settings.dropDownAAGenreIndex = m_aaGenreIndex;
    {
        IniFile ini(m_paths.SettingsFile);
        writeSettings(ini, m_settings);
        check(ini.save(), m_paths.SettingsFile);
    }
    {
        IniFile ini(m_paths.GenreListFile());
        m_popup.pmFavorite = m_settings.pmFavorite;
        m_popup.pmHistory = m_settings.pmHistory;
        TGenreCatalog::write(ini, m_genres, m_aaGenres, m_popup);
        check(ini.save(), m_paths.GenreListFile());
    }
    if (QFileInfo(m_paths.OtherDir).isDir()) {
        check(saveListFile(m_paths.favoritesFile(), m_favorites.content()),
              m_paths.favoritesFile());
        check(saveListFile(m_paths.historyFile(), m_history.content()), m_paths.historyFile());
        check(saveListFile(m_paths.popupMenuFile(), m_popupItems.content()),
              m_paths.popupMenuFile());
    }
    return ok;
}

} // namespace hanapot
