/*
 * Carries out the decisions behind the add and edit dialogs: which input is a duplicate, what a
 * separator line becomes, which notice explains a refusal, and where accepted items go in the
 * target list. Each OK handler returns whether its dialog closes. A target of none closes the
 * dialog without changes. Duplicates are checked without regard to letter case.
 */
#include "itemdialogs.h"

#include "core/itemlist.h"
#include "core/usermessages.h"
#include "itemmessages.h"
#include "listoperations.h"
#include "newitems.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

bool isSeparatorInput(const QString &text)
{
    // The full separator text counts as well as "-". Typing the text out therefore adds one more
    // separator instead of being refused as a duplicate.
    return text == u"-"_s || text == popupSeparator();
}

} // namespace

AddItemRules::AddItemRules(ItemTarget target, int registPos)
    : m_target(std::move(target)), m_registPos(registPos)
{
}

bool AddItemRules::btnOKClick(Mode mode, const QString &input, UserMessages &messages)
{
    // With no list to work on, the dialog closes and nothing is added.
    if (m_target.isNone())
        return true;
    return mode == Mode::MultiLine ? addMany(input, messages) : addOne(input, messages);
}

bool AddItemRules::addOne(const QString &text, UserMessages &messages)
{
    TItemList &list = *m_target.list;
    QString item = text;
    if (m_target.isPopupList()) {
        // Separators are never duplicates: a menu may hold as many as it likes.
        if (isSeparatorInput(text)) {
            item = popupSeparator();
        } else if (list.containsIgnoringCase(text)) {
            messages.information(alreadyInPopupMenuMessage(text));
            return false;
        }
    } else if (list.containsIgnoringCase(text)) {
        messages.information(m_target.kind == ItemTarget::Kind::Favorites
                                 ? alreadyInFavoritesMessage(text)
                                 : alreadyInGenreMessage(text, m_target.genreName));
        return false;
    }
    // Reached only when the item was not refused. It is inserted at m_registPos, the same way
    // addMany inserts its batch.
    InsertAtRegistPos(list, {item}, m_registPos);
    return true;
}

bool AddItemRules::addMany(const QString &text, UserMessages &messages)
{
    TItemList &list = *m_target.list;
    const ItemTarget &target = m_target;
    // The lambda words the notice for a rejected line according to the target kind. The separator
    // handling depends on whether the target is the popup list.
    const QStringList accepted = collectNewItems(
        splitLines(text), list,
        target.isPopupList() ? SeparatorLines::PopupSeparator : SeparatorLines::Ordinary,
        [&target](const QString &line) {
            switch (target.kind) {
            case ItemTarget::Kind::Favorites:
                return alreadyInFavoritesMessage(line);
            case ItemTarget::Kind::Kaomoji:
                return alreadyRegisteredInGenreMessage(line, target.genreName);
            case ItemTarget::Kind::PopupList:
            case ItemTarget::Kind::None:
                break;
            }
            // The popup list and the none kind both get the popup-menu notice. A none target never
            // reaches this point, because btnOKClick has already returned.
            return alreadyInPopupMenuMessage(line);
        },
        messages);
    // When nothing is left to add the dialog stays open, even if every line was a duplicate.
    if (accepted.isEmpty())
        return false;
    InsertAtRegistPos(list, accepted, m_registPos);
    return true;
}

bool AddItemRules::popupButtonsEnabled() const
{
    // False when there is no list, so a none target leaves the popup buttons disabled.
    return m_target.list != nullptr && !m_target.list->isEmpty();
}

EditItemRules::EditItemRules(ItemTarget target) : m_target(std::move(target)) {}

QString EditItemRules::initialText() const
{
    // With no selection, selectedItem asks for index -1, and QStringList::value returns an empty
    // string for it.
    return m_target.isNone() ? QString() : m_target.list->selectedItem();
}

bool EditItemRules::btnOKClick(const QString &text, UserMessages &messages)
{
    // With nothing to edit, the dialog closes unchanged.
    if (m_target.isNone() || !m_target.list->hasSelection())
        return true;
    TItemList &list = *m_target.list;
    const int s = list.selectedIndex();
    // The same text, or the same text in other letter case: nothing to change. Compared with
    // the edited item itself, so that an earlier item differing only in case (a hand-edited
    // file) does not make an unchanged item a duplicate of it.
    if (list.item(s).compare(text, Qt::CaseInsensitive) == 0)
        return true;

    // Typing "-" over a popup item turns it into the separator, however many separators already
    // exist.
    if (m_target.isPopupList() && isSeparatorInput(text)) {
        list.replaceItem(s, popupSeparator());
        return true;
    }
    // The edited item was already found not to match above, so a hit here is some other item.
    if (!list.containsIgnoringCase(text)) {
        list.replaceItem(s, text);
        return true;
    }
    // Editing a kaomoji uses the notice with a space after は, unlike adding a single kaomoji.
    switch (m_target.kind) {
    case ItemTarget::Kind::Favorites:
        messages.information(alreadyInFavoritesMessage(text));
        break;
    case ItemTarget::Kind::Kaomoji:
        messages.information(alreadyInGenreSpacedMessage(text, m_target.genreName));
        break;
    case ItemTarget::Kind::PopupList:
    case ItemTarget::Kind::None:
        messages.information(alreadyInPopupMenuMessage(text));
        break;
    }
    // The item keeps its old text and the dialog stays open.
    return false;
}

} // namespace hanapot
