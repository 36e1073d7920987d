/*
 * PlaceholderListView paints its empty text over a list with no rows and puts the same text in its
 * accessible description. Both are refreshed from the current model's row signals, whose
 * connections setModel replaces. ItemListView handles mouse and key input itself instead of
 * passing it to QListView, and reports it as signals to the list rules. bindList connects a
 * TItemList to the view in both directions: the selection, the first visible row and the visible
 * row count. A drag is armed by a left press on a row (m_pressed), starts once dragStarts accepts
 * the movement (m_dragging), and ends through endDrag on release or Escape.
 */
#include "itemlistview.h"

#include "core/itemlist.h"
#include "core/windowrules.h"
#include "listdelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace hanapot {

void PlaceholderListView::setEmptyText(const QString &text)
{
    // The same text again changes nothing and causes no repaint.
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    emptinessMayHaveChanged();
}

bool PlaceholderListView::showsEmptyText() const
{
    // An empty text turns the placeholder off. A view without a model counts as empty.
    return !m_emptyText.isEmpty() && (model() == nullptr || model()->rowCount() == 0);
}

void PlaceholderListView::setModel(QAbstractItemModel *newModel)
{
    // The old model's connections are dropped first, so its row changes no longer refresh this
    // view.
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QListView::setModel(newModel);
    if (newModel != nullptr) {
        using M = QAbstractItemModel;
        const auto changed = &PlaceholderListView::emptinessMayHaveChanged;
        // These are the signals after which the row count may have changed.
        m_modelConnections = {connect(newModel, &M::rowsInserted, this, changed),
                              connect(newModel, &M::rowsRemoved, this, changed),
                              connect(newModel, &M::modelReset, this, changed),
                              connect(newModel, &M::layoutChanged, this, changed)};
    }
    // Runs even for a null model, so that the description and the painting match the new state at
    // once.
    emptinessMayHaveChanged();
}

void PlaceholderListView::emptinessMayHaveChanged()
{
    // A screen reader reads the description with the list's name: "お気に入り,
    // お気に入りはありません".
    const QString description = showsEmptyText() ? m_emptyText : QString();
    // The description is set only when it differs from the current one.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    viewport()->update();
}

void PlaceholderListView::paintEvent(QPaintEvent *event)
{
    // The list paints first and the text is drawn over it, on the viewport, where the rows are
    // painted.
    QListView::paintEvent(event);
    if (!showsEmptyText())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The text sits 4 pixels in from each edge, at the top, and wraps at word boundaries.
    const QRect area = viewport()->rect().adjusted(4, 4, -4, -4);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

ItemListView::ItemListView(QWidget *parent) : PlaceholderListView(parent)
{
    // Per-item scrolling makes the scroll bar's value a row index, which setTopIndex and the
    // valueChanged connection in bindList depend on.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void ItemListView::bindList(TItemList &list)
{
    if (model() != &list)
        setModel(&list);
    // Only a row the user selected is the list's selection. The view also has a current row of
    // its own: taking the focus by the keyboard or with the window, it makes the first row
    // current without selecting it, and Delete or Enter must not act on a row nobody chose.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, &list, [this, &list] {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        // Single selection means the first selected index is the only one; no selection gives -1.
        list.setSelectedIndex(selected.isEmpty() ? -1 : selected.first().row());
    });
    auto follow = [this, &list] {
        const QModelIndex wanted = list.index(list.selectedIndex());
        // The current row alone may already be the one the list selects.
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        const QModelIndex shown = selected.isEmpty() ? QModelIndex() : selected.first();
        // Acts only when the current or the selected row differs from the list's row. Otherwise
        // setting the current index again would select that row and send the same value back
        // through selectionChanged.
        if (currentIndex() != wanted || shown != wanted) {
            if (wanted.isValid())
                setCurrentIndex(wanted);
            else {
                // With no row wanted, the selection is cleared and the current index is then reset
                // with NoUpdate, so no row is left selected or current.
                selectionModel()->clear();
                selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            }
        }
    };
    connect(&list, &TItemList::selectionChanged, this, follow);
    connect(&list, &QAbstractItemModel::modelReset, this, follow);
    connect(&list, &TItemList::itemsChanged, this, follow);
    // The two connections form a loop that stops: the scroll bar emits valueChanged only when its
    // value actually changes.
    connect(&list, &TItemList::topIndexChanged, this, &ItemListView::setTopIndex);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &list, &TItemList::setTopIndex);
    connect(this, &ItemListView::resized, &list, [this, &list] {
        // For example, a 100-pixel viewport with 16-pixel rows gives 6. The minimum of 1 keeps a
        // very small viewport reporting one row.
        list.setVisibleRowCount(
            std::max(1, viewport()->height() / ListRowDelegate::rowHeight(font())));
    });
    // Runs once at bind time, so the view shows the list's selection straight away.
    follow();
}

