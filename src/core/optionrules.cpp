/*
 * Converts stored option values to and from the positions of the options dialog's sliders and
 * number box, builds their labels, lists which check boxes enable which controls, and decides when
 * OK asks first. Each function is a pure calculation; the only state is the rule list, built on
 * first use.
 */
#include "optionrules.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::options {

int historyStep(bool heldLong)
{
    return heldLong ? 10 : 1;
}

int stepHistoryMax(int value, int steps, bool heldLong)
{
    // Computed in 64 bits so that a large step count cannot overflow before the clamp; 195 plus
    // one held step gives 205, kept at 200.
    const qint64 next = qint64(value) + qint64(steps) * historyStep(heldLong);
    return static_cast<int>(std::clamp<qint64>(next, HistoryMaxMin, HistoryMaxMax));
}

int divideRoundingHalfToEven(qint64 numerator, int denominator)
{
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    // C++ division truncates toward zero, so a negative remainder is moved up: -150 / 100 gives
    // quotient -2 and remainder 50, which then stays at the even -2.
    if (remainder < 0) { // floor division
        remainder += denominator;
        --quotient;
    }
    const qint64 twice = 2 * remainder;
    // Twice the remainder against the divisor decides: 250 / 100 stays 2, 350 / 100 becomes 4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(std::clamp<qint64>(quotient, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

int intervalPosition(int milliseconds)
{
    // 1250 ms gives position 12, the half going to the even neighbour; 0 ms is clamped up to 1.
    return std::clamp(divideRoundingHalfToEven(milliseconds, 100), IntervalMin, IntervalMax);
}

int intervalMilliseconds(int position)
{
    return position * 100;
}

int autoClosePosition(int milliseconds)
{
    return std::clamp(divideRoundingHalfToEven(milliseconds, 1000), AutoCloseMin, AutoCloseMax);
}

int autoCloseMilliseconds(int position)
{
    return position * 1000;
}

QString intervalLabel(int position)
{
    return u"待ち時間 ["_s + QString::number(intervalMilliseconds(position)) + u"ミリ秒]"_s;
}

QString autoCloseLabel(int position)
{
    return u"待ち時間 ["_s + QString::number(position) + u"秒]"_s;
}

QString opacityLabel(int position)
{
    return u"透明度 ["_s + QString::number(position) + u"]"_s;
}

const QList<EnablingRule> &enablingRules()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QList<EnablingRule> rules{
        {u"cbOption3"_s,
         {u"Label1"_s, u"Label2"_s, u"TrackBarInterval"_s, u"cbOption6"_s, u"cbPasteKey"_s}},
        {u"cbOption4"_s, {u"pnlKisuu"_s, u"pnlGusuu"_s, u"pnlSelect"_s}},
        {u"cbOption5"_s, {u"cbOption16"_s, u"cbOption17"_s, u"cbOption18"_s}},
        {u"cbOption9"_s, {u"Label3"_s, u"TrackBarPerfectAutoHide"_s}},
        {u"cbOption14"_s,
         {u"cbOption14Main"_s, u"cbOption14Mini"_s, u"Label7"_s, u"Label13"_s, u"Label14"_s,
          u"TrackBarAlphaBlendValue"_s}},
    };
    return rules;
}

bool asksAboutHistory(int newMaximum, int currentMaximum)
{
    return newMaximum < currentMaximum;
}

QString historyQuestion()
{
    return u"現在より少ない履歴数に設定しようとしています。\r\n\r\n"
           u"一部の履歴が消える可能性がありますが、よろしいですか？"_s;
}

int historyLinesToDrop(int count, int newMaximum)
{
    // A negative maximum counts as 0: 30 lines with maximum 20 drop 10, with maximum -5 all 30.
    return std::max(0, count - std::max(0, newMaximum));
}

bool asksAboutTranslucency(bool translucency, int opacity, bool mainWindow, bool miniWindow)
{
    return translucency && opacity < OpacityWarning && (mainWindow || miniWindow);
}

QString translucencyQuestion()
{
    return u"設定された透明度ではウィンドウが見えにくくなります。\r\n\r\nよろしいですか？"_s;
}

} // namespace hanapot::options
