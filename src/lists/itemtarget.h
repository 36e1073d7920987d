#pragma once

#include <QString>

namespace hanapot {

class TItemList;

// The list the add and edit dialogs and the clipboard registration work on. Which one it is
// decides the duplicate notices (the kaomoji ones name the genre) and whether "-" stands for
// the popup menu's separator.
struct ItemTarget {
    enum class Kind { None, Favorites, Kaomoji, PopupList };

    Kind kind = Kind::None;
    TItemList *list = nullptr;
    QString genreName; // the kaomoji genre selected in the main window

    static ItemTarget none() { return {}; }
    static ItemTarget favorites(TItemList &favorites) { return {Kind::Favorites, &favorites, {}}; }
    static ItemTarget kaomoji(TItemList &kaomoji, const QString &genreName)
    {
        return {Kind::Kaomoji, &kaomoji, genreName};
    }
    // The item list of the options dialog's popup-menu page.
    static ItemTarget popupList(TItemList &popupItems)
    {
        return {Kind::PopupList, &popupItems, {}};
    }
    // The main window's list by its active tab: 0 the favourites, 1 the kaomoji of the selected
    // genre, any other tab none.
    static ItemTarget forTab(int tabIndex, TItemList &favorites, TItemList &kaomoji,
                             const QString &genreName)
    {
        switch (tabIndex) {
        case 0:
            return ItemTarget::favorites(favorites);
        case 1:
            return ItemTarget::kaomoji(kaomoji, genreName);
        default:
            return none();
        }
    }

    bool isNone() const noexcept { return kind == Kind::None || list == nullptr; }
    bool isPopupList() const noexcept { return kind == Kind::PopupList && list != nullptr; }
};

} // namespace hanapot
