/*
 * Checks how the list delegate paints rows and text. Each test fills a TItemList, shows it in a
 * QListView with a ListRowDelegate built from TSettings, grabs the viewport, and reads pixels
 * back. It checks three things: row colours from the user's settings or the palette, text contrast
 * against the row as painted, and row height that grows with the desktop font. Colour conversion
 * to and from the stored TColor form and the drawing of a backslash in the program font are
 * checked directly, without a view.
 */
#include "core/itemlist.h"
#include "core/settings.h"
#include "widgets/colors.h"
#include "widgets/listdelegate.h"
#include "widgets/programfont.h"

#include <QApplication>
#include <QFontInfo>
#include <QListView>
#include <QPainter>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TSettings;

class TestListDelegate final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowColours_data();
    void rowColours();
    void systemColoursComeFromThePalette();
    void textReadsOnThePaintedRow_data();
    void textReadsOnThePaintedRow();
    void rowsFollowTheDesktopFont();
    void backslashIsDrawnAsABackslash();
};

namespace {

// Resolves a stored colour against a default palette, so a plain RGB value gives the same QColor
// whatever the theme.
QColor rgb(hanapot::TColor c)
{
    return hanapot::toQColor(c, QPalette());
}

// A dark theme: light text on dark windows.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return dark;
}

} // namespace

void TestListDelegate::rowColours_data()
{
    QTest::addColumn<bool>("userColors");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<QColor>>("expected");

    const QPalette palette = QApplication::palette();
    // With user colours on, rows with index 0, 2 and 4 get this colour and rows 1 and 3 get the
    // palette's Base, unless the row is selected.
    const QColor odd(0xDF, 0xE4, 0xFF);
    const QColor even = palette.color(QPalette::Base);
    const QColor select(0x00, 0x5A, 0xF2);
    QTest::newRow("stripes by index, selection in the user's colour")
        << true << 2 << QList<QColor>{odd, even, select, even, odd};
    const QColor window = palette.color(QPalette::Base);
    QTest::newRow("plain rows, system highlight")
        << false << 1
        << QList<QColor>{window, palette.color(QPalette::Highlight), window, window, window};
}

void TestListDelegate::rowColours()
{
    QFETCH(bool, userColors);
    QFETCH(int, selected);
    QFETCH(QList<QColor>, expected);

    TSettings settings;
    settings.listColorListBgColor = userColors;
    hanapot::TItemList list;
    list.setContent({{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, hanapot::TextEncoding::Cp932});
    QListView view;
    view.setModel(&list);
    view.setItemDelegate(new hanapot::ListRowDelegate(settings, true, &view));
    // Leaves room for exactly five rows plus the frame above and below, so no row is cut off or
    // followed by empty space.
    view.resize(120, 5 * hanapot::ListRowDelegate::rowHeight(view.font()) + 2 * view.frameWidth());
    view.setCurrentIndex(list.index(selected));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The viewport is grabbed rather than the view, so pixel coordinates match visualRect without
    // the frame offset.
    const QImage image = view.viewport()->grab().toImage();
    for (int row = 0; row < expected.size(); ++row) {
        // Sample the right end of the row, clear of the text.
        const QColor actual =
            image.pixelColor(image.width() - 3, view.visualRect(list.index(row)).center().y());
        QVERIFY2(actual == expected.at(row), qPrintable(u"row %1: %2 instead of %3"_s.arg(row).arg(
                                                 actual.name(), expected.at(row).name())));
    }
}

void TestListDelegate::systemColoursComeFromThePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::yellow);
    palette.setColor(QPalette::Highlight, Qt::darkGreen);
    QCOMPARE(hanapot::toQColor(0x80000005, palette), QColor(Qt::yellow));    // $80 form of clWindow
    QCOMPARE(hanapot::toQColor(0xFF000005, palette), QColor(Qt::yellow));    // clWindow
    QCOMPARE(hanapot::toQColor(0xFF00000D, palette), QColor(Qt::darkGreen)); // clHighlight
    // A plain value keeps red in the low byte and blue in the third, as 0x00BBGGRR: 0x000000FF is
    // red, and blue converts back to 0x00FF0000.
    QCOMPARE(rgb(0x000000FF), QColor(Qt::red));
    QCOMPARE(hanapot::fromQColor(QColor(Qt::blue)), 0x00FF0000u);
}

// Whatever the theme gives the text, it is drawn in a colour that reads on the row's background
// as painted: the user's stripes and selection colour, or the theme's own.
void TestListDelegate::textReadsOnThePaintedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<hanapot::TColor>("selectColor");
    // The light case stands in for a user colour on which the dark theme's light text would not
    // read, so the delegate has to choose a different text colour.
    const hanapot::TColor defaultSelect = TSettings{}.listColorSelectColor;
    QTest::newRow("odd row, lavender") << 0 << defaultSelect;
    QTest::newRow("even row, the window colour") << 1 << defaultSelect;
    QTest::newRow("selected row") << 2 << defaultSelect;
    QTest::newRow("selected row in a light colour") << 2 << hanapot::TColor{0x00C0FFFF};
}

