#pragma once

#include "core/itemlist.h"
#include "core/shortcut.h"
#include "popuppagerules.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace hanapot {

namespace platform {
class DesktopShortcut;
class WindowLayer;
} // namespace platform

class AppData;
class HotKeyEdit;
class ItemListView;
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
    // "検索(&F)..." at the top of the menu.
    bool pmSearch() const;
    const TItemList &items() const noexcept { return m_items; }

    // The import of older data sets the two switches of an open dialog.
    void setPmFavorite(bool on);
    void setPmHistory(bool on);
    // The import of older data loaded the popup menu's items anew: the working copy shows them.
    void setItems(const ListFileContent &content);
    // The genre picker is kept above other windows through `layer` (not owned), as the dialog
    // it opens over is.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }
    // "デスクトップに登録" registers the hot key through `registrar` (not owned); without one the
    // button reports that the desktop did not take it.
    void setDesktopShortcut(platform::DesktopShortcut *registrar) noexcept
    {
        m_desktopShortcut = registrar;
    }

    HotKeyEdit *hkPopupMenu = nullptr;
    ItemListView *lbPopupMenu = nullptr;
    QPushButton *btnPopupMenuAdd = nullptr;
    QPushButton *btnPopupMenuEdit = nullptr;
    QPushButton *btnPopupMenuDelete = nullptr;
    QPushButton *btnPopupMenuAllDelete = nullptr;
    QPushButton *btnPopupMenuUp = nullptr;
    QPushButton *btnPopupMenuDown = nullptr;
    QPushButton *btnPopupMenuSep = nullptr;
    QPushButton *btnGenreAdd = nullptr;
    QToolButton *sbFavListCopy = nullptr;
    QCheckBox *cbPmFavoriteAdd = nullptr;
    QCheckBox *cbPmHistoryAdd = nullptr;
    QCheckBox *cbPmSearchAdd = nullptr;
    // Where the desktop binds the hot key (Wayland): the explanation, and "デスクトップに登録"
    // or the configuration line with "コピー", as the desktop allows. None of them on X11.
    QLabel *lblDesktopBinding = nullptr;
    QPushButton *btnDesktopRegist = nullptr;
    QLineEdit *edtDesktopConfigLine = nullptr;
    QPushButton *btnDesktopConfigCopy = nullptr;
    // Scrolls the list while a drag rests on its first or last visible row.
    QTimer AutoScrollTimer;
    int AutoScrollStep = 0;

    void btnPopupMenuAddClick();
    void btnPopupMenuEditClick();
    void btnPopupMenuDeleteClick();
    void btnPopupMenuAllDeleteClick();
    void btnPopupMenuUpClick();
    void btnPopupMenuDownClick();
    void btnPopupMenuSepClick();
    void btnGenreAddClick();
    void sbFavListCopyClick();
    void btnDesktopRegistClick();
    void btnDesktopConfigCopyClick();
    void AutoScrollTimerTimer();

private:
    void setUpControls();
    // The desktop-binding controls in the hot key's group, below the field.
    void setUpDesktopBinding(QLayout &group);
    void showConfigLine();
    void connectList();
    void lbPopupMenuDragOver(int row);
    void lbPopupMenuDragDrop(int row);
    void showButtons();

    AppData &m_data;
    UserMessages &m_messages;
    platform::WindowLayer *m_layer = nullptr;
    platform::DesktopShortcut *m_desktopShortcut = nullptr;
    platform::Session m_session;
    TItemList m_items;
    PopupItemEditor m_editor;
};

} // namespace hanapot
