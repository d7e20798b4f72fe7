// pattern_check - whether a decoded remote screen shows the end-to-end test pattern.
#pragma once

#include <QImage>
#include <QString>

#include "components/os_bridge.h"

namespace pattern_check {

/// Largest difference per colour channel between a cell's colour and the mean of the decoded
/// pixels in the middle of that cell.
inline constexpr int TOLERANCE = 40;

/// Empty when every cell of the pattern is within TOLERANCE in the picture, which shows a
/// screen of remote_width x remote_height scaled to its own size; else the first cell that
/// is not, with the colours seen and expected.
QString mismatch(const os_bridge::DecodedImage &image, int remote_width, int remote_height);
/// The same for a picture as the operator's canvas holds it.
QString mismatch(const QImage &image, int remote_width, int remote_height);

} // namespace pattern_check
