#include "popup/popupmenuview.h"

#include "popup/popupaapreview.h"
#include "popup/popuplistmenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWidgetAction>
#include <algorithm>
#include <set>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// Closing a window destroys its native window, and Qt closes a menu whenever it goes (a choice,
// Escape, a click elsewhere). A menu window that exists opens several times faster than a new
// one, which needs a new window, its properties and icon, and a new backing store mapped and
// cleared: the difference is most of the time to the menu on screen. So a kept menu is hidden
// instead, which is all that closing does to a menu besides.
class HideOnClose final : public QObject {
public:
    explicit HideOnClose(QWidget &menu) : QObject(&menu) { menu.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        static_cast<QWidget *>(watched)->hide();
        event->ignore();
        return true;
    }
};

QMenu *newMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    new HideOnClose(*menu);
    return menu;
}

// What a menu's rows show, one string per row, kept on the menu: a menu whose rows are asked for
// again keeps its actions, and Qt its measured layout, instead of making them anew.
constexpr char RowsProperty[] = "hanapotRows";

QString rowKey(const PopupMenuEntry &entry)
{
    if (entry.separator)
        return u"-"_s;
    return QString(entry.enabled ? u'+' : u'0') + QString(entry.hasSubmenu ? u'>' : u' ') +
           popupMenuText(entry);
}

bool showsRows(const QMenu &menu, const QStringList &rows)
{
    return menu.property(RowsProperty).toStringList() == rows;
}

