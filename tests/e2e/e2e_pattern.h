// e2e_pattern - the picture the host's screen shows during the end-to-end run: a grid of flat
// colour cells, big enough that scaling and lossy coding leave each cell's middle intact.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

namespace e2e_pattern {

inline constexpr int COLUMNS = 4;
inline constexpr int ROWS = 3;

/// The colour of cell (column, row); every cell differs from its neighbours in every channel
/// by far more than a codec changes a flat area.
QRgb cell_color(int column, int row);
/// The cell's rectangle on a screen of the given size.
QRect cell_rect(const QSize &screen, int column, int row);

} // namespace e2e_pattern
