#pragma once

#include "core/colorconv.h"

#include <QColor>
#include <QPalette>

namespace hanapot {

// The screen colour of a stored colour value. Plain colours are $00BBGGRR; a value whose top
// byte is $80 or $FF names a system colour by its low byte, which the desktop's palette supplies.
QColor toQColor(TColor color, const QPalette &palette);

// The stored value of a colour picked by the user (always a plain colour).
TColor fromQColor(const QColor &color);

// How much lighter the lighter of two colours is, from 1 (the same) to 21 (black and white),
// by their relative luminance in sRGB.
double contrastRatio(const QColor &a, const QColor &b);

// Text reads on a background from this contrast on.
inline constexpr double ReadableContrast = 4.5;

// `preferred` where it reads on `background`; otherwise black or white, whichever reads better
// (one of them always does). The list colours are the user's, the text colour the desktop's
// theme: a dark theme's light text must not land on a light row.
QColor readableTextColor(const QColor &background, const QColor &preferred);

} // namespace hanapot