void TestListDelegate::textReadsOnThePaintedRow()
{
    QFETCH(int, row);
    QFETCH(hanapot::TColor, selectColor);

    TSettings settings;
    settings.listColorSelectColor = selectColor;
    hanapot::TItemList list;
    // Full blocks: their inside is drawn in the text colour itself, with no smoothing.
    const QString block = u"\u2588\u2588\u2588\u2588"_s;
    list.setContent({{block, block, block}, hanapot::TextEncoding::Cp932});
    QListView view;
    view.setPalette(darkPalette());
    view.setModel(&list);
    view.setItemDelegate(new hanapot::ListRowDelegate(settings, true, &view));
    view.resize(160, 120);
    view.setCurrentIndex(list.index(2));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QImage image = view.viewport()->grab().toImage();
    const QRect rect = view.visualRect(list.index(row));
    // The background is sampled near the right end of the row, past the text.
    const QColor background = image.pixelColor(rect.right() - 2, rect.center().y());
    // A colour against itself has a ratio of 1, so this is the floor; only the strongest contrast
    // in the text area has to reach ReadableContrast.
    double best = 1;
    for (int x = rect.left(); x < rect.left() + 60; ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            best = std::max(best, hanapot::contrastRatio(image.pixelColor(x, y), background));
    }
    QVERIFY2(best >= hanapot::ReadableContrast,
             qPrintable(u"%1 on %2"_s.arg(best).arg(background.name())));
}

// A larger desktop font makes the lists' text and rows larger with it.
void TestListDelegate::rowsFollowTheDesktopFont()
{
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(20);
    QApplication::setFont(large);
    // The font is taken while the application font is 20 pixels, and the application font is
    // restored before the checks. The 20 pixels must therefore be held in the returned font
    // itself.
    const QFont font = hanapot::programFont();
    QApplication::setFont(desktop);
    QCOMPARE(QFontInfo(font).pixelSize(), 20);

    TSettings settings;
    hanapot::TItemList list;
    list.setContent({{u"(ﾟДﾟ)"_s, u"k2"_s}, hanapot::TextEncoding::Cp932});
    QListView view;
    view.setFont(font);
    view.setModel(&list);
    view.setItemDelegate(new hanapot::ListRowDelegate(settings, true, &view));
    view.resize(160, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int row = view.visualRect(list.index(0)).height();
    // Each row must be at least two pixels taller than the font's line height.
    QVERIFY2(row >= QFontMetrics(font).height() + 2, qPrintable(QString::number(row)));
    // The second row starts exactly where the first one ends, so there is no gap or overlap
    // between rows.
    QCOMPARE(view.visualRect(list.index(1)).top(), row);
}

// The lists show what a use pastes: ¯\_(ツ)_/¯, not ¯¥_(ツ)_/¯ as the Japanese Gothic faces
// draw it. A backslash falls from the top left to the bottom right; a yen sign stands upright.
void TestListDelegate::backslashIsDrawnAsABackslash()
{
    QFont font = hanapot::programFont();
    // A 64-pixel glyph centred in a 96-pixel image leaves enough ink for the mean columns to be
    // compared reliably.
    font.setPixelSize(64);
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, u"\\"_s);
    }
    // The ink's mean column in the upper and in the lower half of what is drawn.
    int top = image.height();
    // top starts below the image and bottom above it, so an image with no dark pixel fails the
    // check below.
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink when its grey level is under half, which ignores the light
            // edges from smoothing.
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY(bottom > top);
    const int middle = (top + bottom) / 2;
    const auto meanColumn = [&image](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = from; y <= to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    sum += x;
                    ++count;
                }
            }
        }
        // A half with no ink gives column 0 rather than dividing by zero.
        return count > 0 ? sum / count : 0.0;
    };
    const double upper = meanColumn(top, middle);
    const double lower = meanColumn(middle + 1, bottom);
    // The lower half's ink must lie to the right of the upper half's by more than an eighth of the
    // ink's height. For ink from row 10 to row 74, that is more than 8 columns. An upright yen
    // sign gives a difference near 0.
    QVERIFY2(lower - upper > (bottom - top) / 8.0,
             qPrintable(u"%1 over %2 (%3)"_s.arg(upper).arg(lower).arg(QFontInfo(font).family())));
}

QTEST_MAIN(TestListDelegate)
#include "tst_listdelegate.moc"
