// Where the X server's pointer is now; kept apart because Xlib's macros clash with test headers.
#pragma once

#include <QPoint>

/// (-1, -1) when no display opens.
QPoint x_pointer_position();
