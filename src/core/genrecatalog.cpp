#include "genrecatalog.h"

#include "inifile.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace hanapot {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString CountKey = u"Count"_s;

void writeList(IniFile &ini, QStringView section, const QStringList &names)
{
    ini.eraseSection(section);
    ini.writeInteger(section, CountKey, static_cast<int>(names.size()) - 1);
    for (qsizetype i = 0; i < names.size(); ++i)
        ini.writeString(section, QString::number(i), names[i]);
}

// The index a key name stands for, when it is one that "0", "1", ... would find: decimal digits
// without a sign or a leading zero.
std::optional<int> indexOfKey(QStringView name)
{
    if (name.isEmpty() || name.size() > 10 || (name.size() > 1 && name.front() == u'0'))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

GenreListSection TGenreCatalog::readListSection(const IniFile &ini, QStringView section,
                                                int defaultCount)
{
    GenreListSection list;
    list.count = ini.readInteger(section, CountKey, defaultCount);
    if (list.count < 0)
        return list;
    // The names come from the keys that exist, in the order of their indexes. A key missing
    // below the number of keys the section holds gives the empty name, so that a key deleted by
    // hand keeps the others in their places; a gap beyond that is damage (Count=999999999 and a
    // key far out), and filling it would make a list of that many empty names.
    const QStringList keys = ini.keys(section);
    const auto keyCount = static_cast<int>(keys.size());
    QList<int> indexes;
    for (const QString &key : keys) {
        if (const std::optional<int> index = indexOfKey(key); index && *index <= list.count)
            indexes.append(*index);
    }
    std::sort(indexes.begin(), indexes.end());
    if (indexes.isEmpty()) {
        list.count = -1;
        return list;
    }
    const int dense = std::min(indexes.back(), keyCount - 1);
    for (int i = 0; i <= dense; ++i)
        list.names.append(ini.readString(section, QString::number(i), QString()));
    for (const int index : std::as_const(indexes)) {
        if (index > dense)
            list.names.append(ini.readString(section, QString::number(index), QString()));
    }
    list.count = static_cast<int>(list.names.size()) - 1;
    return list;
}

PopupGenreConfig TGenreCatalog::readPopupSections(const IniFile &ini)
{
    PopupGenreConfig config;
    GenreListSection fm = readListSection(ini, FMPopupMenu);
    config.fmPopupMenuCount = fm.count;
    config.genres = std::move(fm.names);
    GenreListSection aa = readListSection(ini, AAPopupMenu);
    config.aaPopupMenuCount = aa.count;
    config.aaGenres = std::move(aa.names);
    config.pmFavorite = ini.readBool(FavPopupMenu, u"PmFavorite", false);
    config.pmHistory = ini.readBool(HisPopupMenu, u"PmHistory", false);
    return config;
}

void TGenreCatalog::write(IniFile &ini, const QStringList &fmItems, const QStringList &aaItems,
                          const PopupGenreConfig &popup)
{
    writeList(ini, FMItem, fmItems);
    writeList(ini, AAItem, aaItems);
    writeList(ini, FMPopupMenu, popup.genres);
    writeList(ini, AAPopupMenu, popup.aaGenres);
    ini.eraseSection(FavPopupMenu);
    ini.writeBool(FavPopupMenu, u"PmFavorite", popup.pmFavorite);
    // Erasing first is what drops PmHistoryAdd, which only the data import still reads.
    ini.eraseSection(HisPopupMenu);
    ini.writeBool(HisPopupMenu, u"PmHistory", popup.pmHistory);
}

bool isSafeFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    constexpr QStringView forbidden = u"\\/:*?\"<>|";
    return std::none_of(name.begin(), name.end(),
                        [&](QChar c) { return c.isNull() || forbidden.contains(c); });
}

} // namespace hanapot
