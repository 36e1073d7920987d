#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace hanapot {

class IniFile;

// One list section of GenreList.ini as it was read.
struct GenreListSection {
    // The section's `Count` (the highest index, -1 for an empty list) or the default given for
    // it when that is negative; otherwise the highest index of `names`. A drop-down that shows
    // the list without scrolling has count + 1 rows.
    int count = -1;
    // The entries in the order of their indexes; an index without a key gives the empty name
    // while it is below the number of keys the section holds.
    QStringList names;
};

// The popup menu's configuration apart from its item list.
struct PopupGenreConfig {
    QStringList genres;   // lbPopupMenuGenre
    QStringList aaGenres; // lbPopupMenuAAGenre
    int fmPopupMenuCount = -1;
    int aaPopupMenuCount = -1;
    bool pmFavorite = false; // FavPopupMenu.PmFavorite
    bool pmHistory = false;  // HisPopupMenu.PmHistory
};

// GenreList.ini: the kaomoji genres, the AA genres and which of them, together with the
// favourites and the history, the hot-key popup menu offers.
class TGenreCatalog final {
public:
    TGenreCatalog() = delete;

    static constexpr QStringView FMItem = u"FMItem";
    static constexpr QStringView AAItem = u"AAItem";
    static constexpr QStringView FMPopupMenu = u"FMPopupMenu";
    static constexpr QStringView AAPopupMenu = u"AAPopupMenu";
    static constexpr QStringView FavPopupMenu = u"FavPopupMenu";
    static constexpr QStringView HisPopupMenu = u"HisPopupMenu";
    // The kaomoji genres of a catalogue from before the AA genres existed.
    static constexpr QStringView Item = u"Item";

    // Reads `Count` (`defaultCount` when it is missing or no number) and the keys "0" to
    // `Count`, but not past the highest index that has a key: entries that no key holds at the
    // end of the list are not there. An index without a key below the number of keys in the
    // section gives the empty name; one above it gives nothing, so a section never yields many
    // more names than it has lines. The names are returned as they are, unsafe ones included, so
    // that the indexes stay those of the file; whoever makes a path of a name checks it.
    static GenreListSection readListSection(const IniFile &ini, QStringView section,
                                            int defaultCount = -1);
    static PopupGenreConfig readPopupSections(const IniFile &ini);
    // Erases and writes anew FMItem, AAItem, FMPopupMenu, AAPopupMenu, FavPopupMenu and
    // HisPopupMenu, in this order, so they end up at the end of the file after any other section.
    static void write(IniFile &ini, const QStringList &fmItems, const QStringList &aaItems,
                      const PopupGenreConfig &popup);
};

// True when a genre name can be used as a file name as it is: not "", "." or "..", and none of
// the characters that a file name cannot hold here or on Windows (\ / : * ? " < > | and NUL).
bool isSafeFileName(QStringView name);

} // namespace hanapot
