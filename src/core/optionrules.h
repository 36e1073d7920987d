#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hanapot::options {

// The sliders' ranges.
constexpr int IntervalMin = 1; // TrackBarInterval, in steps of 100 ms
constexpr int IntervalMax = 50;
constexpr int AutoCloseMin = 1; // TrackBarPerfectAutoHide, in seconds
constexpr int AutoCloseMax = 10;
constexpr int OpacityMin = 0; // TrackBarAlphaBlendValue, in percent
constexpr int OpacityMax = 100;
// Below this opacity a translucent window is hard to see: OK asks first.
constexpr int OpacityWarning = 20;

// The history maximum's number box and its arrows: a press steps by 1; once the arrow has been
// held for IncDelay ms the step becomes 10, until the button is released.
constexpr int HistoryMaxMin = 1;
constexpr int HistoryMaxMax = 200;
constexpr int IncDelay = 1500;
int historyStep(bool heldLong);
// The number box's value after one step from `value`, kept within HistoryMaxMin..HistoryMaxMax.
int stepHistoryMax(int value, int steps, bool heldLong);

// `numerator` / `denominator` rounded to the nearest integer, a half to the even neighbour.
// `denominator` is positive.
int divideRoundingHalfToEven(qint64 numerator, int denominator);

// AutoPaste.Interval (ms) as the slider position: ms / 100 rounded, clamped to 1..50.
int intervalPosition(int milliseconds);
int intervalMilliseconds(int position);
// MiniWindow.FormHide (ms) as the slider position: ms / 1000 rounded, clamped to 1..10.
int autoClosePosition(int milliseconds);
int autoCloseMilliseconds(int position);

// The labels beside the sliders.
QString intervalLabel(int position);  // Label1
QString autoCloseLabel(int position); // Label3
QString opacityLabel(int position);   // Label13

// Which controls a check box enables while it is ticked (by object name). Disabled controls keep
// their values.
struct EnablingRule final {
    QString checkBox;
    QStringList controls;
};
const QList<EnablingRule> &enablingRules();

// OK's history check: a smaller maximum than the current one is asked about first.
bool asksAboutHistory(int newMaximum, int currentMaximum);
QString historyQuestion();
// How many lines come off the end of a history of `count` lines for the new maximum.
int historyLinesToDrop(int count, int newMaximum);

// OK's translucency check: a translucent window below OpacityWarning is asked about first.
bool asksAboutTranslucency(bool translucency, int opacity, bool mainWindow, bool miniWindow);
QString translucencyQuestion();

} // namespace hanapot::options
