/*
 * Holds the rules behind the popup page's item list, the genre picker and the Wayland hot-key
 * help, with no widgets involved: PopupItemEditor and GenrePickerPage work on TItemList objects
 * and work out the button states after each command, leaving the widgets to show them. Warnings
 * and questions go through UserMessages. desktopBindingOffer picks what the page shows for the
 * session. desktopConfigLine and desktopShortcutRequest turn the hot key into a configuration line
 * or a registration request, and reportDesktopShortcut reports the outcome.
 */
#include "popuppagerules.h"

#include "core/desktopkeys.h"
#include "core/hotkey.h"
#include "core/usermessages.h"
#include "lists/itemmessages.h"
#include "lists/listoperations.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

// Forwards to TItemList; an empty list clears it, as "全て削除" on both pages does.
void replaceItems(TItemList &list, const QStringList &items)
{
    list.replaceItems(items);
}

QString PopupItemEditor::favoritesCopyQuestion()
{
    return u"お気に入りリストに登録されているアイテムをコピーします。\r\n\r\n"
           u"コピーすると現在登録されているポップアップメニューアイテムは全て消えます。\r\n\r\n"
           u"お気に入りリストからコピーしますか？"_s;
}

PopupItemEditor::PopupItemEditor(TItemList &list) : m_list(list)
{
    setUp();
}

void PopupItemEditor::setUp()
{
    m_list.setSelectedIndex(-1);
    m_buttons = PopupListButtons::all(false);
    // Only "全て削除" depends on the content here; the four selection buttons wait for a press.
    m_buttons.allDelete = !m_list.isEmpty();
}

void PopupItemEditor::followCount()
{
    // The five buttons follow whether lines remain, not whether one is selected.
    m_buttons = PopupListButtons::all(!m_list.isEmpty());
}

void PopupItemEditor::press(int row)
{
    m_list.setSelectedIndex(row);
    const bool selected = m_list.hasSelection();
    // "全て削除" is left as it was; a press never changes it on this page.
    m_buttons.edit = m_buttons.del = m_buttons.up = m_buttons.down = selected;
}

bool PopupItemEditor::mayEdit(UserMessages &messages)
{
    if (m_list.hasSelection())
        return true;
    messages.show(UserMessages::Icon::Warning, editNothingSelectedMessage(), warningCaption());
    return false;
}

void PopupItemEditor::btnDelete(UserMessages &messages)
{
    // removeSelectedItem returns false when nothing is selected; the buttons are updated either
    // way.
    if (!removeSelectedItem(m_list))
        messages.show(UserMessages::Icon::Warning, deleteNothingSelectedMessage(),
                      warningCaption());
    followCount();
}

bool PopupItemEditor::deleteKey(UserMessages &messages)
{
    // With no selection the key is reported unused and no warning is shown.
    if (!m_list.hasSelection())
        return false;
    btnDelete(messages);
    return true;
}

void PopupItemEditor::btnAllDelete()
{
    replaceItems(m_list, {});
    m_buttons = PopupListButtons::all(false);
}

void PopupItemEditor::btnUp()
{
    moveSelectedItem(m_list, MoveDirection::Up);
}

void PopupItemEditor::btnDown()
{
    moveSelectedItem(m_list, MoveDirection::Down);
}

void PopupItemEditor::btnSep()
{
    // No selection (-1) gives 0, the top; with row 3 selected the separator takes row 3 and the
    // old line moves to 4.
    const int at = std::max(m_list.selectedIndex(), 0);
    m_list.insertItem(at, popupSeparator());
    m_list.setSelectedIndex(at);
    // Edit, up and down keep their earlier state.
    m_buttons.del = m_buttons.allDelete = true;
}

bool PopupItemEditor::favListCopy(const TItemList &favorites, UserMessages &messages)
{
    // An empty list has nothing to lose, so the question is skipped.
    if (!m_list.isEmpty() && !messages.confirm(favoritesCopyQuestion()))
        return false;
    replaceItems(m_list, favorites.items());
    m_list.setSelectedIndex(0);
    followCount();
    return true;
}

void PopupItemEditor::addDialogAccepted()
{
    followCount();
}

void PopupItemEditor::drop(int row)
{
    dropSelectedItem(m_list, row);
}

bool PopupItemEditor::separatorsOnly(const TItemList &list)
{
    // The isEmpty test makes an empty list not count as separators only, so checkItems lets it
    // pass.
    return !list.isEmpty() && std::ranges::all_of(list.items(), [](const QString &item) {
        return item == popupSeparator();
    });
}

bool PopupItemEditor::checkItems(UserMessages &messages) const
{
    if (!separatorsOnly(m_list))
        return true;
    messages.warning(separatorsOnlyMessage());
    return false;
}

GenrePickerPage::GenrePickerPage(Kind kind, const QStringList &chosen, const QStringList &catalogue)
    : m_kind(kind)
{
    m_chosen.setContent({chosen});
    m_catalogue.setContent({catalogue});
    m_chosen.setSelectedIndex(0);
    const bool any = !m_chosen.isEmpty();
    // The order is add, del, allDelete, up, down: "追加" starts off, and the other four follow
    // whether any genre is chosen.
    m_buttons = {false, any, any, any, any};
}

