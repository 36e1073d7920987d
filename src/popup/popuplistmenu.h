#pragma once

#include "popup/popupmenu.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

namespace hanapot {

// The rows of one submenu, made only for the rows a view asks for, so that a genre of 100,000
// kaomoji costs no more than its list of lines.
class PopupSubmenuModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The text a menu widget draws for a row: the caption with every "&" doubled.
    static constexpr int MenuTextRole = Qt::UserRole + 1;
    // True for a separator row.
    static constexpr int SeparatorRole = Qt::UserRole + 2;

    // `parent` is the entry whose submenu this is; it must outlive the model and stay filled.
    explicit PopupSubmenuModel(const PopupMenuEntry &parent, QObject *owner = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Qt::DisplayRole is the caption exactly as the entry holds it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    PopupMenuEntry entry(int row) const;
    // A row can be highlighted and chosen: an enabled entry that is not a separator.
    bool isChoosable(int row) const;
    // The command of choosing `row`.
    PopupCommand command(int row) const;

private:
    const PopupMenuEntry &m_parent;
};

// Draws each row as the style draws a menu item, so the list looks like the menus around it.
// Separator rows keep the common row height, so that every row has the same height.
class PopupMenuItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The width the style adds around a menu item's text.
    static int textMargins(const QWidget *widget);
};

// A submenu too long for a menu: a list of uniform rows, made only as they scroll into sight,
// that answers to the keys of a menu. Up, Down, PageUp, PageDown, Home and End move over the
// rows that can be chosen; Enter or a click chooses; the pointer highlights the row under it.
// Every other key (Left, Escape, ...) is left to the menu that holds the list.
class PopupListView final : public QListView {
    Q_OBJECT
public:
    explicit PopupListView(PopupSubmenuModel *model, QWidget *parent = nullptr);

    PopupSubmenuModel *submenuModel() const noexcept { return m_model; }
    // Starts afresh, as a menu does when it opens: the first row that can be chosen is
    // highlighted and in sight.
    void highlightFirst();
    // The height of one row.
    int rowHeight() const;
    // A width that shows the rows whole, from a sample of at most `sample` rows spread over the
    // list, with the scroll bar; longer rows are cut short with an ellipsis when drawn.
    int preferredWidth(int sample = 512) const;

    enum class Step { Up, Down, PageUp, PageDown, Home, End };
    // The row a key moves the highlight to from `current` (-1 for none), or -1 when no row can
    // be chosen. Up and Down wrap around at the ends when `wrap` is set, as the style's menus do.
    static int stepRow(const PopupSubmenuModel &model, int current, Step step, int pageRows,
                       bool wrap);
    // The same over any `count` rows of which `isChoosable` tells the ones that can be chosen.
    static int stepRow(int count, const std::function<bool(int)> &isChoosable, int current,
                       Step step, int pageRows, bool wrap);

Q_SIGNALS:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void highlight(int row);
    void choose(const QModelIndex &index);

    PopupSubmenuModel *m_model;
};

} // namespace hanapot
