#include "tests/e2e/e2e_pattern.h"

namespace e2e_pattern {

QRgb cell_color(int column, int row)
{
    static const QRgb colors[ROWS][COLUMNS] = {
        {qRgb(200, 40, 40), qRgb(40, 180, 60), qRgb(40, 60, 200), qRgb(230, 210, 40)},
        {qRgb(40, 190, 200), qRgb(190, 50, 170), qRgb(240, 140, 30), qRgb(128, 128, 128)},
        {qRgb(30, 30, 30), qRgb(235, 235, 235), qRgb(120, 70, 30), qRgb(90, 40, 140)},
    };
    return colors[row % ROWS][column % COLUMNS];
}

QRect cell_rect(const QSize &screen, int column, int row)
{
    const int w = screen.width() / COLUMNS;
    const int h = screen.height() / ROWS;
    return {column * w, row * h, w, h};
}

} // namespace e2e_pattern
