#include "popuppagerules.h"

#include "core/usermessages.h"
#include "lists/itemmessages.h"
#include "lists/listoperations.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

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
    m_buttons.allDelete = !m_list.isEmpty();
}

void PopupItemEditor::followCount()
{
    m_buttons = PopupListButtons::all(!m_list.isEmpty());
}

void PopupItemEditor::press(int row)
{
    m_list.setSelectedIndex(row);
    const bool selected = m_list.hasSelection();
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
    if (!removeSelectedItem(m_list))
        messages.show(UserMessages::Icon::Warning, deleteNothingSelectedMessage(),
                      warningCaption());
    followCount();
}

bool PopupItemEditor::deleteKey(UserMessages &messages)
{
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
    const int at = std::max(m_list.selectedIndex(), 0);
    m_list.insertItem(at, popupSeparator());
    m_list.setSelectedIndex(at);
    m_buttons.del = m_buttons.allDelete = true;
}

bool PopupItemEditor::favListCopy(const TItemList &favorites, UserMessages &messages)
{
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
    m_buttons = {false, any, any, any, any};
}

void GenrePickerPage::btnAdd(UserMessages &messages)
{
    if (!m_catalogue.hasSelection())
        return;
    const QString name = m_catalogue.selectedItem();
    if (m_chosen.containsIgnoringCase(name)) {
        messages.information(alreadyChosenMessage(name));
        return;
    }
    m_chosen.appendItem(name);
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
    m_buttons.del = m_buttons.up = m_buttons.down = onName && onChosen;
    // The kaomoji page's mouse never touches "全て削除".
    if (m_kind == Kind::AA)
        m_buttons.allDelete = onName && onChosen;
}

} // namespace hanapot
