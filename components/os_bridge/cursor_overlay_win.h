// CursorOverlay - reads the mouse cursor of the Windows desktop and draws it into captured
// pictures: neither GDI copies nor desktop duplication's images carry it.
#pragma once

#include <windows.h>

#include "components/os_bridge.h"
#include "components/os_bridge/dib_surface_win.h"
#include "components/os_bridge/dirty_region.h"

namespace os_bridge {

class CursorOverlay
{
public:
    /// Whether the cursor moved, changed its shape or was shown or hidden since the last call.
    bool changed();
    /// Draws the cursor into surface, which shows monitor; returns the rectangle it covers in
    /// the surface (empty when it is hidden or off the monitor).
    PixelRect draw(const MonitorInfo &monitor, DibSurface &surface);

private:
    struct Sample
    {
        bool visible = false;
        POINT position{};
        HCURSOR shape = nullptr;
    };

    static Sample _read();
    void _learn_shape(HCURSOR shape);

    Sample m_last;
    // The hot spot and size of the shape seen last; shapes change seldom, reading them costs.
    HCURSOR m_shape = nullptr;
    POINT m_hotspot{};
    SIZE m_size{};
};

} // namespace os_bridge
