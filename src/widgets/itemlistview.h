#pragma once

#include <QList>
#include <QListView>
#include <QPoint>
#include <optional>

namespace hanapot {

class TItemList;

// A list view that says so, in its own area and to screen readers, while it has nothing to show,
// rather than showing an empty box.
class PlaceholderListView : public QListView {
    Q_OBJECT
public:
    explicit PlaceholderListView(QWidget *parent = nullptr) : QListView(parent) {}

    // The text shown while the model has no rows; none while it is empty.
    void setEmptyText(const QString &text);
    const QString &emptyText() const noexcept { return m_emptyText; }
    // Whether the text is what the list shows now.
    bool showsEmptyText() const;
    void setModel(QAbstractItemModel *model) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void emptinessMayHaveChanged();

    QString m_emptyText;
    QList<QMetaObject::Connection> m_modelConnections;
};

// The view of one of the main window's item lists. It reports what the user does in terms the
// list rules understand: a row pressed (the row under the pointer, -1 below the last item), the
// right button released, the Delete key, a drag of the selected item over a row and its drop.
// A drag starts when the left button is held and the pointer has moved DragThreshold pixels; it
// never leaves the list.
class ItemListView final : public PlaceholderListView {
    Q_OBJECT
public:
    explicit ItemListView(QWidget *parent = nullptr);

    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    // Shows `list` and keeps the two in step: the view shows the list's selection and first
    // visible row, the user's keys and the scroll bar change them in the list, and the list
    // learns how many rows the view shows.
    void bindList(TItemList &list);
    // The first visible row, and scrolling so that `row` is the first visible one.
    int topIndex() const;
    void setTopIndex(int row);
    // Whole rows that fit: (client height - 1) div row height.
    int visibleRows() const;
    // The row under `pos` (viewport coordinates), -1 when there is no item there.
    int rowAt(QPoint pos) const;
    // What a drag over `row` does to the auto-scroll (see autoScrollStep): no value to leave it,
    // 0 to stop it, -1 or +1 to scroll by that step.
    std::optional<int> autoScrollStepAt(int row) const;

Q_SIGNALS:
    void rowPressed(int row);
    void rightReleased();
    void doubleClickedRow(int row);
    void deletePressed();
    void enterPressed();
    // The user moved the current row with the keyboard (arrows, Home, End, page keys); `row` is
    // the row now selected.
    void keyboardMoved(int row);
    void contextMenuKey();
    // While dragging: the row under the pointer, or -1 when the pointer is over no item.
    void dragMoved(int row);
    void dropped(int row);
    // The drag ended (dropped, cancelled or released outside the list).
    void dragEnded();
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void endDrag();

    bool m_dragEnabled = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};

} // namespace hanapot
