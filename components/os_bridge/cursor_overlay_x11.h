// CursorOverlay - draws the X server's current mouse cursor (from XFixes) into captured
// pictures, and tells where it was drawn so that a later picture can take it out again.
#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "components/os_bridge.h"
#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

class CursorOverlay
{
public:
    explicit CursorOverlay(X11Connection &x);
    CursorOverlay(const CursorOverlay &) = delete;
    CursorOverlay &operator=(const CursorOverlay &) = delete;

    /// Whether the server can hand out the cursor image.
    bool available() const { return m_available; }
    /// Reads the cursor as the server shows it now; the part of monitor it covers (monitor
    /// pixels, empty when it is elsewhere or unknown).
    QRect read(const MonitorInfo &monitor);
    /// Whether the cursor just read differs from the one drawn last (image or place).
    bool moved() const;
    /// Blends the cursor just read into the BGRX picture of that monitor.
    void draw(std::uint8_t *bgrx, int stride);
    /// Where the last draw() put it (monitor pixels).
    QRect drawn() const { return m_drawn; }
    /// Forgets what was drawn: the next picture is grabbed whole.
    void forget()
    {
        m_drawn = QRect();
        m_drawn_serial = 0;
    }

private:
    X11Connection &m_x;
    bool m_available = false;
    // The cursor read last: premultiplied ARGB, one pixel in each unsigned long.
    std::vector<unsigned long> m_pixels;
    int m_width = 0;
    unsigned long m_serial = 0;
    QRect m_read;
    QPoint m_origin; // the cursor image's top left in monitor pixels
    QRect m_drawn;
    unsigned long m_drawn_serial = 0;
};

} // namespace os_bridge
