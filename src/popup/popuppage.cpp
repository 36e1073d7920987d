#include "popuppage.h"

#include "core/appdata.h"

namespace hanapot {

PopupMenuPage::PopupMenuPage(AppData &appData, UserMessages &messages, QWidget *parent)
    : QWidget(parent), m_data(appData), m_messages(messages)
{
    m_items.setContent(m_data.popupItems().content());
}

bool PopupMenuPage::checkItems()
{
    return true;
}

void PopupMenuPage::focusItemList() {}

TShortCut PopupMenuPage::hotKey() const
{
    return m_data.settings().hotKey;
}

bool PopupMenuPage::pmFavorite() const
{
    return m_data.settings().pmFavorite;
}

bool PopupMenuPage::pmHistory() const
{
    return m_data.settings().pmHistory;
}

void PopupMenuPage::setPmFavorite(bool on)
{
    Q_UNUSED(on);
}

void PopupMenuPage::setPmHistory(bool on)
{
    Q_UNUSED(on);
}

} // namespace hanapot
