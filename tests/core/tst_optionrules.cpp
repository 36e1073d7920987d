// The options dialog's rules: the sliders' conversions, their labels, the enabling table, OK's
// questions and the history number box's arrows.
#include "core/optionrules.h"

#include <QSet>
#include <QTest>
#include <limits>

using namespace Qt::Literals::StringLiterals;
namespace options = hanapot::options;

// Each _data slot below fills a table, and QtTest runs the slot of the same name once per row,
// fetching that row's columns with QFETCH.
class TestOptionRules final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void halvesGoToTheEvenNeighbour_data();
    void halvesGoToTheEvenNeighbour();
    void sliderPositions_data();
    void sliderPositions();
    void labels();
    void enablingTable();
    void historyQuestion_data();
    void historyQuestion();
    void translucencyQuestion_data();
    void translucencyQuestion();
    void historyArrows_data();
    void historyArrows();
};

// The rows fix rounding half to even: 150/100 is 1.5 and becomes 2, 250/100 is 2.5 and also
// becomes 2, and 350/100 becomes 4. Any other remainder goes to the nearest whole number (149
// gives 1, 151 gives 2). Negative numerators mirror the positive ones, so -250/100 gives -2.
void TestOptionRules::halvesGoToTheEvenNeighbour_data()
{
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("quotient");

    QTest::newRow("150/100 up to 2") << qint64(150) << 100 << 2;
    QTest::newRow("250/100 down to 2") << qint64(250) << 100 << 2;
    QTest::newRow("350/100 up to 4") << qint64(350) << 100 << 4;
    QTest::newRow("50/100 down to 0") << qint64(50) << 100 << 0;
    QTest::newRow("149 down") << qint64(149) << 100 << 1;
    QTest::newRow("151 up") << qint64(151) << 100 << 2;
    QTest::newRow("exact") << qint64(4000) << 1000 << 4;
    QTest::newRow("2500/1000 to 2") << qint64(2500) << 1000 << 2;
    QTest::newRow("3500/1000 to 4") << qint64(3500) << 1000 << 4;
    QTest::newRow("-150 to -2") << qint64(-150) << 100 << -2;
    QTest::newRow("-250 to -2") << qint64(-250) << 100 << -2;
    QTest::newRow("-149 to -1") << qint64(-149) << 100 << -1;
    // A qint64 numerator at the top of int, divided by 1, must come back unchanged as an int.
    QTest::newRow("int max") << qint64(std::numeric_limits<int>::max()) << 1
                             << std::numeric_limits<int>::max();
}

void TestOptionRules::halvesGoToTheEvenNeighbour()
{
    QFETCH(qint64, numerator);
    QFETCH(int, denominator);
    QFETCH(int, quotient);
    QCOMPARE(options::divideRoundingHalfToEven(numerator, denominator), quotient);
}

// Each row gives a stored millisecond value, the slider position it maps to, and the milliseconds
// that position maps back to. Interval positions are 100 ms apart over 1..50, and auto-close
// positions are 1000 ms apart over 1..10. Rounding is half to even: 250 ms is 2.5, which gives
// position 2 and then 200, so a stored value need not survive the round trip. Anything below the
// range, including 0, 49, negatives and int min, clamps to position 1. Anything above it,
// including int max, clamps to the top position.
void TestOptionRules::sliderPositions_data()
{
    QTest::addColumn<bool>("interval"); // else the auto-close delay
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("storedAgain");

    QTest::newRow("interval 150 → 200") << true << 150 << 2 << 200;
    QTest::newRow("interval 250 → 200") << true << 250 << 2 << 200;
    QTest::newRow("interval default 100") << true << 100 << 1 << 100;
    QTest::newRow("interval 0 clamps to 1") << true << 0 << 1 << 100;
    QTest::newRow("interval 49 clamps to 1") << true << 49 << 1 << 100;
    QTest::newRow("interval negative") << true << -500 << 1 << 100;
    QTest::newRow("interval 5000") << true << 5000 << 50 << 5000;
    QTest::newRow("interval 5050 → 5000") << true << 5050 << 50 << 5000;
    QTest::newRow("interval huge") << true << std::numeric_limits<int>::max() << 50 << 5000;
    QTest::newRow("auto-close default 3000") << false << 3000 << 3 << 3000;
    QTest::newRow("auto-close 2500 → 2000") << false << 2500 << 2 << 2000;
    QTest::newRow("auto-close 3500 → 4000") << false << 3500 << 4 << 4000;
    QTest::newRow("auto-close 0 clamps to 1") << false << 0 << 1 << 1000;
    QTest::newRow("auto-close 60000 clamps to 10") << false << 60000 << 10 << 10000;
    QTest::newRow("auto-close int min") << false << std::numeric_limits<int>::min() << 1 << 1000;
}

