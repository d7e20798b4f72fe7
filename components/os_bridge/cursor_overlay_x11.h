// Draws the X server's current mouse cursor (from XFixes) into a captured picture.
#pragma once

#include <cstdint>

#include "components/os_bridge.h"
#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

/// Whether the server can hand out the cursor image.
bool cursor_overlay_available(X11Connection &x);

/// Blends the cursor into the BGRX picture of monitor, if the cursor lies over it.
void draw_cursor(X11Connection &x, const MonitorInfo &monitor, std::uint8_t *bgrx, int stride);

} // namespace os_bridge
