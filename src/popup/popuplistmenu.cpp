/*
 * Shows one submenu entry's rows as a lazily drawn list that looks and answers like a menu. The
 * model turns each row index into an entry on demand through submenuCount() and submenuEntry(),
 * reading the parent entry it refers to. The delegate paints every row as a style menu item. The
 * view moves its current index, which is the highlight, over choosable rows with stepRow(), and
 * emits chosen(row) for a click or Enter. The model's command() turns such a row into a
 * PopupCommand.
 */
#include "popup/popuplistmenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

PopupSubmenuModel::PopupSubmenuModel(const PopupMenuEntry &parent, QObject *owner)
    : QAbstractListModel(owner), m_parent(parent)
{
}

int PopupSubmenuModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children. The count is 0 when the parent has no submenu,
    // and at least 1 otherwise, because an empty or unreadable submenu still shows one row.
    return parent.isValid() ? 0 : submenuCount(m_parent);
}

QVariant PopupSubmenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // The entry is rebuilt from the parent's lines on every call and never cached, so only rows a
    // view asks for cost anything.
    const PopupMenuEntry row = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.caption;
    case MenuTextRole:
        return popupMenuText(row);
    case SeparatorRole:
        return row.separator;
    default:
        return {};
    }
}

Qt::ItemFlags PopupSubmenuModel::flags(const QModelIndex &index) const
{
    // Separators and disabled rows get no flags, so they can be neither selected nor clicked; the
    // delegate reads ItemIsEnabled from these flags to grey a row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !isChoosable(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

PopupMenuEntry PopupSubmenuModel::entry(int row) const
{
    return submenuEntry(m_parent, row);
}

bool PopupSubmenuModel::isChoosable(int row) const
{
    // The range check lets stepRow() and the hover handler pass any row number, -1 included.
    if (row < 0 || row >= rowCount())
        return false;
    const PopupMenuEntry shown = entry(row);
    return shown.enabled && !shown.separator;
}

PopupCommand PopupSubmenuModel::command(int row) const
{
    // The parent is passed along so that an AA row can take its genre from the parent's caption.
    return popupCommand(entry(row), &m_parent);
}

namespace {

QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

// A plain menu item of the view option's geometry and colours, with no check mark, icon or
// shortcut column. Its state starts empty, so the caller adds Enabled and Selected itself.
QStyleOptionMenuItem menuItemOption(const QStyleOptionViewItem &option)
{
    QStyleOptionMenuItem item;
    item.rect = option.rect;
    item.palette = option.palette;
    item.font = option.font;
    item.fontMetrics = option.fontMetrics;
    item.direction = option.direction;
    item.menuRect = option.widget ? option.widget->rect() : option.rect;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NotCheckable;
    item.maxIconWidth = 0;
    item.reservedShortcutWidth = 0;
    item.menuHasCheckableItems = false;
    item.state = QStyle::State_None;
    return item;
}

} // namespace

int PopupMenuItemDelegate::textMargins(const QWidget *widget)
{
    // Measures an item whose text is zero pixels wide and one line high, so the width the style
    // returns is only its padding around the text.
    QStyleOptionMenuItem item;
    if (widget)
        item.initFrom(widget);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NotCheckable;
    item.maxIconWidth = 0;
    item.reservedShortcutWidth = 0;
    item.state = QStyle::State_Enabled;
    return styleOf(widget)
        ->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(0, item.fontMetrics.height()), widget)
        .width();
}

void PopupMenuItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionMenuItem item = menuItemOption(option);
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    // Separator rows carry no flags, so they are set enabled here directly rather than through the
    // flags.
    if (index.data(PopupSubmenuModel::SeparatorRole).toBool()) {
        item.menuItemType = QStyleOptionMenuItem::Separator;
        item.state |= QStyle::State_Enabled;
    } else {
        if (enabled) {
            item.state |= QStyle::State_Enabled;
            if (option.state.testFlag(QStyle::State_Selected))
                item.state |= QStyle::State_Selected;
        } else {
            // A disabled row is drawn with the Disabled colour group, which greys its text.
            item.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        // Cut a long caption short where it is, then double its "&" as for any menu caption.
        const int room = option.rect.width() - textMargins(option.widget);
        QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                     Qt::ElideRight, std::max(room, 0));
        // Eliding happens on the raw caption, so the width is measured on the characters as shown;
        // the doubling afterwards keeps each "&" visible instead of making it a mnemonic.
        item.text = text.replace(u'&', u"&&"_s);
    }
    styleOf(option.widget)->drawControl(QStyle::CE_MenuItem, &item, painter, option.widget);
}

QSize PopupMenuItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionMenuItem item = menuItemOption(option);
    item.state |= QStyle::State_Enabled;
    const QString text = index.data(PopupSubmenuModel::MenuTextRole).toString();
    item.text = text;
    // Measured with TextShowMnemonic, so the doubled "&&" of MenuTextRole counts as the single "&"
    // the style draws.
    const QSize content(
        option.fontMetrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text)
            .width(),
        option.fontMetrics.height());
    return styleOf(option.widget)
        ->sizeFromContents(QStyle::CT_MenuItem, &item, content, option.widget);
}

PopupListView::PopupListView(PopupSubmenuModel *model, QWidget *parent)
    : QListView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new PopupMenuItemDelegate(this));
    // With uniform sizes the view lays out from one row's size, so a list of 100,000 rows is not
    // measured row by row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always there, and preferredWidth() counts its extent into the width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // The menu's own background shows behind the rows, as behind a menu's items.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Tracking makes `entered` fire on hover without a button pressed.
    setMouseTracking(true);
    // Tab and Backtab move as Down and Up do in a menu, instead of moving the focus away.
    setTabKeyNavigation(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        // Hovering a separator or a disabled row leaves the previous highlight where it was.
        if (m_model->isChoosable(index.row()))
            highlight(index.row());
    });
    connect(this, &QAbstractItemView::clicked, this, &PopupListView::choose);
}

