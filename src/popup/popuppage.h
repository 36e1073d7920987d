#pragma once

#include "core/shortcut.h"
#include "lists/itemlist.h"

#include <QWidget>

namespace hanapot {

class AppData;
class UserMessages;

// The options dialog's page "ポップアップメニュー": the hot key, the popup menu's own items and the
// switches for the favourites and history submenus, as working copies that only the dialog's OK
// hands back; and the genre picker, whose OK changes the menu's genres at once.
class PopupMenuPage final : public QWidget {
    Q_OBJECT
public:
    PopupMenuPage(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);

    // OK's first check: false, after telling the user, when the item list holds nothing but
    // separator lines. The dialog then shows this page and calls focusItemList().
    bool checkItems();
    void focusItemList();

    // The working copies, as OK takes them.
    TShortCut hotKey() const;
    bool pmFavorite() const;
    bool pmHistory() const;
    const TItemList &items() const noexcept { return m_items; }

    // The import of older data sets the two switches of an open dialog.
    void setPmFavorite(bool on);
    void setPmHistory(bool on);

private:
    AppData &m_data;
    UserMessages &m_messages;
    TItemList m_items;
};

} // namespace hanapot
