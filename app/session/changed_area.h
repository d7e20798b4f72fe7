// changed_area - the part of a screen picture that differs from the picture shown before it,
// so the canvas repaints (and the windowing system copies) only that part.
#pragma once

#include <QImage>
#include <QRect>

namespace changed_area {

/// The smallest rectangle holding every pixel of next that differs from previous; a null
/// rectangle when the two cannot be compared (sizes or formats differ, either is null), which
/// means the whole picture. Pictures with no difference also give a null rectangle.
QRect between(const QImage &previous, const QImage &next);

} // namespace changed_area