// The reverse conversion is given the expected position, not the computed one, so each direction
// is checked on its own.
void TestOptionRules::sliderPositions()
{
    QFETCH(bool, interval);
    QFETCH(int, milliseconds);
    QFETCH(int, position);
    QFETCH(int, storedAgain);
    if (interval) {
        QCOMPARE(options::intervalPosition(milliseconds), position);
        QCOMPARE(options::intervalMilliseconds(position), storedAgain);
    } else {
        QCOMPARE(options::autoClosePosition(milliseconds), position);
        QCOMPARE(options::autoCloseMilliseconds(position), storedAgain);
    }
}

// The label functions take slider positions, not milliseconds. Interval position 2 shows 200 and
// position 50 shows 5000. Auto-close position 3 shows 3 seconds. The opacity label shows its
// argument as it is.
void TestOptionRules::labels()
{
    QCOMPARE(options::intervalLabel(2), u"待ち時間 [200ミリ秒]"_s);
    QCOMPARE(options::intervalLabel(50), u"待ち時間 [5000ミリ秒]"_s);
    QCOMPARE(options::autoCloseLabel(3), u"待ち時間 [3秒]"_s);
    QCOMPARE(options::opacityLabel(0), u"透明度 [0]"_s);
    QCOMPARE(options::opacityLabel(60), u"透明度 [60]"_s);
}

// Every control is enabled by exactly one check box, and no check box enables itself or another
// switch of the table.
void TestOptionRules::enablingTable()
{
    // The check box of each rule is collected in table order, so the comparison below fixes both
    // which five switches exist and their order.
    const QList<options::EnablingRule> &rules = options::enablingRules();
    QStringList switches;
    QStringList controlled;
    for (const options::EnablingRule &rule : rules) {
        switches.append(rule.checkBox);
        controlled.append(rule.controls);
    }
    QCOMPARE(switches, (QStringList{u"cbOption3"_s, u"cbOption4"_s, u"cbOption5"_s, u"cbOption9"_s,
                                    u"cbOption14"_s}));
    // A QSet drops repeats, so equal sizes mean no control name appears twice, whether across
    // different rules or within a single rule.
    QCOMPARE(controlled.size(), QSet<QString>(controlled.cbegin(), controlled.cend()).size());
    // If a switch appeared in any controls list, one check box would enable or disable another
    // switch, or itself.
    for (const QString &name : switches)
        QVERIFY2(!controlled.contains(name), qPrintable(name));
    // The first rule belongs to cbOption3, and its controls must appear exactly in this order.
    QCOMPARE(rules.at(0).controls, (QStringList{u"Label1"_s, u"Label2"_s, u"TrackBarInterval"_s,
                                                u"cbOption6"_s, u"cbPasteKey"_s}));
    // Index 4 is the rule for cbOption14, the fifth switch in the order fixed above. It must not
    // list itself, and it must enable the opacity track bar.
    QVERIFY(!rules.at(4).controls.contains(u"cbOption14"_s));
    QVERIFY(rules.at(4).controls.contains(u"TrackBarAlphaBlendValue"_s));
}

