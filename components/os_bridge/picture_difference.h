// Where two 4:2:0 pictures of one size differ, in macroblock-aligned rectangles: how the
// operator finds what a decoded frame changed without converting the whole picture.
#pragma once

#include <QRect>
#include <QVector>

#include "components/os_bridge/display_scaler.h"

namespace os_bridge {

/// The side of the blocks differences are reported in: an H.264 macroblock.
inline constexpr int DIFFERENCE_BLOCK = 16;

/// The rectangles, inside the pictures and DIFFERENCE_BLOCK-aligned (except at the picture's
/// edges), that cover every pixel where after differs from before: one per run of block rows
/// whose differences span the same columns, top to bottom. Empty when the pictures are equal.
/// Both must have the same size.
QVector<QRect> changed_blocks(const I420Planes &before, const I420Planes &after);

} // namespace os_bridge
