#pragma once

#include "core/itemlist.h"
#include "core/shortcut.h"
#include "platform/desktopshortcut.h"
#include "platform/session.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace hanapot {

class UserMessages;

// The buttons of the popup page's item list that follow the list: "編集", "削除", "全て削除",
// "上へ" and "下へ". "登録", "セパレータ", "ジャンル登録" and the favourites copy are always
// enabled.
struct PopupListButtons {
    bool edit = false;
    bool del = false;
    bool allDelete = false;
    bool up = false;
    bool down = false;

    // All five on or all five off.
    static PopupListButtons all(bool on) { return {on, on, on, on, on}; }
    friend bool operator==(const PopupListButtons &, const PopupListButtons &) = default;
};

// The popup menu's own items as the options dialog edits them: the commands of the item list
// and the states its buttons take after each. Up, down, a drop and the edit dialog leave the
// buttons as they are.
class PopupItemEditor final {
public:
    // Starts with setUp().
    explicit PopupItemEditor(TItemList &list);

    // Set-up: nothing selected; "全て削除" enabled when there is something to delete, the other
    // four disabled.
    void setUp();

    TItemList &list() noexcept { return m_list; }
    const PopupListButtons &buttons() const noexcept { return m_buttons; }

    static QString editNothingSelectedMessage()
    {
        return QStringLiteral("編集するアイテムを選択してください。");
    }
    static QString deleteNothingSelectedMessage()
    {
        return QStringLiteral("削除するアイテムを選択してください。");
    }
    static QString warningCaption() { return QStringLiteral("警告"); }
    static QString favoritesCopyQuestion();
    static QString separatorsOnlyMessage()
    {
        return QStringLiteral("ポップアップメニューアイテムにセパレータのみの登録はできません。");
    }

    // A mouse button pressed on `row` (-1 below the last row): that row, or nothing, is selected;
    // "編集", "削除", "上へ" and "下へ" follow whether a row is selected.
    void press(int row);
    // "編集": false, after the warning, when nothing is selected; the dialog opens otherwise.
    bool mayEdit(UserMessages &messages);
    // "削除": the selected line goes without a question and its neighbour is selected (the one
    // that took its place, the new last line when it was the last). Nothing selected gives the
    // warning. Afterwards the five buttons follow whether the list has lines.
    void btnDelete(UserMessages &messages);
    // The Delete key: "削除" when a line is selected; returns whether the key was used.
    bool deleteKey(UserMessages &messages);
    void btnAllDelete();
    void btnUp();
    void btnDown();
    // A separator line before the selected line (at the top without one), selected.
    void btnSep();
    // Replaces the list by the favourites: at once when the list is empty, else after the
    // question and only on Yes. Returns whether it replaced.
    bool favListCopy(const TItemList &favorites, UserMessages &messages);
    // The new-item dialog was closed through its OK.
    void addDialogAccepted();
    // A drop on `row` (-1 below the last row) moves the selected line there; the scroll position
    // is kept.
    void drop(int row);

    // OK's check: false, after the warning, when the list is not empty and holds separator lines
    // only. An empty list passes.
    bool checkItems(UserMessages &messages) const;
    static bool separatorsOnly(const TItemList &list);

private:
    void followCount();

    TItemList &m_list;
    PopupListButtons m_buttons;
};

// The buttons of one page of the genre picker. "全て追加" is always enabled.
struct GenrePickerButtons {
    bool add = false;
    bool del = false;
    bool allDelete = false;
    bool up = false;
    bool down = false;

    friend bool operator==(const GenrePickerButtons &, const GenrePickerButtons &) = default;
};

// One page of the genre picker: the genres chosen for the popup menu (the left list) and every
// genre of the catalogue (the right list). The kaomoji page and the AA page differ only in what
// a mouse press does to "全て削除": the kaomoji page leaves it alone.
class GenrePickerPage final {
public:
    enum class Kind { Kaomoji, AA };

    // Set-up: the first chosen genre selected; with chosen genres "追加" is disabled and the
    // others enabled, without any all five are disabled.
    GenrePickerPage(Kind kind, const QStringList &chosen, const QStringList &catalogue);
    GenrePickerPage(const GenrePickerPage &) = delete;
    GenrePickerPage &operator=(const GenrePickerPage &) = delete;

    Kind kind() const noexcept { return m_kind; }
    TItemList &chosen() noexcept { return m_chosen; }
    TItemList &catalogue() noexcept { return m_catalogue; }
    const GenrePickerButtons &buttons() const noexcept { return m_buttons; }

    static QString alreadyChosenMessage(const QString &name)
    {
        return QStringLiteral("「") + name + QStringLiteral("」 はすでに登録されています。");
    }

    // "追加": the selected genre of the catalogue joins the end of the chosen ones unless it is
    // there already (letter case ignored), which is reported.
    void btnAdd(UserMessages &messages);
    // "全て追加": the chosen genres become the whole catalogue, in its order, nothing selected.
    void btnAllAdd();
    // "削除": the selected chosen genre goes and its neighbour is selected.
    void btnDelete();
    // The Delete key in the chosen list: as "削除" but the buttons stay as they are. Returns
    // whether it deleted.
    bool deleteKey();
    void btnAllDelete();
    void btnUp();
    void btnDown();
    // A mouse press on `row` (-1 for empty space) of the chosen list or of the catalogue: that
    // row is selected and the other list loses its selection.
    void pressChosen(int row);
    void pressCatalogue(int row);

private:
    void pressed(bool onChosen, int row);

    Kind m_kind;
    TItemList m_chosen;
    TItemList m_catalogue;
    GenrePickerButtons m_buttons;
};

// Where no key can be grabbed (a Wayland desktop), the hot key is bound in the desktop's own
// settings to run `hanapot --popup`, and the popup page says so and helps: it registers the key
// itself where the desktop lets a program do that, or shows the line for the configuration file.
struct DesktopBindingOffer {
    enum class Help {
        None,       // the user binds the key in the desktop's settings
        Register,   // "デスクトップに登録": GNOME's custom shortcuts, the desktop portal
        ConfigLine, // a line for the configuration file, with "コピー": sway, Hyprland
    };
    // False on X11, where the program grabs the key itself: the page shows nothing of this.
    bool shown = false;
    QString explanation;
    Help help = Help::None;
};
DesktopBindingOffer desktopBindingOffer(const platform::Session &session);

// The configuration line that binds `hotKey` to open the menu of the program at `executable` on
// `desktop` (sway or Hyprland); empty when the key cannot be written there.
QString desktopConfigLine(platform::Desktop desktop, TShortCut hotKey, const QString &executable);

// "デスクトップに登録": the shortcut to register, or the warning that there is none to register
// (no key, or one the desktop cannot take) after telling the user.
std::optional<platform::ShortcutRequest>
desktopShortcutRequest(TShortCut hotKey, const QString &executable, UserMessages &messages);
// What the user is told of the registration's outcome.
void reportDesktopShortcut(const platform::ShortcutResult &result, UserMessages &messages);

// Replaces a list's lines, keeping the text encoding its file had.
void replaceItems(TItemList &list, const QStringList &items);

} // namespace hanapot
