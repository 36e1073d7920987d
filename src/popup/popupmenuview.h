#pragma once

#include "popup/popupmenu.h"

#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace hanapot {

class AAPreviewPopup;
struct AAHoverPreviewOptions;

// Shows a built popup menu at a point of the desktop and reports what was chosen.
//
// The top level is a menu of the model's shown entries; captions are shown literally, only the
// edit and quit entries keep their accelerators. A submenu is made when it first opens: a
// genre's file is read then, not at the build. A submenu whose rows fit on the screen is an
// ordinary menu; a longer one is one scrolling list (PopupListView) that makes its rows only as
// they come into sight and answers to the keys of a menu. The menu takes the keyboard and the
// pointer as it opens, so arrows, Enter and Escape work at once, and a click elsewhere closes it.
//
// The top level outlives the opening, hidden, with its window, its submenus and their windows: it
// serves the next opening of any view with the same parent, which then maps windows that exist
// and keeps the rows it shows again (a genre's rows are compared with its file as read at each
// opening of its submenu). That opening shows several times faster than in new windows.
class PopupMenuView final {
public:
    using Done = std::function<void(std::optional<PopupCommand>)>;

    // `parent` owns the menu's widgets (may be nullptr); the window kept for the next opening goes
    // with it, or at the application's end.
    explicit PopupMenuView(QWidget *parent = nullptr);
    PopupMenuView(const PopupMenuView &) = delete;
    PopupMenuView &operator=(const PopupMenuView &) = delete;
    ~PopupMenuView();

    // Shows `menu` with its top-left corner at `at` (moved to stay on the screen as menus are)
    // and returns once it has closed: the command of the chosen entry, or nothing when the menu
    // was closed without a choice.
    std::optional<PopupCommand> exec(PopupMenuModel &menu, const QPoint &at);

    // The same without waiting: shows the menu and returns; `done` is called once, from the
    // event loop, after the menu has closed. `menu` must outlive the menu on screen. A menu that
    // is still open is closed first, and its `done` gets nothing.
    void open(PopupMenuModel &menu, const QPoint &at, Done done);
    // The top level on screen, or nullptr when no menu is open.
    QMenu *menu() const;
    // Closes the open menu without a choice.
    void close();

    // While an AA title is highlighted, its picture shows beside the menu (when `options` say so;
    // off until set).
    void setAAPreview(const AAHoverPreviewOptions &options);
    // The window of that picture, once it was first shown; nullptr before.
    AAPreviewPopup *aaPreview() const;

    // A submenu of more rows than this is shown as a list without trying it as a menu; fewer
    // rows are a list only when they do not fit on the screen.
    static constexpr int MaxMenuRows = 128;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hanapot