void GenrePickerPage::btnAdd(UserMessages &messages)
{
    // Without a catalogue selection the button does nothing and reports nothing.
    if (!m_catalogue.hasSelection())
        return;
    const QString name = m_catalogue.selectedItem();
    // Matching ignores case: "abc" already chosen stops "ABC" from being added.
    if (m_chosen.containsIgnoringCase(name)) {
        messages.information(alreadyChosenMessage(name));
        return;
    }
    m_chosen.appendItem(name);
    // Only "全て削除" is turned on; the selection buttons keep their state.
    m_buttons.allDelete = true;
}

void GenrePickerPage::btnAllAdd()
{
    replaceItems(m_chosen, m_catalogue.items());
    m_buttons.allDelete = true;
}

void GenrePickerPage::btnDelete()
{
    if (!removeSelectedItem(m_chosen))
        return;
    // "上へ" and "下へ" keep their state; only "削除" and "全て削除" follow whether genres remain.
    m_buttons.del = m_buttons.allDelete = !m_chosen.isEmpty();
}

bool GenrePickerPage::deleteKey()
{
    return removeSelectedItem(m_chosen);
}

void GenrePickerPage::btnAllDelete()
{
    replaceItems(m_chosen, {});
    m_buttons.del = m_buttons.allDelete = m_buttons.up = m_buttons.down = false;
}

void GenrePickerPage::btnUp()
{
    moveSelectedItem(m_chosen, MoveDirection::Up);
}

void GenrePickerPage::btnDown()
{
    moveSelectedItem(m_chosen, MoveDirection::Down);
}

void GenrePickerPage::pressChosen(int row)
{
    pressed(true, row);
}

void GenrePickerPage::pressCatalogue(int row)
{
    pressed(false, row);
}

void GenrePickerPage::pressed(bool onChosen, int row)
{
    TItemList &pressedList = onChosen ? m_chosen : m_catalogue;
    TItemList &other = onChosen ? m_catalogue : m_chosen;
    pressedList.setSelectedIndex(row);
    other.setSelectedIndex(-1);
    const bool onName = pressedList.hasSelection();
    m_buttons.add = onName && !onChosen;
    // A name in the catalogue allows only "追加"; a name in the chosen list allows delete and moves;
    // empty space turns all four off.
    m_buttons.del = m_buttons.up = m_buttons.down = onName && onChosen;
    // The kaomoji page's mouse never touches "全て削除".
    if (m_kind == Kind::AA)
        m_buttons.allDelete = onName && onChosen;
}

DesktopBindingOffer desktopBindingOffer(const platform::Session &session)
{
    using platform::Desktop;
    using platform::SessionKind;
    // Under XWayland a key grab only fires while one of the X server's windows has the focus.
    if (session.kind != SessionKind::Wayland && session.kind != SessionKind::XWayland)
        return {};
    DesktopBindingOffer offer;
    offer.shown = true;
    offer.explanation = u"このデスクトップではHanapotがキーを直接受け取れないため、"
                        u"デスクトップの設定でこのキーに「hanapot --popup」を割り当てます。"_s;
    // Desktop::Unknown leaves help at Help::None, so the page shows only the explanation.
    switch (session.desktop) {
    case Desktop::Gnome:
    case Desktop::Kde:
        offer.help = DesktopBindingOffer::Help::Register;
        offer.explanation += u"「デスクトップに登録」で登録できます。"_s;
        break;
    case Desktop::Sway:
        offer.help = DesktopBindingOffer::Help::ConfigLine;
        offer.explanation += u"次の行をswayの設定ファイルに加えてください。"_s;
        break;
    case Desktop::Hyprland:
        offer.help = DesktopBindingOffer::Help::ConfigLine;
        offer.explanation += u"次の行をHyprlandの設定ファイルに加えてください。"_s;
        break;
    case Desktop::Unknown:
        offer.explanation += u"デスクトップのキーボードショートカットの設定で登録してください。"_s;
        break;
    }
    return offer;
}

QString desktopConfigLine(platform::Desktop desktop, TShortCut hotKey, const QString &executable)
{
    // Each formatter gets the same key and command; desktops other than sway and Hyprland get an
    // empty line.
    const HotKeyArgs key = ShortCutToHotKey(hotKey);
    const QString command = popupCommandLine(executable);
    switch (desktop) {
    case platform::Desktop::Sway:
        return swayBindingLine(key, command);
    case platform::Desktop::Hyprland:
        return hyprlandBindingLine(key, command);
    default:
        return {};
    }
}

std::optional<platform::ShortcutRequest>
desktopShortcutRequest(TShortCut hotKey, const QString &executable, UserMessages &messages)
{
    const HotKeyArgs key = ShortCutToHotKey(hotKey);
    // A key code of 0 means no hot key is set.
    if (key.key == 0) {
        messages.warning(u"ホットキーを設定してください。"_s);
        return std::nullopt;
    }
    // Every desktop that registers reads the key by the same names.
    if (desktopKeys(KeySyntax::Portal, key).isEmpty()) {
        messages.warning(u"このキーはデスクトップに登録できません。"_s);
        return std::nullopt;
    }
    // The request carries the id "popup", a caption, the command line and the key.
    return platform::ShortcutRequest{u"popup"_s, u"ポップアップメニューを開く"_s,
                                     popupCommandLine(executable), key};
}

void reportDesktopShortcut(const platform::ShortcutResult &result, UserMessages &messages)
{
    // On failure the desktop's error text follows a blank line.
    if (result.ok)
        messages.information(u"デスクトップに登録しました。"_s);
    else
        messages.warning(u"デスクトップに登録できませんでした。\r\n\r\n"_s + result.error);
}

} // namespace hanapot
