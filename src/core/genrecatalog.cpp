#include "genrecatalog.h"

#include "inifile.h"

#include <algorithm>

namespace hanapot {

using namespace Qt::Literals::StringLiterals;

namespace {

// A damaged `Count` such as 2147483647 would otherwise make a list of billions of empty names.
constexpr int MaxListIndex = 65535;

const QString CountKey = u"Count"_s;

void writeList(IniFile &ini, QStringView section, const QStringList &names)
{
    ini.eraseSection(section);
    ini.writeInteger(section, CountKey, static_cast<int>(names.size()) - 1);
    for (qsizetype i = 0; i < names.size(); ++i)
        ini.writeString(section, QString::number(i), names[i]);
}

} // namespace

GenreListSection TGenreCatalog::readListSection(const IniFile &ini, QStringView section,
                                                int defaultCount)
{
    GenreListSection list;
    list.count = ini.readInteger(section, CountKey, defaultCount);
    const int last = std::min(list.count, MaxListIndex);
    for (int i = 0; i <= last; ++i)
        list.names.append(ini.readString(section, QString::number(i), QString()));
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
