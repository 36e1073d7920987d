#pragma once

#include <QStringList>
#include <optional>

namespace hanapot {

// What the import takes from an older installation's GenreList.ini.
struct ImportedCatalogue {
    enum class Generation {
        Current, // has AAItem: kaomoji genres in FMItem, AA genres in AAItem
        V170,    // no AAItem: kaomoji genres in Item (else FMItem), no ASCII art
    };
    Generation generation = Generation::Current;
    QStringList genres;
    QStringList aaGenres; // Current only
    // Names that cannot be file names here (a separator, "..", a control character, ...): they are
    // left out of the lists above, since they could address something outside the data folders.
    QStringList refusedNames;
    // Names whose bytes are text in neither UTF-8 nor code page 932 (shown with U+FFFD for each
    // such byte): no list could name their files here. Genres of the catalogue and files of the
    // copy alike; each is left out.
    QStringList unconvertibleNames;
    // Names too long for a file name here once they are UTF-8; left out likewise.
    QStringList overlongNames;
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

} // namespace hanapot
