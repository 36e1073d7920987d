#pragma once

#include <QStyledItemDelegate>

namespace hanapot {

struct TSettings;

// Draws the rows of the program's lists and genre boxes: rows of one height for the list's
// font, striped by the row's index in the list (so the stripes do not move when the list
// scrolls), the selection in the user's colour, the text 2 pixels in from the row's corner.
class ListRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The height of a row in the standard 12-pixel font, and the least there is.
    static constexpr int RowHeight = 16;
    // The height of every row of a list drawn in `font`: the text's line and its 2-pixel margin.
    static int rowHeight(const QFont &font);

    // `striped` is false for the genre boxes, whose rows all have the window colour.
    ListRowDelegate(const TSettings &settings, bool striped, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const TSettings &m_settings;
    bool m_striped;
};

} // namespace hanapot
