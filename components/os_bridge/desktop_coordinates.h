// Pointer coordinates on Windows' virtual desktop: the rectangle around every monitor, in
// physical pixels, whose origin lies left of or above the primary monitor when another monitor
// is there (so it may be negative). Plain arithmetic, built and tested on every platform.
#pragma once

#include <QPoint>

#include "components/os_bridge.h"

namespace os_bridge {

/// The virtual desktop, as GetSystemMetrics gives it.
struct DesktopRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The desktop pixel meant by a point relative to monitor: clamped into the monitor, then into
/// the desktop (a monitor list a moment old may reach past it).
QPoint desktop_point(const MonitorInfo &monitor, int x, int y, const DesktopRect &desktop);

/// SendInput's absolute coordinates (0 to 65535 across the virtual desktop) for a desktop pixel.
/// They aim at the pixel's centre, so the system's scaling back lands on that very pixel
/// whether it rounds or truncates.
QPoint normalised_point(const QPoint &pixel, const DesktopRect &desktop);

} // namespace os_bridge
