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

} // namespace hanapot
