#include "core/itemlist.h"
#include "core/settings.h"
#include "widgets/colors.h"
#include "widgets/listdelegate.h"

#include <QApplication>
#include <QListView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TSettings;

class TestListDelegate final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowColours_data();
    void rowColours();
    void systemColoursComeFromThePalette();
};

namespace {

QColor rgb(hanapot::TColor c)
{
    return hanapot::toQColor(c, QPalette());
}

} // namespace

void TestListDelegate::rowColours_data()
{
    QTest::addColumn<bool>("userColors");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<QColor>>("expected");

    const QPalette palette = QApplication::palette();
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
    view.resize(120, 5 * hanapot::ListRowDelegate::RowHeight + 2 * view.frameWidth());
    view.setCurrentIndex(list.index(selected));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QImage image = view.viewport()->grab().toImage();
    for (int row = 0; row < expected.size(); ++row) {
        // Sample the right end of the row, clear of the text.
        const QColor actual = image.pixelColor(image.width() - 3, row * 16 + 8);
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
    QCOMPARE(rgb(0x000000FF), QColor(Qt::red));
    QCOMPARE(hanapot::fromQColor(QColor(Qt::blue)), 0x00FF0000u);
}

QTEST_MAIN(TestListDelegate)
#include "tst_listdelegate.moc"