// The question is asked only when the new maximum is below the current one. It is asked even when
// no line would go, as with 5 lines against a new maximum of 10. The dropped count is lines minus
// the new maximum, floored at 0: 30 lines cut to 10 drop 20, and exactly 10 lines drop none.
void TestOptionRules::historyQuestion_data()
{
    QTest::addColumn<int>("newMaximum");
    QTest::addColumn<int>("currentMaximum");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("dropped");

    QTest::newRow("50 → 10, 30 lines") << 10 << 50 << 30 << true << 20;
    QTest::newRow("50 → 10, 5 lines") << 10 << 50 << 5 << true << 0;
    QTest::newRow("50 → 10, exactly 10") << 10 << 50 << 10 << true << 0;
    QTest::newRow("50 → 49") << 49 << 50 << 50 << true << 1;
    QTest::newRow("unchanged") << 50 << 50 << 50 << false << 0;
    QTest::newRow("raised") << 200 << 50 << 30 << false << 0;
    QTest::newRow("to 1, empty history") << 1 << 50 << 0 << true << 0;
}

void TestOptionRules::historyQuestion()
{
    QFETCH(int, newMaximum);
    QFETCH(int, currentMaximum);
    QFETCH(int, lines);
    QFETCH(bool, asks);
    QFETCH(int, dropped);
    QCOMPARE(options::asksAboutHistory(newMaximum, currentMaximum), asks);
    // The drop count is checked only on rows that ask. The unchanged and raised rows carry 0
    // without it being checked.
    if (asks)
        QCOMPARE(options::historyLinesToDrop(lines, newMaximum), dropped);
    // The question text is fixed and is checked on every row, with CRLF pairs between its parts.
    QCOMPARE(options::historyQuestion(),
             u"現在より少ない履歴数に設定しようとしています。\r\n\r\n"
             u"一部の履歴が消える可能性がありますが、よろしいですか？"_s);
}

// The question is asked only when translucency is on, opacity is below 20, and at least one of the
// two windows uses it. Opacity 19 asks and 20 does not. With both window flags off, or
// translucency switched off, nothing is asked whatever the opacity.
void TestOptionRules::translucencyQuestion_data()
{
    QTest::addColumn<bool>("translucency");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<bool>("miniWindow");
    QTest::addColumn<bool>("asks");

    QTest::newRow("10, main") << true << 10 << true << false << true;
    QTest::newRow("10, mini") << true << 10 << false << true << true;
    QTest::newRow("0, both") << true << 0 << true << true << true;
    QTest::newRow("19, main") << true << 19 << true << false << true;
    QTest::newRow("20 is enough") << true << 20 << true << true << false;
    QTest::newRow("10, no window") << true << 10 << false << false << false;
    QTest::newRow("10, switched off") << false << 10 << true << true << false;
}

void TestOptionRules::translucencyQuestion()
{
    QFETCH(bool, translucency);
    QFETCH(int, opacity);
    QFETCH(bool, mainWindow);
    QFETCH(bool, miniWindow);
    QFETCH(bool, asks);
    QCOMPARE(options::asksAboutTranslucency(translucency, opacity, mainWindow, miniWindow), asks);
    QCOMPARE(options::translucencyQuestion(),
             u"設定された透明度ではウィンドウが見えにくくなります。\r\n\r\nよろしいですか？"_s);
}

// One arrow step moves the value by 1, or by 10 when the arrow is held long. The result is clamped
// to 1..200, so 195 held up gives 200, not 205, and 5 held down gives 1.
void TestOptionRules::historyArrows_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("heldLong");
    QTest::addColumn<int>("result");

    QTest::newRow("up by 1") << 50 << 1 << false << 51;
    QTest::newRow("down by 1") << 50 << -1 << false << 49;
    QTest::newRow("held: up by 10") << 50 << 1 << true << 60;
    QTest::newRow("held: down by 10") << 50 << -1 << true << 40;
    QTest::newRow("held: stops at 200") << 195 << 1 << true << 200;
    QTest::newRow("held: stops at 1") << 5 << -1 << true << 1;
    QTest::newRow("stays at 200") << 200 << 1 << false << 200;
    QTest::newRow("stays at 1") << 1 << -1 << false << 1;
}

void TestOptionRules::historyArrows()
{
    QFETCH(int, value);
    QFETCH(int, steps);
    QFETCH(bool, heldLong);
    QFETCH(int, result);
    QCOMPARE(options::stepHistoryMax(value, steps, heldLong), result);
}

QTEST_GUILESS_MAIN(TestOptionRules)
#include "tst_optionrules.moc"
