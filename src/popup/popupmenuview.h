#pragma once

#include "popup/popupmenu.h"

#include <QPoint>
#include <optional>

class QWidget;

namespace hanapot {

// Shows a built popup menu at a point of the desktop and reports what was chosen. Captions are
// shown literally; arrows, Enter and Escape work at once and a click elsewhere closes the menu.
class PopupMenuView final {
public:
    // `parent` owns the menu's widgets while it is shown (may be nullptr).
    explicit PopupMenuView(QWidget *parent = nullptr);
    PopupMenuView(const PopupMenuView &) = delete;
    PopupMenuView &operator=(const PopupMenuView &) = delete;
    ~PopupMenuView();

    // Shows `menu` with its top-left corner at `at` and returns once it has closed: the command of
    // the chosen entry, or nothing when the menu was closed without a choice. Genre submenus are
    // filled from their files when they first open.
    std::optional<PopupCommand> exec(PopupMenuModel &menu, const QPoint &at);

private:
    QWidget *m_parent;
};

} // namespace hanapot