std::optional<int> ItemListView::autoScrollStepAt(int row) const
{
    return autoScrollStep(
        row, topIndex(),
        autoScrollVisibleRows(viewport()->height(), ListRowDelegate::rowHeight(font())));
}

int ItemListView::topIndex() const
{
    // The item just inside the viewport's top-left corner is the top row; an empty list gives 0.
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ItemListView::setTopIndex(int row)
{
    // Scrolling is per item: the scroll bar's value is the first visible row.
    verticalScrollBar()->setValue(row);
}

int ItemListView::visibleRows() const
{
    // For example, 97 pixels with 16-pixel rows gives 96 / 16 = 6, while exactly 96 pixels gives
    // 95 / 16 = 5.
    return (viewport()->height() - 1) / ListRowDelegate::rowHeight(font());
}

int ItemListView::rowAt(QPoint pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

void ItemListView::mousePressEvent(QMouseEvent *event)
{
    // The base handler is never called, so the press itself changes no selection. rowPressed is
    // emitted for every button, with -1 below the items.
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    Q_EMIT rowPressed(row);
    // Only a left press on an item arms a drag.
    if (event->button() == Qt::LeftButton && row >= 0) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    event->accept();
}

void ItemListView::mouseMoveEvent(QMouseEvent *event)
{
    // A move with no armed press, with drag disabled, or with the left button no longer held is
    // swallowed.
    if (!m_pressed || !m_dragEnabled || !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        // Nothing is emitted until the pointer has moved far enough from the press point. After
        // that, every move reports a row.
        if (!dragStarts(m_pressPos, pos))
            return;
        m_dragging = true;
    }
    Q_EMIT dragMoved(rowAt(pos));
    event->accept();
}

void ItemListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        const QPoint pos = event->position().toPoint();
        // A release outside the viewport ends the drag without a drop; dragEnded follows in both
        // cases.
        if (viewport()->rect().contains(pos))
            Q_EMIT dropped(rowAt(pos));
        endDrag();
    }
    // Any button's release disarms the press.
    m_pressed = false;
    if (event->button() == Qt::RightButton)
        Q_EMIT rightReleased();
    event->accept();
}

void ItemListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // The row is -1 for a double click below the items.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClickedRow(row);
    event->accept();
}

void ItemListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Delete and Enter never reach QListView. Escape is taken only to cancel a running drag;
    // otherwise it goes to the base class.
    case Qt::Key_Delete:
        Q_EMIT deletePressed();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT enterPressed();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_dragging) {
            endDrag();
            m_pressed = false;
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // keyboardMoved fires only when the base navigation moved the current index onto a valid row.
    if (currentIndex() != before && currentIndex().isValid())
        Q_EMIT keyboardMoved(currentIndex().row());
}

void ItemListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse opens the menu on the right button's release; this is the keyboard's way.
    if (event->reason() == QContextMenuEvent::Keyboard)
        Q_EMIT contextMenuKey();
    // Mouse-raised menus are ignored here, because the rules open them on rightReleased.
    event->accept();
}

void ItemListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Emitted after the base resize, so the handler in bindList reads the new viewport height.
    Q_EMIT resized();
}

void ItemListView::endDrag()
{
    // The flag is cleared before the signal, so the signal's handlers see no drag in progress.
    m_dragging = false;
    Q_EMIT dragEnded();
}

} // namespace hanapot
