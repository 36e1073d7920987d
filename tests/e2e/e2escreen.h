#pragma once

// What the tests see on the screen. Needs a QGuiApplication on the test's display (QTEST_MAIN
// and Qt6::Gui).

#include "e2e/e2esupport.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <optional>

namespace hanapot::e2e {

// The colour the program draws its selected list row in, by default.
inline const QColor SelectedRowColor{0x00, 0x5A, 0xF2};

// The top-left corner, in root coordinates, of the first pixel of `color` in the window, scanning
// row by row: for a list, the selected row's top-left corner.
inline std::optional<QPoint> firstPixelOf(WId window, const QColor &color = SelectedRowColor)
{
    const QRect at = geometry(window);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return at.topLeft() + QPoint(x, y);
        }
    }
    return std::nullopt;
}

} // namespace hanapot::e2e
