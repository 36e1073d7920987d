#pragma once

#include <QStyledItemDelegate>

namespace hanapot {

struct TSettings;

// Draws the rows of the main window's lists and genre boxes: 16-pixel rows, striped by the
// row's index in the list (so the stripes do not move when the list scrolls), the selection in
// the user's colour, the text 2 pixels in from the row's corner.
class ListRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 16;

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