void clearMenu(QMenu &menu)
{
    menu.clear();
    qDeleteAll(menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    menu.setProperty(RowsProperty, QVariant());
}

// The top level of the last opening, hidden, kept for the next one with its rows and submenus.
QPointer<QMenu> &spareMenu()
{
    static QPointer<QMenu> spare;
    return spare;
}

void deleteSpareMenu()
{
    delete spareMenu().data();
}

// A menu to fill for an opening: the spare one when it has the same parent, or a new one.
QMenu *takeMenu(QWidget *parent)
{
    QMenu *menu = spareMenu().data();
    spareMenu().clear();
    if (menu && menu->parentWidget() == parent)
        return menu;
    delete menu;
    return newMenu(parent);
}

// Keeps a closed top level for the next opening. Nothing of it may refer to the built menu it
// showed, which its owner may destroy now: a submenu shown as a list (its model reads the
// entry) goes; rows are only text.
void keepMenu(QMenu *menu)
{
    static const bool cleanUp = [] {
        qAddPostRoutine(deleteSpareMenu);
        return true;
    }();
    Q_UNUSED(cleanUp);
    for (QMenu *submenu : menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        if (submenu->findChild<PopupListView *>())
            clearMenu(*submenu);
    }
    delete spareMenu().data();
    spareMenu() = menu;
}

// Tells after each event that may move a menu's highlight (the pointer, a key, the menu closing),
// once the menu has handled it.
class HighlightWatch final : public QObject {
public:
    HighlightWatch(QWidget &menu, std::function<void()> moved)
        : QObject(&menu), m_moved(std::move(moved))
    {
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::KeyPress:
        case QEvent::Hide:
            QMetaObject::invokeMethod(this, m_moved, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_moved;
};

// The menu's width at the height of `row` (in `menu`'s coordinates), on the desktop.
QRect besideRow(const QWidget &menu, const QRect &row)
{
    return {menu.mapToGlobal(QPoint(0, row.top())), QSize(menu.width(), row.height())};
}

} // namespace

struct PopupMenuView::Impl {
    explicit Impl(QWidget *parentWidget) : parent(parentWidget) {}
    ~Impl() { delete top.data(); }

    void build(QMenu &menu, std::vector<PopupMenuEntry> &entries);
    void wire(QMenu &menu, QAction &action, const PopupMenuEntry &entry,
              const PopupMenuEntry *parentEntry);
    void showSubmenu(QMenu &submenu, PopupMenuEntry &entry);
    void fillSubmenuRows(QMenu &submenu, PopupMenuEntry &entry);
    void addList(QMenu &submenu, const PopupMenuEntry &entry);
    void closeFrom(QMenu *menu);
    void finish(quint64 opening);

    QWidget *parent;
    PopupAAPreview preview;
    // The receiver of every connection, so that none outlives the view.
    QObject context;
    QPointer<QMenu> top;
    // Counts the openings: a menu window serves one opening after another, so a late call about
    // an earlier opening is told apart by its number.
    quint64 opening = 0;
    std::optional<PopupCommand> choice;
    Done done;
    // What this opening attached to the kept menus, undone when it ends: the submenus filled,
    // every menu and action connected, the highlight watches.
    std::set<const QMenu *> filled;
    std::vector<QPointer<QObject>> connected;
    std::vector<QPointer<QObject>> watches;
};

PopupMenuView::PopupMenuView(QWidget *parent) : d(std::make_unique<Impl>(parent)) {}

PopupMenuView::~PopupMenuView() = default;

void PopupMenuView::Impl::build(QMenu &menu, std::vector<PopupMenuEntry> &entries)
{
    // No entry of the top level is an AA title. (A menu hears of the highlight in its submenus
    // too.)
    QObject::connect(&menu, &QMenu::hovered, &context, [this, &menu](QAction *action) {
        if (menu.actions().contains(action))
            preview.hide();
    });
    QStringList rows;
    for (const PopupMenuEntry &entry : entries) {
        if (entry.visible)
            rows.append(rowKey(entry));
    }
    if (!showsRows(menu, rows)) {
        clearMenu(menu);
        for (const PopupMenuEntry &entry : entries) {
            if (!entry.visible)
                continue;
            if (entry.hasSubmenu) {
                QMenu *submenu = newMenu(&menu);
                submenu->setTitle(popupMenuText(entry));
                menu.addMenu(submenu)->setEnabled(entry.enabled);
            } else if (entry.separator) {
                menu.addSeparator();
            } else {
                menu.addAction(popupMenuText(entry))->setEnabled(entry.enabled);
            }
        }
        menu.setProperty(RowsProperty, rows);
    }
    const QList<QAction *> actions = menu.actions();
    qsizetype row = 0;
    for (PopupMenuEntry &entry : entries) {
        if (!entry.visible)
            continue;
        QAction &action = *actions.at(row++);
        if (QMenu *submenu = action.menu()) {
            connected.emplace_back(submenu);
            QObject::connect(submenu, &QMenu::aboutToShow, &context,
                             [this, submenu, &entry] { showSubmenu(*submenu, entry); });
        } else if (!entry.separator) {
            wire(menu, action, entry, nullptr);
        }
    }
}

void PopupMenuView::Impl::wire(QMenu &menu, QAction &action, const PopupMenuEntry &entry,
                               const PopupMenuEntry *parentEntry)
{
    connected.emplace_back(&action);
    const PopupCommand command = popupCommand(entry, parentEntry);
    QObject::connect(&action, &QAction::triggered, &context, [this, command] { choice = command; });
    if (command.action == PopupAction::AA && preview.enabled()) {
        QObject::connect(&action, &QAction::hovered, &context, [this, &menu, &action, command] {
            preview.highlight(command, besideRow(menu, menu.actionGeometry(&action)),
                              [shown = QPointer<QMenu>(&menu), &action] {
                                  const QMenu *now = shown.data();
                                  return now != nullptr && now->isVisible() &&
                                         now->activeAction() == &action;
                              });
        });
    }
}

void PopupMenuView::Impl::showSubmenu(QMenu &submenu, PopupMenuEntry &entry)
{
    // Once an opening: its genre's file is read then.
    if (filled.insert(&submenu).second)
        fillSubmenuRows(submenu, entry);
    if (auto *list = submenu.findChild<PopupListView *>()) {
        list->highlightFirst();
        list->setFocus(Qt::PopupFocusReason);
    }
}

namespace {

// Where a menu opening now may extend.
QRect roomFor(const QMenu &menu)
{
    const QScreen *screen = menu.screen() ? menu.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// Whether a menu shows all its rows in one column within `room`. A menu taller than the screen is
// laid out in columns across it, or scrolls a row at a time, as the style has it.
bool fitsInOneColumn(QMenu &menu, const QRect &room)
{
    const QList<QAction *> actions = menu.actions();
    if (actions.isEmpty())
        return true;
    return menu.actionGeometry(actions.first()).left() ==
               menu.actionGeometry(actions.last()).left() &&
           menu.sizeHint().height() <= room.height();
}

} // namespace

void PopupMenuView::Impl::fillSubmenuRows(QMenu &submenu, PopupMenuEntry &entry)
{
    if (entry.submenuAction == PopupAction::AA && preview.enabled())
        watches.emplace_back(new HighlightWatch(submenu, [this] { preview.check(); }));
    fillSubmenu(entry);
    const int count = submenuCount(entry);
    if (count <= MaxMenuRows) {
        std::vector<PopupMenuEntry> lines;
        lines.reserve(static_cast<std::size_t>(count));
        QStringList rows;
        rows.reserve(count);
        for (int row = 0; row < count; ++row)
            rows.append(rowKey(lines.emplace_back(submenuEntry(entry, row))));
        if (!showsRows(submenu, rows)) {
            clearMenu(submenu);
            for (const PopupMenuEntry &line : lines) {
                if (line.separator)
                    submenu.addSeparator();
                else
                    submenu.addAction(popupMenuText(line))->setEnabled(line.enabled);
            }
            submenu.setProperty(RowsProperty, rows);
        }
        const QList<QAction *> actions = submenu.actions();
        for (std::size_t row = 0; row < lines.size(); ++row) {
            if (!lines[row].separator)
                wire(submenu, *actions.at(static_cast<qsizetype>(row)), lines[row], &entry);
        }
        // From where a menu would spread into columns or scroll a row at a time, the list serves
        // better.
        if (fitsInOneColumn(submenu, roomFor(submenu)))
            return;
    }
    clearMenu(submenu);
    addList(submenu, entry);
}

void PopupMenuView::Impl::addList(QMenu &submenu, const PopupMenuEntry &entry)
{
    auto *model = new PopupSubmenuModel(entry);
    auto *list = new PopupListView(model);
    // The model reads `entry`, of this opening only: it goes with the list.
    model->setParent(list);
    list->setFont(submenu.font());
    list->setPalette(submenu.palette());

    // The list fills the screen's height within the menu's frame, as a long menu would.
    QStyleOption option;
    option.initFrom(&submenu);
    const QStyle *style = submenu.style();
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, &option, &submenu) +
                      style->pixelMetric(QStyle::PM_MenuVMargin, &option, &submenu);
    const int desktopFrame =
        style->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, &option, &submenu);
    const QRect room = roomFor(submenu);
    const int chrome =
        style->sizeFromContents(QStyle::CT_Menu, &option, QSize(0, 2 * frame), &submenu).height();
    const int height =
        std::min(model->rowCount() * list->rowHeight(), room.height() - chrome - 2 * desktopFrame);
    const int width = std::min(list->preferredWidth(), room.width() * 2 / 3);
    list->setFixedSize(std::max(width, 1), std::max(height, list->rowHeight()));

    auto *action = new QWidgetAction(&submenu);
    action->setDefaultWidget(list);
    submenu.addAction(action);
    QObject::connect(list, &PopupListView::chosen, &context, [this, model, &submenu](int row) {
        choice = model->command(row);
        closeFrom(&submenu);
    });
    if (entry.submenuAction != PopupAction::AA || !preview.enabled())
        return;
    QObject::connect(
        list->selectionModel(), &QItemSelectionModel::currentChanged, &context,
        [this, list, model, &submenu](const QModelIndex &current) {
            if (!current.isValid()) {
                preview.hide();
                return;
            }
            const QRect row = list->visualRect(current);
            const QPoint at = list->viewport()->mapTo(&submenu, row.topLeft());
            preview.highlight(
                model->command(current.row()), besideRow(submenu, QRect(at, row.size())),
                [shown = QPointer<PopupListView>(list), index = current.row()] {
                    const PopupListView *now = shown.data();
                    return now != nullptr && now->isVisible() && now->currentIndex().row() == index;
                });
        });
}

void PopupMenuView::Impl::closeFrom(QMenu *menu)
{
    // From the innermost menu out to the top level, as choosing in a menu closes them.
    for (QWidget *widget = menu; auto *each = qobject_cast<QMenu *>(widget);
         widget = widget->parentWidget())
        each->close();
}

void PopupMenuView::Impl::finish(quint64 which)
{
    if (!top || opening != which)
        return;
    preview.hide();
    QObject::disconnect(top.data(), nullptr, &context, nullptr);
    for (const QPointer<QObject> &sender : std::exchange(connected, {})) {
        if (sender)
            QObject::disconnect(sender.data(), nullptr, &context, nullptr);
    }
    for (const QPointer<QObject> &watch : std::exchange(watches, {}))
        delete watch.data();
    filled.clear();
    keepMenu(top.data());
    top.clear();
    std::optional<PopupCommand> result = std::exchange(choice, std::nullopt);
    if (Done callback = std::exchange(done, nullptr))
        callback(std::move(result));
}

void PopupMenuView::open(PopupMenuModel &menu, const QPoint &at, Done done)
{
    if (d->top) {
        d->choice.reset();
        d->top->close();
        d->finish(d->opening);
    }
    d->choice.reset();
    d->done = std::move(done);
    const quint64 opening = ++d->opening;
    QMenu *widget = takeMenu(d->parent);
    d->build(*widget, menu.entries);
    // A chosen entry's action is triggered after the menus have closed, so the menu is done
    // only once control is back in the event loop.
    QObject::connect(widget, &QMenu::aboutToHide, &d->context, [this, opening] {
        QMetaObject::invokeMethod(
            &d->context, [this, opening] { d->finish(opening); }, Qt::QueuedConnection);
    });
    d->top = widget;
    widget->popup(at);
}

std::optional<PopupCommand> PopupMenuView::exec(PopupMenuModel &menu, const QPoint &at)
{
    std::optional<PopupCommand> result;
    bool closed = false;
    QEventLoop loop;
    open(menu, at, [&](std::optional<PopupCommand> command) {
        result = std::move(command);
        closed = true;
        loop.quit();
    });
    if (!closed)
        loop.exec();
    if (!closed) {
        // The program is quitting, which ends every event loop: the menu goes without a choice,
        // and without calling back into this finished call.
        d->done = nullptr;
        close();
    }
    return result;
}

QMenu *PopupMenuView::menu() const
{
    return d->top.data();
}

void PopupMenuView::close()
{
    if (d->top)
        d->top->close();
}

void PopupMenuView::setAAPreview(const AAHoverPreviewOptions &options)
{
    d->preview.setOptions(options);
}

AAPreviewPopup *PopupMenuView::aaPreview() const
{
    return d->preview.window();
}

} // namespace hanapot
