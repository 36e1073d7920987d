#include "popup/popupmenuview.h"

#include <QAction>
#include <QMenu>

namespace hanapot {
namespace {

// A plain rendering: every submenu filled and made before the menu shows.
void addEntries(QMenu &menu, const std::vector<PopupMenuEntry> &entries,
                const PopupMenuEntry *parent, std::vector<PopupCommand> &commands)
{
    for (const PopupMenuEntry &entry : entries) {
        if (!entry.visible)
            continue;
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (entry.hasSubmenu) {
            QMenu *sub = menu.addMenu(popupMenuText(entry));
            std::vector<PopupMenuEntry> rows;
            for (int row = 0; row < submenuCount(entry); ++row)
                rows.push_back(submenuEntry(entry, row));
            addEntries(*sub, rows, &entry, commands);
            action = sub->menuAction();
        } else {
            action = menu.addAction(popupMenuText(entry));
            action->setData(static_cast<qulonglong>(commands.size()));
            commands.push_back(popupCommand(entry, parent));
        }
        action->setEnabled(entry.enabled);
    }
}

} // namespace

PopupMenuView::PopupMenuView(QWidget *parent) : m_parent(parent) {}

PopupMenuView::~PopupMenuView() = default;

std::optional<PopupCommand> PopupMenuView::exec(PopupMenuModel &menu, const QPoint &at)
{
    fillAllSubmenus(menu);
    QMenu widget(m_parent);
    std::vector<PopupCommand> commands;
    addEntries(widget, menu.entries, nullptr, commands);
    const QAction *action = widget.exec(at);
    if (!action || !action->data().isValid())
        return std::nullopt;
    const auto index = action->data().toULongLong();
    if (index >= commands.size())
        return std::nullopt;
    return commands[index];
}

} // namespace hanapot