void PopupListView::highlightFirst()
{
    scrollToTop();
    // Home ignores the current row; the page size and wrap do not matter here.
    const int row = stepRow(*m_model, -1, Step::Home, 1, false);
    if (row >= 0)
        highlight(row);
    else
        setCurrentIndex({});
}

int PopupListView::rowHeight() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Row 0's height stands for every row, since all rows share one size.
    return itemDelegate()->sizeHint(option, m_model->index(0)).height();
}

int PopupListView::preferredWidth(int sample) const
{
    const int count = m_model->rowCount();
    // For example, 100,000 rows with a sample of 512 give a step of 195, measuring rows 0, 195,
    // 390 and so on; 100 rows give a step of 1, so every row is measured.
    const int step = std::max(1, count / std::max(sample, 1));
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    auto measure = [&](int row) {
        const QString text =
            m_model->data(m_model->index(row), PopupSubmenuModel::MenuTextRole).toString();
        widest = std::max(
            widest,
            metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width());
    };
    for (int row = 0; row < count; row += step)
        measure(row);
    if (count > 0)
        measure(count - 1);
    // Widest text plus the style's item padding, the vertical scroll bar and the frame on both
    // sides.
    return widest + PopupMenuItemDelegate::textMargins(this) +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth();
}

int PopupListView::stepRow(const PopupSubmenuModel &model, int current, Step step, int pageRows,
                           bool wrap)
{
    return stepRow(
        model.rowCount(), [&model](int row) { return model.isChoosable(row); }, current, step,
        pageRows, wrap);
}

int PopupListView::stepRow(int count, const std::function<bool(int)> &isChoosable, int current,
                           Step step, int pageRows, bool wrap)
{
    // The first row that can be chosen from `from` on in direction `dir`, or -1.
    auto search = [&](int from, int dir) {
        // Leaves at either end; a start outside 0..count-1, such as count-1 = -1 for an empty
        // list, returns -1 at once.
        for (int row = from; row >= 0 && row < count; row += dir) {
            if (isChoosable(row))
                return row;
        }
        return -1;
    };
    // The current row if it can still be chosen, else -1; Up and Down fall back to it at an end
    // without wrapping.
    const int stay = current >= 0 && current < count && isChoosable(current) ? current : -1;
    switch (step) {
    case Step::Home:
        return search(0, 1);
    case Step::End:
        return search(count - 1, -1);
    case Step::Down: {
        if (current < 0)
            return search(0, 1);
        const int row = search(current + 1, 1);
        if (row >= 0)
            return row;
        // For example, with 5 rows of which 3 and 4 can be chosen, Down from 4 finds nothing past
        // it, so it gives 3 with wrap and stays at 4 without.
        return wrap ? search(0, 1) : stay;
    }
    case Step::Up: {
        if (current < 0)
            return search(count - 1, -1);
        const int row = search(current - 1, -1);
        if (row >= 0)
            return row;
        return wrap ? search(count - 1, -1) : stay;
    }
    case Step::PageDown: {
        // A current of -1 counts as 0. For example, current 2, pageRows 10 and count 8 give target
        // 7. The search goes forward from the target first, then backward, so a separator at the
        // target is stepped over and the last choosable row is found at the end.
        const int target = std::min(count - 1, std::max(current, 0) + std::max(pageRows, 1));
        const int row = search(target, 1);
        return row >= 0 ? row : search(target, -1);
    }
    case Step::PageUp: {
        // The mirror of PageDown: backward from the target first, then forward, and the target is
        // never below row 0.
        const int target = std::max(0, current - std::max(pageRows, 1));
        const int row = search(target, -1);
        return row >= 0 ? row : search(target, 1);
    }
    }
    // Reached only for a Step value outside the enum.
    return -1;
}

void PopupListView::keyPressEvent(QKeyEvent *event)
{
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // For example, a 400-pixel viewport with 20-pixel rows pages by 20; both divisor and result
    // are kept at least 1.
    const int pageRows = std::max(1, viewport()->height() / std::max(rowHeight(), 1));
    const bool wrap = style()->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, this);
    auto move = [&](Step step) {
        const int row = stepRow(*m_model, current, step, pageRows, wrap);
        if (row >= 0)
            highlight(row);
        // The key is accepted even when the highlight cannot move, so the holding menu does not
        // act on it too.
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        return move(Step::Up);
    case Qt::Key_Down:
    case Qt::Key_Tab:
        return move(Step::Down);
    case Qt::Key_PageUp:
        return move(Step::PageUp);
    case Qt::Key_PageDown:
        return move(Step::PageDown);
    case Qt::Key_Home:
        return move(Step::Home);
    case Qt::Key_End:
        return move(Step::End);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current index, choose() is given an invalid index and emits nothing.
        choose(currentIndex());
        event->accept();
        return;
    default:
        // Left and Escape go back to the parent menu, which the menu holding the list does.
        event->ignore();
        return;
    }
}

void PopupListView::highlight(int row)
{
    const QModelIndex index = m_model->index(row);
    setCurrentIndex(index);
    // Scrolling keeps the highlight in sight after a key move.
    scrollTo(index);
}

void PopupListView::choose(const QModelIndex &index)
{
    // Clicks on separators and disabled rows, and an Enter press with no highlight, emit nothing.
    if (index.isValid() && m_model->isChoosable(index.row()))
        Q_EMIT chosen(index.row());
}

} // namespace hanapot
