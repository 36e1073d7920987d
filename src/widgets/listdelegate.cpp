/*
 * ListRowDelegate paints each row itself. It picks the background from the settings (stripes and
 * selection colour) or from the palette, then makes the theme's text colour readable against that
 * background. It draws a single line of text 2 pixels in from the row's corner, and a dotted
 * rectangle on the selected row that has focus. sizeHint and the static rowHeight give every row
 * the same height from the list font. ItemListView uses the same height to count visible and
 * scrollable rows.
 */
#include "listdelegate.h"

#include "colors.h"
#include "core/settings.h"
#include "programfont.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace hanapot {

ListRowDelegate::ListRowDelegate(const TSettings &settings, bool striped, QObject *parent)
    : QStyledItemDelegate(parent), m_settings(settings), m_striped(striped)
{
}

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const QPalette &palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // This setting switches between the user's colours and the palette's. Stripes also need
    // m_striped.
    const bool userColors = m_settings.listColorListBgColor;
    QColor text = palette.color(QPalette::Text);
    QColor background = palette.color(QPalette::Base);
    if (userColors && m_striped) {
        // Row 1, 3, 5 ... (index 0, 2, 4 ...) take the "odd" colour.
        background = toQColor(index.row() % 2 == 0 ? m_settings.listColorOddNumColor
                                                   : m_settings.listColorEvenNumColor,
                              palette);
    }
    if (selected) {
        text = palette.color(QPalette::HighlightedText);
        // A selected row uses the user's selection colour when user colours are on, otherwise the
        // palette's Highlight.
        background = userColors ? toQColor(m_settings.listColorSelectColor, palette)
                                : palette.color(QPalette::Highlight);
    }
    // The row colours are the user's and the text colour the theme's: a dark theme's light text
    // would vanish on the light stripes.
    text = readableTextColor(background, text);
    // Saving and restoring keeps this row's pen and font from leaking into whatever the painter
    // draws next.
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(text);
    // Whatever the window's face, a row shows what a use pastes.
    painter->setFont(listFont(option.font));
    const QRect textRect = option.rect.adjusted(2, 2, 0, 0);
    const QString shown = index.data(Qt::DisplayRole).toString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    if (option.state.testFlag(QStyle::State_HasFocus) && selected) {
        QPen focus(text, 1, Qt::DotLine);
        painter->setPen(focus);
        // Shrinking by one pixel keeps the 1-pixel dotted rectangle inside option.rect.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width comes from the base class; only the height is replaced.
    size.setHeight(rowHeight(option.font));
    return size;
}

int ListRowDelegate::rowHeight(const QFont &font)
{
    // For example, a font 12 pixels high gives 14, which is raised to 16, while one 18 pixels high
    // gives 20.
    return std::max(RowHeight, QFontMetrics(listFont(font)).height() + 2);
}

} // namespace hanapot
